// The volume road on the 1.6 M-triangle benchmark scan (/tmp/upper_1m6.stl, made by
// ../shared/tools/make-bench-scan when missing), closed by caps over its base rim and holes:
// scan conversion and dual marching cubes meshing at 0.1 mm, each and together, the remeshing
// at 0.1 mm and the difference of a closed element at the casting's 0.0897 mm. Counters:
// voxels, triangles and the process's peak resident memory (run one benchmark per process for
// its own peak). Skipped when the scan can be neither found nor made; a failed remeshing or
// Boolean is reported as an error, not timed.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include "bench/BenchScan.h"

#include <memory>
#include <sys/resource.h>

#include "core/services/CQNLMonitor.h"
#include "meshops/volume/CQNLDualContour.h"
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

// The capped scan with the monitor set from QNL_BENCH_LOG; null (the run skipped) when missing.
CObjTriMesh* ScanOrSkip(benchmark::State& state)
{
    CObjTriMesh* scan = ClosedScan();
    if (!scan)
        state.SkipWithError("benchmark scan not available");
    CQNLMonitor::GetInstance()->m_bEnabled = getenv("QNL_BENCH_LOG") != nullptr;
    return scan;
}

double PeakMemoryMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// A closed element on the scan: a block of 5 x 3 x 4 mm centred on a scan vertex.
void MakeElement(const CObjTriMesh& scan, CObjTriMesh& element)
{
    const CQNLPt& c = scan.m_Points[scan.GetNumPoints() / 3];
    const float half[3] = {2.5f, 1.5f, 2.0f};
    for (int i = 0; i < 8; ++i) {
        CQNLPt p;
        p.x = c.x + ((i & 1) ? half[0] : -half[0]);
        p.y = c.y + ((i & 2) ? half[1] : -half[1]);
        p.z = c.z + ((i & 4) ? half[2] : -half[2]);
        element.AddPoint(p);
    }
    const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& f : faces) {
        CQNLMeshTri a, b;
        a.v[0] = f[0], a.v[1] = f[1], a.v[2] = f[2];
        b.v[0] = f[0], b.v[1] = f[2], b.v[2] = f[3];
        element.AddTriangle(a);
        element.AddTriangle(b);
    }
    element.CalcBoundingBox();
    element.CalcNormals();
}

void BM_ScanConvert(benchmark::State& state)
{
    CObjTriMesh* scan = ScanOrSkip(state);
    if (!scan)
        return;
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
    CObjTriMesh* scan = ScanOrSkip(state);
    if (!scan)
        return;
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

// Scan conversion plus meshing at 0.1 mm: the figure the volume road is measured by.
void BM_ScanConvertAndMesh(benchmark::State& state)
{
    CObjTriMesh* scan = ScanOrSkip(state);
    if (!scan)
        return;
    for (auto _ : state) {
        CQNLExtMCGrid volume;
        CObjTriMesh mesh;
        volume.ScanConvert(scan, 0.1f);
        volume.MeshDualMC(&mesh, true);
        state.counters["voxels"] = volume.GetNumVoxels();
        state.counters["triangles"] = mesh.GetNumTriangles();
    }
    state.counters["peakMB"] = PeakMemoryMB();
}
BENCHMARK(BM_ScanConvertAndMesh)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_Remesh(benchmark::State& state)
{
    CObjTriMesh* scan = ScanOrSkip(state);
    if (!scan)
        return;
    state.counters["input"] = scan->GetNumTriangles();
    for (auto _ : state) {
        CObjTriMesh mesh;
        if (CQNLDualContour().Remesh(scan, 0.1f, &mesh) != 0) {
            state.SkipWithError("remeshing failed");
            return;
        }
        state.counters["triangles"] = mesh.GetNumTriangles();
    }
    state.counters["peakMB"] = PeakMemoryMB();
}
BENCHMARK(BM_Remesh)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_VoxelBooleanDifference(benchmark::State& state)
{
    CObjTriMesh* scan = ScanOrSkip(state);
    if (!scan)
        return;
    CObjTriMesh element;
    MakeElement(*scan, element);
    for (auto _ : state) {
        CObjTriMesh result;
        if (CQNLDualContour().VoxelBoolean(scan, &element, nullptr, &result, 3, 0.0897f) != 0) {
            state.SkipWithError("voxel difference failed");
            return;
        }
        state.counters["triangles"] = result.GetNumTriangles();
    }
    state.counters["peakMB"] = PeakMemoryMB();
}
BENCHMARK(BM_VoxelBooleanDifference)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

QNL_BENCHMARK_MAIN();
