// The Velt and the Plenk simultaneous matchings of 12 shots of the 1.6 M-triangle benchmark scan
// (/tmp/upper_1m6.stl, made by ../shared/tools/make-bench-scan when missing): the scan
// simulation shoots it at tilts 10 to 65 all round (800 x 600 pixels over 60 x 45 mm), each
// shot with its grid normals and placed by a pose that is off by about 1 degree and 0.3 mm, as
// the matching tests take them. Beside it, when Open3D is installed, Open3D's
// multiway registration (pairwise point-to-plane ICP, coarse then fine, for every pair, then
// the pose-graph optimisation) on the same placed shots, voxel down-sampled as its
// documentation does.
//
// Counters: rms_mm, the worst RMS over the shots of the distance between each point where the
// method put it and where the true pose puts it (both seen from shot 0), and points, the
// shots' total point count. Skipped when the scan can be neither found nor made.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include "bench/BenchScan.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "scanmodules/plenk/CPlenk_Matching.h"
#include "scanmodules/velt/CVeltMatching.h"
#include "tests/support/VeltScanSeries.h"

#ifdef QNL_HAVE_OPEN3D
#include <open3d/geometry/PointCloud.h>
#include <open3d/pipelines/registration/GlobalOptimization.h>
#include <open3d/pipelines/registration/PoseGraph.h>
#include <open3d/pipelines/registration/Registration.h>
#include <open3d/utility/Logging.h>
#endif

using namespace velt_series;

namespace {

struct CSeries {
    std::vector<Shot> shots;
    std::vector<Pose> written;
    std::vector<std::unique_ptr<CObjPtCloud>> placed;
    size_t points = 0;
};

CSeries* Series()
{
    static std::unique_ptr<CSeries> series = []() -> std::unique_ptr<CSeries> {
        std::unique_ptr<CObjTriMesh> scan = ReadBenchScan();
        if (!scan)
            return nullptr;
        auto s = std::make_unique<CSeries>();
        s->shots = ShootSeries(*scan,
                               {{10, 0}, {20, 30}, {30, 60}, {40, 90}, {50, 120}, {65, 150}, {10, 180}, {20, 210},
                                {30, 240}, {40, 270}, {50, 300}, {65, 330}},
                               800, 600);
        for (size_t i = 0; i < s->shots.size(); ++i) {
            const Shot& shot = s->shots[i];
            s->written.push_back(ErrorOf(static_cast<int>(i)).After(shot.pose));
            auto cloud = std::make_unique<CObjPtCloud>();
            cloud->m_Points = shot.local.m_Points;
            GridNormals(*cloud, shot.width, shot.height);
            for (CQNLPt& p : cloud->m_Points) {
                const CQNLPt q = p;
                s->written.back().Apply(&q.x, &p.x);
                s->written.back().Turn(&q.nx, &p.nx);
            }
            cloud->m_bHasNormals = true;
            cloud->CalcBoundingBox();
            s->points += cloud->m_Points.size();
            s->placed.push_back(std::move(cloud));
        }
        return s;
    }();
    return series.get();
}

// The worst RMS over the shots when shot i is finally moved by correction[i] after its
// written pose.
double WorstRms(const CSeries& s, const std::vector<Pose>& correction)
{
    const Pose gauge = s.written[0].After(s.shots[0].pose.Inverse());
    double worst = 0.0;
    for (size_t i = 0; i < s.shots.size(); ++i)
        worst = std::max(worst, RmsBetween(s.shots[i].local, correction[i].After(s.written[i]),
                                           gauge.After(s.shots[i].pose)));
    return worst;
}

// Times match on fresh copies of the placed shots (the matching builds the clouds' grids,
// which belong to the run); match fills the transforms and sets its own counters.
template <class Match>
void TimeMatching(benchmark::State& state, Match match)
{
    CSeries* s = Series();
    if (!s) {
        state.SkipWithError("benchmark scan missing");
        return;
    }
    const int n = static_cast<int>(s->shots.size());
    std::vector<Pose> correction(s->shots.size());
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::unique_ptr<CObjPtCloud>> clouds;
        std::vector<CQNLObject*> scans;
        for (const auto& c : s->placed) {
            clouds.push_back(std::make_unique<CObjPtCloud>(*c));
            scans.push_back(clouds.back().get());
        }
        std::vector<float> transforms(12 * static_cast<size_t>(n));
        state.ResumeTiming();
        match(scans, transforms.data());
        state.PauseTiming();
        for (int i = 0; i < n; ++i)
            correction[i] = Pose::FromTransform12(&transforms[12 * static_cast<size_t>(i)]);
        state.ResumeTiming();
    }
    state.counters["rms_mm"] = WorstRms(*s, correction);
    state.counters["points"] = static_cast<double>(s->points);
}

