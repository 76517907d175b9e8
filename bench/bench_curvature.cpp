// Curvature on the vertices of the 1.6 M-triangle benchmark scan (/tmp/upper_1m6.stl, about
// 800 000 points, made by ../shared/tools/make-bench-scan when missing): normals and curvature
// of the vertices as a point cloud with 5 smoothing passes (radius 3 x the average point
// distance), the mesh's normal-variation curvature over the one-ring, and the sharp-edge
// detection's quadric curvature of the vertices, on one thread and on all processors. Skipped when the scan can be neither found nor made.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include "bench/BenchScan.h"

#include <memory>
#include <omp.h>

#include "analysis/CQNLCurvaturePlot.h"
#include "analysis/CQNLCurvatures.h"
#include "analysis/CQNLSharpEdgeDetection.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

CObjTriMesh* Scan()
{
    static std::unique_ptr<CObjTriMesh> scan = ReadBenchScan();
    return scan.get();
}

// The scan's vertices as a point cloud.
void FillVertexCloud(const CObjTriMesh& mesh, CObjPointCloud& cloud)
{
    for (const CQNLPt& p : mesh.m_Points)
        cloud.AddPoint(p.x, p.y, p.z);
    cloud.CalcBoundingBox();
}

void SetThreads(benchmark::State& state)
{
    omp_set_num_threads(state.range(0) == 0 ? omp_get_num_procs() : static_cast<int>(state.range(0)));
}

void BM_CloudCurvatureSmoothed(benchmark::State& state)
{
    CObjTriMesh* mesh = Scan();
    if (!mesh) {
        state.SkipWithError("benchmark scan absent");
        return;
    }
    SetThreads(state);
    CObjPointCloud cloud(0, true);
    FillVertexCloud(*mesh, cloud);
    CQNLCurvaturePlot plot;
    const float distance = plot.LoadCloud(&cloud);
    for (auto _ : state)
        plot.Calculate(3.0f * distance);
    state.counters["points"] = plot.PointCount();
}
BENCHMARK(BM_CloudCurvatureSmoothed)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_MeshCurvaturesOneRing(benchmark::State& state)
{
    CObjTriMesh* mesh = Scan();
    if (!mesh) {
        state.SkipWithError("benchmark scan absent");
        return;
    }
    SetThreads(state);
    mesh->UpdateEdges();
    CQNLCurvatures curv;
    std::vector<float> values;
    for (auto _ : state)
        curv.CalcMeshCurvatures(mesh, values, 0.0f, -1.0f);
    state.counters["vertices"] = mesh->GetNumPoints();
}
BENCHMARK(BM_MeshCurvaturesOneRing)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The sharp-edge detection's normals and quadric curvature on the vertices (radius 4.5 x the
// average point distance, as its dialog starts).
void BM_SharpEdgeCurvature(benchmark::State& state)
{
    CObjTriMesh* mesh = Scan();
    if (!mesh) {
        state.SkipWithError("benchmark scan absent");
        return;
    }
    SetThreads(state);
    CObjPointCloud cloud(0, true);
    FillVertexCloud(*mesh, cloud);
    CQNLSharpEdgeDetection detection;
    detection.LoadCloud(&cloud);
    const float distance = detection.AveragePointDistance();
    for (auto _ : state)
        detection.CalcCurvature(4.5f * distance);
    state.counters["points"] = detection.PointCount();
}
BENCHMARK(BM_SharpEdgeCurvature)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

QNL_BENCHMARK_MAIN();
