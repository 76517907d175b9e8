// Edge tracing of the sharp-edge detection: candidates above the threshold, start points of
// greatest curvature, traces in both directions guided by the line where the two side planes
// meet, and the final correction of every edge point onto that line.

#include <algorithm>
#include <cmath>

#include "analysis/CQNLSharpEdgeDetection.h"
#include "analysis/CurvatureServices.h"

namespace {

using CurvPoint = CQNLSharpEdgeDetection::CurvPoint;

float Dot(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// c must not be the same array as a or b, because c[0] is written while a[0] and b[0] are still to
// be read.
void Cross(const float* a, const float* b, float* c)
{
    c[0] = a[1] * b[2] - a[2] * b[1];
    c[1] = a[2] * b[0] - a[0] * b[2];
    c[2] = a[0] * b[1] - a[1] * b[0];
}

// A new point holding only the position.
std::unique_ptr<CurvPoint> PositionCopy(const CurvPoint& p)
{
    return std::make_unique<CurvPoint>(p.x, p.y, p.z);
}

} // namespace

// Resets the state of every cloud point, not just the selected ones. The candidates are the
// cloud's own point objects, so a state set through either cloud shows in both. Tracing later
// takes only points still at -1.
void CQNLSharpEdgeDetection::SelectCandidates(float threshold, Cloud& candidates)
{
    for (CurvPoint* p : m_pCloud->m_Points) {
        p->state = -1;
        if (p->curvature >= threshold)
            candidates.m_Points.push_back(p);
    }
    candidates.CalcBoundingBox();
}

void CQNLSharpEdgeDetection::TrackEdges(Cloud& candidates, float radius)
{
    // Both grids are needed: steps and markings search the candidates, while FindSidePlanes
    // searches the whole cloud.
    candidates.DeleteHashGrid();
    candidates.CreateHashGrid(2.01f * radius);
    m_pCloud->DeleteHashGrid();
    m_pCloud->CreateHashGrid(2.01f * radius);
    // Ends because a start point is at -1 when returned and is set to -5 here, so each pass uses
    // up at least one candidate.
    while (CurvPoint* start = FindStartPoint(candidates, radius)) {
        start->state = -5;
        std::vector<std::unique_ptr<CurvPoint>> forward, backward;
        forward.push_back(PositionCopy(*start));
        CurvPoint* firstStep = nullptr;
        Trace(candidates, nullptr, start, radius, forward, &firstStep);
        // Passing firstStep as the previous point makes the heading run from it to the start, so
        // this trace leaves on the opposite side. If the forward trace found nothing, firstStep is
        // still null and this one also begins without a heading.
        Trace(candidates, firstStep, start, radius, backward, nullptr);
        // The forward trace reversed (the start last), then the backward trace.
        auto edge = std::make_unique<Cloud>();
        // With forward S, A, B and backward C, D the edge reads B, A, S, C, D. The points are
        // copies, so CorrectEdges can move them without shifting the cloud.
        for (auto it = forward.rbegin(); it != forward.rend(); ++it)
            edge->m_Points.push_back(it->release());
        for (auto& p : backward)
            edge->m_Points.push_back(p.release());
        edge->CalcBoundingBox();
        m_Edges.push_back(std::move(edge));
    }
}

// Returns the strongest unvisited point near the first candidate that qualifies, which need not be
// the strongest of the whole cloud.
CurvPoint* CQNLSharpEdgeDetection::FindStartPoint(Cloud& candidates, float radius) const
{
    std::vector<CurvPoint*> gathered;
    for (CurvPoint* c : candidates.m_Points) {
        if (c->state != -1)
            continue;
        const float p[3] = {c->x, c->y, c->z};
        Gather(candidates, p, radius, gathered);
        int unvisited = 0;
        CurvPoint* best = nullptr;
        float bestCurvature = 0.0f;
        for (CurvPoint* q : gathered) {
            if (q->state != -1)
                continue;
            ++unvisited;
            // Starting from 0 means a start point needs a curvature above 0.
            if (q->curvature > bestCurvature) {
                bestCurvature = q->curvature;
                best = q;
            }
        }
        if (unvisited >= 2 && best)
            return best;
        // Retired for good: it is not tested as a seed again, and no trace can step onto it
        // either.
        c->state = -2;
    }
    return nullptr;
}

void CQNLSharpEdgeDetection::Trace(Cloud& candidates, CurvPoint* previous, CurvPoint* current, float radius,
                                   std::vector<std::unique_ptr<CurvPoint>>& out, CurvPoint** firstStep)
{
    std::vector<CurvPoint*> gathered;
    for (;;) {
        const float c[3] = {current->x, current->y, current->z};
        Gather(candidates, c, radius, gathered);
        CurvPoint* next = NextEdgePoint(previous, *current, gathered, radius);
        if (!next)
            return;
        MarkSegment(candidates, *current, *next, radius);
        // On the step out of the start without a previous point, the rest of the neighbourhood
        // stays unvisited, since the backward trace still needs candidates there.
        if (previous)
            for (CurvPoint* q : gathered)
                if (q->state == -1)
                    q->state = -3;
        // Must follow the sweep above, which may just have set next to -3. Leaving -1 also keeps
        // the trace from returning here, so the loop ends.
        next->state = -4;
        out.push_back(PositionCopy(*next));
        if (firstStep && !*firstStep)
            *firstStep = next;
        previous = current;
        current = next;
    }
}

CurvPoint* CQNLSharpEdgeDetection::NextEdgePoint(const CurvPoint* previous, const CurvPoint& current,
                                                 const std::vector<CurvPoint*>& gathered, float radius)
{
    float dp[3] = {0.0f, 0.0f, 0.0f};
    if (previous) {
        dp[0] = current.x - previous->x;
        dp[1] = current.y - previous->y;
        dp[2] = current.z - previous->z;
    }
    bool directed = true;
    float direction[3] = {0.0f, 0.0f, 0.0f};
    const float c[3] = {current.x, current.y, current.z}, cn[3] = {current.nx, current.ny, current.nz};
    float Pi[3], ni[3], Pj[3], nj[3];
    if (FindSidePlanes(c, cn, radius, Pi, ni, Pj, nj) == 0) {
        Cross(ni, nj, direction);
        m_pMath->Normalize(direction[0], direction[1], direction[2]);
        // The cross product's sign is arbitrary, so it is turned to agree with the last step.
        // Without a previous point dp is zero and the sign stays as it is.
        if (Dot(direction, dp) < 0.0f)
            for (float& v : direction)
                v = -v;
    } else if (previous) {
        direction[0] = dp[0];
        direction[1] = dp[1];
        direction[2] = dp[2];
        m_pMath->Normalize(direction[0], direction[1], direction[2]);
    } else {
        directed = false;
    }
    // The range of curvature among the eligible candidates weighs the direction term.
    float largest = 0.0f, smallest = 0.0f;
    bool any = false;
    for (const CurvPoint* s : gathered) {
        if (s->state != -1 || s == &current)
            continue;
        largest = std::max(largest, s->curvature);
        smallest = any ? std::min(smallest, s->curvature) : s->curvature;
        any = true;
    }
    if (!any)
        return nullptr;
    // Example with curvatures from 0.2 to 0.6: a point of 0.2 straight ahead scores 0.04 + 0.8 *
    // 0.4 = 0.36, one of 0.6 at nearly a right angle 0.12 + 0.8 * 0.2 = 0.28, so the straight one
    // wins. If all curvatures are equal the range is 0 and direction only excludes points.
    const float directionShare = 0.8f;
    const float curvatureShare = 1.0f - directionShare;
    const float halfPi = 1.5707964f;
    CurvPoint* best = nullptr;
    float bestScore = -1.0f;
    for (CurvPoint* s : gathered) {
        if (s->state != -1 || s == &current)
            continue;
        float w[3] = {s->x - current.x, s->y - current.y, s->z - current.z};
        m_pMath->Normalize(w[0], w[1], w[2]);
        float e = 0.0f;
        if (directed) {
            // Rounding can push the product of two unit vectors just past 1, where acos gives NaN.
            const float a = std::acos(std::clamp(Dot(direction, w), -1.0f, 1.0f));
            // Refusing turns beyond a right angle can leave no point at all, which ends the trace.
            if (a > halfPi)
                continue;
            e = (1.0f - a / static_cast<float>(M_PI)) * (largest - smallest);
        }
        const float score = s->curvature * curvatureShare + directionShare * e;
        if (score > bestScore) {
            bestScore = score;
            best = s;
        }
    }
    return best;
}

// Takes as side planes the two neighbours whose normals differ most. Returns -1 with the outputs
// untouched when fewer than 3 neighbours have a normal.
int CQNLSharpEdgeDetection::FindSidePlanes(const float* p, const float* normal, float radius, float* Pi, float* ni,
                                           float* Pj, float* nj)
{
    std::vector<CurvPoint*> gathered;
    Gather(*m_pCloud, p, radius, gathered);
    // Points without a normal have no plane to offer.
    std::erase_if(gathered, [](const CurvPoint* q) { return q->nx < -5.0f; });
    if (gathered.size() < 3)
        return -1;
    for (CurvPoint* q : gathered) {
        const float n[3] = {q->nx, q->ny, q->nz};
        // Flips the normals in the cloud itself, so later calls see them turned. The zero normal
        // passed by CorrectEdges turns none.
        if (Dot(n, normal) < 0.0f) {
            q->nx = -q->nx;
            q->ny = -q->ny;
            q->nz = -q->nz;
        }
    }
    // Above any product of unit normals, so the first pair always sets a and b.
    float best = 10.0f;
    const CurvPoint *a = nullptr, *b = nullptr;
    for (size_t i = 0; i < gathered.size(); ++i) {
        const float n[3] = {gathered[i]->nx, gathered[i]->ny, gathered[i]->nz};
        for (size_t j = i + 1; j < gathered.size(); ++j) {
            const float m[3] = {gathered[j]->nx, gathered[j]->ny, gathered[j]->nz};
            const float d = Dot(n, m);
            if (d < best) {
                best = d;
                a = gathered[i];
                b = gathered[j];
            }
        }
    }
    Pi[0] = a->x, Pi[1] = a->y, Pi[2] = a->z;
    ni[0] = a->nx, ni[1] = a->ny, ni[2] = a->nz;
    Pj[0] = b->x, Pj[1] = b->y, Pj[2] = b->z;
    nj[0] = b->nx, nj[1] = b->ny, nj[2] = b->nz;
    return 0;
}

void CQNLSharpEdgeDetection::MarkSegment(Cloud& candidates, const CurvPoint& a, const CurvPoint& b,
                                         float radius) const
{
    const float ab[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
    const float length2 = Dot(ab, ab);
    if (!(length2 > 0.0f))
        return;
    const float mid[3] = {(a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f, (a.z + b.z) / 2.0f};
    std::vector<CurvPoint*> gathered;
    // The smallest ball around the midpoint that holds the whole cylinder of this radius about the
    // segment: length 2 and radius 1 give 1.414.
    Gather(candidates, mid, std::sqrt(length2 / 4.0f + radius * radius), gathered);
    for (CurvPoint* q : gathered) {
        if (q->state != -1)
            continue;
        const float aq[3] = {q->x - a.x, q->y - a.y, q->z - a.z};
        const float t = Dot(ab, aq) / length2;
        // Both ends are left out, so b stays at -1 for the caller to mark.
        if (!(t > 0.0f && t < 1.0f))
            continue;
        // Distance from the line by Pythagoras: ab = (4,0,0) and aq = (1,2,0) give t = 0.25 and
        // sqrt(5 - 1) = 2. The max keeps a rounding error below 0 out of the root.
        if (std::sqrt(std::max(0.0f, Dot(aq, aq) - t * t * length2)) <= radius)
            q->state = -3;
    }
}

void CQNLSharpEdgeDetection::CorrectEdges(float radius)
{
    const float none[3] = {0.0f, 0.0f, 0.0f};
    for (auto& edge : m_Edges)
        for (CurvPoint* q : edge->m_Points) {
            const float p[3] = {q->x, q->y, q->z};
            float Pi[3], ni[3], Pj[3], nj[3], d[3], foot[3];
            if (FindSidePlanes(p, none, radius, Pi, ni, Pj, nj) != 0)
                continue;
            Cross(ni, nj, d);
            m_pMath->Normalize(d[0], d[1], d[2]);
            // The third plane passes through p at right angles to the line, so the solution is p's
            // foot on it: planes z = 0 and x = 0 move (0.1, 5, 0.2) to (0, 5, 0). Points without a
            // solution keep their traced position.
            if (IntersectThreePlanes(Pi, ni, Pj, nj, d, p, foot) != 0)
                continue;
            q->x = foot[0];
            q->y = foot[1];
            q->z = foot[2];
        }
}

int CQNLSharpEdgeDetection::IntersectThreePlanes(const float* Pi, const float* ni, const float* Pj, const float* nj,
                                                 const float* d, const float* p, float* out) const
{
    // Planes within about 2.6 degrees of parallel, facing the same or opposite ways, have no
    // well-defined common line.
    if (std::fabs(Dot(ni, nj)) > 0.999f)
        return -1;
    float e[3];
    Cross(ni, nj, e);
    m_pMath->Normalize(e[0], e[1], e[2]);
    // A third plane that runs along the common line would not cut it in a single point.
    if (std::fabs(Dot(e, d)) < 0.001f)
        return -1;
    // Rows ni, nj, d (column-major).
    float A[9] = {ni[0], nj[0], d[0], ni[1], nj[1], d[1], ni[2], nj[2], d[2]};
    // Each plane's offset along its normal; the solver replaces these with the solution.
    float b[3] = {Dot(ni, Pi), Dot(nj, Pj), Dot(d, p)};
    if (QnlCurv::SolveSmall(3, A, b) != 0)
        return -1;
    out[0] = b[0];
    out[1] = b[1];
    out[2] = b[2];
    return 0;
}
