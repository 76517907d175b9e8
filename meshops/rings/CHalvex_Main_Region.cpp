// Ring finder: long part borders as ring candidates, the planar region inside the one border
// ring, and the entry DetectBorderRing.
#include <cmath>
#include <vector>

#include "core/services/CQNLMonitor.h"
#include "fitting/CCalcFitPlane.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/rings/CHalvex_Main.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/StrFormat.h"

namespace {

// A part border with this many points is a ring candidate.
constexpr int kMinBorderPoints = 100;
// The ring's plane must make at least this angle (degrees) with the x-y plane.
constexpr float kMinPlaneAngle = 30.0f;
// The region inside the ring may cover at most this share of the mesh area.
constexpr float kMaxAreaShare = 0.6f;
// Spacing to which the ring is thinned before its plane is fitted.
constexpr float kRingSpacing = 0.1f;
// The ray to the region starts this far below the ring's plane.
constexpr float kRayStart = 10.0f;

} // namespace

// Finds the one border ring of a mesh and copies the surface region it encloses into a second
// mesh. DetectBorderRing gathers candidates and goes on only with exactly one; GrowPlanarRegion
// then checks the ring's plane, shoots a ray to find a start triangle and lets GrowRegionIntoMesh
// flood from there up to the ring. The steps share marks on the mesh: point state 1 for ring
// points, triangle flag -1 for unvisited and 1 for taken. These must be set before the growing
// starts. Candidate clouds belong to the caller of CollectBorderRings, whose points name mesh
// vertices in state.
void CHalvex_Main::CollectBorderRings(CObjTriMesh* mesh, std::vector<CObjPtCloud*>& rings)
{
    CQNLMeshFunc meshFunc;
    std::vector<CObjTriMesh*> parts;
    meshFunc.SplitIntoParts(mesh, parts);
    for (CObjTriMesh* part : parts) {
        part->UpdateEdges();
        std::vector<CObjPtCloud*> borders;
        meshFunc.GetBorders(part, borders);
        CObjPtCloud* ring = nullptr;
        int longBorders = 0;
        for (CObjPtCloud* b : borders)
            if (b->GetNumPoints() >= kMinBorderPoints) {
                ++longBorders;
                ring = b;
            }
        // A part with two or more long borders, such as an open tube, gives no candidate, and
        // neither does one with none.
        if (longBorders == 1) {
            // Each point names the part's edge starting there; name the mesh vertex instead.
            for (CQNLPt& p : ring->m_Points) {
                // Example: state 17 is corner 2 of part triangle 5; if that triangle's flag is 40,
                // the point becomes corner 2 of mesh triangle 40. This needs the part, so it must
                // happen before the part is deleted.
                const CQNLMeshTri& t = part->m_Triangles[p.state / 3];
                p.state = mesh->m_Triangles[t.flag].v[p.state % 3];
            }
            rings.push_back(ring);
        }
        // The chosen ring now belongs to the list; all other borders are freed here.
        for (CObjPtCloud* b : borders)
            if (longBorders != 1 || b != ring)
                delete b;
        delete part;
    }
}

// Returns 0 when the region is accepted. A refusal for its area leaves the grown triangles in out,
// and the caller needs them to reset the mesh flags.
int CHalvex_Main::GrowPlanarRegion(CObjTriMesh* mesh, CObjPtCloud* ring, CObjTriMesh* out)
{
    CQNLPtCloudFunc cloudFunc;
    CObjPtCloud thin;
    cloudFunc.SpaceSample(ring, &thin, kRingSpacing, 1, 0);
    thin.CalcBoundingBox();
    float centre[3], normal[3];
    CCalcFitPlane fit;
    if (fit.FitPlane(&thin, centre, normal) != 0)
        return -1;
    // The fit leaves the sign of the normal open; pointing it upwards puts the ray's start below
    // the ring.
    if (normal[2] < 0.0f)
        for (float& c : normal)
            c = -c;
    // This is the angle between the normal and the x-y plane: a level ring gives 90 degrees, a
    // normal with z = 0.5 gives 30 and just about passes. The fmin keeps rounding above 1 from
    // making asin return NaN.
    const float angle = std::asin(std::fmin(1.0f, normal[2])) * 57.295776f;
    m_pMonitor->Log(StrFormat("Angle of plane nrv to XY = %.1f\xC2\xB0, min = %.1f\xC2\xB0\n", angle, kMinPlaneAngle));
    if (angle < kMinPlaneAngle)
        return -1;

    const float origin[3] = {centre[0] - kRayStart * normal[0], centre[1] - kRayStart * normal[1],
                             centre[2] - kRayStart * normal[2]};
    if (!mesh->GetMeshGrid())
        return -1;
    int tri = -1;
    float hit[3];
    mesh->GetMeshGrid()->FirstHitOnRay(origin, normal, tri, hit);
    if (tri < 0 || mesh->m_Triangles[tri].flag >= 0)
        return -1;
    // The start triangle is marked before the growing, or a neighbour would push it a second time.
    mesh->m_Triangles[tri].flag = 1;
    std::vector<int> stack(1, tri);
    GrowRegionIntoMesh(mesh, out, stack);

    CQNLMeshFunc meshFunc;
    const int t = out->GetNumTriangles(), T = mesh->GetNumTriangles();
    m_pMonitor->Log(StrFormat("Number of tris after region growing: %d/%d = %.1f%%, max = %.1f%%\n", t, T,
                              T > 0 ? 100.0f * t / T : 0.0f, 100.0f * kMaxAreaShare));
    const float A = meshFunc.Area(out), M = meshFunc.Area(mesh);
    m_pMonitor->Log(StrFormat("Area of tris after region growing: %.2f/%.2f = %.1f%%, max = %.1f%%\n", A, M,
                              M > 0.0f ? 100.0f * A / M : 0.0f, 100.0f * kMaxAreaShare));
    // The area alone decides; the triangle share above is just logged. With a mesh area of 100, a
    // region of 55 passes and one of 61 fails.
    return A <= kMaxAreaShare * M ? 0 : -1;
}

