// The smoothers of the editing commands "Laplace" and "Gaussian": the corrected umbrella step
// on triangulated clouds, meshes, indexed clouds and point lists, and the two-scale (lambda /
// mu) smoothing of indexed clouds.

#include <cmath>
#include <unordered_map>
#include <vector>

#include "core/math/CRegMathCore.h"
#include "core/services/CQNLProgress.h"
#include "fitting/CCalcFitPlane.h"
#include "meshops/smoothing/CQNLNeighbourRuns.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjPointCloudHashGrid.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/CObjTriangCloud.h"
#include "objects/io/CSTLDuplexPoint.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"

namespace {

void Status(const std::string& text, bool quiet = false)
{
    if (!quiet)
        QnlUI().SetStatusText(text, 0);
}

// One corrected umbrella step (Jacobi: both sweeps read the positions q of the pass start):
// m(i) is the mean of q over the run, d(i) = m(i) - q(i), and
// h(i) = m(i) - (0.5 d(i) + 0.5 x the mean of d over the run). With skipSelf the point's own
// index is left out of its run. A point without neighbours keeps its position.
class CorrectedUmbrella {
public:
    CorrectedUmbrella(const CQNLNeighbourRuns& runs, bool skipSelf) : m_Runs(runs), m_bSkipSelf(skipSelf)
    {
        const size_t n = runs.Size();
        m_M.resize(3 * n);
        m_D.resize(3 * n);
    }

    void Step(const std::vector<float>& q, std::vector<float>& h)
    {
        const size_t n = m_Runs.Size();
        h.resize(3 * n);
        for (size_t i = 0; i < n; ++i) {
            float* m = &m_M[3 * i];
            if (!m_Runs.Mean(i, q.data(), m, Skip(i)))
                m[0] = q[3 * i], m[1] = q[3 * i + 1], m[2] = q[3 * i + 2];
            for (int c = 0; c < 3; ++c)
                m_D[3 * i + c] = m[c] - q[3 * i + c];
        }
        for (size_t i = 0; i < n; ++i) {
            float md[3];
            if (!m_Runs.Mean(i, m_D.data(), md, Skip(i))) {
                for (int c = 0; c < 3; ++c)
                    h[3 * i + c] = q[3 * i + c];
                continue;
            }
            for (int c = 0; c < 3; ++c)
                h[3 * i + c] = m_M[3 * i + c] - (0.5f * m_D[3 * i + c] + 0.5f * md[c]);
        }
    }

private:
    int Skip(size_t i) const { return m_bSkipSelf ? static_cast<int>(i) : -1; }

    const CQNLNeighbourRuns& m_Runs;
    bool m_bSkipSelf;
    std::vector<float> m_M, m_D;
};

// Mean distance between two position lists (sum divided by the count, at least 1).
float MeanMove(const std::vector<float>& a, const std::vector<float>& b)
{
    const size_t n = a.size() / 3;
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const float dx = a[3 * i] - b[3 * i], dy = a[3 * i + 1] - b[3 * i + 1], dz = a[3 * i + 2] - b[3 * i + 2];
        sum += std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    return static_cast<float>(sum / static_cast<double>(n > 0 ? n : 1));
}

// Passes k = 0, 1, ... of move(q, next) until the mean move is at most the tolerance or the
// pass with k = n has run: at most n + 1 passes. Returns the passes run.
template <class Move>
int PassesUntilStable(std::vector<float>& q, int n, float tolerance, Move&& move)
{
    std::vector<float> next;
    int k = 0;
    for (;; ++k) {
        Status(StrFormat("Iteration: %d", k));
        move(q, next);
        const float moved = MeanMove(q, next);
        q.swap(next);
        if (moved <= tolerance || k >= n)
            break;
    }
    return k + 1;
}

// Positions of an indexed cloud, 3 floats per point.
std::vector<float> PointCloudPositions(const CObjPointCloud& cloud)
{
    std::vector<float> xyz(3 * static_cast<size_t>(cloud.GetNumPoints()));
    for (int i = 0; i < cloud.GetNumPoints(); ++i)
        cloud.GetPoint(i)->GetCoords(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]);
    return xyz;
}

void SetPointCloudPositions(CObjPointCloud& cloud, const std::vector<float>& xyz)
{
    for (int i = 0; i < cloud.GetNumPoints(); ++i) {
        CQNLPoint* p = cloud.GetPoint(i);
        p->x = xyz[3 * i], p->y = xyz[3 * i + 1], p->z = xyz[3 * i + 2];
    }
}

