#pragma once
// The box a view tool reports for the camera fit: the union of its objects' bounding boxes.

#include <algorithm>

#include "core/model/CQNLObject.h"

// Widens box (xmin, xmax, ymin, ymax, zmin, zmax) by the object's bounding box; the first object
// (empty true) sets it.
inline void QnlUniteBox(float* box, bool& empty, const CQNLObject* object)
{
    float b[6];
    object->GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    for (int k = 0; k < 6; k += 2) {
        box[k] = empty ? b[k] : std::min(box[k], b[k]);
        box[k + 1] = empty ? b[k + 1] : std::max(box[k + 1], b[k + 1]);
    }
    empty = false;
}
