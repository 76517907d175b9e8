// Ear cutting of convex polygons, cheapest ear first.
#include "meshops/boundaries/CQNLMeshConvexPolygon.h"

#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/editfunc/CQNLEditFunc.h"

namespace {

// pi as the single-precision constant the costs are measured with.
constexpr float kPi = 3.1415927f;

} // namespace

CQNLMeshConvexPolygon::CQNLMeshConvexPolygon() = default;

CQNLMeshConvexPolygon::~CQNLMeshConvexPolygon() = default;

void CQNLMeshConvexPolygon::ClearQueue()
{
    while (m_EarQueue.Pop()) {
    }
}

void CQNLMeshConvexPolygon::ProjectToPlane(const CObjPtCloud* polygon, const float normal[3])
{
    // The queue refers to the plane polygon's points: it is emptied before they are replaced.
    ClearQueue();
    // The turning is done on a copy, so the caller's polygon stays as it was. Point order is kept
    // as well, which lets an index into the copy name the same point of the polygon in the
    // triangles.
    m_PlanePolygon = *polygon;
    m_PlanePolygon.CalcBoundingBox();
    float centre[3];
    m_PlanePolygon.GetCenter(centre);
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    const float up[3] = {0.0f, 0.0f, 1.0f};
    float R[9], t[3];
    m_pMath->TransformFromDirections(centre, origin, normal, up, R, t, false);
    CQNLPtCloudFunc cloudFunc;
    cloudFunc.TransformCloud(&m_PlanePolygon, &m_PlanePolygon, R, t);
    if (!cloudFunc.IsCounterClockwiseXY(&m_PlanePolygon))
        CQNLEditFunc().FlipPtCloud(&m_PlanePolygon, &m_PlanePolygon, 1, 0, 0);
}

float CQNLMeshConvexPolygon::EarCost(int a, int k, int c) const
{
    const std::vector<CQNLPt>& P = m_PlanePolygon.m_Points;
    const float angle = m_pMath->MinTriangleAngle(&P[static_cast<size_t>(a)].x, &P[static_cast<size_t>(k)].x,
                                                  &P[static_cast<size_t>(c)].x);
    // For a polygon of 10 points the penalty is 11: a smallest angle of 60 degrees costs 120 / 180
    // = 0.667, one of 0.5 degrees costs 0.997 + 11 = 11.997.
    float cost = (kPi - angle) / kPi;
    if (cost >= m_fDegenerateLimit)
        cost += m_fPenalty;
    return cost;
}

void CQNLMeshConvexPolygon::InitEarCosts()
{
    const int n = m_PlanePolygon.GetNumPoints();
    // The ring is stored as index pairs, the previous point at 2k and the following one at 2k + 1.
    // Four points give 3,1, 0,2, 1,3 and 2,0. EarCost is called with these links below, so they
    // are filled first.
    m_Links.resize(2 * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        m_Links[2 * static_cast<size_t>(i)] = i == 0 ? n - 1 : i - 1;
        m_Links[2 * static_cast<size_t>(i) + 1] = i == n - 1 ? 0 : i + 1;
    }
    m_EarCosts.assign(static_cast<size_t>(n), 0.0f);
    ClearQueue();
    m_EarQueue.Reserve(static_cast<size_t>(n));
    m_fCostSum = 0.0f;
    m_fDegenerateLimit = kDegenerateLimit;
    // An unpenalised cost is below 1, so even n of them together stay under one penalty. The cost
    // sum therefore tells how many slivers are left, which the guard in MeshPolygon relies on.
    m_fPenalty = static_cast<float>(n + 1);
    // The queue keeps each point's heap position in its state: fresh records start outside.
    for (CQNLPt& p : m_PlanePolygon.m_Points)
        p.state = -1;
    for (int k = 0; k < n; ++k) {
        const float cost = EarCost(Previous(k), k, Following(k));
        m_EarCosts[static_cast<size_t>(k)] = cost;
        m_fCostSum += cost;
        m_EarQueue.Push(&m_PlanePolygon.m_Points[static_cast<size_t>(k)], cost);
    }
}

int CQNLMeshConvexPolygon::PopCheapest()
{
    CQNLPt* top = m_EarQueue.Pop();
    // The queue holds pointers into the point vector, so the index is a pointer difference. This
    // needs the vector to stay where it is while points are queued.
    return top ? static_cast<int>(top - m_PlanePolygon.m_Points.data()) : -1;
}

void CQNLMeshConvexPolygon::Rekey(int k, float cost)
{
    CQNLPt* p = &m_PlanePolygon.m_Points[static_cast<size_t>(k)];
    m_EarQueue.Remove(p);
    m_EarQueue.Push(p, cost);
    m_EarCosts[static_cast<size_t>(k)] = cost;
}

int CQNLMeshConvexPolygon::MeshPolygon(const CObjPtCloud* polygon, const float normal[3],
                                       std::vector<CQNLMeshTri>& triangles)
{
    const int n = polygon ? polygon->GetNumPoints() : 0;
    if (n < 3)
        return -1;
    triangles.reserve(triangles.size() + static_cast<size_t>(n - 2));
    ProjectToPlane(polygon, normal);
    InitEarCosts();

    // The ear at f, its neighbours' costs once it is cut and the cost sum that leaves.
    int f = -1, a = -1, c = -1;
    float costA = 0.0f, costC = 0.0f, sum = 0.0f;
    // Only works out what a cut would lead to and changes no links or costs, so it can be called
    // again for a second candidate. In a square each ear costs 0.75 and the sum is 3; cutting one
    // gives 3 - 3 x 0.75 + 2 x 0.75 = 2.25.
    auto consider = [&](int candidate) {
        f = candidate;
        a = Previous(f);
        c = Following(f);
        costA = EarCost(Previous(a), a, c);
        costC = EarCost(a, c, Following(c));
        sum = m_fCostSum - m_EarCosts[static_cast<size_t>(f)] - m_EarCosts[static_cast<size_t>(a)] -
              m_EarCosts[static_cast<size_t>(c)] + costA + costC;
    };
    for (int remaining = n;; --remaining) {
        const int first = PopCheapest();
        if (first < 0)
            return -1;
        consider(first);
        // Cutting it would leave a polygon made almost only of slivers: the next cheapest ear
        // is cut instead, whatever it leaves.
        if (remaining >= 4 && sum > static_cast<float>(remaining - 1) * m_fPenalty) {
            // The second pop comes before first is put back, or it would return first again. First
            // must be back before the cut, since it stays a corner and may be the neighbour that
            // Rekey takes out of the queue.
            const int second = PopCheapest();
            m_EarQueue.Push(&m_PlanePolygon.m_Points[static_cast<size_t>(first)],
                            m_EarCosts[static_cast<size_t>(first)]);
            if (second < 0)
                return -1;
            consider(second);
        }
        m_Links[2 * static_cast<size_t>(a) + 1] = c;
        m_Links[2 * static_cast<size_t>(c)] = a;
        Rekey(a, costA);
        Rekey(c, costC);
        m_fCostSum = sum;
        CQNLMeshTri tri;
        tri.v[0] = a;
        tri.v[1] = f;
        tri.v[2] = c;
        triangles.push_back(tri);
        if (remaining == 3) {
            // The last two corners, a and c, are still queued here.
            ClearQueue();
            return 0;
        }
    }
}
