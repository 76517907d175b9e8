/*
 * Runs the meshing stages in a fixed order, each working on what the previous one left in result.
 * Invalid input ends the run before result is touched. The input clouds and the oriented points
 * are released as soon as their stage is over, and the deletion queue carries the hole checker's
 * verdict to the clean-up.
 */
#include "meshing/tesk/CTesk_Triangulation.h"

#include <cmath>

#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "meshing/tesk/CTesk_PointCloud.h"
#include "meshing/tesk/CTesk_PointNormalCloud.h"
#include "meshing/tesk/CTesk_TriangCloud.h"

namespace {

void Status(const char* text)
{
    QnlProgress().SetStatusText(text, 0);
}

// NaN fails the comparison and infinity fails isfinite, so both are rejected along with zero and
// negatives.
bool Positive(float v)
{
    return v > 0.0f && std::isfinite(v);
}

}  // namespace

void CTesk_Triangulation::Triangulate(std::unique_ptr<CTesk_PointCloud> cloud, CTesk_TriangCloud& result,
                                      float fitPlaneRadius, float distRadius, float cubeSize,
                                      std::unique_ptr<CTesk_PointCloud> normals)
{
    const int timer = m_pMonitor->StartTimer();
    if (!cloud || cloud->GetNumPoints() == 0) {
        m_pMonitor->Log("Triangulation: the point cloud is empty, nothing meshed\n");
        Status("Ready");
        return;
    }
    if (!Positive(fitPlaneRadius) || !Positive(distRadius) || !Positive(cubeSize)) {
        m_pMonitor->LogFormat("Triangulation: radii and cube size must be positive (%f, %f, %f), nothing meshed\n",
                              fitPlaneRadius, distRadius, cubeSize);
        Status("Ready");
        return;
    }
    auto oriented = std::make_unique<CTesk_PointNormalCloud>(true);
    CTesk_PointCloud border(false);

    Status("Calculating iso-surfaces....");
    cloud->CalcIsoSurface(*oriented, fitPlaneRadius, normals.get());
    // Read now because the statistics need the count after the cloud is gone.
    const int numPoints = cloud->GetNumPoints();
    cloud.reset();
    normals.reset();

    Status("Running marching cube....");
    MarchCubes(*oriented, result, cubeSize, distRadius);
    oriented.reset();

    Status("Cleaning cloud....");
    // Has to follow MarchCubes, since the weld radius is taken from the resolution set there.
    result.WeldPoints();

    Status("Closing holes....");
    CTesk_TriQueue deleteQueue;
    CheckHoles(result, deleteQueue);

    Status("Deleting single triangles....");
    DeleteSingleTriangles(result, deleteQueue);

    Status("Smoothing border....");
    // A nonzero return means no open edge was found, as on a closed mesh, so there is nothing to
    // smooth.
    if (CollectBorder(result, border) == 0)
        SmoothBorder(result, border);

    m_pMonitor->Log("\n** Triangulation statistics **\n");
    m_pMonitor->LogElapsed(timer, "Total Triangulation Time");
    m_pMonitor->LogFormat("Number of points in original point cloud:   %i\n", numPoints);
    m_pMonitor->LogFormat("Number of triangles in resulting triang cloud: %i\n", result.GetNumTriangles());
    m_pMonitor->LogFormat("Minimal side length in resulting triang cloud: %f\n", result.GetResolution());
    Status("Ready");
}
