// The scan processing on the 1.6 M-triangle benchmark scan (/tmp/upper_1m6.stl, made by
// ../shared/tools/make-bench-scan when missing): its 802,572 vertices with their vertex normals.
// - FilterCloud: the cloud filter chain of "Filter Cloud" with outlier removal, sampling and
//   smoothing in cylinders along the normals (radii from the average point distance d: grow
//   3 d, sample 2 d, smooth 2 d, cylinders 0.2 mm, 3 iterations, 0.05 mm deviation);
// - CylinderMerge: "Merge Objects" of the scan's two halves overlapping by 10 mm (0.07 / 0.2);
// - Open3DOutliersVoxels (built only when Open3D is installed): Open3D's statistical outlier
//   removal (20 neighbours, 2 standard deviations) and voxel down-sampling at 2 d on the same
//   points, the reference the chain is measured against (the chain also smooths);
// - ScanShot: one 800 x 600 shot of the simulated scanner at a tooth of the scan;
// - EmbreeShot (built only when Embree 3 is installed): the same 480,000 rays as rtcIntersect1
//   first-hit queries on Embree's scene of the same triangles, on the same OpenMP team.
// Search structures are built before the timing. The argument is the number of threads (0: all).
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include "bench/BenchScan.h"
#include "bench/BenchThreads.h"

#include <cmath>
#include <memory>
#include <vector>

#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "scanmodules/CQNLScanProcessing.h"
#include "scanmodules/CQNLScanSimulation.h"

#ifdef QNL_HAVE_OPEN3D
#include <open3d/geometry/PointCloud.h>
#endif
#ifdef QNL_HAVE_EMBREE
#include "bench/EmbreeScene.h"
#endif

namespace {

struct ScanData {
    std::unique_ptr<CObjTriMesh> mesh;
    CObjPtCloud cloud;        // the vertices with normals
    CObjPtCloud left, right;  // two halves with a 10 mm overlap
    float d = 0;              // average point distance
    float origin[3] = {0, 0, 0};
};

const float kX[3] = {1, 0, 0}, kY[3] = {0, -1, 0}; // the camera below the upper jaw

ScanData* Data()
{
    static std::unique_ptr<ScanData> data = []() -> std::unique_ptr<ScanData> {
        auto s = std::make_unique<ScanData>();
        s->mesh = ReadBenchScan();
        if (!s->mesh)
            return nullptr;
        s->mesh->CalcNormals();
        s->cloud.m_Points = s->mesh->m_Points;
        s->cloud.m_bHasNormals = true;
        s->cloud.CalcBoundingBox();
        s->d = s->cloud.GetAvgPointDistance();
        float box[6];
        s->cloud.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
        const float centre = 0.5f * (box[0] + box[1]);
        for (const CQNLPt& p : s->cloud.m_Points) {
            if (p.x <= centre + 5.0f)
                s->left.AddPoint(p);
            if (p.x >= centre - 5.0f)
                s->right.AddPoint(p);
        }
        for (CObjPtCloud* half : {&s->left, &s->right}) {
            half->m_bHasNormals = true;
            half->CalcBoundingBox();
        }
        s->origin[0] = s->mesh->m_Points[0].x, s->origin[1] = s->mesh->m_Points[0].y;
        s->origin[2] = 0.5f * (box[4] + box[5]);
        return s;
    }();
    return data.get();
}

void BM_FilterCloud(benchmark::State& state)
{
    ScanData* s = BenchScanOrSkip(state, Data());
    if (!s)
        return;
    CBenchThreads threads(state.range(0));
    CQNLScanProcessing sp;
    sp.m_nThreads = threads.Count();
    size_t kept = 0;
    for (auto _ : state) {
        CObjPtCloud result;
        sp.FilterCloud(&s->cloud, 3 * s->d, 1000, 2 * s->d, 0.2f, 2 * s->d, 0.2f, 3, 0.05f, -1, &result);
        kept = result.m_Points.size();
    }
    state.counters["points"] = static_cast<double>(kept);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s->cloud.m_Points.size()));
}

