#include "commands/geometry/SameSurface.h"

#include <array>
#include <vector>

#include "core/model/CQNLObject.h"
#include "geometry/grids/CQNLCloudGrid.h"

namespace {

struct CGeometryView {
    const std::vector<CQNLPt>* points = nullptr;
    const std::vector<CQNLMeshTri>* triangles = nullptr;
};

CGeometryView ViewOf(const CQNLObject& o)
{
    if (auto* cloud = dynamic_cast<const CObjPtCloud*>(&o))
        return {&cloud->m_Points, nullptr};
    if (auto* mesh = dynamic_cast<const CObjTriMesh*>(&o))
        return {&mesh->m_Points, &mesh->m_Triangles};
    return {};
}

bool Near(const CQNLPt& p, const CQNLPt& q, float tolerance)
{
    return std::fabs(p.x - q.x) <= tolerance && std::fabs(p.y - q.y) <= tolerance && std::fabs(p.z - q.z) <= tolerance;
}

bool NormalsNear(const CQNLPt& p, const CQNLPt& q, float tolerance)
{
    return std::fabs(p.nx - q.nx) <= tolerance && std::fabs(p.ny - q.ny) <= tolerance &&
           std::fabs(p.nz - q.nz) <= tolerance;
}

// Pairs points with a's points through a grid over them. A point within tolerance in every
// coordinate lies within tolerance x sqrt(3) in space: the grid's radius search over that reach
// gives every candidate, and cubes twice the reach keep the search to at most two cubes an axis.
class CPointPairing {
public:
    CPointPairing(const std::vector<CQNLPt>& points, float tolerance)
        : m_Points(points), m_List(PointersOf(points)), m_fReach(1.7321f * tolerance),
          m_Grid(m_List, std::max(2.0f * m_fReach, kMinCube)), m_fTolerance(tolerance)
    {
    }

    // The nearest of a's points within tolerance of q whose normal (when asked) is near q's, or
    // -1; of points equally near, the one of lowest index.
    int Find(const CQNLPt& q, bool normals, float normalTolerance)
    {
        m_Found.clear();
        m_Grid.GetPointsInRadius(q.x, q.y, q.z, m_Found, m_fReach);
        int best = -1;
        float bestDistance = 0.0f;
        for (const CQNLPt* found : m_Found) {
            const CQNLPt& p = *found;
            if (!Near(p, q, m_fTolerance) || (normals && !NormalsNear(p, q, normalTolerance)))
                continue;
            const int i = static_cast<int>(found - m_Points.data());
            const float d = std::fabs(p.x - q.x) + std::fabs(p.y - q.y) + std::fabs(p.z - q.z);
            if (best < 0 || d < bestDistance || (d == bestDistance && i < best))
                best = i, bestDistance = d;
        }
        return best;
    }

private:
    // Cubes no smaller than this (mm), so that a tolerance of 0 (exact positions) does not cut a
    // scan's box into more cubes an axis than the grid numbers.
    static constexpr float kMinCube = 0.0001f;

    // The grid reads the points through the list and never changes them.
    static std::vector<CQNLPt*> PointersOf(const std::vector<CQNLPt>& points)
    {
        std::vector<CQNLPt*> list(points.size());
        for (size_t i = 0; i < points.size(); ++i)
            list[i] = const_cast<CQNLPt*>(&points[i]);
        return list;
    }

    const std::vector<CQNLPt>& m_Points;
    std::vector<CQNLPt*> m_List;
    float m_fReach;
    CQNLCloudGrid m_Grid;
    float m_fTolerance;
    std::vector<CQNLPt*> m_Found;
};

// A triangle's corners in turn from its smallest one (the same triangle whichever corner it
// starts with; a turned triangle stays another one).
std::array<int, 3> Turned(int a, int b, int c)
{
    if (b < a && b < c)
        return {b, c, a};
    if (c < a && c < b)
        return {c, a, b};
    return {a, b, c};
}

} // namespace

bool QnlSameGeometryWithin(const CQNLObject& a, const CQNLObject& b, float tolerance, bool normals,
                           float normalTolerance)
{
    const CGeometryView va = ViewOf(a), vb = ViewOf(b);
    if (!va.points || !vb.points || (va.triangles == nullptr) != (vb.triangles == nullptr) ||
        va.points->size() != vb.points->size() ||
        (va.triangles && va.triangles->size() != vb.triangles->size()))
        return false;
    normals = normals && !va.triangles;
    const std::vector<CQNLPt>& pa = *va.points;
    const std::vector<CQNLPt>& pb = *vb.points;
    // The same order first: most results built from their input keep it.
    bool inOrder = true;
    for (size_t i = 0; i < pa.size() && inOrder; ++i)
        inOrder = Near(pa[i], pb[i], tolerance) && (!normals || NormalsNear(pa[i], pb[i], normalTolerance));
    if (inOrder && (!va.triangles || QnlSameTriangles(static_cast<const CObjTriMesh&>(a),
                                                      static_cast<const CObjTriMesh&>(b))))
        return true;
    // Any order: each of b's points paired with its nearest of a's within tolerance.
    CPointPairing pairing(pa, tolerance);
    std::vector<int> pair(pb.size(), -1);
    std::vector<char> met(pa.size(), 0);
    for (size_t i = 0; i < pb.size(); ++i) {
        pair[i] = pairing.Find(pb[i], normals, normalTolerance);
        if (pair[i] < 0)
            return false;
        met[static_cast<size_t>(pair[i])] = 1;
    }
    for (char m : met)
        if (!m)
            return false;
    if (!va.triangles)
        return true;
    std::vector<std::array<int, 3>> ta, tb;
    ta.reserve(va.triangles->size());
    tb.reserve(vb.triangles->size());
    const auto inRange = [](const CQNLMeshTri& t, size_t n) {
        return t.v[0] >= 0 && t.v[1] >= 0 && t.v[2] >= 0 && static_cast<size_t>(t.v[0]) < n &&
               static_cast<size_t>(t.v[1]) < n && static_cast<size_t>(t.v[2]) < n;
    };
    for (const CQNLMeshTri& t : *va.triangles) {
        if (!inRange(t, pa.size()))
            return false;
        ta.push_back(Turned(t.v[0], t.v[1], t.v[2]));
    }
    for (const CQNLMeshTri& t : *vb.triangles) {
        if (!inRange(t, pb.size()))
            return false;
        tb.push_back(Turned(pair[static_cast<size_t>(t.v[0])], pair[static_cast<size_t>(t.v[1])],
                            pair[static_cast<size_t>(t.v[2])]));
    }
    std::sort(ta.begin(), ta.end());
    std::sort(tb.begin(), tb.end());
    return ta == tb;
}
