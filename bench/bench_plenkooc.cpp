// The Plenk matching of about 10 million points in memory (CPlenk_Main::ExecuteMatching, command
// 33213) beside the same scans matched through point files (CPlenk_MainOOC::ExecuteMatching,
// command 33351). The 1.6 M-triangle benchmark scan (/tmp/upper_1m6.stl, made by
// ../shared/tools/make-bench-scan when missing) is shot 12 times by the scan simulation (tilts 25
// and 40 all round, 1600 x 1200 pixels over 90 x 67.5 mm), each shot with its grid normals,
// weight 10 and placed by a pose off by about 1 degree and 0.3 mm; the shots are written as
// scan files and the document keeps one point per 0.4 mm cube of each for the matching.
//
// Counters: points (the scans' total), inputMB (resident memory when the run starts: for the
// in-memory run it holds the full scans, for the point-file run only the small clouds),
// peakMB (the process's peak resident memory during the run, measured from the run's start by
// resetting the peak through /proc/self/clear_refs) and result (points of the final cloud).
// Run one benchmark per process for clean figures, after one run that made the scan files:
//   bench_plenkooc --benchmark_filter=OutOfCore ; bench_plenkooc --benchmark_filter=InMemory
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include "bench/BenchScan.h"

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/QnlPaths.h"
#include "scanmodules/CPlenk_Main.h"
#include "scanmodules/plenk/CPlenk_MainOOC.h"
#include "tests/support/VeltScanSeries.h"

using namespace velt_series;
namespace fs = std::filesystem;

namespace {

const fs::path kFolder = "/tmp/qnl-bench-plenkooc";
constexpr float kMergeRadius = 0.1f;

struct CScans {
    std::vector<std::unique_ptr<CObjPtCloud>> small;
    size_t points = 0;
};

// Shoots the scan and writes each shot as scan_i.psc and its small cloud as small_i.psc, once;
// false without the benchmark scan.
bool MakeScanFiles()
{
    if (fs::exists(kFolder / "scans" / "ready"))
        return true;
    std::unique_ptr<CObjTriMesh> scan = ReadBenchScan();
    if (!scan)
        return false;
    std::error_code ec;
    fs::create_directories(kFolder / "scans", ec);
    std::vector<std::pair<int, int>> positions;
    for (int tilt : {25, 40, 55})
        for (int k = 0; k < 8; ++k)
            positions.emplace_back(tilt, 45 * k + tilt / 5);
    // One shot at a time, so that the full points are never all in memory here.
    for (size_t i = 0; i < positions.size(); ++i) {
        std::vector<Shot> shots = ShootSeries(*scan, {positions[i]}, 2700, 2025);
        Shot& shot = shots[0];
        GridNormals(shot.local, shot.width, shot.height);
        for (CQNLPt& p : shot.local.m_Points)
            p.state = 10;
        const Pose pose = i == 0 ? shot.pose : ErrorOf(static_cast<int>(i)).After(shot.pose);
        CObjPtCloud placed;
        CQNLPtCloudFunc().TransformCloud(&shot.local, &placed, pose.R, pose.t);
        placed.CalcBoundingBox();
        CPlenk_MainOOC::WritePsc(CPlenk_MainOOC::PscPath(kFolder / "scans", "scan", static_cast<int>(i)), &placed);
        CObjPtCloud small;
        std::vector<CQNLPt*> representatives;
        placed.GetGridRepresentatives(0.4f, representatives);
        for (const CQNLPt* p : representatives)
            small.AddPoint(*p);
        CPlenk_MainOOC::WritePsc(CPlenk_MainOOC::PscPath(kFolder / "scans", "small", static_cast<int>(i)), &small);
    }
    std::ofstream(kFolder / "scans" / "ready") << positions.size();
    return true;
}

// The small clouds with the point counts of their scan files as scan ids; null without the
// benchmark scan. The first call in a process that finds no scan files makes them.
CScans* Scans()
{
    static std::unique_ptr<CScans> scans = []() -> std::unique_ptr<CScans> {
        if (!MakeScanFiles())
            return nullptr;
        auto s = std::make_unique<CScans>();
        for (int i = 0;; ++i) {
            const fs::path file = CPlenk_MainOOC::PscPath(kFolder / "scans", "scan", i);
            if (!fs::exists(file))
                break;
            auto small = std::make_unique<CObjPtCloud>();
            CPlenk_MainOOC::ReadPsc(CPlenk_MainOOC::PscPath(kFolder / "scans", "small", i), small.get());
            small->m_nScanId = static_cast<int>((fs::file_size(file) - 4) / 28);
            s->points += static_cast<size_t>(small->m_nScanId);
            s->small.push_back(std::move(small));
        }
        return s;
    }();
    return scans.get();
}

// Resident and peak resident memory of the process (MB) from /proc/self/status.
double StatusMB(const std::string& key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key + ":", 0) == 0)
            return std::stod(line.substr(key.size() + 1)) / 1024.0;
    return 0.0;
}
// Starts a new peak at the current resident memory.
void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