void BM_VeltMatching(benchmark::State& state)
{
    TimeMatching(state, [&state](const std::vector<CQNLObject*>& scans, float* transforms) {
        CVeltMatching matching;
        int quality = 0;
        matching.m_bVerbose = false;
        matching.Match(scans, 5.0f, CVeltMatching::GetSampleSize(static_cast<int>(scans.size())), 6, 5, false,
                       transforms, quality);
        state.counters["quality"] = quality;
        state.counters["iterations"] = static_cast<double>(matching.m_Curve.size());
    });
}
BENCHMARK(BM_VeltMatching)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The Plenk matching with the parameters of its own pipelines: factor 10, 200 samples, preset
// 4, overlap minimum 5.
void BM_PlenkMatching(benchmark::State& state)
{
    TimeMatching(state, [&state](const std::vector<CQNLObject*>& scans, float* transforms) {
        CPlenk_Matching matching;
        int quality = 0;
        matching.Match(scans, 10.0f, 200, 4, 5, false, transforms, quality);
        state.counters["quality"] = quality;
        state.counters["iterations"] = matching.m_nIterations;
    });
}
BENCHMARK(BM_PlenkMatching)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

#ifdef QNL_HAVE_OPEN3D
namespace reg = open3d::pipelines::registration;

// Open3D's multiway registration as its documentation gives it, on the voxel-sampled shots.
void BM_Open3DMultiway(benchmark::State& state)
{
    CSeries* s = Series();
    if (!s) {
        state.SkipWithError("benchmark scan missing");
        return;
    }
    open3d::utility::SetVerbosityLevel(open3d::utility::VerbosityLevel::Error);
    const double voxel = 0.3, coarse = 15 * voxel, fine = 1.5 * voxel;
    const size_t n = s->shots.size();
    std::vector<Pose> correction(n);
    for (auto _ : state) {
        std::vector<std::shared_ptr<open3d::geometry::PointCloud>> clouds;
        for (const auto& c : s->placed) {
            open3d::geometry::PointCloud full;
            for (const CQNLPt& p : c->m_Points) {
                full.points_.emplace_back(p.x, p.y, p.z);
                full.normals_.emplace_back(p.nx, p.ny, p.nz);
            }
            clouds.push_back(full.VoxelDownSample(voxel));
        }
        reg::PoseGraph graph;
        Eigen::Matrix4d odometry = Eigen::Matrix4d::Identity();
        graph.nodes_.emplace_back(odometry);
        for (size_t a = 0; a < n; ++a)
            for (size_t b = a + 1; b < n; ++b) {
                const reg::TransformationEstimationPointToPlane plane;
                const auto first = reg::RegistrationICP(*clouds[a], *clouds[b], coarse, Eigen::Matrix4d::Identity(), plane);
                const auto second = reg::RegistrationICP(*clouds[a], *clouds[b], fine, first.transformation_, plane);
                const Eigen::Matrix6d information =
                    reg::GetInformationMatrixFromPointClouds(*clouds[a], *clouds[b], fine, second.transformation_);
                if (b == a + 1) {
                    odometry = second.transformation_ * odometry;
                    graph.nodes_.emplace_back(odometry.inverse());
                }
                graph.edges_.emplace_back(static_cast<int>(a), static_cast<int>(b), second.transformation_, information,
                                          b != a + 1);
            }
        reg::GlobalOptimization(graph, reg::GlobalOptimizationLevenbergMarquardt(),
                                reg::GlobalOptimizationConvergenceCriteria(),
                                reg::GlobalOptimizationOption(fine, 0.25, 1.0, 0));
        state.PauseTiming();
        // The nodes' poses move each shot into the frame of shot 0.
        const Eigen::Matrix4d base = graph.nodes_[0].pose_.inverse();
        for (size_t i = 0; i < n; ++i) {
            const Eigen::Matrix4d m = base * graph.nodes_[i].pose_;
            for (int r = 0; r < 3; ++r) {
                for (int c = 0; c < 3; ++c)
                    correction[i].R[3 * r + c] = static_cast<float>(m(r, c));
                correction[i].t[r] = static_cast<float>(m(r, 3));
            }
        }
        state.ResumeTiming();
    }
    state.counters["rms_mm"] = WorstRms(*s, correction);
    state.counters["points"] = static_cast<double>(s->points);
}
BENCHMARK(BM_Open3DMultiway)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
#endif

} // namespace

QNL_BENCHMARK_MAIN();
