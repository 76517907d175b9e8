/*
 * Two vertex loops run in parallel here: one compares the change of the normals with the distance
 * of the neighbours, the other cuts sections through VertexSlices. Edges and search grid are
 * prepared before the loops start. Each iteration then writes to its own vertex's entry of the
 * result, and scratch lists are kept per thread and error counts per vertex, so the loops need no
 * locking.
 */
#include "analysis/CQNLCurvatures.h"

#include <cmath>
#include <omp.h>

#include "analysis/CurvatureServices.h"
#include "core/services/CQNLMonitor.h"
#include "core/model/CQNLPt.h"
#include "fitting/CCalcFitPlane.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "geometry/CQNLMeshEdges.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

// Per-thread scratch of the normal-variation loop, a cache line of its own for each thread
// (the neighbour list's end moves at every vertex).
struct alignas(64) MeshCurvScratch {
    std::vector<CQNLPt*> neighbours;
    // Sized to the vertex count for the one-ring only; the loop passes it on from vertex to vertex
    // without resetting it.
    std::vector<bool> marks;
    CCalcFitPlane fit;
};

}  // namespace

int CQNLCurvatures::CalcMeshCurvatures(CObjTriMesh* mesh, std::vector<float>& result, float limit, float radius)
{
    const int n = mesh->GetNumPoints();
    CObjPtCloud cloud;
    const bool ring = radius < 0.0f;
    if (mesh->GetNumTriangles() == 0) {
        result.assign(static_cast<size_t>(n), 0.0f);
        return -1;
    }
    if (ring) {
        mesh->UpdateEdges();
    } else {
        // The vertices as a cloud of their own (position, normal, state) for radius queries.
        cloud.m_Points = mesh->m_Points;
        cloud.CalcBoundingBox();
        cloud.UpdateGrid(3.0f * cloud.GetAvgPointDistance());
    }
    CQNLMeshEdges* edges = mesh->GetEdges();
    const CQNLCloudGrid* grid = cloud.GetGrid();
    const int timer = m_pMonitor->StartTimer();
    result.assign(static_cast<size_t>(n), 0.0f);

    // The loop body picks its entry by thread number, so there must be one for every thread that
    // may run.
    std::vector<MeshCurvScratch> scratch(static_cast<size_t>(omp_get_max_threads()));
    if (ring)
        for (auto& s : scratch)
            s.marks.assign(static_cast<size_t>(n), false);
    long long unused = 0;
    int dummyA = 0, dummyB = 0;
    const std::vector<CQNLPt>& pts = mesh->m_Points;
    QnlCurv::ForBlocks(n, [&](int i, long long&, int&, int&) {
        MeshCurvScratch& s = scratch[static_cast<size_t>(omp_get_thread_num())];
        const CQNLPt& p = pts[static_cast<size_t>(i)];
        s.neighbours.clear();
        if (ring)
            edges->GetVertexNeighboursMarked(i, s.neighbours, s.marks);
        else
            grid->GetPointsInRadius(p.x, p.y, p.z, s.neighbours, radius);
        int k = 0;
        float D = 0.0f, S = 0.0f;
        for (const CQNLPt* q : s.neighbours) {
            const float dx = p.x - q->x, dy = p.y - q->y, dz = p.z - q->z;
            const float d2 = dx * dx + dy * dy + dz * dz;
            // Skips the vertex itself, which a radius query also finds, as well as coincident
            // points and distances that are not a number.
            if (!(d2 > 0.0f))
                continue;
            ++k;
            D += d2;
            const float ex = p.nx - q->nx, ey = p.ny - q->ny, ez = p.nz - q->nz;
            S += ex * ex + ey * ey + ez * ez;
        }
        // The entry keeps the 0 assigned before the loop.
        if (k <= 2 || D == 0.0f)
            return;
        // Root of the summed squared normal change over the summed squared distance, divided by
        // the count. Four neighbours at distance 1 whose normals each differ by 0.2 give S = 0.16,
        // D = 4, a root of 0.2 and c = 0.05.
        float c = std::sqrt(S / D) / static_cast<float>(k);
        // The cap is applied before the sign, so it bounds hollows and bumps alike.
        if (limit > 0.0f && c >= limit)
            c = limit;
        float o[3], m[3];
        if (s.fit.FitPlanePtrs(s.neighbours, o, m) != 0)
            return;
        const float np[3] = {p.nx, p.ny, p.nz};
        // A fitted plane's normal may point to either side; turning it towards the vertex normal
        // gives the distance below a consistent sign.
        if (m[0] * np[0] + m[1] * np[1] + m[2] * np[2] < 0.0f)
            for (float& v : m)
                v = -v;
        const float P[3] = {p.x, p.y, p.z};
        result[static_cast<size_t>(i)] = m_pMath->SignedPlaneDistance(P, o, m) < 0.0f ? -c : c;
    }, unused, dummyA, dummyB);
    QnlCurv::Progress(0);
    m_pMonitor->LogElapsed(timer, "Calculating Curvatures");
    return 0;
}

int CQNLCurvatures::CalcSliceCurvatures(CObjTriMesh* mesh, int sections, float length,
                                        std::vector<CSliceCurvature>& result)
{
    const int n = mesh->GetNumPoints();
    result.assign(static_cast<size_t>(n), CSliceCurvature{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, false});
    // Reset before the early return, so a mesh without triangles does not leave the counts of the
    // previous run.
    InitError = SliceError = Len1Error = Len2Error = CalcError = 0;
    if (mesh->GetNumTriangles() == 0)
        return -1;
    mesh->UpdateEdges();
    mesh->GetAverageEdgeLength();
    const int timer = m_pMonitor->StartTimer();
    // One entry per vertex lets the parallel loop count without sharing; the entries are summed
    // afterwards.
    std::vector<Errors> errors(static_cast<size_t>(n));
    long long unused = 0;
    int invalid = 0, dummy = 0;
    QnlCurv::ForBlocks(n, [&](int j, long long&, int& bad, int&) {
        CSliceCurvature& record = result[static_cast<size_t>(j)];
        int validSections = 0;
        const int rc = VertexSlices(mesh, j, sections, length, record, validSections, errors[static_cast<size_t>(j)],
                                    nullptr, nullptr, nullptr);
        // Every requested section must succeed: 3 good sections of 4 make the record invalid even
        // when rc is 0.
        record.valid = rc == 0 && validSections == sections;
        if (!record.valid)
            ++bad;
    }, unused, invalid, dummy);
    for (const Errors& e : errors) {
        InitError += e.init;
        SliceError += e.slice;
        Len1Error += e.len1;
        Len2Error += e.len2;
        CalcError += e.calc;
    }
    m_pMonitor->LogFormat("Invalid curvatures: %d of %d\n", invalid, n);
    m_pMonitor->LogFormat("InitError: %d\nSliceError: %d\nLen1Error: %d\nLen2Error: %d\nCalcError: %d\n", InitError,
                          SliceError, Len1Error, Len2Error, CalcError);
    QnlCurv::Progress(0);
    m_pMonitor->LogElapsed(timer, "Calculating Curvatures");
    return invalid < n ? 0 : -1;
}
