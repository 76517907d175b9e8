// The volume road on the 1.6 M-triangle benchmark scan (/tmp/upper_1m6.stl, made by
// ../shared/tools/make-bench-scan when missing), closed by a fan over its base rim and holes:
// scan conversion and dual marching cubes meshing at 0.1 mm (the remeshing), and the voxel
// difference of a closed element at the casting's 0.0897 mm. Counters: voxels, triangles and
// the process's peak resident memory. Skipped when the scan can be neither found nor made.
#include <benchmark/benchmark.h>

#include "bench/BenchScan.h"

#include <memory>
#include <sys/resource.h>

#include "core/CQNLMonitor.h"
#include "meshops/volume/CQNLExtMCGrid.h"
#include "objects/CObjTriMesh.h"
#include "tests/support/ScanClosing.h"

namespace {

// The benchmark scan closed for scan conversion; null when not available.
CObjTriMesh* ClosedScan()
{
    static std::unique_ptr<CObjTriMesh> scan = []() {
        auto mesh = ReadBenchScan();
        if (mesh)
            CloseScanWithCaps(*mesh);
        return mesh;
    }();
    return scan.get();
}

double PeakMemoryMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

void BM_ScanConvert(benchmark::State& state)
{
    CObjTriMesh* scan = ClosedScan();
    if (!scan) {
        state.SkipWithError("benchmark scan not available");
        return;
    }
    CQNLMonitor::GetInstance()->m_bEnabled = getenv("QNL_BENCH_LOG") != nullptr;
    for (auto _ : state) {
        CQNLExtMCGrid volume;
        volume.ScanConvert(scan, 0.1f);
        state.counters["voxels"] = volume.GetNumVoxels();
    }
    state.counters["peakMB"] = PeakMemoryMB();
}
BENCHMARK(BM_ScanConvert)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_MeshDualMC(benchmark::State& state)
{
    CObjTriMesh* scan = ClosedScan();
    if (!scan) {
        state.SkipWithError("benchmark scan not available");
        return;
    }
    CQNLMonitor::GetInstance()->m_bEnabled = getenv("QNL_BENCH_LOG") != nullptr;
    CQNLExtMCGrid volume;
    volume.ScanConvert(scan, 0.1f);
    for (auto _ : state) {
        CObjTriMesh mesh;
        volume.MeshDualMC(&mesh, true);
        state.counters["triangles"] = mesh.GetNumTriangles();
    }
    state.counters["voxels"] = volume.GetNumVoxels();
    state.counters["peakMB"] = PeakMemoryMB();
}
BENCHMARK(BM_MeshDualMC)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
