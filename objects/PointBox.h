#pragma once
// The axis-aligned box of a list of point pointers (anything with x, y and z).
#include <algorithm>
#include <vector>

// Fills box with (xmin, xmax, ymin, ymax, zmin, zmax); false and an all-zero box for no points.
template <class Point>
bool QnlBoxOfPoints(const std::vector<Point*>& points, float box[6])
{
    if (points.empty()) {
        std::fill(box, box + 6, 0.0f);
        return false;
    }
    box[0] = box[1] = points[0]->x;
    box[2] = box[3] = points[0]->y;
    box[4] = box[5] = points[0]->z;
    for (const Point* p : points) {
        box[0] = std::min(box[0], p->x);
        box[1] = std::max(box[1], p->x);
        box[2] = std::min(box[2], p->y);
        box[3] = std::max(box[3], p->y);
        box[4] = std::min(box[4], p->z);
        box[5] = std::max(box[5], p->z);
    }
    return true;
}
