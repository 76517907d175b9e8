// The reduced-detail copy drawn by the depth-sorted transparent pass.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "meshops/CQNLMeshDecimation.h"
#include "objects/CObjTriMesh.h"

namespace {

// The points sorted by the cube (of a fixed edge) they fall in, for nearest-point look-ups
// within that edge length: a query needs only its own and the 26 surrounding cubes.
class CubeIndex {
public:
    CubeIndex(const std::vector<CQNLPt>& points, float edge) : m_Points(points), m_fEdge(edge)
    {
        m_Entries.reserve(points.size());
        for (size_t i = 0; i < points.size(); ++i)
            m_Entries.push_back({CubeOf(&points[i].x), static_cast<int>(i)});
        std::sort(m_Entries.begin(), m_Entries.end());
    }

    // Index of the point nearest to q within the edge length (lowest index on ties), or -1.
    int Nearest(const float* q) const
    {
        const Cube c = CubeOf(q);
        const double limit = static_cast<double>(m_fEdge) * m_fEdge;
        int best = -1;
        double bestD2 = 0;
        for (int64_t dx = -1; dx <= 1; ++dx)
            for (int64_t dy = -1; dy <= 1; ++dy)
                for (int64_t dz = -1; dz <= 1; ++dz) {
                    const Cube key = {c[0] + dx, c[1] + dy, c[2] + dz};
                    auto it = std::lower_bound(m_Entries.begin(), m_Entries.end(), Entry{key, -1});
                    for (; it != m_Entries.end() && it->first == key; ++it) {
                        const CQNLPt& p = m_Points[it->second];
                        const double d2 = Sq(p.x - q[0]) + Sq(p.y - q[1]) + Sq(p.z - q[2]);
                        if (d2 <= limit && (best < 0 || d2 < bestD2 || (d2 == bestD2 && it->second < best))) {
                            best = it->second;
                            bestD2 = d2;
                        }
                    }
                }
        return best;
    }

private:
    using Cube = std::array<int64_t, 3>;
    using Entry = std::pair<Cube, int>;
    static double Sq(double v) { return v * v; }
    Cube CubeOf(const float* p) const
    {
        return {static_cast<int64_t>(std::floor(p[0] / m_fEdge)), static_cast<int64_t>(std::floor(p[1] / m_fEdge)),
                static_cast<int64_t>(std::floor(p[2] / m_fEdge))};
    }

    const std::vector<CQNLPt>& m_Points;
    float m_fEdge;
    std::vector<Entry> m_Entries;
};

} // namespace

void CObjTriMesh::BuildReducedMesh(float tolerance, bool carryStates)
{
    if (m_pReducedMesh)
        m_pReducedMesh->Clear();
    else
        m_pReducedMesh = new CObjTriMesh;
    CQNLMeshDecimation decimation;
    decimation.m_bVerbose = false;
    if (decimation.Decimate(this, tolerance, 0, 3, -1.0f, 0, m_pReducedMesh) < 0) {
        delete m_pReducedMesh;
        m_pReducedMesh = nullptr;
        return;
    }
    if (!carryStates)
        return;
    // Each reduced point takes the state of the source vertex nearest to it within 0.005 mm.
    const CubeIndex index(m_Points, 0.005f);
    for (CQNLPt& p : m_pReducedMesh->m_Points) {
        const int nearest = index.Nearest(&p.x);
        if (nearest >= 0)
            p.state = m_Points[nearest].state;
    }
}
