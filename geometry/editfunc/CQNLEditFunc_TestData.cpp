// Test data from real objects: noisy copies of clouds and meshes, and a mesh rebuilt from its
// triangles' corner positions with equal positions welded into one vertex.
#include "geometry/editfunc/CQNLEditFunc.h"

#include <array>
#include <ctime>
#include <map>

#include "core/services/CQNLMonitor.h"
#include "geometry/CQNLRandom.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

// Uniform in [-amplitude, amplitude], one draw of the 15-bit generator.
float NoiseValue(float amplitude)
{
    return static_cast<float>((QnlRand() - 16383.5) / 16383.5 * amplitude);
}

// The position with noise on every coordinate whose flag is 1, drawn in x, y, z order.
void AddNoiseTo(CQNLPt& p, float amplitude, int x, int y, int z)
{
    if (x == 1)
        p.x += NoiseValue(amplitude);
    if (y == 1)
        p.y += NoiseValue(amplitude);
    if (z == 1)
        p.z += NoiseValue(amplitude);
}

} // namespace

void CQNLEditFunc::AddNoiseToTriMesh(const CObjTriMesh* mesh, CObjTriMesh* output, float amplitude, int x, int y,
                                     int z)
{
    QnlSrand(static_cast<unsigned>(std::time(nullptr)));
    *output = *mesh;
    for (size_t i = 0; i < mesh->m_Points.size(); ++i) {
        CQNLPt p;
        p.x = mesh->m_Points[i].x, p.y = mesh->m_Points[i].y, p.z = mesh->m_Points[i].z;
        AddNoiseTo(p, amplitude, x, y, z);
        output->m_Points[i] = p;
    }
    output->DropDerivedData();
    output->BuildEdges();
    output->CalcNormals();
}

int CQNLEditFunc::AddNoiseToPtCloud(const CObjPtCloud* cloud, CObjPtCloud* output, float amplitude, int x, int y, int z)
{
    QnlSrand(static_cast<unsigned>(std::time(nullptr)));
    output->Clear();
    output->m_Points.reserve(cloud->m_Points.size());
    for (CQNLPt p : cloud->m_Points) {
        AddNoiseTo(p, amplitude, x, y, z);
        output->m_Points.push_back(p);
    }
    return output->GetNumPoints();
}

int CQNLEditFunc::RebuildMeshWelded(const CObjTriMesh* mesh, CObjTriMesh* output)
{
    const int total = m_pMonitor->StartTimer();
    std::vector<float> corners;
    corners.reserve(mesh->m_Triangles.size() * 9);
    for (const CQNLMeshTri& t : mesh->m_Triangles)
        for (int v : t.v) {
            const CQNLPt& p = mesh->m_Points[v];
            corners.insert(corners.end(), {p.x, p.y, p.z});
        }
    const int building = m_pMonitor->StartTimer();
    // Exact positions, x first: corners at the same place share one vertex.
    std::map<std::array<float, 3>, int> vertexAt;
    for (size_t t = 0; t < corners.size(); t += 9) {
        CQNLMeshTri triangle;
        for (int k = 0; k < 3; ++k) {
            const std::array<float, 3> key = {corners[t + 3 * k], corners[t + 3 * k + 1], corners[t + 3 * k + 2]};
            auto [it, added] = vertexAt.try_emplace(key, output->GetNumPoints());
            if (added) {
                CQNLPt p;
                p.x = key[0], p.y = key[1], p.z = key[2];
                output->AddPoint(p);
            }
            triangle.v[k] = it->second;
        }
        output->AddTriangle(triangle);
    }
    m_pMonitor->LogElapsed(building, "Building mesh");
    const int edges = m_pMonitor->StartTimer();
    output->BuildEdges();
    m_pMonitor->LogElapsed(edges, "Edges");
    const int normals = m_pMonitor->StartTimer();
    output->CalcNormals();
    m_pMonitor->LogElapsed(normals, "Normals");
    const int box = m_pMonitor->StartTimer();
    output->CalcBoundingBox();
    m_pMonitor->LogElapsed(box, "bbox");
    m_pMonitor->LogElapsed(total, "DeSo total");
    return 0;
}
