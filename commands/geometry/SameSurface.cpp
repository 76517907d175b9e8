#include "commands/geometry/SameSurface.h"

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/model/CQNLObject.h"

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

// A grid of cells as wide as the tolerance over a's points: the points within tolerance of a
// position lie in the 27 cells around its own.
class CPointCells {
public:
    CPointCells(const std::vector<CQNLPt>& points, float tolerance)
        : m_Points(points), m_fCell(std::max(tolerance, 1e-6f)), m_fTolerance(tolerance)
    {
        m_Cells.reserve(points.size());
        for (size_t i = 0; i < points.size(); ++i)
            m_Cells[Key(Cell(points[i].x), Cell(points[i].y), Cell(points[i].z))].push_back(static_cast<int>(i));
    }

    // The nearest of a's points within tolerance of q whose normal (when asked) is near q's,
    // or -1.
    int Find(const CQNLPt& q, bool normals, float normalTolerance) const
    {
        int best = -1;
        float bestDistance = 0.0f;
        const int64_t cx = Cell(q.x), cy = Cell(q.y), cz = Cell(q.z);
        for (int64_t dx = -1; dx <= 1; ++dx)
            for (int64_t dy = -1; dy <= 1; ++dy)
                for (int64_t dz = -1; dz <= 1; ++dz) {
                    const auto found = m_Cells.find(Key(cx + dx, cy + dy, cz + dz));
                    if (found == m_Cells.end())
                        continue;
                    for (int i : found->second) {
                        const CQNLPt& p = m_Points[static_cast<size_t>(i)];
                        if (!Near(p, q, m_fTolerance) || (normals && !NormalsNear(p, q, normalTolerance)))
                            continue;
                        const float d = std::fabs(p.x - q.x) + std::fabs(p.y - q.y) + std::fabs(p.z - q.z);
                        if (best < 0 || d < bestDistance)
                            best = i, bestDistance = d;
                    }
                }
        return best;
    }

private:
    int64_t Cell(float v) const { return static_cast<int64_t>(std::floor(v / m_fCell)); }
    static uint64_t Key(int64_t x, int64_t y, int64_t z)
    {
        const auto part = [](int64_t v) { return static_cast<uint64_t>(v) & 0x1FFFFFull; };
        return part(x) << 42 | part(y) << 21 | part(z);
    }

    const std::vector<CQNLPt>& m_Points;
    float m_fCell;
    float m_fTolerance;
    std::unordered_map<uint64_t, std::vector<int>> m_Cells;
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
    const CPointCells cells(pa, tolerance);
    std::vector<int> pair(pb.size(), -1);
    std::vector<char> met(pa.size(), 0);
    for (size_t i = 0; i < pb.size(); ++i) {
        pair[i] = cells.Find(pb[i], normals, normalTolerance);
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
