// The intraoral tools on the 1.6 M-triangle benchmark scan (/tmp/upper_1m6.stl, made by
// ../shared/tools/make-bench-scan when missing):
// - IOScan: one simulated intraoral scan of 2001 x 533 parallel rays (field 20 x 16 mm, point
//   resolution 0.01 mm, line resolution 0.03 mm) from below the upper jaw at its centre, with
//   hit normals, the angle test, compaction and noise;
// - EmbreeIOScan (built only when Embree 3 is installed): the same 1,066,533 rays as
//   rtcIntersect1 first-hit queries on Embree's scene of the same triangles, same OpenMP team;
// - FeatureVertices: the vertex at each of 20,000 feature points (every 40th vertex, moved off
//   it by up to 0.7 average edge lengths) through the vertex grid, the lower-index rule kept;
// - FeatureVerticesByScan: the same answer by looking at every vertex for each of the first 50
//   points, as a scan over all vertices does it (per point the cost grows with the mesh).
// Search structures of the scan are built before the timing. The argument is the number of
// threads (0: all).
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include "bench/BenchScan.h"
#include "bench/BenchThreads.h"

#include <cmath>
#include <memory>
#include <vector>

#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "registration/CIOScanSimulation.h"
#include "registration/CQNLIntraOralFunc.h"

#ifdef QNL_HAVE_EMBREE
#include "bench/EmbreeScene.h"
#endif

namespace {

const float kU[3] = {1, 0, 0}, kV[3] = {0, -1, 0}; // u x v = -z: the scanner below the upper jaw

struct ScanData {
    std::unique_ptr<CObjTriMesh> mesh;
    CIOScanSimulation sim;
    float centre[3] = {0, 0, 0};
    CObjPtCloud features;
    float limit = 0;
};

void SetScanner(CIOScanSimulation& sim)
{
    sim.m_fWidth = 20.0f;
    sim.m_fHeight = 16.0f;
    sim.m_fPointResolution = 0.01f;
    sim.m_fLineResolution = 0.03f;
}

ScanData* Data()
{
    static std::unique_ptr<ScanData> data = []() -> std::unique_ptr<ScanData> {
        auto s = std::make_unique<ScanData>();
        s->mesh = ReadBenchScan();
        if (!s->mesh)
            return nullptr;
        CIOScanSimulation::SetMesh(s->sim.m_TargetMesh, {s->mesh.get()});
        SetScanner(s->sim);
        float box[6];
        s->mesh->CalcBoundingBox();
        s->mesh->GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
        for (int a = 0; a < 3; ++a)
            s->centre[a] = (box[2 * a] + box[2 * a + 1]) / 2;
        s->limit = s->mesh->GetAverageEdgeLength();
        for (int v = 0; v < s->mesh->GetNumPoints() && s->features.GetNumPoints() < 20000; v += 40) {
            CQNLPt q = s->mesh->m_Points[v];
            const float f = 0.7f * s->limit * static_cast<float>(v % 11) / 10.0f;
            q.x += f, q.y -= 0.5f * f;
            s->features.AddPoint(q);
        }
        return s;
    }();
    return data.get();
}

void BM_IOScan(benchmark::State& state)
{
    ScanData* s = BenchScanOrSkip(state, Data());
    if (!s)
        return;
    CBenchThreads threads(state.range(0));
    size_t hits = 0;
    for (auto _ : state) {
        CObjPtCloud scan;
        s->sim.Scan(s->centre, kU, kV, &scan);
        hits = scan.m_Points.size();
    }
    state.counters["hits"] = static_cast<double>(hits);
    state.SetItemsProcessed(state.iterations() * s->sim.RayCount());
}
BENCHMARK(BM_IOScan)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef QNL_HAVE_EMBREE
void BM_EmbreeIOScan(benchmark::State& state)
{
    ScanData* s = BenchScanOrSkip(state, Data());
    if (!s)
        return;
    CBenchThreads threads(state.range(0));
    const CObjTriMesh& mesh = *s->mesh;
    const CEmbreeScene embree(mesh);

    // The scan's rays: the grid one box diagonal toward the scanner, travelling along -n.
    float box[6];
    mesh.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    const float d = std::sqrt((box[1] - box[0]) * (box[1] - box[0]) + (box[3] - box[2]) * (box[3] - box[2]) +
                              (box[5] - box[4]) * (box[5] - box[4]));
    const float n[3] = {0, 0, -1};
    const float o[3] = {s->centre[0], s->centre[1], s->centre[2] + d * n[2]};
    const int k = 1000, l = 266, m = 2 * k + 1, lines = 2 * l + 1;
    std::vector<unsigned char> hit(static_cast<size_t>(m) * lines, 0);
    for (auto _ : state) {
#pragma omp parallel for schedule(static)
        for (int r = 0; r < m * lines; ++r) {
            const int i = k - r % m, j = r / m - l;
            hit[static_cast<size_t>(r)] = embree.Hits(o[0] + i * 0.01f * kU[0] + j * 0.03f * kV[0],
                                                      o[1] + i * 0.01f * kU[1] + j * 0.03f * kV[1], o[2], -n[0],
                                                      -n[1], -n[2]);
        }
        benchmark::ClobberMemory();
    }
    size_t hits = 0;
    for (unsigned char h : hit)
        hits += h;
    state.counters["hits"] = static_cast<double>(hits);
    state.SetItemsProcessed(state.iterations() * m * lines);
}
BENCHMARK(BM_EmbreeIOScan)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

void BM_FeatureVertices(benchmark::State& state)
{
    ScanData* s = BenchScanOrSkip(state, Data());
    if (!s)
        return;
    CBenchThreads threads(state.range(0));
    size_t found = 0;
    for (auto _ : state) {
        const std::vector<int> v = CQNLIntraOralFunc::FindFeatureVertices(s->features, *s->mesh, s->limit);
        found = 0;
        for (int i : v)
            found += i >= 0;
    }
    state.counters["found"] = static_cast<double>(found);
    state.SetItemsProcessed(state.iterations() * s->features.GetNumPoints());
}
BENCHMARK(BM_FeatureVertices)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FeatureVerticesByScan(benchmark::State& state)
{
    ScanData* s = BenchScanOrSkip(state, Data());
    if (!s)
        return;
    const CObjTriMesh& mesh = *s->mesh;
    const float limit2 = s->limit * s->limit;
    size_t found = 0;
    for (auto _ : state) {
        found = 0;
        for (int f = 0; f < 50; ++f) {
            const CQNLPt& q = s->features.m_Points[f];
            int best = -1;
            float bestD2 = 0;
            for (int v = 0; v < mesh.GetNumPoints(); ++v) {
                const CQNLPt& p = mesh.m_Points[v];
                const float d2 = (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z);
                if (d2 <= limit2 && (best < 0 || d2 < bestD2))
                    best = v, bestD2 = d2;
            }
            found += best >= 0;
        }
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = static_cast<double>(found);
    state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_FeatureVerticesByScan)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

QNL_BENCHMARK_MAIN();
