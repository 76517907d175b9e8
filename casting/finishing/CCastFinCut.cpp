/*
 * Cuts an element along a drawn line and closes the opening with a new wall. CutElement runs the
 * steps in order: a split along the line, a second split along the line's counterpart found by
 * casting rays through the element, then the wall between the two cut borders and smoothing along
 * the first. Each split keeps the part with the larger area. PickCutBorders leaves mesh vertex
 * indices in the border states, and CloseCut uses them to attach the wall, so the mesh must not be
 * renumbered between the two.
 */
#include "casting/finishing/CCastFinCut.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "core/services/CQNLMonitor.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshing/CQNLMeshingStructured.h"
#include "meshops/clip/CQNLClipMesh.h"
#include "meshops/decimation/CQNLCollapseEdge.h"
#include "meshops/remesh/CQNLRefineMesh.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

// How far a line point may lie off the surface and still be moved onto it (mm).
constexpr float kSurfaceReach = 0.5f;
// The opposite ray starts this far along the inward normal (mm).
constexpr float kRayStart = 0.05f;
// Vertices this close to the first cut edge are smoothed (mm).
constexpr float kSmoothReach = 0.25f;

} // namespace

void CCastFinCut::Resample(CObjPtCloud* line, CObjPtCloud* resampled)
{
    // Both the splits and the rays start from this even spacing: a 12 mm line gives about 120
    // points, however unevenly it was drawn.
    CQNLPtCloudFunc().ResampleBySpacing(line, resampled, kLineSpacing, -1);
    resampled->CalcBoundingBox();
}

int CCastFinCut::Split(CObjTriMesh* mesh, CObjPtCloud* line, CObjTriMesh* inner, CObjTriMesh* outer)
{
    CObjPtCloud resampled, projected;
    Resample(line, &resampled);
    // Fewer than three points enclose no area to split off.
    if (resampled.GetNumPoints() < 3)
        return -1;
    // The radius follows the mesh's resolution: an average edge of 0.2 mm gives 1 mm.
    const float radius = 5.0f * mesh->GetAverageEdgeLength();
    return CQNLClipMesh().SplitMesh(mesh, &resampled, true, inner, outer, &projected, -1, -1, radius) == 0 ? 0 : -1;
}

int CCastFinCut::SplitAlongCurve(CObjTriMesh* mesh, CObjPtCloud* line, CObjTriMesh* result)
{
    CObjTriMesh inner, outer;
    if (Split(mesh, line, &inner, &outer) != 0)
        return -1;
    CQNLMeshFunc meshFunc;
    CObjTriMesh* kept = meshFunc.Area(&inner) > meshFunc.Area(&outer) ? &inner : &outer;
    // Measured on the mesh before the split, so the short edges made along the cut do not lower
    // the limit. An average of 0.4 mm collapses edges under 0.2 mm.
    const float length = 0.5f * mesh->GetAverageEdgeLength();
    return CQNLCollapseEdge().CollapseShortEdges(kept, result, length, true, -1) == 0 ? 0 : -1;
}

