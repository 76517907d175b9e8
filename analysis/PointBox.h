#pragma once
// Bounding box (min x, max x, min y, max y, min z, max z) of a list of point pointers,
// starting from the first point; an empty list leaves the box as it is.

#include <algorithm>
#include <vector>

template <class P>
void CalcPointBox(const std::vector<P*>& points, float* box)
{
    if (points.empty())
        return;
    const P* f = points.front();
    box[0] = box[1] = f->x;
    box[2] = box[3] = f->y;
    box[4] = box[5] = f->z;
    for (const P* p : points) {
        const float c[3] = {p->x, p->y, p->z};
        for (int a = 0; a < 3; ++a) {
            box[2 * a] = std::min(box[2 * a], c[a]);
            box[2 * a + 1] = std::max(box[2 * a + 1], c[a]);
        }
    }
}
