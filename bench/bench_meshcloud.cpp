// Advancing-front meshing of a scan's vertices: CQNLMeshing::MeshCloud on the 802,572 vertices of
// the 1.6 M-triangle benchmark scan (/tmp/upper_1m6.stl, made by ../shared/tools/make-bench-scan
// when missing) with the "Mesh Cloud" defaults (radius 4 x the average point distance, 120
// degrees), without (argument 0) and with (1) the postprocessing, beside CGAL's advancing-front
// surface reconstruction of the same points in the same run when CGAL is installed. Counters:
// triangles, the mean and largest distance of the result's vertices from the scan (mm) and the
// 1-minute load average when the run began. Skipped when the scan can be neither found nor made.
#include "bench/BenchMain.h"
#include "bench/BenchReconstruction.h"

#include "meshing/CQNLMeshing.h"
#include "objects/CObjPtCloud.h"

namespace {

void BM_MeshCloud(benchmark::State& state)
{
    CObjTriMesh* scan = BenchScanOrSkip(state, bench_reconstruction::Scan());
    if (!scan)
        return;
    ReportLoad(state);
    CObjTriMesh mesh;
    for (auto _ : state) {
        state.PauseTiming();
        CObjPtCloud cloud;
        cloud.m_Points = scan->m_Points;
        cloud.CalcBoundingBox();
        state.ResumeTiming();
        CQNLMeshing mesher;
        mesher.MeshCloud(&cloud, 4.0f * cloud.GetAvgPointDistance(), 2.0943952f, -1.0f, 0, &mesh,
                         static_cast<int>(state.range(0)), 1);
    }
    bench_reconstruction::ReportMesh(state, *scan, mesh);
}
BENCHMARK(BM_MeshCloud)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

#if QNL_HAVE_CGAL
void BM_CgalAdvancingFront(benchmark::State& state)
{
    bench_reconstruction::CgalAdvancingFront(state);
}
BENCHMARK(BM_CgalAdvancingFront)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
#endif

} // namespace

QNL_BENCHMARK_MAIN();
