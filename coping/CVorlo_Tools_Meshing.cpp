// Meshing of shape grids and connector grids, and addressing a shape mesh by ring and meridian.
#include <cstddef>

#include "coping/CVorlo_ShapeGrid.h"
#include "coping/CVorlo_Tools.h"
#include "core/services/CQNLMonitor.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

// The zero defaults double as the refusal: CheckedGrid returns an empty size and the meshers test
// m for 0.
struct GridSize {
    int m = 0, r = 0;
};

// The grid's M and R when its points are exactly R x M with at least minRings rings and one
// meridian; M = 0 otherwise.
GridSize CheckedGrid(const CObjPtCloud* grid, int minRings)
{
    GridSize size{vorlo::GridMeridians(grid->m_nScanId), vorlo::GridRings(grid->m_nScanId)};
    // The product is formed in 64 bits, because two counts of up to 65535 can exceed an int.
    if (size.m < 1 || size.r < minRings ||
        static_cast<long long>(size.m) * size.r != static_cast<long long>(grid->GetNumPoints()))
        return {};
    return size;
}

// Every grid point's state becomes (ring << 16) | meridian.
void MarkGridPoints(CObjPtCloud* grid, int m)
{
    // Points are stored ring by ring, so quotient and remainder by m give the address: with m =
    // 36, point 75 is ring 2, meridian 3, state 131075. m must not be 0, hence the call after
    // CheckedGrid.
    for (size_t i = 0; i < grid->m_Points.size(); ++i)
        grid->m_Points[i].state = static_cast<int>(((i / static_cast<size_t>(m)) << 16) | (i % static_cast<size_t>(m)));
}

// The corner order is the winding. Callers must keep it so that two triangles run along their
// shared edge in opposite directions, or the normals of neighbours would disagree.
void AddTriangle(CObjTriMesh* mesh, int a, int b, int c)
{
    CQNLMeshTri t;
    t.v[0] = a;
    t.v[1] = b;
    t.v[2] = c;
    mesh->AddTriangle(t);
}

// The fan around vertex 0 and the bands between rings 1 .. lastRing of a shape mesh whose
// ring r starts at vertex 1 + (r - 1) x M.
void AddPoleFanAndBands(CObjTriMesh* mesh, int m, int lastRing)
{
    // The last triangle wraps from vertex m back to vertex 1 and closes the fan.
    for (int j = 1; j <= m; ++j)
        AddTriangle(mesh, 0, j, j == m ? 1 : j + 1);
    for (int r = 1; r < lastRing; ++r) {
        const int a = 1 + (r - 1) * m, b = a + m;
        // Meridian j adds one triangle towards the next meridian and one towards the previous,
        // which together fill the band once round. With m = 4 and r = 1 (a = 1, b = 5), j = 1
        // gives 1, 5, 2 and 1, 8, 5, and j = 4 gives 4, 8, 1 and 4, 7, 8.
        for (int j = 1; j <= m; ++j) {
            AddTriangle(mesh, a + j - 1, b + j - 1, a + j % m);
            AddTriangle(mesh, a + j - 1, b + (j + m - 2) % m, b + j - 1);
        }
    }
}

// Edges, normals, box and the grid's word on a finished mesh.
void FinishMesh(CObjTriMesh* mesh, const CObjPtCloud* grid)
{
    mesh->UpdateEdges();
    mesh->CalcNormals();
    mesh->CalcBoundingBox();
    // The addressing methods below read M and R from this word, so a mesh without it cannot be
    // addressed by ring and meridian.
    mesh->m_nScanId = grid->m_nScanId;
}

} // namespace

