/*
 * Measures points against nominal geometry by running one pass per nominal kind over each measured
 * object. Calculate first sorts the nominal objects by kind and prepares one mesh and one point
 * list for searching. It then flattens each measured object to coordinates, and every pass offers
 * its distances to the same list, where the smallest signed value survives. The statistics are
 * built from the finished lists, after the last pass has had its chance to replace an entry.
 */
#include "analysis/inspection/CQNLNominalDistances.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "geometry/editfunc/CQNLEditFunc.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "geometry/CQNLMeshEdges.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/primitives/CObjCylinder.h"
#include "objects/primitives/CObjPlane.h"
#include "objects/primitives/CObjQuadric.h"
#include "objects/primitives/CObjSphere.h"
#include "platform/CQNLUserInterface.h"

void CQNLDistanceStats::Add(float d)
{
    // The extremes start from the first value rather than from 0, so a set of only negative
    // distances has a negative maximum. Adding -3 and -1 gives maximum -1, minimum -3, average 2
    // and an RMS of sqrt(10 / 2), about 2.24.
    if (count == 0) {
        maximum = minimum = d;
    } else {
        maximum = std::max(maximum, d);
        minimum = std::min(minimum, d);
    }
    ++count;
    sumAbs += std::fabs(d);
    // The cast comes before the product, so the square is formed in double precision.
    sumSquares += static_cast<double>(d) * d;
}

float CQNLDistanceStats::Average() const
{
    return count > 0 ? static_cast<float>(sumAbs / count) : 0.0f;
}

float CQNLDistanceStats::Rms() const
{
    return count > 0 ? static_cast<float>(std::sqrt(sumSquares / count)) : 0.0f;
}

bool CQNLNominalDistances::IsBorderFoot(const std::vector<unsigned char>& border, const int corners[3], int code)
{
    // Edge code c joins corners c - 1 and c % 3, so code 3 joins corner 2 to corner 0. Both ends
    // must be flagged; one border vertex alone does not make the edge a border.
    if (code >= 1 && code <= 3)
        return border[corners[code - 1]] && border[corners[code % 3]];
    // Codes 4 to 6 name corners 0 to 2 directly.
    if (code >= 4 && code <= 6)
        return border[corners[code - 4]] != 0;
    return false;
}

namespace {

// The positions of a measured object's points as x, y, z triples; empty for other kinds.
std::vector<float> MeasuredPositions(CQNLObject* object)
{
    // Point order is kept, so entry i of a result list belongs to point i of the measured object.
    std::vector<float> xyz;
    auto put = [&xyz](float x, float y, float z) { xyz.insert(xyz.end(), {x, y, z}); };
    switch (object->GetType()) {
    case CQNLObject::kPtCloud:
        for (const CQNLPt& p : static_cast<CObjPtCloud*>(object)->m_Points)
            put(p.x, p.y, p.z);
        break;
    case CQNLObject::kTriMesh:
        for (const CQNLPt& p : static_cast<CObjTriMesh*>(object)->m_Points)
            put(p.x, p.y, p.z);
        break;
    case CQNLObject::kPointCloud:
        for (const CQNLPoint* p : static_cast<CObjPointCloud*>(object)->m_Points)
            put(p->x, p->y, p->z);
        break;
    default:
        break;
    }
    return xyz;
}

// The nominal objects of one kind, in list order.
template <class T>
std::vector<T*> OfKind(const std::vector<CQNLObject*>& nominal, int kind)
{
    std::vector<T*> out;
    // Null entries in the nominal list are skipped here, before any pass sees them.
    for (CQNLObject* o : nominal)
        if (o && o->GetType() == kind)
            out.push_back(static_cast<T*>(o));
    return out;
}

// The nominal mesh prepared for the closest-point search: its edges, its grid and the border
// flag of every vertex (both ends of every edge without a neighbour).
struct NominalMesh {
    // Points either to the caller's mesh or to merged, which owns the temporary one; it must not
    // be used after this struct is gone.
    CObjTriMesh* mesh = nullptr;
    std::unique_ptr<CObjTriMesh> merged;
    std::vector<unsigned char> border;
};

bool PrepareMesh(const std::vector<CObjTriMesh*>& meshes, NominalMesh& out)
{
    if (meshes.empty())
        return false;
    // A single mesh is used in place, so its edges and grid are built in the caller's object. Only
    // several meshes cost a merged copy.
    out.mesh = meshes.front();
    if (meshes.size() > 1) {
        out.merged = std::make_unique<CObjTriMesh>();
        CQNLMeshFunc meshFunc;
        meshFunc.MergeMeshes(meshes, out.merged.get());
        out.merged->CalcBoundingBox();
        out.mesh = out.merged.get();
    }
    CObjTriMesh* mesh = out.mesh;
    // Without triangles the caller skips the mesh pass altogether.
    if (mesh->GetNumTriangles() == 0)
        return false;
    mesh->UpdateEdges();
    mesh->UpdateMeshGrid(3.0f * mesh->GetAverageEdgeLength());
    out.border.assign(mesh->m_Points.size(), 0);
    const CQNLMeshEdges* edges = mesh->GetEdges();
    // Edge k runs from corner k to corner (k + 1) % 3, the same numbering as position codes 1 to 3
    // in IsBorderFoot. Both ends are flagged because the codes refer to corners, not to edges.
    for (int t = 0; t < mesh->GetNumTriangles(); ++t)
        for (int k = 0; k < 3; ++k)
            if (edges->GetNeighbourIndex(t, k) < 0) {
                out.border[mesh->m_Triangles[t].v[k]] = 1;
                out.border[mesh->m_Triangles[t].v[(k + 1) % 3]] = 1;
            }
    return true;
}

// The nominal point lists merged into one temporary list, so that the document's lists keep
// their point states and normals; every point gets state 7 (normal to be fitted on first use).
std::unique_ptr<CObjPtCloud> PrepareCloud(const std::vector<CObjPtCloud*>& clouds)
{
    // A null result makes Calculate skip the point-list pass. Unlike a single mesh, even a single
    // list is copied.
    if (clouds.empty())
        return nullptr;
    auto merged = std::make_unique<CObjPtCloud>();
    CQNLEditFunc edit;
    edit.MergePtClouds(clouds, merged.get());
    if (merged->GetNumPoints() < 2)
        return nullptr;
    merged->CalcBoundingBox();
    // The average distance must be computed before the next line derives the grid size from it.
    merged->CalcAvgPointDistance();
    merged->UpdateGrid(3.0f * merged->GetAvgPointDistance());
    for (CQNLPt& p : merged->m_Points)
        p.state = 7;
    return merged;
}

// Logs the runtime lines of a mesh or point-list pass and empties the progress bar.
void LogPass(CQNLMonitor* monitor, int timer, float maxDistance, int processed, int accepted)
{
    const double seconds = monitor->LogElapsed(timer, "Projection");
    // An empty measured object arrives here with processed 0, hence the guard against dividing by
    // zero.
    monitor->LogFormat("Runtime projection per point: %f\n", processed > 0 ? seconds / processed : 0.0);
    monitor->LogFormat("Search radius %f\n", maxDistance);
    monitor->LogFormat("Projected %d/%d points\n", processed, processed);
    monitor->LogFormat("Calculated %d/%d foot points\n", accepted, processed);
    QnlProgress().SetProgress(0);
}

} // namespace

