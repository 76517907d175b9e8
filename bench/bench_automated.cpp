// The colour markings on the 1.6 M-triangle scan (/tmp/upper_1m6.stl, made by
// ../shared/tools/make-bench-scan when missing), turned occlusal side up (+z) and painted grey
// with markings in the default colours: two retention-area borders and three clasp lines. Timed
// each: the colour cloud, the masking of the cloud against the scan itself (one nearest-surface
// query within 0.3 mm per vertex; the counter gives seconds per million queries), the tracing of
// the retention-area borders, and a whole run of the detection and building (clasps only: the
// borders are switched off). Threads: OMP_NUM_THREADS (set 1 for the one-thread figure); the
// builders run on four threads as the command runs them.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "bench/BenchScan.h"
#include "casting/autoconstruct/CCastAutoLineDetection.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "objects/CObjPtCloud.h"

namespace {

constexpr int kGrey = 0x787878;

int VertexColourOf(int reference)
{
    return ((reference & 255) << 16) | (reference & 0xFF00) | ((reference >> 16) & 255);
}

struct CMarkedScan {
    std::unique_ptr<CObjTriMesh> scan;
};

// The x-y polyline dropped onto the scan from above; vertices within 1 mm of it painted.
void Paint(CObjTriMesh& scan, const std::vector<std::pair<float, float>>& xy, int reference, bool closed)
{
    float x0, x1, y0, y1, z0, z1;
    scan.GetBoundingBox(x0, x1, y0, y1, z0, z1);
    std::vector<CQNLPt> curve;
    const float down[3] = {0, 0, -1};
    for (const auto& [x, y] : xy) {
        const float from[3] = {x, y, z1 + 5};
        int triangle = -1;
        float hit[3];
        if (scan.ProjectPoint(from, down, triangle, hit) >= 0 && triangle >= 0) {
            CQNLPt p;
            p.x = hit[0], p.y = hit[1], p.z = hit[2];
            curve.push_back(p);
        }
    }
    if (curve.size() < 2)
        return;
    const int colour = VertexColourOf(reference);
    const size_t segments = closed ? curve.size() : curve.size() - 1;
    for (CQNLPt& p : scan.m_Points)
        for (size_t k = 0; k < segments; ++k) {
            const CQNLPt &a = curve[k], &b = curve[(k + 1) % curve.size()];
            const float d[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, w[3] = {p.x - a.x, p.y - a.y, p.z - a.z};
            const float dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
            float t = dd > 0 ? (w[0] * d[0] + w[1] * d[1] + w[2] * d[2]) / dd : 0.0f;
            t = std::clamp(t, 0.0f, 1.0f);
            const float e[3] = {w[0] - t * d[0], w[1] - t * d[1], w[2] - t * d[2]};
            if (e[0] * e[0] + e[1] * e[1] + e[2] * e[2] <= 1.0f) {
                p.colour = colour;
                break;
            }
        }
}

std::vector<std::pair<float, float>> Circle(float cx, float cy, float r)
{
    std::vector<std::pair<float, float>> xy;
    for (int k = 0; k < 100; ++k) {
        const double a = 2 * std::numbers::pi * k / 100;
        xy.emplace_back(cx + r * static_cast<float>(std::cos(a)), cy + r * static_cast<float>(std::sin(a)));
    }
    return xy;
}

std::vector<std::pair<float, float>> Line(float ax, float ay, float bx, float by)
{
    std::vector<std::pair<float, float>> xy;
    for (int k = 0; k <= 60; ++k)
        xy.emplace_back(ax + (bx - ax) * k / 60, ay + (by - ay) * k / 60);
    return xy;
}

CObjTriMesh* MarkedScan()
{
    static CMarkedScan setup;
    static bool done = false;
    if (done)
        return setup.scan.get();
    done = true;
    setup.scan = ReadBenchScan();
    if (!setup.scan)
        return nullptr;
    CObjTriMesh& scan = *setup.scan;
    // The occlusal side faces +y: a quarter turn about x brings it to +z.
    for (CQNLPt& p : scan.m_Points) {
        const float y = p.y, z = p.z;
        p.y = -z;
        p.z = y;
        p.colour = kGrey;
    }
    scan.m_bVertexColors = true;
    scan.DropDerivedData();
    scan.CalcBoundingBox();
    scan.CalcNormals();
    scan.UpdateMeshGrid(3 * scan.GetAverageEdgeLength());
    float b[6];
    scan.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    auto at = [&](float fx, float fy) { return std::pair<float, float>{b[0] + fx * (b[1] - b[0]), b[2] + fy * (b[3] - b[2])}; };
    const CCastAutoConstructSettings s;
    for (const float fx : {0.4f, 0.6f}) {
        const auto [x, y] = at(fx, 0.5f);
        Paint(scan, Circle(x, y, 4.0f), s.retentionArea.colour, true);
    }
    for (const float fx : {0.15f, 0.85f}) {
        const auto [x, y] = at(fx, 0.4f);
        Paint(scan, Line(x, y, x, y + 12), s.clasp.colour, false);
    }
    const auto [x, y] = at(0.5f, 0.85f);
    Paint(scan, Line(x - 6, y, x + 6, y), s.clasp.colour, false);
    return setup.scan.get();
}

// The marked scan, or null with the benchmark skipped.
CObjTriMesh* ScanOrSkip(benchmark::State& state)
{
    CObjTriMesh* scan = MarkedScan();
    if (!scan)
        state.SkipWithError("benchmark scan missing");
    return scan;
}

// The marked scan with a colour cloud prepared by the detection, or null (skipped).
CObjTriMesh* CloudOrSkip(benchmark::State& state, CCastAutoLineDetection& detection, CObjPtCloud& cloud)
{
    CObjTriMesh* scan = ScanOrSkip(state);
    if (scan)
        detection.PrepareColorCloud(scan, &cloud);
    return scan;
}

void BM_ColourCloud(benchmark::State& state)
{
    CObjTriMesh* scan = ScanOrSkip(state);
    if (!scan)
        return;
    for (auto _ : state) {
        CCastAutoLineDetection detection;
        CObjPtCloud cloud;
        detection.PrepareColorCloud(scan, &cloud);
        benchmark::DoNotOptimize(cloud.m_Points.data());
    }
}
BENCHMARK(BM_ColourCloud)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MaskBySurface(benchmark::State& state)
{
    CCastAutoLineDetection detection;
    CObjPtCloud cloud;
    CObjTriMesh* scan = CloudOrSkip(state, detection, cloud);
    if (!scan)
        return;
    for (auto _ : state)
        detection.MaskBySurface(&cloud, scan, 1);
    state.counters["s_per_M_queries"] = benchmark::Counter(
        static_cast<double>(cloud.GetNumPoints()) / 1e6 * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MaskBySurface)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TraceRetentionBorders(benchmark::State& state)
{
    CCastAutoLineDetection detection;
    CObjPtCloud cloud;
    CObjTriMesh* scan = CloudOrSkip(state, detection, cloud);
    if (!scan)
        return;
    const CCastMarkingKind kind = CCastAutoConstructSettings().retentionArea;
    size_t found = 0;
    for (auto _ : state) {
        std::vector<CObjPtCloud*> curves;
        detection.ExtractMarkedCurves(scan, &cloud, kind.colour, kind.tolerance, 2.0f, 5.0f, 2.0943952f, 2.792527f, 0,
                                      15, curves, 0);
        found = curves.size();
        for (CObjPtCloud* c : curves)
            delete c;
    }
    state.counters["curves"] = static_cast<double>(found);
}
BENCHMARK(BM_TraceRetentionBorders)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DetectAndBuildClasps(benchmark::State& state)
{
    CObjTriMesh* scan = ScanOrSkip(state);
    if (!scan)
        return;
    size_t built = 0;
    for (auto _ : state) {
        CCastAutoLineDetection detection;
        detection.m_Settings.storeDimensions = 0;
        detection.m_Settings.retentionArea.tolerance = -1;
        std::vector<CObjTriMesh*> result;
        detection.DetectAndBuildElements(scan, result);
        built = result.size();
        for (CObjTriMesh* o : result)
            delete o;
    }
    state.counters["elements"] = static_cast<double>(built);
}
BENCHMARK(BM_DetectAndBuildClasps)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

QNL_BENCHMARK_MAIN();
