// Equal arc-length spacing of the inner points of a polyline stretch.

#include <cmath>
#include <vector>

#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "objects/CObjPtCloud.h"

// Slides the inner points of the stretch from a to b along the polyline towards equal arc-length
// spacing, with both ends fixed. The weight w blends the old positions (0) with equal ones (1).
// Indices wrap around, and new points are gathered in a buffer before out is changed.
int CQNLPtCloudFunc::EqualizeSpacing(const CObjPtCloud* pl, int a, int b, float w, CObjPtCloud* out)
{
    const int n = pl->GetNumPoints();
    if (n == 0)
        return -1;
    *out = *pl;
    a = ((a % n) + n) % n;
    b = ((b % n) + n) % n;
    // With n = 10, a = 8 and b = 3, b becomes 13; equal indices mean a full turn.
    if (a >= b)
        b += n;
    const int f = b - a;
    if (f < 2)
        return 0;
    auto P = [&](int i) -> const CQNLPt& { return pl->m_Points[static_cast<size_t>(i % n)]; };
    std::vector<float> c(static_cast<size_t>(f) + 1, 0.0f);
    for (int k = 0; k < f; ++k)
        c[k + 1] = c[k] + SegmentLength(P(a + k + 1), P(a + k));
    const float L = c[f];
    if (L == 0.0f)
        return 0;
    std::vector<CQNLPt> inner;
    inner.reserve(static_cast<size_t>(f) - 1);
    int j = 0;
    for (int i = a + 1; i <= b - 1; ++i) {
        const int k = i - a;
        // For w = 0.5, L = 10, f = 5, k = 2 and c[2] = 3, s = 2 + 1.5 = 3.5.
        const float s = static_cast<float>(k) * w * (L / static_cast<float>(f)) + (1.0f - w) * c[k];
        // The segment search only moves forward.
        while (j < f && c[j + 1] < s)
            ++j;
        const int seg = j < f ? j : f - 1;
        const float span = c[seg + 1] - c[seg];
        const float v = span > 0.0f ? (s - c[seg]) / span : 0.0f;
        CQNLPt q = InterpolatePoint(P(a + seg), P(a + seg + 1), v);
        q.state = P(i).state;
        inner.push_back(q);
    }
    for (int i = a + 1; i <= b - 1; ++i)
        out->m_Points[static_cast<size_t>(i % n)] = inner[static_cast<size_t>(i - a - 1)];
    out->CalcBoundingBox();
    out->DeleteGrid();
    out->m_fAvgPointDistance = -1.0f;
    out->m_bCenterValid = false;
    return 0;
}
