/*
 * Labels points of a curve in a single walk along its length, after resetting every state so that
 * no earlier mark survives.
 */
#include "casting/construction/MarkEvenlySpacedPoints.h"

#include <cmath>

#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "objects/CObjPtCloud.h"

void MarkEvenlySpacedPoints(CObjPtCloud* curve, int count)
{
    if (!curve || curve->GetNumPoints() < 2)
        return;
    for (CQNLPt& p : curve->m_Points)
        p.state = -1;
    if (count <= 0)
        return;
    CQNLPtCloudFunc cloudFunc;
    const float length = cloudFunc.PolylineLength(curve, 1);
    const int n = curve->GetNumPoints();
    float walked = 0.0f;
    int mark = 0;
    for (int k = 0; k + 1 < n && mark < count; ++k) {
        const CQNLPt &a = curve->m_Points[static_cast<size_t>(k)], &b = curve->m_Points[static_cast<size_t>(k + 1)];
        walked += std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
        // walked already includes the segment leaving point k. With length 12 and count 4, mark 1
        // goes to the first later point whose segment ends beyond 3.
        if (k == 0 || walked > static_cast<float>(mark) * length / static_cast<float>(count))
            curve->m_Points[static_cast<size_t>(k)].state = mark++;
    }
}