void BM_CylinderMerge(benchmark::State& state)
{
    ScanData* s = BenchScanOrSkip(state, Data());
    if (!s)
        return;
    CBenchThreads threads(state.range(0));
    CQNLScanProcessing sp;
    sp.m_nThreads = threads.Count();
    size_t kept = 0;
    for (auto _ : state) {
        CObjPtCloud merged;
        sp.CylinderMerge({&s->left, &s->right}, &merged, 0.07f, 0.2f);
        kept = merged.m_Points.size();
    }
    state.counters["points"] = static_cast<double>(kept);
    state.SetItemsProcessed(state.iterations() *
                            static_cast<int64_t>(s->left.m_Points.size() + s->right.m_Points.size()));
}

#ifdef QNL_HAVE_OPEN3D
void BM_Open3DOutliersVoxels(benchmark::State& state)
{
    ScanData* s = BenchScanOrSkip(state, Data());
    if (!s)
        return;
    CBenchThreads threads(state.range(0));
    open3d::geometry::PointCloud cloud;
    for (const CQNLPt& p : s->cloud.m_Points) {
        cloud.points_.emplace_back(p.x, p.y, p.z);
        cloud.normals_.emplace_back(p.nx, p.ny, p.nz);
    }
    size_t kept = 0;
    for (auto _ : state) {
        auto [filtered, indices] = cloud.RemoveStatisticalOutliers(20, 2.0);
        auto sampled = filtered->VoxelDownSample(2.0 * s->d);
        kept = sampled->points_.size();
    }
    state.counters["points"] = static_cast<double>(kept);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s->cloud.m_Points.size()));
}
BENCHMARK(BM_Open3DOutliersVoxels)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

void BM_ScanShot(benchmark::State& state)
{
    ScanData* s = BenchScanOrSkip(state, Data());
    if (!s)
        return;
    CBenchThreads threads(state.range(0));
    CQNLScanSimulation sim;
    sim.m_nThreads = threads.Count();
    sim.SetMesh({s->mesh.get()});
    size_t hits = 0;
    for (auto _ : state) {
        CObjPtCloud shot;
        sim.CastRays(s->origin, kX, kY, &shot);
        hits = shot.m_Points.size();
    }
    state.counters["hits"] = static_cast<double>(hits);
    state.SetItemsProcessed(state.iterations() * 800 * 600);
}

#ifdef QNL_HAVE_EMBREE
void BM_EmbreeShot(benchmark::State& state)
{
    ScanData* s = BenchScanOrSkip(state, Data());
    if (!s)
        return;
    CBenchThreads threads(state.range(0));
    const CObjTriMesh& mesh = *s->mesh;
    const CEmbreeScene embree(mesh);

    // The simulator's rays: from the eye 286.4 mm off the image plane through every pixel.
    const int nx = 800, ny = 600;
    const float w[3] = {kX[1] * kY[2] - kX[2] * kY[1], kX[2] * kY[0] - kX[0] * kY[2], kX[0] * kY[1] - kX[1] * kY[0]};
    const float D = 10.0f / std::tan(2.0f * 0.017453292f);
    float E[3], C[3], Sx[3], Sy[3];
    for (int a = 0; a < 3; ++a) {
        E[a] = s->origin[a] + D * w[a];
        C[a] = s->origin[a] - kX[a] * 10.0f + kY[a] * 7.5f;
        Sx[a] = kX[a] * 20.0f / (nx - 1);
        Sy[a] = -kY[a] * 15.0f / (ny - 1);
    }
    std::vector<int> hit(static_cast<size_t>(nx) * ny, 0);
    for (auto _ : state) {
#pragma omp parallel for schedule(static)
        for (int i = 0; i < nx; ++i)
            for (int j = 0; j < ny; ++j) {
                float r[3];
                for (int a = 0; a < 3; ++a)
                    r[a] = C[a] + i * Sx[a] + j * Sy[a] - E[a];
                const float len = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
                hit[static_cast<size_t>(i) * ny + j] =
                    embree.Hits(E[0], E[1], E[2], r[0] / len, r[1] / len, r[2] / len);
            }
        benchmark::ClobberMemory();
    }
    size_t hits = 0;
    for (int h : hit)
        hits += static_cast<size_t>(h);
    state.counters["hits"] = static_cast<double>(hits);
    state.SetItemsProcessed(state.iterations() * nx * ny);
}
BENCHMARK(BM_EmbreeShot)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

} // namespace

BENCHMARK(BM_FilterCloud)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CylinderMerge)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScanShot)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

QNL_BENCHMARK_MAIN();
