// Meshing a whole point cloud part by part, the complete chain for raw scan clouds and its
// part filter.

#include <algorithm>
#include <memory>

#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshing/CQNLMeshing.h"
#include "meshops/fillhole/CQNLFillHole2.h"
#include "meshops/reduction/CReduceSTLFunc.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "platform/StrFormat.h"

// Turns a point cloud into a triangle mesh, either directly or as one stage of a longer chain. The
// direct way grows a part from each point whose state is still -1 and takes back parts under 3
// triangles. The chain samples and smooths the cloud, meshes it that way, clears single-vertex
// connections, fills holes, drops small parts and reduces the result, freeing intermediate objects
// as it goes. Both report failure through m_Failure, which the inner call clears, so the chain
// copies and rewraps that text.
int CQNLMeshing::MeshCloud(CObjPtCloud* cloud, float radius, float maxAngle, float relativeRadius, int limited,
                           CObjTriMesh* mesh, int postprocessing, unsigned char silent)
{
    if (!silent)
        m_pMonitor->Log(m_bUseNormals ? "Using normals: on\n" : "Using normals: off\n");
    m_Failure.Clear();
    const int total = m_pMonitor->StartTimer();
    m_fSearchRadius = radius;
    m_fMaxAngle = maxAngle;
    m_fRelativeRadius = relativeRadius;
    m_nLimitedRadius = limited;
    m_pCloud = cloud;
    m_pMesh = mesh;
    m_bSilent = silent;
    m_Edges.Init(cloud, mesh);
    mesh->Clear();
    const int n = cloud->GetNumPoints();
    // A closed triangle mesh has about two triangles per vertex, so room for 2.5 per point, 2500
    // for 1000 points, mostly avoids regrowing the list.
    mesh->m_Triangles.reserve(static_cast<size_t>(n * 2.5));
    mesh->m_Points.reserve(static_cast<size_t>(n));

    if (n > 0) {
        const int timer = m_pMonitor->StartTimer();
        cloud->CalcBoundingBox();
        cloud->UpdateGrid(3.0f * cloud->GetAvgPointDistance());
        m_pMonitor->LogElapsed(timer, "Building grid");
    }
    for (CQNLPt& p : cloud->m_Points)
        p.state = -1;

    int part = 0, dropped = 0;
    for (int i = 0; i < n; ++i) {
        if (cloud->m_Points[static_cast<size_t>(i)].state != -1)
            continue;
        // The sizes before the part are kept so that TruncateMesh can take back a part of one or
        // two triangles. Such a part still uses up a part number.
        const int P = mesh->GetNumPoints(), T = mesh->GetNumTriangles();
        GrowPart(i);
        const int added = mesh->GetNumTriangles() - T;
        if (added == 0)
            continue;
        m_pMonitor->LogFormat("part %d: %d tris\n", part, added);
        if (added < 3) {
            TruncateMesh(P, T);
            m_pMonitor->Log("part deleted\n");
            ++dropped;
        }
        ++part;
    }

    if (postprocessing == 1 && mesh->GetNumTriangles() > 0) {
        if (!silent) {
            QnlProgress().SetProgress(0);
            QnlProgress().SetStatusText("Postprocessing...", 0);
        }
        CQNLMeshFunc func;
        if (func.ClearSingleVertexConnections(mesh, mesh, 0) != 0)
            m_pMonitor->Log("Clear single vertex connection failed!\n");
        FillBorders();
    }
    m_Edges.Clear();

    if (mesh->GetNumTriangles() > 0 && mesh->GetNumPoints() > 0) {
        mesh->m_Points.shrink_to_fit();
        mesh->m_Triangles.shrink_to_fit();
        // Without point normals the triangles' orientation has to be checked afterwards. The edges
        // are deleted after that and built anew below, before the normals are calculated.
        if (!m_bUseNormals) {
            CQNLMeshFunc().CheckOrientation(mesh);
            mesh->DeleteEdges();
        }
        mesh->CalcBoundingBox();
        mesh->BuildEdges();
        mesh->CalcNormals();
        if (!silent) {
            QnlProgress().SetProgress(0);
            m_pMonitor->LogElapsed(total, "Meshing");
            m_pMonitor->LogFormat("Cloud: %d points, mesh: %d points, %d triangles\n", m_pCloud->GetNumPoints(),
                                  mesh->GetNumPoints(), mesh->GetNumTriangles());
        }
        m_nCreated = 0;
        return 0;
    }
    mesh->Clear();
    if (!silent)
        QnlProgress().SetProgress(0);
    m_nCreated = 0;
    if (n < 3)
        return m_Failure.Fail(StrFormat("the cloud has %d points, a triangle needs 3", n));
    // The message separates two cases: parts did start but stayed under 3 triangles, or no
    // triangle was formed at all. The factor 57.29578 turns radians into degrees.
    return m_Failure.Fail(
        dropped > 0 ? StrFormat("within the search radius of %.4g mm and the angle of %.0f degrees no part grew to "
                                "3 triangles (%d smaller ones left out)",
                                static_cast<double>(radius), static_cast<double>(maxAngle * 57.29578f), dropped)
                    : StrFormat("within the search radius of %.4g mm and the angle of %.0f degrees no triangle joins "
                                "three of its points (their average distance is %.4g mm)",
                                static_cast<double>(radius), static_cast<double>(maxAngle * 57.29578f),
                                static_cast<double>(cloud->GetAvgPointDistance())));
}

