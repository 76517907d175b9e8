// Region growing along a closed line: a two-sided band of marked points along the line, then a
// flood of the cloud from next to the + side of the band.

#include <cmath>

#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "objects/CObjPtCloud.h"
#include "prepline/CQNLPLSegmentation.h"

int CQNLPLSegmentation::Segment(CObjPtCloud* model, CObjPtCloud* line, CObjPtCloud* first, CObjPtCloud* second)
{
    if (!model || !line || !first || !second || line->m_Points.size() < 3 || model->m_Points.empty())
        return -1;
    QnlProgress().SetStatusText("Segmenting object...", 0);
    const int timer = m_pMonitor->StartTimer();
    // Marking skips points whose state is not 0 and the flood spreads only to points with state 0,
    // so leftovers from an earlier run would distort both.
    for (CQNLPt& p : model->m_Points)
        p.state = 0;
    MarkPointsAlongLine(model, *line);
    // On failure nothing has been appended to first or second, but the states of the model have
    // changed.
    if (GrowRegion(model) != 0)
        return -1;
    for (const CQNLPt& p : model->m_Points)
        (p.state > 0 ? first : second)->m_Points.push_back(p);
    m_pMonitor->LogElapsed(timer, "Segmenting object");
    QnlProgress().SetStatusText("Ready", 0);
    first->CalcBoundingBox();
    second->CalcBoundingBox();
    return 0;
}

void CQNLPLSegmentation::MarkPointsAlongLine(CObjPtCloud* cloud, const CObjPtCloud& line)
{
    std::vector<CQNLPt> sides, tangents;
    BuildLineFrames(line, sides, tangents);
    cloud->UpdateGrid(3.0f * cloud->GetAvgPointDistance());
    const size_t n = line.m_Points.size();
    for (size_t i = 0; i < n; ++i) {
        const CQNLPt& a = line.m_Points[i];
        const CQNLPt& b = line.m_Points[(i + 1) % n];
        const CQNLPt& tA = tangents[(i + n - 1) % n]; // the tangent at point i
        const CQNLPt& tB = tangents[i];               // the tangent at point i + 1
        // Each address is read as three consecutive floats, which relies on x, y, z and nx, ny, nz
        // lying next to each other in CQNLPt.
        MarkPointsNearSegment(cloud, &a.x, &b.x, &tA.nx, &tB.nx, &sides[i].nx, 0.3f);
    }
}

void CQNLPLSegmentation::MarkPointsNearSegment(CObjPtCloud* cloud, const float* A, const float* B, const float* tA,
                                               const float* tB, const float* W, float h)
{
    const float M[3] = {(A[0] + B[0]) / 2, (A[1] + B[1]) / 2, (A[2] + B[2]) / 2};
    m_Neighbours.clear();
    // With h = 0.3 the search radius is 0.6. With tangents along the segment, this reaches the
    // corners of the band up to a length of about 1.04; on longer segments the ends fall outside
    // the sphere.
    cloud->GetGrid()->GetPointsInRadius(M[0], M[1], M[2], m_Neighbours, 2.0f * h);
    auto dot = [](const float* p, const float* q, const float* n) {
        return (p[0] - q[0]) * n[0] + (p[1] - q[1]) * n[1] + (p[2] - q[2]) * n[2];
    };
    for (CQNLPt* p : m_Neighbours) {
        // The first segment to mark a point decides its side. Neighbouring segments share the
        // plane at their common point, so their strips meet there.
        if (p->state != 0 || dot(&p->x, A, tA) < 0.0f || dot(&p->x, B, tB) > 0.0f)
            continue;
        float t, foot[3];
        if (m_pMath->PointLineDistance(&p->x, A, B, &t, foot) <= h)
            p->state = dot(&p->x, M, W) < 0.0f ? -1 : 1;
    }
}

float CQNLPLSegmentation::FloodRadius(float averageDistance)
{
    // An average distance of 0.05 gives 0.15, and 0.1 is already capped at 0.2, below the band's
    // half width of 0.3.
    return 3.0f * averageDistance < 0.2f ? 3.0f * averageDistance : 0.2f;
}

// Relies on the grid and the band that MarkPointsAlongLine has left behind.
int CQNLPLSegmentation::GrowRegion(CObjPtCloud* cloud)
{
    const float b = FloodRadius(cloud->GetAvgPointDistance());
    CQNLCloudGrid* grid = cloud->GetGrid();
    if (!grid || cloud->m_Points.empty())
        return -1;
    // The list is shared, so every listAround call replaces the previous result.
    std::vector<CQNLPt*>& around = m_Neighbours;
    auto listAround = [&](const CQNLPt& p) {
        around.clear();
        grid->GetPointsInRadius(p.x, p.y, p.z, around, b);
    };
    // The seed: an unmarked neighbour of a + band point that has no - band point near it.
    CQNLPt* seed = nullptr;
    for (CQNLPt& p : cloud->m_Points) {
        if (p.state <= 0)
            continue;
        listAround(p);
        CQNLPt* unmarked = nullptr;
        bool negative = false;
        for (CQNLPt* q : around) {
            negative = negative || q->state < 0;
            if (!unmarked && q->state == 0)
                unmarked = q;
        }
        if (!negative && unmarked) {
            seed = unmarked;
            break;
        }
    }
    if (!seed)
        return -1;
    std::vector<CQNLPt*> stack;
    stack.reserve(cloud->m_Points.size() / 2);
    stack.push_back(seed);
    while (!stack.empty()) {
        CQNLPt* p = stack.back();
        // An explicit stack keeps the depth of the flood off the call stack.
        stack.pop_back();
        // A point pushed twice spreads to the same unmarked points; once is enough.
        if (p->state == 1)
            continue;
        p->state = 1;
        listAround(*p);
        bool blocked = false;
        for (const CQNLPt* q : around)
            blocked = blocked || q->state < 0;
        // A point close to the - band is itself grown but does not spread, which stops the flood
        // on its own side of the line.
        if (blocked)
            continue;
        for (CQNLPt* q : around)
            if (q->state == 0)
                stack.push_back(q);
    }
    return 0;
}
