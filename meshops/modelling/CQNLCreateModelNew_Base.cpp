// Model creation: the base united with the model, a solid slab extruded from the level plate or
// a hollow frame under the plate's rim with the model's footprint cut out.
#include "meshops/modelling/CQNLCreateModelNew.h"

#include <vector>

#include "geometry/boundaries/CQNLMeshBoundaries.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshing/CQNLMeshPolygon.h"
#include "meshing/CQNLMeshingStructured.h"
#include "meshops/intersection/CQNLBoole.h"
#include "meshops/offset/CQNLOffsetPolyline.h"
#include "meshops/remesh/CQNLRefineMesh.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

// The slab reaches this far below the plate's first point.
constexpr float kSlabDepth = 8.5f;
// The top of every base stands this far above the plate, into the model's bottom face.
constexpr float kOverlap = 0.05f;
// A hollow base reads its rim from the plate's first points.
constexpr int kRimPoints = 100;

// Members other than the position keep the defaults of CQNLPt.
CQNLPt At(float x, float y, float z)
{
    CQNLPt p;
    p.x = x;
    p.y = y;
    p.z = z;
    return p;
}

// Corner order sets the facing of the triangle. The indices refer to points of the target mesh and
// are not checked here.
void AddTriangle(CObjTriMesh* mesh, int a, int b, int c)
{
    CQNLMeshTri t;
    t.v[0] = a;
    t.v[1] = b;
    t.v[2] = c;
    mesh->AddTriangle(t);
}

// The plate's points raised by the overlap and its triangles, as the first part of a base.
void AddRaisedPlate(const CObjTriMesh* plate, CObjTriMesh* out)
{
    // With an empty target, point i of the plate becomes point i of the base, so the triangles
    // below can keep their indices.
    for (const CQNLPt& p : plate->m_Points)
        out->AddPoint(At(p.x, p.y, p.z + kOverlap));
    for (const CQNLMeshTri& t : plate->m_Triangles)
        AddTriangle(out, t.v[0], t.v[1], t.v[2]);
}

// Triangulates the planar polygon (plane normal +z, orientation corrected) and refines the cap
// to half its average edge length. 0 or -1.
int MeshFlatCap(CObjPtCloud* polygon, CObjTriMesh* refined, bool invert)
{
    CObjTriMesh cap;
    const float up[3] = {0.0f, 0.0f, 1.0f};
    if (CQNLMeshPolygon().MeshPolygon(polygon, &cap, up) != 0)
        return -1;
    // An inverted cap serves as the ceiling of the hollow, which has to face down into the cavity.
    if (invert)
        CQNLMeshFunc().InvertNormals(&cap);
    return CQNLRefineMesh().Subdivide(&cap, refined, 0.5f * cap.GetAverageEdgeLength(), nullptr) < 0 ? -1 : 0;
}

void FinishBase(CObjTriMesh* mesh)
{
    mesh->CalcBoundingBox();
    mesh->BuildEdges();
    mesh->CalcNormals();
}

} // namespace

// The base and the union are built in meshes of their own, and the caller's mesh is assigned only
// after both succeeded, so an early return leaves it as it was.
int CQNLCreateModelNew::ApplyBase(CObjTriMesh* mesh, int baseMode, float thickness, CObjTriMesh* plate,
                                  CObjPtCloud* border)
{
    CObjTriMesh base;
    // The slab ignores both thickness and border; only the hollow base needs them.
    const int built = baseMode == 0 ? BuildBaseSlab(plate, &base) : BuildHollowBase(plate, thickness, border, &base);
    if (built < 0)
        return -1;
    CQNLBoole boole;
    boole.m_nTries = 10;
    CObjTriMesh united;
    if (boole.Union(mesh, &base, &united) < 0)
        return -1;
    *mesh = united;
    return 0;
}