int CVorlo_Tools::MeshStump(CObjPtCloud* grid, CObjTriMesh* mesh, CObjPtCloud* border)
{
    const GridSize g = CheckedGrid(grid, 2);
    if (g.m == 0)
        return -1;
    // Marking comes before the copying, so the mesh vertices take over their grid addresses.
    MarkGridPoints(grid, g.m);
    mesh->m_Points.reserve(static_cast<size_t>(1 + (g.r - 1) * g.m));
    // The first ring stands for a single place, the pole: its point 0 becomes vertex 0 and its
    // other points are left out.
    mesh->AddPoint(grid->m_Points[0]);
    mesh->m_Points.insert(mesh->m_Points.end(), grid->m_Points.begin() + g.m, grid->m_Points.end());
    AddPoleFanAndBands(mesh, g.m, g.r - 1);
    FinishMesh(mesh, grid);
    m_pMonitor->LogFormat("Meshing stump: %d points and %d triangles\n", mesh->GetNumPoints(), mesh->GetNumTriangles());

    border->AddPoint(mesh->m_Points[0]);
    // First vertex of the outermost ring. With M = 4 and R = 5 the mesh has 17 vertices and the
    // margin is 13 to 16.
    const size_t margin = static_cast<size_t>((g.r - 2) * g.m + 1);
    border->m_Points.insert(border->m_Points.end(), mesh->m_Points.begin() + static_cast<std::ptrdiff_t>(margin),
                            mesh->m_Points.end());
    border->m_nScanId = vorlo::kOpenShape;
    border->CalcBoundingBox();
    return 0;
}

int CVorlo_Tools::MeshPontic(CObjPtCloud* grid, CObjTriMesh* mesh, CObjPtCloud* border)
{
    const GridSize g = CheckedGrid(grid, 3);
    if (g.m == 0)
        return -1;
    MarkGridPoints(grid, g.m);
    const int n = grid->GetNumPoints();
    mesh->m_Points.reserve(static_cast<size_t>(2 + (g.r - 2) * g.m));
    mesh->AddPoint(grid->m_Points[0]);
    // Both end rings are skipped here, as each is represented by one pole vertex.
    mesh->m_Points.insert(mesh->m_Points.end(), grid->m_Points.begin() + g.m, grid->m_Points.begin() + (n - g.m));
    mesh->AddPoint(grid->m_Points.back());
    AddPoleFanAndBands(mesh, g.m, g.r - 2);
    // h + 1 is the first vertex of the last full ring and q the bottom pole. With M = 4 and R = 5,
    // h is 8, the ring is 9 to 12 and q is 13, the last of 14 vertices.
    const int h = (g.r - 3) * g.m, q = h + g.m + 1;
    for (int j = 1; j <= g.m; ++j)
        AddTriangle(mesh, h + j, q, j == g.m ? h + 1 : h + j + 1);
    FinishMesh(mesh, grid);
    m_pMonitor->LogFormat("Meshing pontic: %d points and %d triangles\n", mesh->GetNumPoints(), mesh->GetNumTriangles());

    CQNLPt top = mesh->m_Points.front();
    // top is a copy, so the meridian count goes into the companion while the mesh's own pole keeps
    // its address.
    top.state = g.m;
    border->AddPoint(top);
    border->AddPoint(mesh->m_Points.back());
    border->m_nScanId = vorlo::kClosedShape;
    border->CalcBoundingBox();
    return 0;
}

int CVorlo_Tools::MeshShape(CObjPtCloud* grid, CObjTriMesh* mesh, CObjPtCloud* border)
{
    // A grid with fewer points than one ring counts as not closed and is then refused by
    // MeshStump.
    return IsClosedShape(grid) ? MeshPontic(grid, mesh, border) : MeshStump(grid, mesh, border);
}

int CVorlo_Tools::MeshConnector(CObjPtCloud* grid, CObjTriMesh* mesh)
{
    mesh->Clear();
    const GridSize g = CheckedGrid(grid, 0);
    // An empty grid is accepted and gives an empty mesh with 0. On refusal the mesh has already
    // been cleared.
    if (g.m == 0 && grid->GetNumPoints() > 0)
        return -1;
    if (g.r != 0)
        MarkGridPoints(grid, g.m);
    mesh->m_Points = grid->m_Points;
    // A single ring gives vertices but no triangles; R rings give 2 * M * (R - 1).
    for (int r = 0; r + 1 < g.r; ++r) {
        const int a = r * g.m, b = a + g.m;
        for (int j = 0; j < g.m; ++j) {
            const int next = j + 1 < g.m ? j + 1 : 0;
            AddTriangle(mesh, a + j, b + j, a + next);
            AddTriangle(mesh, b + j, b + next, a + next);
        }
    }
    FinishMesh(mesh, grid);
    m_pMonitor->LogFormat("Meshing connector: %d cloud points, %d mesh points and %d triangles\n", grid->GetNumPoints(),
                          mesh->GetNumPoints(), mesh->GetNumTriangles());
    return 0;
}

