// Cutting one crown out of a model around a stored crown point: the occlusal region grown from
// the point, a band below it, offset into a hull whose border is widened and lowered into a
// cone-shaped skirt; the crown's vertices inside that hull make the cut.

#include <cmath>
#include <memory>
#include <vector>

#include "casting/preparation/CCastImproveModel.h"
#include "core/math/CQNLMathCore.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshing/CQNLMeshingStructured.h"
#include "meshops/offset/CQNLOffsetParallel.h"
#include "meshops/offset/CQNLOffsetPolyline.h"
#include "meshops/remesh/CQNLRefineMesh.h"
#include "meshops/stitch/CQNLStitchMeshes.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

// Depth-first growth over triangle edges from the work list: a reached triangle gets flag 0;
// a neighbour whose flag is not 0 is pushed when accept says so.
template <class Accept> void Grow(CObjTriMesh* mesh, std::vector<int>& work, Accept&& accept)
{
    // GetNeighbour reads the edge table, so the table is brought up to date before the walk. The
    // seed triangles are not put to accept: whatever the caller lists is reached. A neighbour gets
    // flag 0 at the moment it is pushed, not when it is popped, so two triangles sharing it cannot
    // both queue it.
    mesh->UpdateEdges();
    const CQNLMeshEdges* edges = mesh->GetEdges();
    while (!work.empty()) {
        const int t = work.back();
        work.pop_back();
        mesh->m_Triangles[static_cast<size_t>(t)].flag = 0;
        for (int k = 0; k < 3; ++k) {
            CQNLMeshTri* n = edges->GetNeighbour(t, k);
            if (n && n->flag != 0 && accept(*n)) {
                n->flag = 0;
                work.push_back(static_cast<int>(n - mesh->m_Triangles.data()));
            }
        }
    }
}

// The triangles of flag 0 copied into out (box and normals).
void CopyReached(CObjTriMesh* mesh, CObjTriMesh* out)
{
    // Flags other than 0 all become -1, the value CopyUnmarkedTo leaves out. The mesh keeps this 0
    // / -1 split afterwards, and BuildCrownHull relies on that when it seeds the second growth.
    for (CQNLMeshTri& t : mesh->m_Triangles)
        if (t.flag != 0)
            t.flag = -1;
    out->Clear();
    mesh->CopyUnmarkedTo(out);
    out->CalcBoundingBox();
    out->CalcNormals();
}

} // namespace

// Spreads over triangles whose normal is tilted from +z by no more than m_fCrownAngle degrees.
// With 60 the limit is about 1.047 rad: a cusp slope tilted 40 degrees is taken, a vertical wall
// at 90 degrees stops the growth. The normal is copied first because Normalize works in place.
void CCastImproveModel::GrowByCrownAngle(CObjTriMesh* mesh, std::vector<int>& work)
{
    const float limit = m_fCrownAngle * 3.14159265f / 180.0f;
    const float up[3] = {0.0f, 0.0f, 1.0f};
    Grow(mesh, work, [&](const CQNLMeshTri& n) {
        float normal[3] = {n.nx, n.ny, n.nz};
        m_pMath->Normalize(normal[0], normal[1], normal[2]);
        return m_pMath->AngleBetween(normal, up) <= limit;
    });
}

// Spreads to neighbours whose centroid has a border point within 2.5. The distance is
// straight-line and measured to the points, not to the segments between them, so the border must
// be sampled densely compared with 2.5.
void CCastImproveModel::GrowByBorderBand(CObjTriMesh* mesh, CObjPtCloud* border, std::vector<int>& work)
{
    border->CalcBoundingBox();
    const CQNLCloudGrid grid(border, 3.0f * border->GetAvgPointDistance());
    Grow(mesh, work, [&](const CQNLMeshTri& n) {
        float c[3] = {0, 0, 0};
        for (int v : n.v) {
            const CQNLPt& p = mesh->m_Points[static_cast<size_t>(v)];
            c[0] += p.x / 3.0f;
            c[1] += p.y / 3.0f;
            c[2] += p.z / 3.0f;
        }
        return grid.FindNearestPoint(c[0], c[1], c[2], 2.5f) != nullptr;
    });
}

