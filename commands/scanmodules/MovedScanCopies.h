#pragma once
// The last step of the scan matchings: every selected point cloud is replaced, inside one undo
// step, by a copy moved by its transform (12 floats per object in list order: rotation column
// by column, then translation), in the group "Matched" with the source's visibility (bit 0 of
// its display flags). Objects of other types stay where they are.
#include <string>
#include <vector>

class CQNLDoc;
class CQNLObject;

void QnlReplaceByMovedCopies(CQNLDoc& doc, const std::vector<CQNLObject*>& objects, const float* transforms,
                             const std::string& stepName);
