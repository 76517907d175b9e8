// CT volume meshing on a 512^3 8-bit synthetic volume made here (a sphere of radius 200 voxels
// with +-10 grey levels of noise, written once as a ".rek" to /tmp): the slice-wise mesher on
// one thread and the block-parallel mesher at depth 0 on all threads, beside VTK's flying edges
// at the same level (when VTK is installed; a reference only, the program never uses VTK).
// Counters: triangles of the result, the machine's load.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <type_traits>
#include <vector>

#include "bench/BenchMain.h"
#include "bench/BenchLoad.h"
#include "bench/BenchVolume.h"
#include "bench/MeshFingerprint.h"
#include "ct/CQNLCTImageStack.h"
#include "meshing/ct/CQNLCTMeshing.h"
#include "meshing/ct/CQNLMeshCT.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

#ifdef QNL_HAVE_VTK
#include <vtkFlyingEdges3D.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkUnsignedCharArray.h>
#include <vtkPointData.h>
#endif

namespace {

using bench_volume::kSide;
using bench_volume::ModelFile;
using bench_volume::Voxels;
constexpr float kLevel = 0.5f;

// A fingerprint of the output: the mesh's with its derived data, or the cloud's positions in
// order.
uint64_t OutputFingerprint(const CObjTriMesh& mesh) { return MeshFingerprintWithDerived(mesh); }
uint64_t OutputFingerprint(const CObjPtCloud& cloud)
{
    CFnv1a h;
    for (const CQNLPt& p : cloud.m_Points) {
        const float xyz[3] = {p.x, p.y, p.z};
        h.Add(xyz, sizeof xyz);
    }
    return h.Value();
}

void LabelFingerprint(benchmark::State& state, uint64_t fingerprint)
{
    char print[32];
    std::snprintf(print, sizeof print, "fingerprint %016llx", static_cast<unsigned long long>(fingerprint));
    state.SetLabel(print);
}

// Runs the slice-wise mesher over the whole model on one thread into the output (a mesh or a
// cloud) and reports its element count and fingerprint.
template <class Output>
void RunSliceWise(benchmark::State& state, const char* counter)
{
    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    CQNLCTImageStack stack;
    if (stack.OpenVoxelFile(ModelFile()) != 0) {
        state.SkipWithError("model not readable");
        return;
    }
    stack.SetIsoLevel(kLevel);
    int count = 0;
    uint64_t fingerprint = 0;
    for (auto _ : state) {
        Output output;
        CQNLMeshCT mesher;
        mesher.Init(&stack, &output, 0, kSide - 1, 0, 0, 0, 0.1f, 0.1f, 0.1f, 0, 0);
        if constexpr (std::is_same_v<Output, CObjTriMesh>) {
            mesher.BuildMesh();
            count = output.GetNumTriangles();
        } else {
            mesher.BuildPointCloud();
            count = output.GetNumPoints();
        }
        state.PauseTiming();
        fingerprint = OutputFingerprint(output);
        state.ResumeTiming();
    }
    state.counters[counter] = count;
    ReportLoad(state);
    LabelFingerprint(state, fingerprint);
    omp_set_num_threads(threads);
}

void BM_SliceWiseOneThread(benchmark::State& state) { RunSliceWise<CObjTriMesh>(state, "triangles"); }
BENCHMARK(BM_SliceWiseOneThread)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same walk into a point cloud: no triangles, edges or normals (the surface walk alone).
void BM_SliceWiseCloudOneThread(benchmark::State& state) { RunSliceWise<CObjPtCloud>(state, "points"); }
BENCHMARK(BM_SliceWiseCloudOneThread)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BlocksDepth0AllThreads(benchmark::State& state)
{
    ModelFile();
    int triangles = 0;
    uint64_t fingerprint = 0;
    for (auto _ : state) {
        CObjTriMesh mesh;
        CQNLCTMeshing meshing;
        meshing.MeshVoxelModel(ModelFile(), kLevel, 0, 0, 0, mesh);
        triangles = mesh.GetNumTriangles();
        state.PauseTiming();
        fingerprint = MeshFingerprintWithDerived(mesh);
        state.ResumeTiming();
    }
    state.counters["triangles"] = triangles;
    state.counters["threads"] = omp_get_max_threads();
    ReportLoad(state);
    // Points, triangles, normals, crease data and edge neighbours: equal on every thread count.
    LabelFingerprint(state, fingerprint);
}
BENCHMARK(BM_BlocksDepth0AllThreads)->Unit(benchmark::kMillisecond)->Iterations(1);

#ifdef QNL_HAVE_VTK
// Flying edges on the same voxels at the same level (0.5 of full scale). VTK's thread count is
// set for the whole process from the environment (VTK_SMP_MAX_THREADS=1 for one thread): its
// thread header does not compile as C++20, so the benchmark does not include it.
void BM_VtkFlyingEdges(benchmark::State& state)
{
    vtkNew<vtkImageData> image;
    image->SetDimensions(kSide, kSide, kSide);
    image->SetSpacing(0.1, 0.1, 0.1);
    vtkNew<vtkUnsignedCharArray> scalars;
    scalars->SetArray(const_cast<uint8_t*>(Voxels().data()), vtkIdType(Voxels().size()), 1);
    image->GetPointData()->SetScalars(scalars);
    vtkIdType triangles = 0;
    for (auto _ : state) {
        vtkNew<vtkFlyingEdges3D> fe;
        fe->SetInputData(image);
        fe->SetValue(0, kLevel * 255.0);
        fe->ComputeNormalsOff();
        fe->ComputeGradientsOff();
        fe->ComputeScalarsOff();
        fe->Update();
        triangles = fe->GetOutput()->GetNumberOfPolys();
    }
    state.counters["triangles"] = double(triangles);
    ReportLoad(state);
}
BENCHMARK(BM_VtkFlyingEdges)->Unit(benchmark::kMillisecond)->Iterations(1);
#endif

} // namespace

QNL_BENCHMARK_MAIN();