// dst becomes a fresh copy of src's positions with its hash grid of cell 2.01 x radius, and
// runs the radius lists (the point itself included) on those start positions.
void PrepareIndexedCopy(CObjPointCloud* src, CObjPointCloud* dst, float radius, CQNLNeighbourRuns& runs)
{
    dst->RemoveAll();
    for (int i = 0; i < src->GetNumPoints(); ++i) {
        float x, y, z;
        src->GetPoint(i)->GetCoords(x, y, z);
        dst->AddPoint(x, y, z);
    }
    dst->CalcBoundingBox();
    Status("Gridding...");
    const CObjPointCloudHashGrid* grid = dst->GetHashGrid(2.01f * radius);
    Status("Calculating neighbors...");
    std::unordered_map<const CQNLPoint*, int> index;
    index.reserve(dst->GetNumPoints());
    for (int i = 0; i < dst->GetNumPoints(); ++i)
        index.emplace(dst->GetPoint(i), i);
    runs.Build(
        dst->GetNumPoints(),
        [&](size_t i, std::vector<int>& out) {
            CObjPointCloud found(0, false);
            grid->GetPointsInRadius(dst->GetPoint(static_cast<int>(i)), &found, radius);
            for (int k = 0; k < found.GetNumPoints(); ++k)
                out.push_back(index.at(found.GetPoint(k)));
        },
        false);
}

} // namespace

void CQNLSmoother::SmoothTriangCloud(CObjTriangCloud* src, CObjTriangCloud* dst, int n)
{
    Status("Copying...");
    const float b = src->CalcAvgPointDistance();
    src->CopyTo(dst);
    std::vector<CSTLDuplexPoint*>& points = dst->GetPoints();
    for (size_t i = 0; i < points.size(); ++i)
        points[i]->flag = static_cast<int>(i);
    // The one-ring query keeps the flags, which hold the point numbers.
    CQNLNeighbourRuns runs;
    runs.Build(
        points.size(),
        [&](size_t i, std::vector<int>& out) {
            std::vector<CSTLDuplexPoint*> ring;
            points[i]->CollectTrianglePoints(ring);
            for (const CSTLDuplexPoint* q : ring)
                out.push_back(q->flag);
        },
        false);
    std::vector<float> q(3 * points.size());
    for (size_t i = 0; i < points.size(); ++i)
        points[i]->GetCoords(q[3 * i], q[3 * i + 1], q[3 * i + 2]);
    CorrectedUmbrella umbrella(runs, false);
    PassesUntilStable(q, n, 0.001f * b, [&](const std::vector<float>& from, std::vector<float>& to) { umbrella.Step(from, to); });
    for (size_t i = 0; i < points.size(); ++i)
        points[i]->x = q[3 * i], points[i]->y = q[3 * i + 1], points[i]->z = q[3 * i + 2];
    dst->CalcBoundingBox();
    Status("Ready");
}

void CQNLSmoother::SmoothMeshUntilStable(CObjTriMesh* src, CObjTriMesh* dst, int n)
{
    const float a = src->GetAverageEdgeLength();
    *dst = *src;
    dst->BuildEdges();
    for (size_t i = 0; i < dst->m_Points.size(); ++i)
        dst->m_Points[i].state = static_cast<int>(i);
    CQNLNeighbourRuns runs;
    runs.BuildOneRings(*dst);
    std::vector<float> q;
    QnlGatherPositions(dst->m_Points, q);
    CorrectedUmbrella umbrella(runs, false);
    PassesUntilStable(q, n, 0.001f * a, [&](const std::vector<float>& from, std::vector<float>& to) { umbrella.Step(from, to); });
    QnlScatterPositions(q, dst->m_Points);
    dst->CalcBoundingBox();
    dst->DropDerivedData();
    dst->UpdateEdges();
    dst->CalcNormals();
}

void CQNLSmoother::SmoothPointCloudInRadius(CObjPointCloud* src, CObjPointCloud* dst, float radius, int n)
{
    Status("Copying...");
    const float b = src->GetAvgPointDistance();
    CQNLNeighbourRuns runs;
    PrepareIndexedCopy(src, dst, radius, runs);
    const std::vector<float> origin = PointCloudPositions(*dst);
    // The plane normal of every point with at least 5 points in its radius; (2, 0, 0) marks a
    // point without plane, which stays where it started.
    const size_t count = runs.Size();
    std::vector<float> normal(3 * count, 0.0f);
    CRegMathCore reg;
    std::vector<float> xyz;
    for (size_t i = 0; i < count; ++i) {
        float* ni = &normal[3 * i];
        if (runs.Count(i) >= 5) {
            xyz.clear();
            for (int k = 0; k < runs.Count(i); ++k)
                for (int c = 0; c < 3; ++c)
                    xyz.push_back(origin[3 * static_cast<size_t>(runs.Run(i)[k]) + c]);
            float centroid[3];
            if (reg.FitPlaneSvd(xyz.data(), runs.Count(i), centroid, ni) == 0)
                continue;
        }
        ni[0] = 2.0f, ni[1] = 0.0f, ni[2] = 0.0f;
    }
    std::vector<float> q = origin;
    CorrectedUmbrella umbrella(runs, true);
    PassesUntilStable(q, n, 0.001f * b, [&](const std::vector<float>& from, std::vector<float>& to) {
        umbrella.Step(from, to);
        for (size_t i = 0; i < count; ++i) {
            const float* ni = &normal[3 * i];
            const float* o = &origin[3 * i];
            float* h = &to[3 * i];
            if (ni[0] >= 1.5f) {
                h[0] = o[0], h[1] = o[1], h[2] = o[2];
                continue;
            }
            float t, foot[3];
            m_MathCore.ProjectPointOnLine(h, o, ni, &t, foot);
            h[0] = foot[0], h[1] = foot[1], h[2] = foot[2];
        }
    });
    SetPointCloudPositions(*dst, q);
    dst->CalcBoundingBox();
    dst->DeleteGrids();
    Status("Ready");
}

