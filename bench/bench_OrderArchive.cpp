// Order archive on a real scan: saving the document (entry buffers, deflate, encryption, index)
// and opening it again (extraction, entry parsing, edges and normals of the mesh). Skipped when
// the shared scan folder is absent.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <filesystem>
#include <memory>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "app/document/CQNLHeadlessSession.h"
#include "casting/archive/CCastIO.h"
#include "objects/io/CQNLImportData.h"
#include "platform/CQNLProfile.h"

namespace {

const std::string kScan = std::string(QNL_SHARED_DATA_DIR) + "/dental/upper_ios_100k.stl";

// A session whose document holds the scan, with a fresh order folder in the temporary folder;
// null (the benchmark marked skipped) without the scan.
std::unique_ptr<CQNLHeadlessSession> SessionWithScan(benchmark::State& state, const char* name)
{
    if (!std::filesystem::exists(kScan)) {
        state.SkipWithError("shared scan folder absent");
        return nullptr;
    }
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    SetQnlProfilePath(folder / "Casting.ini");
    auto session = std::make_unique<CQNLHeadlessSession>();
    session->App().m_ArchivePath = folder.string();
    CQNLImportData().ImportSTLFile(kScan, "WorkModel");
    session->Doc().m_Order.m_JobId = "00001";
    return session;
}

void BM_SaveOrder(benchmark::State& state)
{
    auto session = SessionWithScan(state, "qnl-bench-order-save");
    if (!session)
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(CCastIO().SaveOrder());
    state.counters["bytes"] = static_cast<double>(
        std::filesystem::file_size(std::filesystem::path(session->App().m_ArchivePath) /
                                   session->Doc().m_Order.m_ArchiveFileName));
}
BENCHMARK(BM_SaveOrder)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenOrder(benchmark::State& state)
{
    auto session = SessionWithScan(state, "qnl-bench-order-open");
    if (!session)
        return;
    CCastIO().SaveOrder();
    const std::string path =
        (std::filesystem::path(session->App().m_ArchivePath) / session->Doc().m_Order.m_ArchiveFileName).string();
    for (auto _ : state) {
        state.PauseTiming();
        session->Doc().DeleteAllObjects();
        state.ResumeTiming();
        std::string name;
        benchmark::DoNotOptimize(CCastIO().OpenOrderArchive(path, name));
    }
}
BENCHMARK(BM_OpenOrder)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

QNL_BENCHMARK_MAIN();
