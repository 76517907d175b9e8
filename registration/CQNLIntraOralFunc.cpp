// Vertex indices at feature points and the bytes of "FeaturePts.bin".

#include "registration/CQNLIntraOralFunc.h"

#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLViewMarkers.h"
#include "core/services/QnlGuardedParallel.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/QnlPaths.h"

namespace {

// Vertices bucketed into cubes of the limit's size: all vertices within the limit of a point
// lie in the 27 cubes around the point's cube. Each bucket lists its vertices in index order.
class CVertexBuckets {
public:
    CVertexBuckets(const CObjTriMesh& mesh, float cell) : m_fCell(cell)
    {
        for (int i = 0; i < mesh.GetNumPoints(); ++i) {
            const CQNLPt& p = mesh.m_Points[i];
            int c[3];
            if (Cell(&p.x, c))
                m_Buckets[Key(c[0], c[1], c[2])].push_back(i);
        }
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
                    const auto found = m_Buckets.find(Key(c[0] + dx, c[1] + dy, c[2] + dz));
                    if (found == m_Buckets.end())
                        continue;
                    for (int v : found->second) {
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
            // nor do those more than 2^19 cubes (over 100 m at scan resolutions) from the origin,
            // which the key cannot hold.
            if (!std::isfinite(f) || std::fabs(f) > (1 << 19))
                return false;
            c[k] = static_cast<int>(f);
        }
        return true;
    }
    static int64_t Key(int i, int j, int k)
    {
        const int64_t bias = 1 << 20;
        return ((i + bias) << 42) | ((j + bias) << 21) | (k + bias);
    }

    float m_fCell;
    std::unordered_map<int64_t, std::vector<int>> m_Buckets;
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