int CQNLCreateModelNew::BuildBaseSlab(CObjTriMesh* plate, CObjTriMesh* out)
{
    const int n = plate->GetNumPoints();
    CObjPtCloud rim;
    std::vector<int> rimVertices;
    // Each boundary point's state is an edge reference: 17 means corner 2 of triangle 5. The wall
    // needs these vertex indices, not the positions, to share vertices with the plate.
    if (CQNLMeshBoundaries().GetLongestBoundary(plate, &rim) == 0)
        for (const CQNLPt& p : rim.m_Points)
            rimVertices.push_back(plate->m_Triangles[static_cast<size_t>(p.state / 3)].v[p.state % 3]);
    AddRaisedPlate(plate, out);
    // For a first point at z = 0 the bottom lies at -8.5 and the raised top at 0.05.
    const float bottom = n > 0 ? plate->m_Points.front().z - kSlabDepth : 0.0f;
    for (const CQNLPt& p : plate->m_Points)
        out->AddPoint(At(p.x, p.y, bottom));
    // Bottom vertex n + i lies under top vertex i. Swapping the first two corners turns the copy
    // to face the opposite way.
    for (const CQNLMeshTri& t : plate->m_Triangles)
        AddTriangle(out, n + t.v[1], n + t.v[0], n + t.v[2]);
    const size_t c = rimVertices.size();
    // The loop includes i = c, where the modulo closes the ring: with c = 4 the last quad joins
    // rimVertices[3] to rimVertices[0].
    for (size_t i = 1; i <= c; ++i) {
        const int e = rimVertices[i - 1], f = rimVertices[i % c];
        AddTriangle(out, f, e, n + e);
        AddTriangle(out, f, n + e, n + f);
    }
    out->CalcBoundingBox();
    out->UpdateEdges();
    out->CalcNormals();
    return 0;
}

int CQNLCreateModelNew::BuildHollowBase(CObjTriMesh* plate, float thickness, CObjPtCloud* border, CObjTriMesh* out)
{
    CObjTriMesh frame, footprint;
    // The null test on the border must stay before BuildFootprintSlab, which dereferences it at
    // once.
    if (BuildBaseFrame(plate, thickness, &frame) < 0 || !border || BuildFootprintSlab(border, thickness, &footprint) < 0)
        return -1;
    CQNLBoole boole;
    boole.m_nTries = 10;
    return boole.Difference(&frame, &footprint, out) < 0 ? -1 : 0;
}

// Relies on the plate's first 100 points being its rim in order around the outline, since
// consecutive indices become wall quads.
int CQNLCreateModelNew::BuildBaseFrame(CObjTriMesh* plate, float thickness, CObjTriMesh* out)
{
    // The rim is the plate's first 100 points: a smaller plate has no rim to build on.
    if (plate->GetNumPoints() < kRimPoints)
        return -1;
    const int n = plate->GetNumPoints();
    const float level = plate->m_Points.front().z;
    const float bottom = level - kSlabDepth;
    AddRaisedPlate(plate, out);
    CObjPtCloud rim;
    // Taken from the raised points, so the rim already includes the overlap.
    rim.m_Points.assign(out->m_Points.begin(), out->m_Points.begin() + kRimPoints);
    rim.CalcBoundingBox();
    rim.CalcAvgPointDistance();
    const float spacing = rim.GetAvgPointDistance();
    CObjPtCloud inner;
    if (CQNLOffsetPolyline().OffsetPolyline2D(&rim, -thickness, spacing / 5, spacing / 5, 1, &inner) < 0 ||
        inner.m_Points.size() < 3)
        return -1;
    // Lowering the inset outline by the thickness leaves a top wall as thick as the side walls.
    for (CQNLPt& p : inner.m_Points)
        p.z -= thickness;
    inner.CalcBoundingBox();
    CObjTriMesh cap;
    if (MeshFlatCap(&inner, &cap, true) < 0)
        return -1;
    // The cap's vertices start at index n. The inner wall below uses n + k as point k of the inset
    // outline, so the refined cap must begin with the outline's points in unchanged order.
    out->Append(&cap);
    out->CalcBoundingBox();

    const int outerBottom = out->GetNumPoints();
    CObjPtCloud outerRing, innerRing;
    for (int j = 0; j < kRimPoints; ++j) {
        const CQNLPt& r = rim.m_Points[static_cast<size_t>(j)];
        CQNLPt p = At(r.x, r.y, bottom);
        out->AddPoint(p);
        // The state names the mesh vertex, so that triangles between the two rings can be
        // translated back to mesh indices.
        p.state = outerBottom + j;
        outerRing.AddPoint(p);
    }
    // At k = 100 the modulo wraps to vertex 0, joining rim points 99 and 0.
    for (int k = 1; k <= kRimPoints; ++k) {
        AddTriangle(out, k % kRimPoints, k - 1, outerBottom + k - 1);
        AddTriangle(out, k % kRimPoints, outerBottom + k - 1, outerBottom + k % kRimPoints);
    }
    const int innerBottom = out->GetNumPoints();
    const int c = inner.GetNumPoints();
    for (int k = 0; k < c; ++k) {
        const CQNLPt& r = inner.m_Points[static_cast<size_t>(k)];
        CQNLPt p = At(r.x, r.y, bottom);
        out->AddPoint(p);
        p.state = innerBottom + k;
        innerRing.AddPoint(p);
    }
    // Wound opposite to the outer wall, because this wall faces the cavity.
    for (int l = 1; l <= c; ++l) {
        AddTriangle(out, n + l - 1, n + l % c, innerBottom + l - 1);
        AddTriangle(out, innerBottom + l - 1, n + l % c, innerBottom + l % c);
    }
    CObjTriMesh ring;
    if (CQNLMeshingStructured().MeshBetweenPolylines(&outerRing, &innerRing, &ring, 1, 0) != 0)
        return -1;
    CQNLMeshFunc().InvertNormals(&ring);
    // Only the connectivity of the ring is taken over. Its corners map to the existing bottom
    // vertices, so it shares them with both walls and adds no points.
    for (const CQNLMeshTri& t : ring.m_Triangles)
        AddTriangle(out, ring.m_Points[static_cast<size_t>(t.v[1])].state, ring.m_Points[static_cast<size_t>(t.v[0])].state,
                    ring.m_Points[static_cast<size_t>(t.v[2])].state);
    FinishBase(out);
    return 0;
}