// Works in three passes: place the points and their normals, smooth the normals along the line,
// then cast the rays. Hits are appended, so the result must come in empty.
int CCastFinCut::OppositeCurve(CObjTriMesh* mesh, CObjPtCloud* line, CObjPtCloud* result)
{
    CObjPtCloud q;
    Resample(line, &q);
    mesh->CalcBoundingBox();
    mesh->UpdateMeshGrid(3.0f * mesh->GetAverageEdgeLength());
    const CQNLMeshGrid* grid = mesh->GetMeshGrid();
    for (CQNLPt& p : q.m_Points) {
        const float at[3] = {p.x, p.y, p.z};
        float s, t, dist;
        int code;
        const CQNLMeshTri* tri = grid->FindClosestTriangle(at, kSurfaceReach, s, t, dist, code, 0);
        if (tri) {
            // s and t locate the closest point within the triangle; the line point moves there, so
            // its ray starts from the surface itself.
            float foot[3];
            m_MathCore.BarycentricPoint(&mesh->m_Points[tri->v[0]].x, &mesh->m_Points[tri->v[1]].x,
                                        &mesh->m_Points[tri->v[2]].x, s, t, foot);
            p.x = foot[0];
            p.y = foot[1];
            p.z = foot[2];
            p.nx = -tri->nx;
            p.ny = -tri->ny;
            p.nz = -tri->nz;
        } else {
            // With no surface within kSurfaceReach the point keeps its position and only gets a
            // direction.
            p.nx = -m_ViewDirection[0];
            p.ny = -m_ViewDirection[1];
            p.nz = -m_ViewDirection[2];
        }
    }
    CQNLSmoother smoother;
    // The median comes first, to drop single outlying normals, as at a sharp edge, which the mean
    // would otherwise spread to their neighbours.
    smoother.SmoothPolylineNormals(&q, 0, 2, 1, &q, 1, -1.0f); // median
    smoother.SmoothPolylineNormals(&q, 1, 5, 1, &q, 10, -1.0f); // mean
    for (const CQNLPt& p : q.m_Points) {
        // Starting 0.05 mm inside keeps the ray from hitting the surface it leaves.
        const float start[3] = {p.x + kRayStart * p.nx, p.y + kRayStart * p.ny, p.z + kRayStart * p.nz};
        const float dir[3] = {p.nx, p.ny, p.nz};
        int hitTri = -1;
        float hit[3];
        grid->FirstHitOnRay(start, dir, hitTri, hit);
        // A ray that hits nothing adds no point, so the result can be shorter than the line or
        // even empty; CutElement checks for that.
        if (hitTri < 0)
            continue;
        CQNLPt o;
        o.x = hit[0];
        o.y = hit[1];
        o.z = hit[2];
        o.colour = 0xC0C0C0;
        o.state = 0;
        result->AddPoint(o);
    }
    result->CalcBoundingBox();
    // Rays from a curved stretch can cross and put their hits out of order; the loops this makes
    // are removed before the line is used for a split.
    CQNLPtCloudFunc().RemoveSelfIntersections(result, result, -1.0f, 1);
    result->CalcBoundingBox();
    return 0;
}

int CCastFinCut::PickCutBorders(CObjTriMesh* mesh, CObjPtCloud* line, CObjPtCloud* nearBorder, CObjPtCloud* farBorder)
{
    mesh->UpdateEdges();
    std::vector<CObjPtCloud*> borders;
    CQNLMeshFunc().GetBorders(mesh, borders);
    // Takes over the border clouds, so they are freed on every return.
    std::vector<std::unique_ptr<CObjPtCloud>> owned(borders.begin(), borders.end());
    if (owned.size() < 2)
        return -1;
    // Index of the border with the most points other than skip, the first one on a tie; -1 skips
    // none.
    auto longestExcept = [&](int skip) {
        int best = -1;
        for (int i = 0; i < static_cast<int>(owned.size()); ++i)
            if (i != skip && (best < 0 || owned[i]->GetNumPoints() > owned[best]->GetNumPoints()))
                best = i;
        return best;
    };
    const int longest = longestExcept(-1);
    const int second = longestExcept(longest);
    *nearBorder = *owned[second];
    *farBorder = *owned[longest];
    // Border points name their border edge (3 x triangle + corner): turn that into the vertex.
    for (CObjPtCloud* border : {nearBorder, farBorder})
        for (CQNLPt& p : border->m_Points)
            p.state = mesh->m_Triangles[p.state / 3].v[p.state % 3];
    // Sums the squared distances to the line from five points spread over the border: 100 points
    // give indices 0, 20, 40, 60 and 80. Only the comparison of the two sums matters.
    auto sampleDistance = [&](CObjPtCloud* border) {
        const int n = border->GetNumPoints();
        float sum = 0.0f;
        for (int i = 0; i < 5; ++i) {
            const CQNLPt& p = border->m_Points[static_cast<size_t>(n * i / 5)];
            const CQNLPt* q = line->FindNearestPoint(p.x, p.y, p.z);
            if (q)
                sum += (p.x - q->x) * (p.x - q->x) + (p.y - q->y) * (p.y - q->y) + (p.z - q->z) * (p.z - q->z);
        }
        return sum;
    };
    const float sum1 = sampleDistance(nearBorder), sum2 = sampleDistance(farBorder);
    CQNLMonitor::GetInstance()->LogFormat("SumDist1: %f, SumDist2: %f\n", sum1, sum2);
    if (sum2 < sum1)
        std::swap(*nearBorder, *farBorder);
    return 0;
}

