// Segmentation of a scan cloud by patches on the 1.6 M-triangle benchmark scan: the scan's
// triangles in three slabs across x are the patches, the cloud is the scan's vertices lifted
// 0.05 mm along their normals (about 0.8 M points, search radius 1.5 average point
// distances). Measures the nearest-patch assignment of all points. Skipped when the scan can be
// neither found nor made.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include "bench/BenchScan.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

struct SegmentationInput {
    std::unique_ptr<CObjTriMesh> scan;
    CObjTriMesh patches; // merged, flags = slab index, grid built
    std::unique_ptr<CObjPointCloud> cloud;
    float radius = 0.0f;
};

SegmentationInput* Input()
{
    static std::unique_ptr<SegmentationInput> input = []() -> std::unique_ptr<SegmentationInput> {
        auto in = std::make_unique<SegmentationInput>();
        in->scan = ReadBenchScan();
        if (!in->scan)
            return nullptr;
        CObjTriMesh& scan = *in->scan;
        scan.CalcNormals();
        scan.CalcBoundingBox();
        float box[6];
        scan.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
        std::vector<std::vector<CQNLMeshTri*>> slabs(3);
        for (int t = 0; t < scan.GetNumTriangles(); ++t) {
            float c[3];
            scan.GetTriangleCenter(t, c);
            slabs[std::min(2, static_cast<int>(3 * (c[0] - box[0]) / (box[1] - box[0])))].push_back(&scan.m_Triangles[t]);
        }
        std::vector<std::unique_ptr<CObjTriMesh>> parts;
        std::vector<CObjTriMesh*> partPointers;
        for (auto& slab : slabs) {
            parts.push_back(std::make_unique<CObjTriMesh>());
            scan.ExtractTriangles(slab, parts.back().get());
            partPointers.push_back(parts.back().get());
        }
        CQNLMeshFunc func;
        func.MergeMeshes(partPointers, &in->patches);
        in->patches.BuildMeshGrid(3.0f * in->patches.GetAverageEdgeLength());
        in->cloud = std::make_unique<CObjPointCloud>(0, true);
        for (const CQNLPt& p : scan.m_Points)
            in->cloud->AddPoint(p.x + 0.05f * p.nx, p.y + 0.05f * p.ny, p.z + 0.05f * p.nz);
        in->cloud->CalcBoundingBox();
        in->radius = 1.5f * in->cloud->GetAvgPointDistance();
        return in;
    }();
    return input.get();
}

void BM_SegmentCloudByPatches(benchmark::State& state)
{
    SegmentationInput* in = Input();
    if (!in) {
        state.SkipWithError("benchmark scan not available");
        return;
    }
    CQNLMeshFunc func;
    for (auto _ : state) {
        std::vector<CObjPointCloud*> segments;
        for (int k = 0; k < 3; ++k)
            segments.push_back(new CObjPointCloud(0, true));
        benchmark::DoNotOptimize(func.SegmentCloudByPatches(in->cloud.get(), &in->patches, in->radius, segments));
        for (CObjPointCloud* s : segments)
            delete s;
    }
    state.counters["points"] = in->cloud->GetNumPoints();
}
BENCHMARK(BM_SegmentCloudByPatches)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
QNL_BENCHMARK_MAIN();
