// Vertex indices at feature points and the bytes of "FeaturePts.bin".

#include "registration/CQNLIntraOralFunc.h"

#include <cmath>
#include <cstdint>

#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLViewMarkers.h"
#include "core/services/QnlGuardedParallel.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/QnlPaths.h"

namespace {

// Vertices bucketed by the cube of the limit's size they lie in: all vertices within the limit
// of a point lie in the 27 cubes around the point's cube. The cubes are hashed into as many
// buckets as there are vertices (a bucket may hold several cubes: the exact distance test sorts
// them out), laid out flat by counting, each bucket's vertices in index order.
class CVertexBuckets {
public:
    CVertexBuckets(const CObjTriMesh& mesh, float cell) : m_fCell(cell)
    {
        const size_t n = mesh.m_Points.size();
        size_t buckets = 1;
        while (buckets < n)
            buckets <<= 1;
        m_nMask = buckets - 1;
        std::vector<int64_t> bucketOf(n, -1);
        const std::exception_ptr error = QnlGuardedParallelFor(n, [&](size_t i) {
            int c[3];
            if (Cell(&mesh.m_Points[i].x, c))
                bucketOf[i] = static_cast<int64_t>(Bucket(c[0], c[1], c[2]));
        }, 4096);
        if (error)
            std::rethrow_exception(error);
        m_First.assign(buckets + 1, 0);
        for (int64_t b : bucketOf)
            if (b >= 0)
                ++m_First[static_cast<size_t>(b) + 1];
        for (size_t b = 1; b <= buckets; ++b)
            m_First[b] += m_First[b - 1];
        m_Vertices.resize(static_cast<size_t>(m_First[buckets]));
        std::vector<int> cursor(m_First.begin(), m_First.end() - 1);
        for (size_t i = 0; i < n; ++i)
            if (bucketOf[i] >= 0)
                m_Vertices[static_cast<size_t>(cursor[static_cast<size_t>(bucketOf[i])]++)] = static_cast<int>(i);
    }

    // The nearest vertex within limit^2 (lower index on ties), or -1.
    int Nearest(const CObjTriMesh& mesh, const float* q, float limit2) const
    {
        int c[3];
        if (!Cell(q, c))
            return -1;
        int best = -1;
        float bestD2 = 0.0f;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dz = -1; dz <= 1; ++dz) {
                    const size_t b = Bucket(c[0] + dx, c[1] + dy, c[2] + dz);
                    for (int e = m_First[b]; e < m_First[b + 1]; ++e) {
                        const int v = m_Vertices[static_cast<size_t>(e)];
                        const CQNLPt& p = mesh.m_Points[v];
                        const float ex = p.x - q[0], ey = p.y - q[1], ez = p.z - q[2];
                        const float d2 = ex * ex + ey * ey + ez * ez;
                        if (d2 > limit2)
                            continue;
                        if (best < 0 || d2 < bestD2 || (d2 == bestD2 && v < best)) {
                            best = v;
                            bestD2 = d2;
                        }
                    }
                }
        return best;
    }

private:
    bool Cell(const float* p, int* c) const
    {
        for (int k = 0; k < 3; ++k) {
            const double f = std::floor(static_cast<double>(p[k]) / m_fCell);
            // Non-finite coordinates have no cube (nothing is within the limit of such a point),
            // nor do those more than 2^30 cubes from the origin (far beyond any scan).
            if (!std::isfinite(f) || std::fabs(f) > (1 << 30))
                return false;
            c[k] = static_cast<int>(f);
        }
        return true;
    }
    size_t Bucket(int i, int j, int k) const
    {
        const uint64_t h = static_cast<uint64_t>(static_cast<uint32_t>(i)) * 73856093u ^
                           static_cast<uint64_t>(static_cast<uint32_t>(j)) * 19349663u ^
                           static_cast<uint64_t>(static_cast<uint32_t>(k)) * 83492791u;
        return static_cast<size_t>((h ^ (h >> 29)) & m_nMask);
    }

    float m_fCell;
    size_t m_nMask = 0;
    std::vector<int> m_First;
    std::vector<int> m_Vertices;
};

void AppendInt32(std::string& bytes, int32_t value)
{
    const uint32_t u = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<char>((u >> shift) & 0xFF));
}

} // namespace

std::vector<int> CQNLIntraOralFunc::FindFeatureVertices(const CObjPtCloud& features, const CObjTriMesh& mesh,
                                                        float limit)
{
    std::vector<int> found(features.m_Points.size(), -1);
    if (!(limit >= 0.0f) || !std::isfinite(limit))
        return found;
    // A zero limit still needs a cube size; only exact coincidences qualify then.
    const CVertexBuckets buckets(mesh, limit > 0.0f ? limit : 1.0f);
    const float limit2 = limit * limit;
    const std::exception_ptr error = QnlGuardedParallelFor(found.size(), [&](size_t i) {
        found[i] = buckets.Nearest(mesh, &features.m_Points[i].x, limit2);
    });
    if (error)
        std::rethrow_exception(error);
    return found;
}

std::string CQNLIntraOralFunc::FeaturePointRecords(const CObjPtCloud& features, const std::vector<CObjTriMesh*>& meshes)
{
    std::string bytes;
    if (meshes.empty())
        return bytes;
    const float limit = meshes.front()->GetAverageEdgeLength();
    for (size_t k = 0; k < meshes.size(); ++k) {
        const CObjTriMesh& mesh = *meshes[k];
        AppendInt32(bytes, -1);
        AppendInt32(bytes, mesh.GetNumPoints());
        int written = 0;
        for (int v : FindFeatureVertices(features, mesh, limit)) {
            if (v < 0)
                continue;
            AppendInt32(bytes, v);
            QnlViewMarkers().AddMarkerPoint(&mesh.m_Points[v].x, 3.0f, 0);
            ++written;
        }
        m_pMonitor->LogFormat("Mesh %d: %d/%d points\n", static_cast<int>(k), written, features.GetNumPoints());
    }
    return bytes;
}

std::filesystem::path CQNLIntraOralFunc::FeaturePointFile()
{
    return QnlDataFolder() / "FeaturePts.bin";
}