// Flood fill with an explicit stack, so large regions do not deepen the call stack. map gives the
// index in out of each mesh vertex copied so far, which keeps shared vertices shared.
void CHalvex_Main::GrowRegionIntoMesh(CObjTriMesh* mesh, CObjTriMesh* out, std::vector<int>& stack)
{
    std::vector<int> map(mesh->GetNumPoints(), -1);
    const CQNLMeshEdges* edges = mesh->GetEdges();
    while (!stack.empty()) {
        const int t = stack.back();
        stack.pop_back();
        const CQNLMeshTri source = mesh->m_Triangles[t];
        CQNLMeshTri copy;
        for (int k = 0; k < 3; ++k) {
            const int v = source.v[k];
            if (map[v] < 0) {
                const CQNLPt& p = mesh->m_Points[v];
                CQNLPt q;
                q.x = p.x;
                q.y = p.y;
                q.z = p.z;
                q.state = p.state;
                // The index is taken before AddPoint, while the point count still equals the new
                // point's index.
                map[v] = out->GetNumPoints();
                out->AddPoint(q);
            }
            copy.v[k] = map[v];
        }
        // The way back to the source triangle; DetectBorderRing uses it to undo the marks on
        // failure.
        copy.flag = t;
        out->AddTriangle(copy);
        for (int k = 0; k < 3; ++k) {
            // An edge between two ring points is never crossed, while one touching the ring at a
            // single point is.
            if (mesh->m_Points[source.v[k]].state == 1 && mesh->m_Points[source.v[(k + 1) % 3]].state == 1)
                continue;
            const int nb = edges->GetNeighbourIndex(t, k);
            if (nb >= 0 && mesh->m_Triangles[nb].flag < 0) {
                // Marked when pushed, not when popped, so that two neighbours cannot both push the
                // same triangle.
                mesh->m_Triangles[nb].flag = 1;
                stack.push_back(nb);
            }
        }
    }
    out->CalcBoundingBox();
    out->BuildEdges();
    out->CalcNormals();
}

int CHalvex_Main::DetectBorderRing(CObjTriMesh* mesh, CObjTriMesh* out)
{
    if (mesh->GetNumTriangles() == 0)
        return -1;
    mesh->UpdateEdges();
    mesh->UpdateMeshGrid(mesh->GetAverageEdgeLength());

    std::vector<CObjPtCloud*> candidates;
    if (FindRings(mesh, candidates) != 0)
        return -1;
    m_pMonitor->Log(StrFormat("%d potential rings found\n", static_cast<int>(candidates.size())));
    const size_t rings = candidates.size();
    CollectBorderRings(mesh, candidates);
    m_pMonitor->Log(StrFormat("%d potential border rings found\n", static_cast<int>(candidates.size() - rings)));
    if (candidates.size() != 1) {
        for (CObjPtCloud* c : candidates)
            delete c;
        return -1;
    }

    CObjPtCloud* ring = candidates.front();
    // Old flags and states are cleared after the candidates are collected and before the growing,
    // which reads both.
    for (CQNLMeshTri& t : mesh->m_Triangles)
        t.flag = -1;
    for (CQNLPt& p : mesh->m_Points)
        p.state = 0;
    for (const CQNLPt& p : ring->m_Points)
        mesh->m_Points[p.state].state = 1;
    const int result = GrowPlanarRegion(mesh, ring, out);
    delete ring;
    if (result == 0) {
        CQNLMeshFunc().InvertNormals(out);
        return 0;
    }
    // On failure the taken triangles become unvisited again; after success they keep flag 1. The
    // ring points keep state 1 either way.
    for (const CQNLMeshTri& t : out->m_Triangles)
        mesh->m_Triangles[t.flag].flag = -1;
    return -1;
}