namespace {
struct CSmoothingLevel {
    float radius; // x average point distance
    int iterations;
    float factor;
};
} // namespace

// Returns 0, kQnlStopped or the result of Fail. A negative spacing skips sampling, a smoothing
// outside 1 to 3 skips smoothing, and a negative tolerance skips reducing. Output is written only
// in the last stage, so earlier failures leave it as it was.
int CQNLMeshing::MeshCloudPipeline(CObjPtCloud* cloud, CObjTriMesh* output, float spacing, int smoothing,
                                   float tolerance, float maxHoleSize, int splitLimit)
{
    m_pMonitor->LogFormat("Input cloud: %d points\n", cloud->GetNumPoints());
    m_Failure.Clear();
    const int total = m_pMonitor->StartTimer();

    int timer = m_pMonitor->StartTimer();
    auto sampled = std::make_unique<CObjPtCloud>();
    if (spacing < 0.0f) {
        *sampled = *cloud;
        m_pMonitor->Log("No Sampling\n");
    } else {
        CQNLPtCloudFunc().SpaceSample(cloud, sampled.get(), spacing, 1, 0);
        m_pMonitor->LogFormat("Sampled cloud: %d points\n", sampled->GetNumPoints());
        m_pMonitor->LogElapsed(timer, "Sampling");
    }
    if (sampled->GetNumPoints() == 0)
        return m_Failure.Fail(StrFormat("sampling at %.4g mm left no point", static_cast<double>(spacing)));
    sampled->CalcBoundingBox();

    // The radius scales with the sampled cloud: at an average distance of 0.4 mm, level 3 smooths
    // within 5.0 * 0.4 = 2 mm, in 20 iterations with factor 0.2.
    static const CSmoothingLevel kLevels[] = {{3.5f, 3, 0.05f}, {3.5f, 10, 0.1f}, {5.0f, 20, 0.2f}};
    timer = m_pMonitor->StartTimer();
    auto smoothed = std::make_unique<CObjPtCloud>();
    if (smoothing >= 1 && smoothing <= 3) {
        const CSmoothingLevel& level = kLevels[smoothing - 1];
        const float a = sampled->GetAvgPointDistance();
        const int result = CQNLSmoother().SmoothCloudWithNormals(sampled.get(), smoothed.get(), level.radius * a,
                                                                 level.iterations, level.factor, 0);
        // A stop is passed on as its own code, without a failure text, so the caller can tell it
        // from an error.
        if (result != 0)
            return result == kQnlStopped ? kQnlStopped : m_Failure.Fail("the smoothing of the sampled cloud failed");
        m_pMonitor->LogFormat("Smoothed cloud: %d points\n", smoothed->GetNumPoints());
        m_pMonitor->LogElapsed(timer, "Smoothing");
    } else {
        *smoothed = *sampled;
        m_pMonitor->Log("No Smoothing\n");
    }
    sampled.reset();
    // Smoothing may have moved the points, so box and average distance are taken again; the search
    // radius for meshing derives from that distance.
    smoothed->CalcBoundingBox();
    smoothed->CalcAvgPointDistance();

    timer = m_pMonitor->StartTimer();
    auto rough = std::make_unique<CObjTriMesh>();
    const int sampledPoints = smoothed->GetNumPoints();
    if (sampledPoints < 3)
        return m_Failure.Fail(StrFormat("sampling at %.4g mm and smoothing left %d points, too few to mesh",
                                        static_cast<double>(spacing), sampledPoints));
    // The search radius is four average distances, 2 mm for points 0.5 mm apart, and the angle
    // limit of 2.0943952 is 120 degrees. Postprocessing is off, so the borders stay open for
    // FillAllHoles, which is given maxHoleSize.
    if (MeshCloud(smoothed.get(), 4.0f * smoothed->GetAvgPointDistance(), 2.0943952f, -1.0f, 0, rough.get(), 0, 0) !=
        0) {
        // The text is copied before m_Failure is cleared, so that it can be appended as the cause.
        const std::string why = m_Failure.Text();
        m_Failure.Clear();
        return m_Failure.Fail(StrFormat("the %d points left after sampling at %.4g mm give no mesh: ", sampledPoints,
                                        static_cast<double>(spacing)) +
                              why);
    }
    m_pMonitor->LogElapsed(timer, "Meshing");
    smoothed.reset();

    timer = m_pMonitor->StartTimer();
    CQNLMeshFunc func;
    auto cleaned = std::make_unique<CObjTriMesh>();
    if (func.ClearSingleVertexConnections(rough.get(), cleaned.get(), 0) != 0)
        return m_Failure.Fail("clearing the single-vertex connections of the rough mesh failed");
    m_pMonitor->LogElapsed(timer, "Clear single vertex connections");

    rough->Clear();
    CQNLFillHole2().FillAllHoles(cleaned.get(), rough.get(), maxHoleSize);
    cleaned.reset();
    timer = m_pMonitor->StartTimer();
    RemoveSmallParts(rough.get(), splitLimit);
    m_pMonitor->LogElapsed(timer, "Splitting");
    if (rough->GetNumPoints() == 0)
        return m_Failure.Fail(StrFormat("every part of the mesh has fewer points than the split limit of %d", splitLimit));

    // A plain copy has to get its edges and normals here, since ReduceMesh is not run on this
    // path.
    if (tolerance < 0.0f) {
        *output = *rough;
        output->BuildEdges();
        output->CalcNormals();
        m_pMonitor->Log("No Reducing\n");
    } else if (CReduceSTLFunc().ReduceMesh(rough.get(), output, tolerance, 0.0f, 0.05f, 0, 50, -1.0f) != 0) {
        return m_Failure.Fail(StrFormat("reducing the mesh within %.4g mm failed", static_cast<double>(tolerance)));
    }
    if (output->GetNumPoints() == 0)
        return m_Failure.Fail(StrFormat("reducing the mesh within %.4g mm left no point", static_cast<double>(tolerance)));
    m_pMonitor->LogElapsed(total, "\nComplete meshing");
    return 0;
}

