// The mesh toolbox: the parallel self-intersection test and the check for edges between
// triangles whose normals point against each other.
#include <algorithm>
#include <atomic>
#include <exception>
#include <set>
#include <utility>
#include <vector>

#include "core/services/CQNLMonitor.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "objects/CObjPtCloud.h"
#include "platform/StrFormat.h"

namespace {

// Triangles per work block of the self-intersection test. The blocks (not the threads) own
// the result lists, so the points and the yes/no answer do not depend on the thread count.
constexpr int kTrianglesPerBlock = 2048;

// A crossing point as it enters the output cloud: zero normal, default colour, edge id.
CQNLPt IntersectionPoint(const float* p, int edgeId)
{
    CQNLPt pt{};
    pt.x = p[0];
    pt.y = p[1];
    pt.z = p[2];
    pt.colour = 0xC0C0C0;
    pt.state = edgeId;
    return pt;
}

} // namespace

int CQNLMeshFunc::FindSelfIntersections(CObjTriMesh* mesh, CObjPtCloud* output)
{
    const int timer = m_pMonitor->StartTimer();
    const int nTris = mesh->GetNumTriangles();
    if (nTris == 0) {
        m_pMonitor->LogElapsed(timer, StrFormat("Found %d intersection points", output ? output->GetNumPoints() : 0));
        return output ? output->GetNumPoints() : 0;
    }
    mesh->CalcBoundingBox();
    // A kept grid lists the triangles where they lay when it was built: after points were
    // moved it would miss the crossings of the triangles that moved, so it is built anew.
    if (mesh->GetMeshGrid() && !mesh->GetMeshGrid()->IsBuiltFrom(*mesh))
        mesh->DeleteMeshGrid();
    mesh->UpdateMeshGrid(mesh->GetAverageEdgeLength());
    mesh->UpdateEdges();
    const CQNLMeshGrid* grid = mesh->GetMeshGrid();
    const CQNLMeshEdges* edges = mesh->GetEdges();
    const CQNLMeshTri* tris = mesh->m_Triangles.data();

    // 0 running, 1 an intersection was found (only without an output cloud), -1 a worker failed.
    std::atomic<int> flag{0};
    const int nBlocks = (nTris + kTrianglesPerBlock - 1) / kTrianglesPerBlock;
    std::vector<std::vector<CQNLPt>> found(output ? nBlocks : 0);

#pragma omp parallel for schedule(dynamic, 1) num_threads(CObjTriMesh::ThreadCount(nTris))
    for (int b = 0; b < nBlocks; ++b) {
        std::vector<CQNLMeshTri*> crossed;
        std::vector<int> codes;
        std::vector<float> hits;
        const int end = std::min(nTris, (b + 1) * kTrianglesPerBlock);
        for (int t = b * kTrianglesPerBlock; t < end; ++t) {
            if (flag.load(std::memory_order_relaxed) != 0)
                break;
            try {
                for (int k = 0; k < 3; ++k) {
                    const int c = tris[t].v[k], d = tris[t].v[(k + 1) % 3];
                    // An inner edge is tested once, from the triangle where it runs upwards.
                    if (d < c && edges->GetNeighbourIndex(t, k) >= 0)
                        continue;
                    crossed.clear();
                    codes.clear();
                    hits.clear();
                    // The triangles around either end touch the edge there: not a crossing.
                    grid->GetTrianglesOnEdgeMT(c, d, *edges, crossed, codes, hits);
                    for (size_t i = 0; i < crossed.size(); ++i) {
                        if (!output) {
                            flag.store(1);
                            break;
                        }
                        found[b].push_back(IntersectionPoint(&hits[3 * i], 3 * t + k));
                    }
                    if (flag.load(std::memory_order_relaxed) != 0)
                        break;
                }
            } catch (...) {
                flag.store(-1);
            }
        }
    }

    if (flag.load() == -1)
        return -1;
    if (flag.load() == 1) {
        m_pMonitor->LogElapsed(timer, "Found self-intersection");
        return 1;
    }
    if (!output) {
        m_pMonitor->LogElapsed(timer, "Found 0 intersection points");
        return 0;
    }
    size_t total = output->m_Points.size();
    for (const auto& block : found)
        total += block.size();
    output->m_Points.reserve(total);
    for (const auto& block : found)
        output->m_Points.insert(output->m_Points.end(), block.begin(), block.end());
    m_pMonitor->LogElapsed(timer, StrFormat("Found %d intersection points", output->GetNumPoints()));
    if (output->GetNumPoints() > 0)
        output->CalcBoundingBox();
    return output->GetNumPoints();
}

std::string CQNLMeshFunc::CheckDeviatedNormals(CObjPtCloud* output, CObjTriMesh* mesh)
{
    m_pMonitor->LogText("Deviated Normals:\n\n");
    mesh->UpdateEdges();
    const CQNLMeshEdges* edges = mesh->GetEdges();
    std::set<std::pair<int, int>> recorded;
    const int nTris = mesh->GetNumTriangles();
    for (int t = 0; edges && t < nTris; ++t) {
        const CQNLMeshTri& T = mesh->m_Triangles[t];
        for (int k = 0; k < 3; ++k) {
            const CQNLMeshTri* n = edges->GetNeighbour(t, k);
            if (!n || n->nx * T.nx + n->ny * T.ny + n->nz * T.nz >= 0.0f)
                continue;
            const int a = T.v[k], b = T.v[(k + 1) % 3];
            if (!recorded.insert({std::min(a, b), std::max(a, b)}).second)
                continue;
            output->AddPoint(mesh->m_Points[a]);
            output->AddPoint(mesh->m_Points[b]);
        }
    }
    if (output->GetNumPoints() == 0)
        m_pMonitor->LogText("None\n");
    m_pMonitor->LogText("\n");
    return StrFormat("Edges at Deviated Normals: %d", output->GetNumPoints() / 2);
}
