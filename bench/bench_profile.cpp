// Loading a settings file of many sections: the load keeps one look-up of the sections it has
// seen, so its time grows with the file (10,000 to 100,000 sections).
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/CQNLProfile.h"

static void BM_ProfileLoadSections(benchmark::State& state)
{
    const int sections = static_cast<int>(state.range(0));
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("qnl-bench-profile-" + std::to_string(sections) + ".ini");
    {
        std::ofstream out(path);
        for (int i = 0; i < sections; ++i)
            out << "[Section" << i << "]\nValue=" << i << "\n";
    }
    for (auto _ : state) {
        CQNLProfile profile(path);
        benchmark::DoNotOptimize(profile.GetProfileInt("Section0", "Value", -1));
    }
    state.SetItemsProcessed(state.iterations() * sections);
    std::filesystem::remove(path);
}
BENCHMARK(BM_ProfileLoadSections)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

QNL_BENCHMARK_MAIN();