// Builds the open, skirted hull in two growths over the same triangle flags: first by angle from
// the crown point, then by distance from the rim of that first region. Returns 0, or -1 when a
// stage yields nothing usable; hull may then be half built. The flags of crown are overwritten on
// the way.
int CCastImproveModel::BuildCrownHull(CObjTriMesh* crown, const CQNLPt& crownPoint, CObjTriMesh* hull)
{
    if (crown->GetNumTriangles() == 0)
        return -1;
    crown->CalcNormals();
    for (CQNLMeshTri& t : crown->m_Triangles)
        t.flag = -1;
    int nearest = 0;
    // A negative best means that no vertex has been measured yet. Distances stay squared, since
    // only their order matters.
    float best = -1.0f;
    for (int i = 0; i < crown->GetNumPoints(); ++i) {
        const CQNLPt& p = crown->m_Points[static_cast<size_t>(i)];
        const float d = (p.x - crownPoint.x) * (p.x - crownPoint.x) + (p.y - crownPoint.y) * (p.y - crownPoint.y) +
                        (p.z - crownPoint.z) * (p.z - crownPoint.z);
        if (best < 0.0f || d < best) {
            best = d;
            nearest = i;
        }
    }
    crown->UpdateEdges();
    std::vector<CQNLMeshTri*> around;
    crown->GetEdges()->GetVertexTriangles(nearest, around);
    std::vector<int> work;
    for (CQNLMeshTri* t : around)
        work.push_back(static_cast<int>(t - crown->m_Triangles.data()));
    GrowByCrownAngle(crown, work);
    CObjTriMesh occlusal;
    {
        // CopyReached marks the rest -1; the reached ones keep flag 0 for the band growth.
        CopyReached(crown, &occlusal);
    }
    CObjPtCloud rim, samples;
    CQNLPtCloudFunc cloudFunc;
    if (CQNLMeshFunc().GetLongestBorder(&occlusal, &rim) != 0)
        return -1;
    cloudFunc.ResampleByCount(&rim, &samples, 100);
    // The first growth emptied the work list, so each triangle it reached is queued again. The
    // band can then start anywhere along the rim and run down the crown's sides.
    for (size_t i = 0; i < crown->m_Triangles.size(); ++i)
        if (crown->m_Triangles[i].flag == 0)
            work.push_back(static_cast<int>(i));
    GrowByBorderBand(crown, &samples, work);
    CObjTriMesh region;
    CopyReached(crown, &region);
    const float resolution = region.GetAverageEdgeLength();
    const std::vector<float> offsets(region.m_Points.size(), 0.25f);
    hull->Clear();
    // Written as a negated comparison so that a NaN edge length fails too, not only zero. The same
    // resolution later sets the subdivision of the skirt, which keeps its triangles near the
    // hull's size.
    if (!(resolution > 0.0f) ||
        CQNLOffsetParallel().Offset(&region, hull, resolution, &offsets, -1.0f, 0.75f, 1, 1) != 0)
        return -1;
    // The hull's border, widened by 7 mm in its plane and lowered by 16 mm: the skirt.
    CObjPtCloud border;
    if (CQNLMeshFunc().GetLongestBorder(hull, &border) != 0)
        return -1;
    const float spacing = border.GetAvgPointDistance();
    std::vector<CObjPtCloud*> raw;
    const int r = CQNLOffsetPolyline().OffsetPolylineInPlane(&border, 7.0f, spacing, spacing, 1, &raw);
    // The unique_ptrs take over the polylines before the result is tested, so the early return
    // frees them as well. Exactly one polyline is accepted, because the skirt needs a single lower
    // edge to be meshed against.
    std::vector<std::unique_ptr<CObjPtCloud>> widened(raw.begin(), raw.end());
    if (r < 0 || widened.size() != 1)
        return -1;
    CObjPtCloud& lower = *widened[0];
    // With 7 outward and 16 down the skirt opens at about 24 degrees from the vertical. State -1
    // marks these points as having no counterpart in the hull yet.
    for (CQNLPt& p : lower.m_Points) {
        p.z -= 16.0f;
        p.state = -1;
    }
    // A border point's state arrives as 3 * triangle + corner and is replaced by the hull's vertex
    // index. State 14, for example, means triangle 4, corner 2. This has to happen before meshing,
    // so that the skirt's upper points can name the hull vertices they share.
    for (CQNLPt& p : border.m_Points)
        p.state = hull->m_Triangles[static_cast<size_t>(p.state / 3)].v[p.state % 3];
    CObjTriMesh skirt;
    if (CQNLMeshingStructured().MeshBetweenPolylines(&border, &lower, &skirt, 1, 0) != 0)
        return -1;
    if (CQNLRefineMesh().Subdivide(&skirt, &skirt, resolution, nullptr) != 0)
        return -1;
    CQNLStitchMeshes::FaceStripAgainst(&skirt, *hull, 0, false);
    // Points with a negative state are new to the hull. Each takes the current point count as its
    // index before it is added; with 500 points present the first new one becomes 500. The others
    // reuse their hull vertex, which joins skirt and hull without doubled points.
    for (CQNLPt& p : skirt.m_Points)
        if (p.state < 0) {
            p.state = hull->GetNumPoints();
            hull->AddPoint(p);
        }
    // The triangles are taken by value, so renumbering their corners leaves the skirt itself
    // unchanged. The zeroed normals are filled by CalcNormals below.
    for (CQNLMeshTri t : skirt.m_Triangles) {
        for (int& v : t.v)
            v = skirt.m_Points[static_cast<size_t>(v)].state;
        t.nx = t.ny = t.nz = 0.0f;
        t.flag = 0;
        hull->AddTriangle(t);
    }
    // Edges and other derived data describe the hull before the skirt was added, so they are
    // dropped and rebuilt from the joined mesh.
    hull->DropDerivedData();
    hull->BuildEdges();
    hull->CalcBoundingBox();
    hull->CalcNormals();
    return 0;
}

