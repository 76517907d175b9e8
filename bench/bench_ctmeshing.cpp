// CT volume meshing on a 512^3 8-bit synthetic volume made here (a sphere of radius 200 voxels
// with +-10 grey levels of noise, written once as a ".rek" to /tmp): the slice-wise mesher on
// one thread and the block-parallel mesher at depth 0 on all threads, beside VTK's flying edges
// at the same level (when VTK is installed; a reference only, the program never uses VTK).
// Counter: triangles of the result.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <type_traits>
#include <vector>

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

constexpr int kSide = 512;
constexpr float kLevel = 0.5f;

// The voxels, slice after slice.
const std::vector<uint8_t>& Voxels()
{
    static const std::vector<uint8_t> voxels = [] {
        std::vector<uint8_t> v(size_t(kSide) * kSide * kSide);
        const float c = (kSide - 1) / 2.0f;
        uint32_t seed = 12345;
        for (int k = 0; k < kSide; ++k)
            for (int j = 0; j < kSide; ++j)
                for (int i = 0; i < kSide; ++i) {
                    const float d = std::sqrt((i - c) * (i - c) + (j - c) * (j - c) + (k - c) * (k - c)) - 200.0f;
                    const float grey = std::fmin(1.0f, std::fmax(0.0f, 0.5f - d / 4.0f)) * 235.0f + 10.0f;
                    seed = seed * 1664525u + 1013904223u;
                    const int noise = int(seed >> 24) % 21 - 10;
                    v[(size_t(k) * kSide + j) * kSide + i] = uint8_t(std::lround(std::fmin(255.0f, std::fmax(0.0f, grey + noise))));
                }
        return v;
    }();
    return voxels;
}

const std::filesystem::path& ModelFile()
{
    static const std::filesystem::path path = [] {
        const std::filesystem::path p = std::filesystem::temp_directory_path() / "qnl_bench_sphere512.rek";
        std::vector<unsigned char> header(2048, 0);
        const uint16_t sizes[4] = {kSide, kSide, 8, kSide};
        for (int i = 0; i < 4; ++i) {
            header[2 * i] = uint8_t(sizes[i] & 0xFF);
            header[2 * i + 1] = uint8_t(sizes[i] >> 8);
        }
        const float microns = 100.0f;
        std::memcpy(&header[584], &microns, 4);
        std::memcpy(&header[588], &microns, 4);
        std::ofstream out(p, std::ios::binary);
        out.write(reinterpret_cast<const char*>(header.data()), 2048);
        out.write(reinterpret_cast<const char*>(Voxels().data()), std::streamsize(Voxels().size()));
        return p;
    }();
    return path;
}

// Runs the slice-wise mesher over the whole model on one thread into the output (a mesh or a
// cloud) and reports its element count.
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
    }
    state.counters[counter] = count;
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
    for (auto _ : state) {
        CObjTriMesh mesh;
        CQNLCTMeshing meshing;
        meshing.MeshVoxelModel(ModelFile(), kLevel, 0, 0, 0, mesh);
        triangles = mesh.GetNumTriangles();
    }
    state.counters["triangles"] = triangles;
    state.counters["threads"] = omp_get_max_threads();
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
}
BENCHMARK(BM_VtkFlyingEdges)->Unit(benchmark::kMillisecond)->Iterations(1);
#endif

} // namespace
BENCHMARK_MAIN();
