// The visibility rays of the cuts on the 1.6 M-triangle benchmark scan (/tmp/upper_1m6.stl,
// made by ../shared/tools/make-bench-scan when missing): from each of its 802,572 vertices,
// lifted 0.05 mm along the view axis (+z), one ray along that axis against the scan itself.
// - SeparateByRays: Shoot Cloud Ray's split of the lifted vertices into visible and hidden;
// - IsPartVisible: the whole scan as its own part (border vertices skipped, rays lifted inside);
// - EmbreeFirstHit (built only when Embree 3 is installed): the same rays as first-hit queries of
//   Embree's scene over the same triangles, on the same OpenMP team;
// - MeshGridBuild and RayTreeBuild beside EmbreeBuild: the grid and the ray tree it answers
//   the rays from (PrepareRays) against Embree's BVH build.
// The search structures (mesh grid with its ray tree, Embree scene) are built before the timing. The argument is
// the number of threads. Skipped when the scan can be neither found nor made.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"
#include "bench/BenchLoad.h"
#include "bench/BenchScan.h"
#include "bench/BenchThreads.h"

#include <memory>
#include <string>
#include <vector>

#include "geometry/editfunc/CQNLCloudRay.h"
#include "geometry/editfunc/CQNLEditFunc.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/grids/CQNLRayTree.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

#ifdef QNL_HAVE_EMBREE
#include "bench/EmbreeScene.h"
#endif

namespace {

const float kUp[3] = {0, 0, 1};

struct RayData {
    std::unique_ptr<CObjTriMesh> mesh;
    CObjPtCloud lifted;
};

RayData* Data()
{
    static std::unique_ptr<RayData> data = []() -> std::unique_ptr<RayData> {
        auto d = std::make_unique<RayData>();
        d->mesh = ReadBenchScan();
        if (!d->mesh)
            return nullptr;
        d->lifted.m_Points = d->mesh->m_Points;
        for (CQNLPt& p : d->lifted.m_Points)
            p.z += 0.05f;
        d->mesh->UpdateMeshGrid(3.0f * d->mesh->GetAverageEdgeLength());
        d->mesh->GetMeshGrid()->PrepareRays();
        return d;
    }();
    return data.get();
}

void BM_SeparateByRays(benchmark::State& state)
{
    RayData* d = Data();
    if (!d) {
        state.SkipWithError("benchmark scan not available");
        return;
    }
    CBenchThreads threads(state.range(0));
    CQNLCloudRay rays;
    size_t visible = 0;
    for (auto _ : state) {
        CObjPtCloud seen, hidden;
        rays.SeparateByRays(&d->lifted, &seen, &hidden, d->mesh.get(), kUp);
        visible = seen.m_Points.size();
        benchmark::DoNotOptimize(visible);
    }
    state.counters["visible"] = static_cast<double>(visible);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(d->lifted.m_Points.size()));
    ReportLoad(state);
}

void BM_IsPartVisible(benchmark::State& state)
{
    RayData* d = Data();
    if (!d) {
        state.SkipWithError("benchmark scan not available");
        return;
    }
    CBenchThreads threads(state.range(0));
    CQNLEditFunc edit;
    // The grid the visibility test asks for: cubes of the average edge length.
    d->mesh->UpdateMeshGrid(d->mesh->GetAverageEdgeLength());
    d->mesh->GetMeshGrid()->PrepareRays();
    for (auto _ : state)
        benchmark::DoNotOptimize(edit.IsPartVisible(d->mesh.get(), d->mesh.get(), kUp));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(d->mesh->m_Points.size()));
    d->mesh->UpdateMeshGrid(3.0f * d->mesh->GetAverageEdgeLength());
    d->mesh->GetMeshGrid()->PrepareRays();
    ReportLoad(state);
}

#ifdef QNL_HAVE_EMBREE
// Embree's BVH build over the scan (device, buffers and committed scene) on the threads Embree
// starts itself, as many as the argument.
void BM_EmbreeBuild(benchmark::State& state)
{
    RayData* d = Data();
    if (!d) {
        state.SkipWithError("benchmark scan not available");
        return;
    }
    const std::string config = "threads=" + std::to_string(state.range(0));
    for (auto _ : state) {
        const CEmbreeScene embree(*d->mesh, config.c_str());
        benchmark::DoNotOptimize(embree.Scene());
    }
    ReportLoad(state);
}
BENCHMARK(BM_EmbreeBuild)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EmbreeFirstHit(benchmark::State& state)
{
    RayData* d = Data();
    if (!d) {
        state.SkipWithError("benchmark scan not available");
        return;
    }
    CBenchThreads threads(state.range(0));
    const CObjTriMesh& mesh = *d->mesh;
    const CEmbreeScene embree(mesh);

    const std::vector<CQNLPt>& origins = d->lifted.m_Points;
    const long long n = static_cast<long long>(origins.size());
    std::vector<char> seen(origins.size(), 0);
    for (auto _ : state) {
#pragma omp parallel for schedule(static)
        for (long long i = 0; i < n; ++i) {
            seen[i] = embree.Hits(origins[i].x, origins[i].y, origins[i].z, kUp[0], kUp[1], kUp[2]) ? 0 : 1;
        }
        benchmark::ClobberMemory();
    }
    size_t visible = 0;
    for (char s : seen)
        visible += static_cast<size_t>(s);
    state.counters["visible"] = static_cast<double>(visible);
    state.SetItemsProcessed(state.iterations() * n);
    ReportLoad(state);
}
BENCHMARK(BM_EmbreeFirstHit)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

// The mesh grid the rays walk (cubes of 3 average edges), built as SeparateByRays builds it.
void BM_MeshGridBuild(benchmark::State& state)
{
    RayData* d = Data();
    if (!d) {
        state.SkipWithError("benchmark scan not available");
        return;
    }
    CBenchThreads threads(state.range(0));
    const float cube = 3.0f * d->mesh->GetAverageEdgeLength();
    for (auto _ : state) {
        CQNLMeshGrid grid(d->mesh.get(), cube);
        benchmark::DoNotOptimize(grid.GetNumCubes());
    }
    ReportLoad(state);
}

// The ray tree the prepared grid answers rays from, over every triangle of the scan.
void BM_RayTreeBuild(benchmark::State& state)
{
    RayData* d = Data();
    if (!d) {
        state.SkipWithError("benchmark scan not available");
        return;
    }
    std::vector<int> all(d->mesh->m_Triangles.size());
    for (size_t t = 0; t < all.size(); ++t)
        all[t] = static_cast<int>(t);
    const int threads = static_cast<int>(state.range(0));
    for (auto _ : state) {
        CQNLRayTree tree(*d->mesh, all, threads);
        benchmark::DoNotOptimize(tree.GetNumLeaves());
    }
    ReportLoad(state);
}

} // namespace

BENCHMARK(BM_MeshGridBuild)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RayTreeBuild)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SeparateByRays)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_IsPartVisible)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    return RunBenchmarksAsTheProgramStarts(argc, argv);
}