// Cuts a generous cylinder piece out of the model, builds the hull from that piece and keeps the
// triangles that reach into the hull. Returns -1 when no hull can be built or nothing lies inside
// it; the model's own triangles are not marked.
int CCastImproveModel::CutCrownPosition(CObjTriMesh* model, const CQNLPt& crownPoint, CObjTriMesh* out)
{
    if (!model || !out)
        return -1;
    CObjPtCloud point;
    CQNLPt axis = crownPoint;
    m_pMath->Normalize(axis.nx, axis.ny, axis.nz);
    point.AddPoint(axis);
    CObjTriMesh crown, hull;
    CutCrownCylinders(model, &point, 15.0f, &crown);
    if (BuildCrownHull(&crown, crownPoint, &hull) != 0)
        return -1;
    hull.BuildMeshGrid(hull.GetAverageEdgeLength());
    const CQNLMeshGrid* grid = hull.GetMeshGrid();
    if (!grid)
        return -1;
    // The rays have no z component because the hull is open at the bottom: a downward ray could
    // leave through the opening without a hit.
    static const float kRays[3][3] = {{0, 1, 0}, {0, -1, 0}, {1, 0, 0}};
    for (CQNLPt& v : crown.m_Points) {
        int inside = 0;
        for (const auto& d : kRays) {
            const float O[3] = {v.x, v.y, v.z};
            float hit[3];
            int tri = -1;
            grid->FirstHitOnRay(O, d, tri, hit);
            if (tri < 0)
                continue;
            const CQNLMeshTri& t = hull.m_Triangles[static_cast<size_t>(tri)];
            // A hit from behind, where the triangle's normal points along the ray, counts as one
            // vote for inside; this relies on outward hull normals. A ray along +y meeting a wall
            // with normal (0, 1, 0) gives 1 and votes. A ray without a hit casts no vote.
            inside += t.nx * d[0] + t.ny * d[1] + t.nz * d[2] >= 0.0f;
        }
        // Two votes of three decide, so one ray that slips through or grazes an edge cannot tip
        // the result. Here -1 means inside, the reverse of the triangle flags below, where -1
        // means left out.
        v.state = inside >= 2 ? -1 : 0;
    }
    for (CQNLMeshTri& t : crown.m_Triangles) {
        bool any = false;
        for (int v : t.v)
            any = any || crown.m_Points[static_cast<size_t>(v)].state == -1;
        // One inside corner is enough to keep a triangle, so the cut edge runs just outside the
        // hull instead of nibbling into the crown.
        t.flag = any ? 0 : -1;
    }
    out->Clear();
    crown.CopyUnmarkedTo(out);
    if (out->GetNumTriangles() == 0)
        return -1;
    out->CalcBoundingBox();
    out->CalcNormals();
    // The -1 / 0 marks belong to the inside test alone, so the result leaves with state 0 on each
    // point.
    for (CQNLPt& p : out->m_Points)
        p.state = 0;
    out->m_bVertexColors = model->m_bVertexColors;
    return 0;
}
