/*
 * Keeps the closest point seen in one pass over a cloud, leaving the square root until the end.
 */
#include "coping/FindNearestCloudPoint.h"

#include <cmath>

#include "objects/CObjPtCloud.h"

float FindNearestCloudPoint(const float* position, const CObjPtCloud* points, int& index)
{
    index = -1;
    float best = 0.0f;
    // A null cloud counts as empty: index stays -1 and the result is -1.
    const int n = points ? points->GetNumPoints() : 0;
    for (int i = 0; i < n; ++i) {
        const CQNLPt& p = points->m_Points[static_cast<size_t>(i)];
        const float dx = p.x - position[0], dy = p.y - position[1], dz = p.z - position[2];
        const float d2 = dx * dx + dy * dy + dz * dz;
        if (index < 0 || d2 < best) {
            best = d2;
            index = i;
        }
    }
    return index < 0 ? -1.0f : std::sqrt(best);
}