int CCastFinCut::CloseCut(CObjTriMesh* mesh, CObjPtCloud* nearBorder, CObjPtCloud* farBorder)
{
    // Reverses the caller's cloud itself, so farBorder comes back running the other way.
    farBorder->ReverseOrder();
    CObjTriMesh strip;
    if (CQNLMeshingStructured().MeshBetweenPolylines(nearBorder, farBorder, &strip, 1, 0) != 0)
        return -1;
    if (CQNLRefineMesh().Subdivide(&strip, &strip, mesh->GetAverageEdgeLength(), nullptr) != 0)
        return -1;
    // The strip's rim vertices (states: the mesh's border vertices) stay where they are.
    std::vector<CQNLPt*> inner;
    // A negative state marks a vertex that is not on the mesh's border; only these may move, or
    // the wall would part from the mesh. The pointers hold only while no point is added to the
    // strip.
    for (CQNLPt& p : strip.m_Points)
        if (p.state < 0)
            inner.push_back(&p);
    CQNLSmoother().SmoothMeshOnSurface(&strip, &strip, 1, &inner);
    // After this loop every strip state is a mesh vertex index: with 1000 mesh vertices, the first
    // inner point becomes 1000 and the next 1001. The index is read before AddPoint because it is
    // the place the new vertex will take.
    for (CQNLPt& p : strip.m_Points)
        if (p.state < 0) {
            CQNLPt copy = p;
            p.state = mesh->GetNumPoints();
            mesh->AddPoint(copy);
        }
    for (const CQNLMeshTri& t : strip.m_Triangles) {
        CQNLMeshTri joined = t;
        // Rim corners resolve to the existing border vertices, so the wall shares them and leaves
        // no seam of doubled points.
        for (int k = 0; k < 3; ++k)
            joined.v[k] = strip.m_Points[static_cast<size_t>(t.v[k])].state;
        joined.nx = joined.ny = joined.nz = 0.0f;
        joined.flag = 0;
        mesh->AddTriangle(joined);
    }
    // Data derived before the wall was added no longer fit the mesh, so they are dropped before
    // the box and edges are rebuilt.
    mesh->DropDerivedData();
    mesh->CalcBoundingBox();
    mesh->BuildEdges();
    // The strip's orientation follows the mesh around it.
    CQNLMeshFunc().AlignNormals(mesh, mesh);
    mesh->CalcNormals();
    return 0;
}

int CCastFinCut::SmoothNearCurve(CObjTriMesh* mesh, CObjPtCloud* polyline)
{
    polyline->CalcBoundingBox();
    polyline->UpdateGrid(3.0f * polyline->GetAvgPointDistance());
    const CQNLCloudGrid* grid = polyline->GetGrid();
    std::vector<CQNLPt*> near;
    // Takes vertices on both sides of the edge, in the new wall as well as the old surface, which
    // rounds the corner between them. The pointers rely on the mesh's points staying in place
    // until the smoothing.
    for (CQNLPt& p : mesh->m_Points)
        if (grid && grid->FindNearestPoint(p.x, p.y, p.z, kSmoothReach))
            near.push_back(&p);
    CQNLSmoother().SmoothMeshLaplacian(mesh, mesh, 3, &near);
    return 0;
}

int CCastFinCut::CutElement(CObjTriMesh* element, CObjPtCloud* line, CObjTriMesh* result)
{
    CObjTriMesh first;
    if (SplitAlongCurve(element, line, &first) != 0)
        return -1;
    CObjPtCloud opposite;
    // Uses the uncut element, which still has its surface on both sides of the line; the first
    // split has already removed one side.
    OppositeCurve(element, line, &opposite);
    if (opposite.GetNumPoints() < 3 || SplitAlongCurve(&first, &opposite, result) != 0)
        return -1;
    CObjPtCloud nearBorder, farBorder;
    // Both splits must be done by now, since the two openings they leave are the borders to join.
    // On failure the result may already hold the cut but unclosed mesh.
    if (PickCutBorders(result, line, &nearBorder, &farBorder) != 0 || CloseCut(result, &nearBorder, &farBorder) != 0)
        return -1;
    SmoothNearCurve(result, &nearBorder);
    return 0;
}
