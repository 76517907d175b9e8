// Clip Mesh: the curve snapped to the mesh's vertices, the edges of the chain marked, the mesh
// split into the regions the marked edges bound, the thin border triangles eroded.

#include <algorithm>

#include "core/services/CQNLMonitor.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/clip/CQNLCalcAStar.h"
#include "meshops/trevo/CTrevo_Main.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

// Splits a mesh in two along a closed curve by turning the curve into a chain of mesh vertices,
// marking the half-edges under it, and flooding triangles across the edges left unmarked. Both
// parts then lose thin triangles at their borders, and the smaller one by area is handed back as
// the inner mesh. The steps communicate through triangle flags and through indices into the mesh's
// arrays, so the mesh must not change between marking and flooding. The flags the input mesh had
// before are overwritten.
constexpr float kSnapDistance = 0.1f;
constexpr float kThinHeight = 0.02f;
constexpr int kThinSteps = 20;

void Corners(const CObjTriMesh& mesh, const CQNLMeshTri& t, float* A, float* B, float* C)
{
    float* out[3] = {A, B, C};
    for (int c = 0; c < 3; ++c) {
        const CQNLPt& p = mesh.m_Points[static_cast<size_t>(t.v[c])];
        out[c][0] = p.x, out[c][1] = p.y, out[c][2] = p.z;
    }
}

} // namespace

bool CTrevo_Main::SnapCurveToVertices(CObjPtCloud* curve, CObjTriMesh* mesh, std::vector<int>& chain)
{
    CObjPtCloud vertices;
    vertices.m_Points = mesh->m_Points;
    vertices.CalcBoundingBox();
    // The grid is built on a copy of the vertices in mesh order, so the offset of a found point is
    // its vertex index.
    vertices.UpdateGrid(3.0f * vertices.GetAvgPointDistance());
    const CQNLCloudGrid* grid = vertices.GetGrid();
    chain.clear();
    for (const CQNLPt& p : curve->m_Points) {
        const CQNLPt* q = grid ? grid->FindNearestPoint(p.x, p.y, p.z, kSnapDistance) : nullptr;
        if (!q)
            return false;
        const int v = static_cast<int>(q - vertices.m_Points.data());
        // Curve points denser than the mesh snap to one vertex several times in a row. Vertices 5,
        // 5, 8, 5 give the chain 5, 8, the last 5 being removed by the closing step below.
        if (chain.empty() || chain.back() != v)
            chain.push_back(v);
    }
    // The chain is closed: a last entry equal to the first is the same vertex.
    while (chain.size() > 1 && chain.back() == chain.front())
        chain.pop_back();
    return !chain.empty();
}

bool CTrevo_Main::MarkChainEdges(CObjTriMesh* mesh, const std::vector<int>& chain, std::vector<unsigned char>& cut)
{
    mesh->BuildEdges();
    const CQNLMeshEdges* edges = mesh->GetEdges();
    CQNLCalcAStar search;
    search.Init(mesh, 0, false);
    search.AddCurvatureSign(0);
    // Side k of triangle t has the entry 3 * t + k, so side 1 of triangle 4 is entry 13.
    cut.assign(3 * mesh->m_Triangles.size(), 0);
    const CQNLMeshTri* base = mesh->m_Triangles.data();
    auto markBetween = [&](int a, int b) {
        int ids[2];
        const int n = edges->GetEdgesBetween(a, b, ids);
        // Marks every half-edge found between the two vertices, so the cut holds from whichever
        // side the flood arrives. A result of 0 tells the caller that the vertices share no edge.
        for (int i = 0; i < n; ++i)
            cut[static_cast<size_t>(ids[i])] = 1;
        return n;
    };
    std::vector<CQNLMeshTri*> around;
    const size_t m = chain.size();
    // The modulo joins the last vertex to the first. A chain of a single vertex marks nothing, and
    // ClipMesh later fails because one part stays empty.
    for (size_t k = 0; k < m && m > 1; ++k) {
        const int a = chain[k], b = chain[(k + 1) % m];
        if (markBetween(a, b) > 0)
            continue;
        around.clear();
        if (edges->GetVertexTriangles(a, around) == 0)
            return false;
        // The first triangle around the vertex serves as the start of the search; the exact
        // position is passed along with it.
        const int ta = static_cast<int>(around.front() - base);
        around.clear();
        if (edges->GetVertexTriangles(b, around) == 0)
            return false;
        const int tb = static_cast<int>(around.front() - base);
        const CQNLPt& A = mesh->m_Points[static_cast<size_t>(a)];
        const CQNLPt& B = mesh->m_Points[static_cast<size_t>(b)];
        const float P[3] = {A.x, A.y, A.z}, Q[3] = {B.x, B.y, B.z};
        CObjPtCloud path;
        search.Reset();
        if (search.Search(ta, P, tb, Q, &path, false) != 0)
            return false;
        // The path's vertices, from a to b.
        std::vector<int> steps = {a};
        // The state of a path point is used as its vertex index. Points with a negative state are
        // skipped, and repeats in a row count once.
        for (const CQNLPt& p : path.m_Points)
            if (p.state >= 0 && p.state != steps.back())
                steps.push_back(p.state);
        if (steps.back() != b)
            steps.push_back(b);
        for (size_t s = 0; s + 1 < steps.size(); ++s)
            markBetween(steps[s], steps[s + 1]);
    }
    return true;
}