int CVorlo_Tools::GetShapeVertexIndex(const CObjTriMesh* mesh, int ring, int meridian, int closed) const
{
    const int n = mesh->GetNumPoints();
    const int m = vorlo::GridMeridians(mesh->m_nScanId), r = vorlo::GridRings(mesh->m_nScanId);
    // A negative meridian is refused because % would keep its sign and lead into the ring before.
    if (n == 0 || ring < 0 || ring >= r || m < 1 || meridian < 0)
        return -1;
    if (ring == 0)
        return 0;
    if (ring == r - 1 && closed == 1)
        return n - 1;
    // With M = 4, ring 2 and meridian 5 wrap to meridian 1 and give 1 + 4 + 1 = 6.
    const long long index = 1 + static_cast<long long>(ring - 1) * m + meridian % m;
    return index < n ? static_cast<int>(index) : -1;
}

CQNLPt* CVorlo_Tools::GetShapeVertex(CObjTriMesh* mesh, int ring, int meridian, int closed) const
{
    const int index = GetShapeVertexIndex(mesh, ring, meridian, closed);
    // The pointer goes stale as soon as m_Points reallocates.
    return index < 0 ? nullptr : &mesh->m_Points[static_cast<size_t>(index)];
}

bool CVorlo_Tools::IsClosedShapeMesh(const CObjTriMesh* mesh) const
{
    const long long m = vorlo::GridMeridians(mesh->m_nScanId), r = vorlo::GridRings(mesh->m_nScanId);
    // With M = 4 and R = 5 an open mesh has 17 vertices and a closed one 14. A mesh that fits
    // neither count is reported as closed too.
    return mesh->GetNumPoints() != (r - 1) * m + 1;
}

std::vector<int> CVorlo_Tools::MeridianIndices(const CObjTriMesh* mesh, int meridian, int closed) const
{
    const int n = mesh->GetNumPoints();
    const int m = vorlo::GridMeridians(mesh->m_nScanId), r = vorlo::GridRings(mesh->m_nScanId);
    if (n == 0 || r < 2 || meridian < 0 || meridian >= m)
        return {};
    // The indices grow along the meridian: a grid larger than the mesh (a mesh that is no shape
    // grid, whose scan id holds other counts) is refused before anything is collected, which
    // would otherwise cost up to 65535 entries for each of up to 65535 meridians.
    const long long lastRing = meridian + 1 + static_cast<long long>(r - 3) * m;
    const long long last = closed == 1 ? n - 1 : meridian + 1 + static_cast<long long>(r - 2) * m;
    if ((r >= 3 && lastRing >= n) || last >= n)
        return {};
    // The list has R entries. For M = 4, R = 5 and meridian 1 it is 0, 2, 6, 10, 14 when open and
    // 0, 2, 6, 10, 13 when closed; with R = 2 the loop adds nothing.
    std::vector<int> indices{0};
    for (int i = 0; i + 3 <= r; ++i)
        indices.push_back(meridian + 1 + i * m);
    indices.push_back(static_cast<int>(last));
    return indices;
}

int CVorlo_Tools::GetMeridian(const CObjTriMesh* mesh, int meridian, CObjPtCloud* out, int closed) const
{
    const std::vector<int> indices = MeridianIndices(mesh, meridian, closed);
    // The indices are checked as a whole beforehand, so a failure leaves out as it was.
    if (indices.empty())
        return -1;
    for (int index : indices)
        out->AddPoint(mesh->m_Points[static_cast<size_t>(index)]);
    return 0;
}

int CVorlo_Tools::GetMeridianPoints(CObjTriMesh* mesh, int meridian, std::vector<CQNLPt*>& out, int closed) const
{
    const std::vector<int> indices = MeridianIndices(mesh, meridian, closed);
    if (indices.empty())
        return -1;
    // The pointers let a caller change the mesh's vertices in place, and hold only while m_Points
    // keeps its storage.
    for (int index : indices)
        out.push_back(&mesh->m_Points[static_cast<size_t>(index)]);
    return 0;
}