std::vector<CObjPtCloud*> SmallClouds(CScans& s)
{
    std::vector<CObjPtCloud*> clouds;
    for (auto& cloud : s.small)
        clouds.push_back(cloud.get());
    return clouds;
}

void BM_PlenkMatchingOutOfCore(benchmark::State& state)
{
    CScans* s = Scans();
    if (!s) {
        state.SkipWithError("no benchmark scan");
        return;
    }
    std::error_code ec;
    fs::create_directories(kFolder / "data", ec);
    setenv("XDG_DATA_HOME", (kFolder / "data").c_str(), 1);
    int count = 0;
    double input = 0.0, peak = 0.0;
    for (auto _ : state) {
        input = StatusMB("VmRSS");
        ResetPeak();
        CPlenk_MainOOC ooc;
        ooc.SetScanFolder(kFolder / "scans");
        int quality = 0;
        count = ooc.ExecuteMatching(SmallClouds(*s), kMergeRadius, 0, quality);
        peak = StatusMB("VmHWM");
    }
    if (count < 0)
        state.SkipWithError("the point-file matching failed");
    CObjPtCloud result;
    CPlenk_MainOOC::ReadPsc(kFolder / "scans" / "fincloud.psc", &result);
    state.counters["points"] = static_cast<double>(s->points);
    state.counters["inputMB"] = input;
    state.counters["peakMB"] = peak;
    state.counters["result"] = result.GetNumPoints();
}
BENCHMARK(BM_PlenkMatchingOutOfCore)->Unit(benchmark::kSecond)->Iterations(1);

void BM_PlenkMatchingInMemory(benchmark::State& state)
{
    CScans* s = Scans();
    if (!s) {
        state.SkipWithError("no benchmark scan");
        return;
    }
    int status = 0;
    double input = 0.0, peak = 0.0;
    int points = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::unique_ptr<CObjPtCloud>> full;
        std::vector<CObjPtCloud*> clouds;
        for (size_t i = 0; i < s->small.size(); ++i) {
            full.push_back(std::make_unique<CObjPtCloud>());
            CPlenk_MainOOC::ReadPsc(CPlenk_MainOOC::PscPath(kFolder / "scans", "scan", static_cast<int>(i)), full.back().get());
            clouds.push_back(full.back().get());
        }
        input = StatusMB("VmRSS");
        ResetPeak();
        state.ResumeTiming();
        CObjPtCloud result;
        int quality = 0;
        status = CPlenk_Main().ExecuteMatching(clouds, &result, kMergeRadius, 0, quality);
        peak = StatusMB("VmHWM");
        points = result.GetNumPoints();
    }
    if (status != 0)
        state.SkipWithError("the in-memory matching failed");
    state.counters["points"] = static_cast<double>(s->points);
    state.counters["inputMB"] = input;
    state.counters["peakMB"] = peak;
    state.counters["result"] = points;
}
BENCHMARK(BM_PlenkMatchingInMemory)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

QNL_BENCHMARK_MAIN();
