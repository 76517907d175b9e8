#pragma once
// A line of the user's put (back) into the document the way the curve definition stores it: a
// new cloud with the points, group "Defined", yellow, drawn as a polyline of 3D points of size
// 3 (closed for a border). The element dialogs re-create their contour or border with it when
// an element is edited.

#include <string>
#include <vector>

#include "objects/CObjPtCloud.h"

class CQNLDoc;

// The new line (the document's), added without a source object.
CObjPtCloud* AddDefinedLine(CQNLDoc& doc, const std::vector<CQNLPt>& points, const std::string& name, bool closed);
