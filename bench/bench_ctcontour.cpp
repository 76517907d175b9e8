// Contour optimisation against a 256^3 16-bit synthetic voxel model made here (a sphere of
// radius 100 voxels of 0.1 mm with a logistic edge 1.2 voxels wide, written once as a ".rek" to
// /tmp): a UV sphere of about 80,000 vertices 0.3 voxel too large is moved onto the edge by the
// max gradient method, on one thread and on all, with a 20 MB slab buffer (two slabs) and with
// the whole model in one slab. Counters: vertices per second and the worst distance from the
// true surface afterwards (voxels, worst and mean).
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "bench/BenchThreads.h"
#include "ct/CQNLCTContour.h"
#include "objects/CObjTriMesh.h"
#include "tests/support/CtVolumes.h"

namespace {

constexpr int kSide = 256;
constexpr float kPixel = 0.1f;
constexpr float kRadius = 100.0f;

const std::filesystem::path& ModelFile()
{
    static const std::filesystem::path path = [] {
        const float c = (kSide - 1) / 2.0f;
        const ct_volume::Volume v = ct_volume::MakeVolume(kSide, kSide, kSide, 16, [c](int i, int j, int k) {
            return 1.0f / (1.0f + std::exp(ct_volume::SphereDistance(i, j, k, c, c, c, kRadius) / 1.2f));
        });
        const std::filesystem::path p = std::filesystem::temp_directory_path() / "qnl_bench_ctcontour.rek";
        ct_volume::WriteBytes(p, ct_volume::RekBytes(v, kPixel * 1000, kPixel * 1000));
        return p;
    }();
    return path;
}

// The sphere's centre in model coordinates: a power-of-two side is centred on 0.
constexpr float kCentre = 0.0f;

// A closed UV sphere of the rings and segments around the model's sphere, 0.3 voxel too large.
const CObjTriMesh& Source()
{
    static const CObjTriMesh* mesh = [] {
        auto* m = new CObjTriMesh;
        const int rings = 200, segments = 400;
        const float r = (kRadius + 0.3f) * kPixel;
        m->AddPoint({kCentre, kCentre, kCentre + r});
        for (int a = 1; a < rings; ++a)
            for (int b = 0; b < segments; ++b) {
                const float theta = float(M_PI) * a / rings, phi = 2 * float(M_PI) * b / segments;
                m->AddPoint({kCentre + r * std::sin(theta) * std::cos(phi), kCentre + r * std::sin(theta) * std::sin(phi),
                             kCentre + r * std::cos(theta)});
            }
        m->AddPoint({kCentre, kCentre, kCentre - r});
        const int south = m->GetNumPoints() - 1;
        auto at = [segments](int a, int b) { return 1 + (a - 1) * segments + (b % segments); };
        auto tri = [m](int p, int q, int r) {
            CQNLMeshTri t;
            t.v[0] = p;
            t.v[1] = q;
            t.v[2] = r;
            m->AddTriangle(t);
        };
        for (int b = 0; b < segments; ++b) {
            tri(0, at(1, b), at(1, b + 1));
            tri(south, at(rings - 1, b + 1), at(rings - 1, b));
            for (int a = 1; a + 1 < rings; ++a) {
                tri(at(a, b), at(a + 1, b), at(a + 1, b + 1));
                tri(at(a, b), at(a + 1, b + 1), at(a, b + 1));
            }
        }
        m->CalcBoundingBox();
        return m;
    }();
    return *mesh;
}

void BM_OptimizeContour(benchmark::State& state)
{
    CBenchThreads threads(state.range(0));
    const float buffer = float(state.range(1));
    const std::filesystem::path& path = ModelFile();
    CObjTriMesh& source = const_cast<CObjTriMesh&>(Source());
    float worst = 0;
    double mean = 0;
    for (auto _ : state) {
        CQNLCTContour contour;
        CObjTriMesh result;
        if (contour.Optimize(source, 0, 3, 3, 0.01f, 0.5f, 0.5f, 0.5f, 1, buffer, path, result) != 0) {
            state.SkipWithError("the run failed");
            return;
        }
        worst = 0;
        mean = 0;
        for (const CQNLPt& p : result.m_Points) {
            const float error = std::fabs(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z) / kPixel - kRadius);
            worst = std::max(worst, error);
            mean += error;
        }
        mean /= double(result.GetNumPoints());
    }
    state.counters["vertices/s"] =
        benchmark::Counter(double(source.GetNumPoints()) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["worst_voxels"] = worst;
    state.counters["mean_voxels"] = mean;
    state.counters["threads"] = threads.Count();
}
// Threads (0: all processors) x slab buffer in MB (-1: 500 MB, the whole model).
BENCHMARK(BM_OptimizeContour)
    ->Args({1, 20})
    ->Args({0, 20})
    ->Args({0, -1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace

QNL_BENCHMARK_MAIN();
