// The stages of the road from a CT volume to a mesh, each timed alone on the 512^3 synthetic
// volume (bench/BenchVolume.h, 0.1 mm voxels) as the program runs them after the user's
// answers:
// - Import: File > Import of the ".rek" (the header read and checked, the stack placed).
// - SliceNavigation: every slice paged to and its current picture produced, as the view draws
//   it.
// - Meshing: Build 3D Mesh of the whole model at 50 % (the block-parallel voxel mesher, edges
//   and normals), on every processor.
// - Reduction: Reduce Mesh at 0.02 mm with the command's presets (quality 0.05, fixed
//   boundary, 50 passes) on the meshed sphere.
// - Export: the reduced mesh written as binary STL.
// Counters: slices, triangles of the result.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <filesystem>
#include <memory>

#include "bench/BenchVolume.h"
#include "commands/ct/CQNLCTTools.h"
#include "ct/CQNLCTImageStack.h"
#include "meshops/reduction/CReduceSTLFunc.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLExportData.h"
#include "objects/io/CQNLImportData.h"

namespace {

constexpr float kLevel = 0.5f;

// The imported stack, or null (the error given to the state).
std::unique_ptr<CQNLCTImageStack> ImportedStack(benchmark::State& state)
{
    std::unique_ptr<CQNLObject> object(CQNLImportData(1).ImportCTStack({bench_volume::ModelFile().string()}, "sphere"));
    std::unique_ptr<CQNLCTImageStack> stack(dynamic_cast<CQNLCTImageStack*>(object.get()));
    if (!stack) {
        state.SkipWithError("the model is not readable");
        return nullptr;
    }
    object.release();
    return stack;
}

// The model meshed as Build 3D Mesh meshes it; empty when that failed.
const CObjTriMesh& MeshedSphere()
{
    static const CObjTriMesh mesh = [] {
        CObjTriMesh out;
        CQNLCTImageStack stack;
        if (stack.OpenVoxelFile(bench_volume::ModelFile()) == 0)
            CQNLCTTools().MeshVolumeFile(out, stack, kLevel, 0, 0, -1);
        return out;
    }();
    return mesh;
}

// The meshed sphere reduced as Reduce Mesh reduces it; empty when that failed.
const CObjTriMesh& ReducedSphere()
{
    static const CObjTriMesh mesh = [] {
        CObjTriMesh source(MeshedSphere()), out;
        if (CReduceSTLFunc().ReduceMesh(&source, &out, 0.02f, 0.0f, 0.05f, 1, 50, -1.0f) != 0)
            out = CObjTriMesh();
        return out;
    }();
    return mesh;
}

void BM_VolumeImport(benchmark::State& state)
{
    bench_volume::ModelFile();
    for (auto _ : state)
        if (!ImportedStack(state))
            return;
}
BENCHMARK(BM_VolumeImport)->Unit(benchmark::kMillisecond);

void BM_VolumeSliceNavigation(benchmark::State& state)
{
    std::unique_ptr<CQNLCTImageStack> stack = ImportedStack(state);
    if (!stack)
        return;
    for (auto _ : state) {
        for (int n = 1; n <= bench_volume::kSide; ++n)
            if (stack->GotoSlice(n) != 0 || !stack->GetCurrentImage(0)) {
                state.SkipWithError("a slice could not be read");
                return;
            }
    }
    state.counters["slices"] = bench_volume::kSide;
}
BENCHMARK(BM_VolumeSliceNavigation)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_VolumeMeshing(benchmark::State& state)
{
    std::unique_ptr<CQNLCTImageStack> stack = ImportedStack(state);
    if (!stack)
        return;
    int triangles = 0;
    for (auto _ : state) {
        CObjTriMesh mesh;
        if (CQNLCTTools().MeshVolumeFile(mesh, *stack, kLevel, 0, 0, -1) != 0) {
            state.SkipWithError("meshing failed");
            return;
        }
        triangles = mesh.GetNumTriangles();
    }
    state.counters["triangles"] = triangles;
}
BENCHMARK(BM_VolumeMeshing)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_VolumeReduction(benchmark::State& state)
{
    if (MeshedSphere().GetNumTriangles() == 0) {
        state.SkipWithError("meshing failed");
        return;
    }
    int triangles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CObjTriMesh source(MeshedSphere()), reduced;
        state.ResumeTiming();
        if (CReduceSTLFunc().ReduceMesh(&source, &reduced, 0.02f, 0.0f, 0.05f, 1, 50, -1.0f) != 0) {
            state.SkipWithError("reduction failed");
            return;
        }
        triangles = reduced.GetNumTriangles();
    }
    state.counters["triangles"] = triangles;
}
BENCHMARK(BM_VolumeReduction)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_VolumeExport(benchmark::State& state)
{
    const CObjTriMesh& reduced = ReducedSphere();
    if (reduced.GetNumTriangles() == 0) {
        state.SkipWithError("reduction failed");
        return;
    }
    const std::filesystem::path out = std::filesystem::temp_directory_path() / "qnl_bench_volume_mesh.stl";
    for (auto _ : state)
        if (CQNLExportData().WriteBinarySTL(out.string(), &reduced) != 0) {
            state.SkipWithError("the file could not be written");
            return;
        }
    state.counters["triangles"] = reduced.GetNumTriangles();
    std::filesystem::remove(out);
}
BENCHMARK(BM_VolumeExport)->Unit(benchmark::kMillisecond);

} // namespace
QNL_BENCHMARK_MAIN();
