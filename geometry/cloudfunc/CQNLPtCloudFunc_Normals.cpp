// Normals of scan clouds from local plane fits, their consistent outward orientation, and the
// selection of the points above a plane.
#include <vector>

#include "core/services/QnlThreads.h"
#include "fitting/CCalcFitPlane.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/graphs/CMinSpanningTree.h"
#include "geometry/graphs/CRiemannianGraph.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "objects/CObjPtCloud.h"

namespace {

// A plane through fewer neighbours than this is not trusted (as CObjPtCloud's own normals).
constexpr size_t kMinNormalPoints = 5;
// Neighbour radius of the orientation graph in average point distances of the output.
constexpr float kOrientRadiusFactor = 2.8f;

} // namespace

void CQNLPtCloudFunc::ComputeCloudNormals(CObjPtCloud* cloud, CObjPtCloud* out, float radius, unsigned char orient)
{
    const int n = cloud->GetNumPoints();
    PrepareGrid(cloud);
    const CQNLCloudGrid* grid = cloud->GetGrid();

    // The plane fits are independent: every thread fits its share into its own slots, and the
    // points are appended afterwards in index order, so the output does not depend on the
    // number of threads.
    std::vector<float> normals(3 * static_cast<size_t>(n), 0.0f);
    std::vector<unsigned char> fitted(n, 0);
    const CQNLPt* pts = cloud->m_Points.data();
#pragma omp parallel num_threads(QnlThreads::For(n, 256))
    {
        std::vector<CQNLPt*> nb;
        nb.reserve(1000);
        CCalcFitPlane fit;
#pragma omp for schedule(dynamic, 512)
        for (int i = 0; i < n; ++i) {
            nb.clear();
            grid->GetPointsInRadius(pts[i].x, pts[i].y, pts[i].z, nb, radius);
            if (nb.size() < kMinNormalPoints)
                continue;
            float centre[3];
            if (fit.FitPlanePtrs(nb, centre, &normals[3 * static_cast<size_t>(i)]) == 0)
                fitted[i] = 1;
        }
    }

    out->m_Points.reserve(out->m_Points.size() + n);
    for (int i = 0; i < n; ++i) {
        if (!fitted[i])
            continue;
        CQNLPt p = pts[i];
        p.nx = normals[3 * static_cast<size_t>(i)];
        p.ny = normals[3 * static_cast<size_t>(i) + 1];
        p.nz = normals[3 * static_cast<size_t>(i) + 2];
        out->AddPoint(p);
    }
    out->CalcBoundingBox();
    if (!orient)
        return;

    out->CalcAvgPointDistance();
    const float d = out->m_fAvgPointDistance;
    if (d <= 0.0f)
        return;
    {
        CRiemannianGraph graph(out, kOrientRadiusFactor * d, true, true);
        CMinSpanningTree tree;
        tree.Build(graph, true);
        tree.OrientNormals();
    }
    CheckCloudOrientation(out);
}

int CQNLPtCloudFunc::PointsAbovePlane(const CObjPtCloud* cloud, CObjPtCloud* out, const float* planePoint,
                                      const float* planeNormal)
{
    for (const CQNLPt& p : cloud->m_Points)
        if (m_pMath->SignedPlaneDistance(&p.x, planePoint, planeNormal) > 0.0f)
            out->AddPoint(p);
    out->CalcBoundingBox();
    return 0;
}