// Keeps the connected parts that have at least max(limit, 5) points. For parts of 900, 40 and 4
// points, a limit of 30 drops only the last, while a negative limit becomes 900 and keeps just the
// largest, along with others of equal size.
void CQNLMeshing::RemoveSmallParts(CObjTriMesh* mesh, int limit)
{
    CQNLMeshFunc func;
    mesh->UpdateEdges();
    std::vector<CObjTriMesh*> parts;
    func.SplitIntoMeshes(mesh, parts, false);
    if (limit < 0) {
        limit = 0;
        for (const CObjTriMesh* part : parts)
            limit = std::max(limit, part->GetNumPoints());
    }
    const int threshold = limit > 5 ? limit : 5;
    int deleted = 0;
    for (CObjTriMesh* part : parts) {
        // A small part is emptied, not taken out of the list, so it adds nothing to the merge and
        // is still deleted with the others below.
        if (part->GetNumPoints() < threshold) {
            part->Clear();
            ++deleted;
        } else if (!m_bUseNormals) {
            part->CalcBoundingBox();
            part->CalcTriangleNormals();
            // Orientation is checked part by part, as separate parts share no edge that could
            // carry it from one to the other.
            func.CheckOrientation(part);
            part->DeleteEdges();
        }
    }
    mesh->Clear();
    func.MergeMeshes(parts, mesh);
    for (CObjTriMesh* part : parts)
        delete part;
    if (parts.size() >= 2)
        m_pMonitor->LogFormat("Splitting: deleted %d parts\n", deleted);
}