int CQNLCreateModelNew::BuildFootprintSlab(CObjPtCloud* border, float thickness, CObjTriMesh* out)
{
    if (border->m_Points.size() < 3)
        return -1;
    const float level = border->m_Points.front().z;
    border->CalcAvgPointDistance();
    const float spacing = 3.0f * border->GetAvgPointDistance();
    CObjPtCloud outline;
    if (CQNLOffsetPolyline().OffsetPolyline2D(border, 0.05f, spacing, spacing, 1, &outline) < 0 ||
        outline.m_Points.size() < 3)
        return -1;
    CObjPtCloud top;
    // The cutter must pass right through the frame's top wall. With thickness 2 and border and
    // plate both at level 0, it spans 4 down to -2.1, while the ceiling lies at 0.05 - 2 = -1.95.
    for (const CQNLPt& p : outline.m_Points)
        top.AddPoint(At(p.x, p.y, level + 2.0f * thickness));
    top.CalcBoundingBox();
    if (MeshFlatCap(&top, out, false) < 0)
        return -1;
    const int m = out->GetNumPoints();
    for (int i = 0; i < m; ++i) {
        // Copied by value, because adding a point may reallocate the array a reference would point
        // into.
        const CQNLPt p = out->m_Points[static_cast<size_t>(i)];
        out->AddPoint(At(p.x, p.y, level - 1.05f * thickness));
    }
    // The count is fixed before the loop, which appends to the same list and would otherwise
    // process its own bottom triangles.
    const size_t topTriangles = out->m_Triangles.size();
    for (size_t i = 0; i < topTriangles; ++i) {
        const CQNLMeshTri t = out->m_Triangles[i];
        AddTriangle(out, m + t.v[1], m + t.v[0], m + t.v[2]);
    }
    // The side wall addresses the outline as vertices 0 to c - 1, so here too the refined cap has
    // to start with the polygon's points in order.
    const int c = top.GetNumPoints();
    for (int i = 1; i <= c; ++i) {
        const int u = i % c;
        AddTriangle(out, u, i - 1, m + i - 1);
        AddTriangle(out, u, m + i - 1, m + u);
    }
    FinishBase(out);
    return 0;
}