int CTrevo_Main::ClipMesh(CObjPtCloud* curve, CObjTriMesh* mesh, CObjTriMesh* inner, CObjTriMesh* outer)
{
    std::vector<int> chain;
    if (!SnapCurveToVertices(curve, mesh, chain))
        return -1;
    std::vector<unsigned char> cut;
    if (!MarkChainEdges(mesh, chain, cut))
        return -1;
    const CQNLMeshEdges* edges = mesh->GetEdges();
    const int count = mesh->GetNumTriangles();
    for (CQNLMeshTri& t : mesh->m_Triangles)
        t.flag = 0;
    // Regions grow in triangle order over every edge that is not cut; two are taken.
    CObjTriMesh* targets[2] = {inner, outer};
    int regions = 0;
    std::vector<int> stack;
    // The mesh may fall into more than two regions; triangles outside the first two go into
    // neither part.
    for (int seed = 0; seed < count && regions < 2; ++seed) {
        if (mesh->m_Triangles[static_cast<size_t>(seed)].flag != 0)
            continue;
        std::vector<CQNLMeshTri*> region;
        mesh->m_Triangles[static_cast<size_t>(seed)].flag = 1;
        stack.assign(1, seed);
        while (!stack.empty()) {
            const int t = stack.back();
            stack.pop_back();
            region.push_back(&mesh->m_Triangles[static_cast<size_t>(t)]);
            for (int k = 0; k < 3; ++k) {
                const int nb = edges->GetNeighbourIndex(t, k);
                // Flag 1 means taken by either region, and a cut side stops the flood even when
                // the triangle behind it is still free.
                if (nb < 0 || mesh->m_Triangles[static_cast<size_t>(nb)].flag == 1 || cut[3 * static_cast<size_t>(t) + k])
                    continue;
                // Flagging on push rather than on pop keeps a triangle from being stacked twice.
                mesh->m_Triangles[static_cast<size_t>(nb)].flag = 1;
                stack.push_back(nb);
            }
        }
        mesh->ExtractTriangles(region, targets[regions++]);
    }
    // Erosion comes before the areas are compared and before the check for empty parts, so a part
    // that erodes away completely also makes the clip fail.
    RemoveThinBorderTriangles(inner, kThinHeight, kThinSteps);
    RemoveThinBorderTriangles(outer, kThinHeight, kThinSteps);
    CQNLMeshFunc meshFunc;
    const float aI = meshFunc.Area(inner), aO = meshFunc.Area(outer);
    m_pMonitor->LogFormat("area(inner) = %f, area(outer) = %f\n", aI, aO);
    if (aO < aI) {
        // Swaps the contents, not the pointers, so the caller's inner mesh holds the smaller part.
        // Areas of 12 and 5 are swapped, equal ones stay.
        inner->Swap(outer);
        m_pMonitor->Log("Swapped inner with outer\n");
    }
    // A curve that does not separate the mesh leaves one part empty: nothing was clipped.
    if (inner->GetNumTriangles() == 0 || outer->GetNumTriangles() == 0)
        return -1;
    meshFunc.RemoveSmallParts(inner, inner, -1);
    for (CObjTriMesh* part : targets) {
        // Erosion and the removal of small parts have changed the triangles, so edges, normals and
        // box are computed anew.
        part->BuildEdges();
        part->CalcNormals();
        part->CalcBoundingBox();
    }
    return 0;
}

int CTrevo_Main::ErodeThinFront(CObjTriMesh* mesh, float height, std::vector<int>& front)
{
    const CQNLMeshEdges* edges = mesh->GetEdges();
    std::vector<int> next;
    int marked = 0;
    for (int t : front) {
        CQNLMeshTri& tri = mesh->m_Triangles[static_cast<size_t>(t)];
        float A[3], B[3], C[3], h[3];
        Corners(*mesh, tri, A, B, C);
        m_pMath->TriangleHeights(A, B, C, &h[0], &h[1], &h[2]);
        // A triangle stays only if all three altitudes exceed the limit. With a limit of 0.02,
        // altitudes of 0.5, 0.3 and 0.02 mark it, since equal does not exceed.
        if (h[0] > height && h[1] > height && h[2] > height)
            continue;
        // Marking without deleting keeps the triangle indices and the neighbour table valid for
        // the following steps.
        tri.flag = -1;
        ++marked;
        for (int k = 0; k < 3; ++k) {
            const int nb = edges->GetNeighbourIndex(t, k);
            // Only untouched triangles join the next front, so each is tested at most once. One
            // that was thick enough keeps flag 1 and stops the erosion there.
            if (nb >= 0 && mesh->m_Triangles[static_cast<size_t>(nb)].flag == 0) {
                mesh->m_Triangles[static_cast<size_t>(nb)].flag = 1;
                next.push_back(nb);
            }
        }
    }
    front.swap(next);
    return marked;
}

int CTrevo_Main::RemoveThinBorderTriangles(CObjTriMesh* mesh, float height, int steps)
{
    if (mesh->GetNumTriangles() == 0)
        return 0;
    mesh->BuildEdges();
    const CQNLMeshEdges* edges = mesh->GetEdges();
    const int count = mesh->GetNumTriangles();
    std::vector<int> front;
    for (int t = 0; t < count; ++t) {
        CQNLMeshTri& tri = mesh->m_Triangles[static_cast<size_t>(t)];
        tri.flag = 0;
        // The loop ends at the first open side, so a triangle with two open sides enters the front
        // once.
        for (int k = 0; k < 3 && tri.flag == 0; ++k)
            if (edges->GetNeighbourIndex(t, k) < 0) {
                tri.flag = 1;
                front.push_back(t);
            }
    }
    int deleted = 0;
    // Each step goes one layer of triangles deeper, so the number of steps bounds how far the
    // erosion can reach inwards.
    for (int s = 0; s < steps && !front.empty(); ++s)
        deleted += ErodeThinFront(mesh, height, front);
    mesh->DeleteMarkedTriangles();
    m_pMonitor->LogFormat("Deleted %d/%d tris with small height\n", deleted, count);
    return deleted;
}
