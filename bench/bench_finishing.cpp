// The casting finishing on the 1.6 M-triangle benchmark scan (/tmp/upper_1m6.stl, made by
// ../shared/tools/make-bench-scan when missing):
// - mesh healing (removeSpikes 0, full repair, only the largest part) of the scan with 4 holes
//   punched into it, and the hole-filling pass alone (full repair off); both also on one
//   100 k-triangle dental model;
// - the Boolean merge of a realistic framework made from the scan's surface: a palate plate, a
//   retention grid with its retention offset, four bars and a connector (20 k to 200 k
//   triangles each), and one union of the two largest elements;
// - the voxel merge of the same framework, timed apart.
// Skipped when the scan can be neither found nor made.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include "bench/BenchScan.h"

#include <memory>
#include <vector>

#include "casting/finishing/CCastFinalize.h"
#include "casting/finishing/CCastMeshHealing.h"
#include "core/services/CQNLMonitor.h"
#include "meshops/intersection/CQNLBoole.h"
#include "objects/CObjTriMesh.h"
#include "tests/support/PunchedHoles.h"
#include "tests/support/ScanElements.h"

namespace {

// A scan with the one-rings of 4 vertices spread over it (away from its borders) removed:
// 0 the benchmark scan, 1 the 100 k-triangle intraoral scan (one dental model).
const CObjTriMesh* PunchedScan(int which)
{
    static std::unique_ptr<CObjTriMesh> scans[2];
    static bool read[2] = {false, false};
    if (!read[which]) {
        read[which] = true;
        scans[which] = which == 0 ? ReadBenchScan()
                                  : ReadBenchMesh(std::string(QNL_SHARED_DATA_DIR) + "/dental/upper_ios_100k.stl");
        if (scans[which]) {
            PunchHoles(*scans[which], VerticesAwayFromBorder(*scans[which], 4));
            scans[which]->CalcBoundingBox();
        }
    }
    return scans[which].get();
}

// The framework: elements (plate, grid, four bars, connector) and the grid's retention offset.
struct Framework {
    std::vector<std::unique_ptr<CObjTriMesh>> elements;
    std::vector<std::unique_ptr<CObjTriMesh>> extras;
    std::vector<CObjTriMesh*> Elements() const
    {
        std::vector<CObjTriMesh*> out;
        for (const auto& e : elements)
            out.push_back(e.get());
        return out;
    }
    std::vector<CObjTriMesh*> Extras() const
    {
        std::vector<CObjTriMesh*> out;
        for (const auto& e : extras)
            out.push_back(e.get());
        return out;
    }
};

// The realistic framework on the benchmark scan.
const std::vector<ScanElementPlan>& BenchFrameworkPlans()
{
    static const std::vector<ScanElementPlan> plans = {
        {{0.5f, 0.5f}, {0.5f, 0.5f}, 9.0f, 0.6f, 0.1f, "Upper Base", false}, // palate plate
        {{0.3f, 0.6f}, {0.3f, 0.6f}, 5.0f, 0.5f, 0.1f, "Retention Area", false},
        {{0.5f, 0.5f}, {0.2f, 0.4f}, 1.2f, 0.6f, 0.08f, "Clasp", false},
        {{0.5f, 0.5f}, {0.8f, 0.4f}, 1.2f, 0.6f, 0.08f, "Clasp", false},
        {{0.5f, 0.5f}, {0.25f, 0.7f}, 1.2f, 0.6f, 0.08f, "Clasp", false},
        {{0.5f, 0.5f}, {0.75f, 0.7f}, 1.2f, 0.6f, 0.08f, "Clasp", false},
        {{0.3f, 0.6f}, {0.5f, 0.5f}, 2.0f, 0.7f, 0.1f, "Connector", false},
        {{0.3f, 0.6f}, {0.3f, 0.6f}, 3.0f, 0.8f, 0.1f, "RetentionOffset", true},
    };
    return plans;
}

const Framework* BenchFramework()
{
    static std::unique_ptr<Framework> framework = []() -> std::unique_ptr<Framework> {
        std::unique_ptr<CObjTriMesh> scan = ReadBenchScan();
        if (!scan)
            return nullptr;
        scan->CalcNormals();
        std::vector<std::unique_ptr<CObjTriMesh>> made;
        if (!MakeScanElements(*scan, BenchFrameworkPlans(), made))
            return nullptr;
        auto f = std::make_unique<Framework>();
        for (size_t i = 0; i < made.size(); ++i)
            (BenchFrameworkPlans()[i].extra ? f->extras : f->elements).push_back(std::move(made[i]));
        return f;
    }();
    return framework.get();
}

void ReportSizes(benchmark::State& state, const Framework& f)
{
    size_t total = 0, largest = 0;
    for (const auto& e : f.elements) {
        total += e->m_Triangles.size();
        largest = std::max(largest, e->m_Triangles.size());
    }
    state.counters["elementTriangles"] = static_cast<double>(total);
    state.counters["largestElement"] = static_cast<double>(largest);
}

void BM_HealMesh(benchmark::State& state)
{
    const CObjTriMesh* scan = PunchedScan(static_cast<int>(state.range(1)));
    if (!scan) {
        state.SkipWithError("benchmark scan not available");
        return;
    }
    const int fullRepair = static_cast<int>(state.range(0));
    CQNLMonitor::GetInstance()->m_bEnabled = false;
    for (auto _ : state) {
        state.PauseTiming();
        CObjTriMesh mesh(*scan);
        state.ResumeTiming();
        CCastMeshHealing().HealMesh(&mesh, 0, fullRepair, -1);
        benchmark::DoNotOptimize(mesh.m_Triangles.data());
    }
    state.counters["triangles"] = static_cast<double>(scan->m_Triangles.size());
}
// First argument 1: the full repair (0, 1, -1); 0: the hole-filling pass alone. Second: the
// benchmark scan (0) or one 100 k-triangle model (1).
BENCHMARK(BM_HealMesh)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The benchmark framework with the monitor silenced, or null after marking the run as failed.
const Framework* StartFrameworkRun(benchmark::State& state)
{
    const Framework* f = BenchFramework();
    if (!f) {
        state.SkipWithError("benchmark framework not available");
        return nullptr;
    }
    CQNLMonitor::GetInstance()->m_bEnabled = false;
    return f;
}

// Merges the whole framework into one casting by one of the finishing's two ways.
template <class Merge>
void RunMerge(benchmark::State& state, Merge merge)
{
    const Framework* f = StartFrameworkRun(state);
    if (!f)
        return;
    int code = 0;
    for (auto _ : state) {
        CObjTriMesh result;
        code = (CCastFinalize().*merge)(nullptr, f->Elements(), f->Extras(), &result);
        benchmark::DoNotOptimize(result.m_Triangles.data());
    }
    state.counters["code"] = code;
    ReportSizes(state, *f);
}

void BM_MergeElementsBoolean(benchmark::State& state)
{
    RunMerge(state, &CCastFinalize::MergeByBoolean);
    if (const Framework* f = BenchFramework())
        state.counters["unions"] = static_cast<double>(f->elements.size() - 1 + f->extras.size());
}
BENCHMARK(BM_MergeElementsBoolean)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// One union of the two largest elements (the plate and the retention grid).
void BM_MergeOneUnion(benchmark::State& state)
{
    const Framework* f = StartFrameworkRun(state);
    if (!f)
        return;
    int code = 0;
    for (auto _ : state) {
        CObjTriMesh result;
        CQNLBoole boole;
        boole.m_nTries = CCastFinalize::kMergeTries;
        code = boole.Union(f->elements[0].get(), f->elements[1].get(), &result);
        benchmark::DoNotOptimize(result.m_Triangles.data());
    }
    state.counters["code"] = code;
    state.counters["trianglesA"] = static_cast<double>(f->elements[0]->m_Triangles.size());
    state.counters["trianglesB"] = static_cast<double>(f->elements[1]->m_Triangles.size());
}
BENCHMARK(BM_MergeOneUnion)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MergeVolumetric(benchmark::State& state)
{
    RunMerge(state, &CCastFinalize::MergeVolumetric);
}
BENCHMARK(BM_MergeVolumetric)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace

QNL_BENCHMARK_MAIN();