void CQNLNominalDistances::Calculate(const std::vector<CQNLObject*>& nominal, const std::vector<CQNLObject*>& measured)
{
    const float dmax = m_fMaxDistance;
    // Every path from here must reach EndWaitCursor at the bottom, so an early return in between
    // would leave the wait cursor on.
    QnlUI().BeginWaitCursor();
    QnlProgress().SetStatusText("Preparing data...", 0);

    NominalMesh mesh;
    const bool haveMesh = PrepareMesh(OfKind<CObjTriMesh>(nominal, CQNLObject::kTriMesh), mesh);
    const auto cylinders = OfKind<CObjCylinder>(nominal, CQNLObject::kCylinder);
    const auto spheres = OfKind<CObjSphere>(nominal, CQNLObject::kSphere);
    std::unique_ptr<CObjPtCloud> cloud = PrepareCloud(OfKind<CObjPtCloud>(nominal, CQNLObject::kPtCloud));
    const auto quadrics = OfKind<CObjQuadric>(nominal, CQNLObject::kQuadric);
    const auto planes = OfKind<CObjPlane>(nominal, CQNLObject::kPlane);

    QnlProgress().SetStatusText("Calculating distances...", 0);
    // Results of an earlier call are dropped, so the same object can calculate again.
    m_Stats = CQNLDistanceStats();
    m_nMeasuredMeshes = 0;
    m_Lists.assign(measured.size(), {});
    for (size_t m = 0; m < measured.size(); ++m) {
        const int kind = measured[m]->GetType();
        // The object keeps the empty list assigned above, so list indices still match the measured
        // objects.
        if (kind != CQNLObject::kPtCloud && kind != CQNLObject::kTriMesh && kind != CQNLObject::kPointCloud)
            continue;
        if (kind == CQNLObject::kTriMesh)
            ++m_nMeasuredMeshes;
        const std::vector<float> xyz = MeasuredPositions(measured[m]);
        const int n = static_cast<int>(xyz.size() / 3);
        std::vector<float>& list = m_Lists[m];
        list.assign(n, UndefinedMark());
        // The undefined mark lies above the accepted range, so the first accepted distance
        // replaces it. The comparison is signed: 0.5 followed by -0.8 leaves -0.8, and a later
        // -0.2 changes nothing.
        auto keep = [&list](int i, float d) { list[i] = std::min(list[i], d); };

        if (haveMesh) {
            const int timer = m_pMonitor->StartTimer();
            const CQNLMeshGrid* grid = mesh.mesh->GetMeshGrid();
            int accepted = 0;
            // Sixteen chunks keep the progress bar moving from the user-interface thread with few
            // thread barriers; each point writes only its own entry, so the result does not
            // depend on the thread count.
            const int chunk = std::max(4096, (n + 15) / 16);
            for (int begin = 0; begin < n; begin += chunk) {
                const int end = std::min(n, begin + chunk);
#pragma omp parallel for schedule(dynamic, 256) reduction(+ : accepted)
                // The search variables are declared inside the loop and so are private to each
                // thread, while accepted is summed by the reduction. All threads search one shared
                // grid, so the search must not write to shared state.
                for (int i = begin; i < end; ++i) {
                    float s, t, dist;
                    int code = 0;
                    const CQNLMeshTri* tri = grid->FindClosestTriangle(&xyz[3 * i], dmax, s, t, dist, code, 1);
                    if (!tri)
                        continue;
                    // A rejected foot is not replaced by the next closest triangle; the point can
                    // still get a distance from the other nominal objects.
                    if (m_bIgnoreBorderFeet && IsBorderFoot(mesh.border, tri->v, code))
                        continue;
                    keep(i, dist);
                    ++accepted;
                }
                // The product is formed in 64 bits, since end * 1000 would overflow an int from
                // 2147484 points on.
                QnlProgress().SetProgress(static_cast<int>(static_cast<long long>(end) * 1000 / n));
            }
            LogPass(m_pMonitor, timer, dmax, n, accepted);
        }
        for (CObjCylinder* cylinder : cylinders) {
            float a[3], b[3];
            cylinder->GetBaseCenter(a[0], a[1], a[2]);
            cylinder->GetTopCenter(b[0], b[1], b[2]);
            const float len2 = (b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]) + (b[2] - a[2]) * (b[2] - a[2]);
            // A cylinder whose two centres coincide has no axis direction and is skipped; the
            // negated test catches NaN too.
            if (!(len2 > 0.0f))
                continue;
            for (int i = 0; i < n; ++i) {
                const float d = m_pMath->PointCylinderDistance(&xyz[3 * i], a, b, cylinder->GetRadius());
                // The limit has to be checked on the absolute value before keep, because a far
                // negative distance would otherwise win over every closer one.
                if (std::fabs(d) <= dmax)
                    keep(i, d);
            }
        }
        for (CObjSphere* sphere : spheres) {
            float c[3];
            sphere->GetCenterPoint(c[0], c[1], c[2]);
            for (int i = 0; i < n; ++i) {
                const float* p = &xyz[3 * i];
                // Distance to the centre minus the radius: a point 3 from the centre of a sphere
                // of radius 5 gets -2.
                const float d = std::sqrt((p[0] - c[0]) * (p[0] - c[0]) + (p[1] - c[1]) * (p[1] - c[1]) +
                                          (p[2] - c[2]) * (p[2] - c[2])) -
                    sphere->GetRadius();
                if (std::fabs(d) <= dmax)
                    keep(i, d);
            }
        }
        // Indexed point clouds stop here, so a pass that should include them has to stand above
        // this line.
        if (kind == CQNLObject::kPointCloud)
            continue;
        if (cloud) {
            const int timer = m_pMonitor->StartTimer();
            const float spacing = cloud->GetAvgPointDistance();
            int accepted = 0;
            // Runs on one thread, in contrast to the mesh pass: normals of the merged list are
            // fitted on first use, so a projection can change points that other projections share.
            for (int i = 0; i < n; ++i) {
                float foot[3], dist = 0.0f;
                if (cloud->ProjectOntoSurface(&xyz[3 * i], dmax, 3.5f * spacing, 4.0f * spacing * spacing, foot, dist) ==
                    0) {
                    // The sign is dropped, so a negative distance kept from an earlier pass stays
                    // in place.
                    keep(i, std::fabs(dist));
                    ++accepted;
                }
                QnlProgress().SetProgress(static_cast<int>(static_cast<long long>(i) * 1000 / n));
            }
            LogPass(m_pMonitor, timer, dmax, n, accepted);
        }
        if (kind == CQNLObject::kPtCloud)
            for (CObjQuadric* quadric : quadrics)
                for (int i = 0; i < n; ++i) {
                    // The quadric's value is treated as a squared distance, so -4 gives 2. The
                    // root is never negative, which is why the limit needs no absolute value.
                    const float d = std::sqrt(std::fabs(quadric->DistanceToPoint(&xyz[3 * i])));
                    if (d <= dmax)
                        keep(i, d);
                }
        for (CObjPlane* plane : planes) {
            float q[3], nrm[3];
            plane->GetCenterPoint(q[0], q[1], q[2]);
            plane->GetNormal(nrm[0], nrm[1], nrm[2]);
            for (int i = 0; i < n; ++i) {
                // Only a point and the normal enter, so the plane acts as unbounded and points
                // beyond its drawn extent get a distance as well.
                const float d = m_pMath->SignedPlaneDistance(&xyz[3 * i], q, nrm);
                if (std::fabs(d) <= dmax)
                    keep(i, d);
            }
        }
    }
    // Waiting until all passes are done keeps values that were later replaced out of the extremes
    // and sums.
    for (const std::vector<float>& list : m_Lists)
        for (float v : list)
            if (!IsUndefined(v))
                m_Stats.Add(v);
    QnlProgress().SetStatusText("Ready", 0);
    QnlUI().EndWaitCursor();
}
