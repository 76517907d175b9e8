#pragma once
// The frame the Velt and Plenk cloud commands share once their dialog has been answered: the
// undo step (begun with the first change), the status text and wait cursor, a stopwatch logged
// under the command's label, and for every selected cloud a new cloud that the work fills. A
// failing work, or one that leaves the new cloud empty, shows the error text (a "%s" in it
// becomes the cloud's name) and keeps the cloud; a success adds the new cloud beside or in
// place of its source, in the group, with the source's display mode, then calls done.

#include <functional>
#include <string>
#include <vector>

class CObjPtCloud;
class CQNLDoc;
class CQNLObject;

struct CVeltCommandTexts {
    const char* step;
    const char* status;
    const char* error;
    const char* group;
    const char* timer;
};

// The error text with the object's name for its "%s".
std::string QnlVeltErrorText(const char* format, const CQNLObject* object);

void QnlVeltForEachCloud(CQNLDoc& doc, const CVeltCommandTexts& texts, const std::vector<CQNLObject*>& selection,
                         int keepSource, const std::function<int(CObjPtCloud* cloud, CObjPtCloud* result)>& work,
                         const std::function<void(CObjPtCloud* cloud, CObjPtCloud* result)>& done = {});