int CQNLSmoother::SmoothCloudByLocalPlanes(CObjPtCloud* src, CObjPtCloud* dst, float radius, int n,
                                           unsigned char quiet, bool stopOnEsc)
{
    Status("Gridding cloud...", quiet);
    *dst = *src;
    dst->CalcBoundingBox();
    dst->UpdateGrid(3.0f * dst->GetAvgPointDistance());
    Status("Calculating neighbors...", quiet);
    CQNLNeighbourRuns runs;
    runs.BuildInRadius(*dst, radius, -1.0f);
    // A least-squares plane through every point's neighbourhood: its normal and state 1, or
    // state -1 where the fit fails.
    CCalcFitPlane fit;
    std::vector<CQNLPt*> nb;
    for (size_t i = 0; i < dst->m_Points.size(); ++i) {
        nb.clear();
        for (int k = 0; k < runs.Count(i); ++k)
            nb.push_back(&dst->m_Points[static_cast<size_t>(runs.Run(i)[k])]);
        float centre[3], normal[3];
        CQNLPt& p = dst->m_Points[i];
        if (fit.FitPlanePtrs(nb, centre, normal) == 0) {
            p.nx = normal[0], p.ny = normal[1], p.nz = normal[2];
            p.state = 1;
        } else {
            p.state = -1;
        }
    }
    std::vector<float> origin, q, h;
    QnlGatherPositions(src->m_Points, origin);
    q = origin;
    CorrectedUmbrella umbrella(runs, false);
    CQNLProgressSteps steps(stopOnEsc);
    for (int k = 0; k < n; ++k) {
        if (k > 0 && steps.Stopped(k, n)) {
            Status("Ready", quiet);
            return kQnlStopped;
        }
        Status(StrFormat("Iteration %d", k), quiet);
        umbrella.Step(q, h);
        for (size_t i = 0; i < dst->m_Points.size(); ++i) {
            const CQNLPt& p = dst->m_Points[i];
            const float* o = &origin[3 * i];
            float* hi = &h[3 * i];
            if (p.state == -1) {
                hi[0] = o[0], hi[1] = o[1], hi[2] = o[2];
                continue;
            }
            const float N[3] = {p.nx, p.ny, p.nz};
            float t, foot[3];
            m_MathCore.ProjectPointOnLine(hi, o, N, &t, foot);
            hi[0] = foot[0], hi[1] = foot[1], hi[2] = foot[2];
        }
        q.swap(h);
    }
    QnlScatterPositions(q, dst->m_Points);
    dst->CalcBoundingBox();
    dst->m_fAvgPointDistance = -1.0f;
    dst->DeleteGrid();
    Status("Ready", quiet);
    return 0;
}

int CQNLSmoother::SmoothPointCloudTwoFactor(CObjPointCloud* src, float radius, float lambda, float mu, int n,
                                            CObjPointCloud* dst)
{
    CQNLNeighbourRuns runs;
    PrepareIndexedCopy(src, dst, radius, runs);
    std::vector<float> p = PointCloudPositions(*dst), next(p.size());
    const size_t count = runs.Size();
    // p(i) + scale x D(i), D(i) the mean of (p(j) - p(i)) over the run without the point.
    auto sweep = [&](float scale) {
        for (size_t i = 0; i < count; ++i) {
            float m[3];
            const bool any = runs.Mean(i, p.data(), m, static_cast<int>(i));
            for (int c = 0; c < 3; ++c)
                next[3 * i + c] = p[3 * i + c] + (any ? scale * (m[c] - p[3 * i + c]) : 0.0f);
        }
        p.swap(next);
    };
    CQNLProgressSteps steps;
    for (int k = 0; k < n; ++k) {
        if (k > 0 && steps.Stopped(k, n)) {
            Status("Ready");
            return kQnlStopped;
        }
        Status(StrFormat("Iteration: %d", k));
        sweep(lambda);
        sweep(mu);
    }
    SetPointCloudPositions(*dst, p);
    dst->CalcBoundingBox();
    dst->DeleteGrids();
    Status("Ready");
    return 0;
}
