// The Gauss-Newton fits on 100,000 vertices of the 1.6 M-triangle bench scan: the cylinder's
// direction scan, and the sphere and cylinder fits beside Eigen's Levenberg-Marquardt solver
// (when Eigen is installed) on the same points from the same start. Each fit reports the
// root-mean-square distance of all 100,000 points from its result (rms_mm); the peer runs once
// to convergence (argument 0) and once only until it reaches the program's residual
// (argument 1), which gives the times at equal residual.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <cmath>
#include <memory>
#include <vector>

#include "bench/BenchScan.h"
#include "core/math/CMathFloatVector.h"
#include "core/services/CQNLMonitorSilence.h"
#include "fitting/CCalcFitCylinder.h"
#include "fitting/CCalcFitSphere.h"
#include "fitting/CylinderModel.h"
#include "geometry/editfunc/CQNLEditFunc.h"

#if QNL_BENCH_EIGEN
#include <Eigen/Dense>
#include <unsupported/Eigen/NonLinearOptimization>
#endif

namespace {

constexpr int kPoints = 100000;

// 100,000 vertices of the bench scan drawn at random (the same ones every run); null, with the
// benchmark skipped, when the scan is not available.
CObjPtCloud* Vertices(benchmark::State& state)
{
    static std::unique_ptr<CObjPtCloud> cloud = []() -> std::unique_ptr<CObjPtCloud> {
        const std::unique_ptr<CObjTriMesh> mesh = ReadBenchScan();
        if (!mesh)
            return nullptr;
        CObjPtCloud all;
        CQNLEditFunc edit;
        edit.CopyMeshVerticesToPtCloud(mesh.get(), &all);
        auto sample = std::make_unique<CObjPtCloud>();
        edit.RandomSample(&all, sample.get(), kPoints);
        return sample;
    }();
    if (!cloud)
        state.SkipWithError("bench scan not available");
    return cloud.get();
}

double SphereRms(const CObjPtCloud& cloud, const double* c, double r)
{
    double sum = 0.0;
    for (const CQNLPt& p : cloud.m_Points) {
        const double d = std::sqrt((p.x - c[0]) * (p.x - c[0]) + (p.y - c[1]) * (p.y - c[1]) + (p.z - c[2]) * (p.z - c[2])) - r;
        sum += d * d;
    }
    return std::sqrt(sum / cloud.GetNumPoints());
}

// Distance of p from the axis of the cylinder parameters (a, b, phi_x, phi_y), in working
// coordinates.
double AxisDistance(const float* p, const float* R, double a, double b)
{
    const double u = R[0] * p[0] + R[1] * p[1] + R[2] * p[2] + a, v = R[3] * p[0] + R[4] * p[1] + R[5] * p[2] + b;
    return std::sqrt(u * u + v * v);
}

double CylinderRms(const CObjPtCloud& working, const double* params)
{
    float R[9];
    QnlCylinder::AxisRotation(static_cast<float>(params[2]), static_cast<float>(params[3]), R);
    double sum = 0.0;
    for (const CQNLPt& p : working.m_Points) {
        const double d = AxisDistance(&p.x, R, params[0], params[1]) - params[4];
        sum += d * d;
    }
    return std::sqrt(sum / working.GetNumPoints());
}

// One run of the program's sphere fit; its root-mean-square distance over all points.
double RunSphereFit(CObjPtCloud* cloud)
{
    float centre[3], radius = 0;
    CCalcFitSphere().Fit(cloud, centre, radius);
    const double c[3] = {centre[0], centre[1], centre[2]};
    return SphereRms(*cloud, c, radius);
}

// One run of the program's cylinder fit; the rms over all points in the working frame.
double RunCylinderFit(CObjPtCloud* cloud)
{
    CCalcFitCylinder fit;
    CMathFloatVector params(5);
    fit.FitCloud(cloud, params, CQNLFitBase::Mask(5, false));
    const double p[5] = {params[0], params[1], params[2], params[3], params[4]};
    return CylinderRms(fit.m_WorkCloud, p);
}

void BM_CylinderStartScan(benchmark::State& state)
{
    CObjPtCloud* cloud = Vertices(state);
    if (!cloud)
        return;
    CQNLMonitorSilence quiet;
    for (auto _ : state) {
        state.PauseTiming();
        CObjPtCloud work(*cloud);
        CCalcFitCylinder fit;
        CMathFloatVector params(5);
        state.ResumeTiming();
        benchmark::DoNotOptimize(fit.CalcStartValues(&work, params, CQNLFitBase::Mask(5, false)));
    }
}

void BM_SphereFit(benchmark::State& state)
{
    CObjPtCloud* cloud = Vertices(state);
    if (!cloud)
        return;
    CQNLMonitorSilence quiet;
    double rms = 0.0;
    for (auto _ : state) {
        float centre[3], radius = 0;
        benchmark::DoNotOptimize(CCalcFitSphere().Fit(cloud, centre, radius));
        state.PauseTiming();
        const double c[3] = {centre[0], centre[1], centre[2]};
        rms = SphereRms(*cloud, c, radius);
        state.ResumeTiming();
    }
    state.counters["rms_mm"] = rms;
}

void BM_CylinderFit(benchmark::State& state)
{
    CObjPtCloud* cloud = Vertices(state);
    if (!cloud)
        return;
    CQNLMonitorSilence quiet;
    double rms = 0.0;
    for (auto _ : state)
        rms = RunCylinderFit(cloud); // the rms pass is a small part of the fit's time
    state.counters["rms_mm"] = rms;
}

BENCHMARK(BM_CylinderStartScan)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SphereFit)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CylinderFit)->Unit(benchmark::kMillisecond)->UseRealTime();

#if QNL_BENCH_EIGEN

// What Eigen's solver asks of a residual functor over the points of a cloud.
struct CloudDistances {
    using Scalar = double;
    enum { InputsAtCompileTime = Eigen::Dynamic, ValuesAtCompileTime = Eigen::Dynamic };
    const CObjPtCloud* cloud;
    int values() const { return cloud->GetNumPoints(); }
};

// Least-squares distances of the points from a sphere (cx, cy, cz, r) for Eigen's solver.
struct SphereDistances : CloudDistances {
    int inputs() const { return 4; }
    int operator()(const Eigen::VectorXd& x, Eigen::VectorXd& f) const
    {
        for (int i = 0; i < values(); ++i) {
            const CQNLPt& p = cloud->m_Points[static_cast<std::size_t>(i)];
            f[i] = std::sqrt((p.x - x[0]) * (p.x - x[0]) + (p.y - x[1]) * (p.y - x[1]) + (p.z - x[2]) * (p.z - x[2])) - x[3];
        }
        return 0;
    }
    int df(const Eigen::VectorXd& x, Eigen::MatrixXd& J) const
    {
        for (int i = 0; i < values(); ++i) {
            const CQNLPt& p = cloud->m_Points[static_cast<std::size_t>(i)];
            const double d[3] = {p.x - x[0], p.y - x[1], p.z - x[2]};
            const double l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            J(i, 0) = -d[0] / l, J(i, 1) = -d[1] / l, J(i, 2) = -d[2] / l, J(i, 3) = -1.0;
        }
        return 0;
    }
};

// Distances of working-frame points from the cylinder (a, b, phi_x, phi_y, r), the same model
// as the program's fit.
struct CylinderDistances : CloudDistances {
    int inputs() const { return 5; }
    int operator()(const Eigen::VectorXd& x, Eigen::VectorXd& f) const
    {
        float R[9];
        QnlCylinder::AxisRotation(static_cast<float>(x[2]), static_cast<float>(x[3]), R);
        for (int i = 0; i < values(); ++i)
            f[i] = AxisDistance(&cloud->m_Points[static_cast<std::size_t>(i)].x, R, x[0], x[1]) - x[4];
        return 0;
    }
    int df(const Eigen::VectorXd& x, Eigen::MatrixXd& J) const
    {
        float R[9], dA[9], dB[9];
        QnlCylinder::AxisRotation(static_cast<float>(x[2]), static_cast<float>(x[3]), R);
        QnlCylinder::AxisRotationSlopes(static_cast<float>(x[2]), static_cast<float>(x[3]), dA, dB);
        for (int i = 0; i < values(); ++i) {
            const float* p = &cloud->m_Points[static_cast<std::size_t>(i)].x;
            const double u = R[0] * p[0] + R[1] * p[1] + R[2] * p[2] + x[0], v = R[3] * p[0] + R[4] * p[1] + R[5] * p[2] + x[1];
            const double d = std::sqrt(u * u + v * v);
            J(i, 0) = u / d, J(i, 1) = v / d;
            J(i, 2) = (u * (dA[0] * p[0] + dA[1] * p[1] + dA[2] * p[2]) + v * (dA[3] * p[0] + dA[4] * p[1] + dA[5] * p[2])) / d;
            J(i, 3) = (u * (dB[0] * p[0] + dB[1] * p[1] + dB[2] * p[2]) + v * (dB[3] * p[0] + dB[4] * p[1] + dB[5] * p[2])) / d;
            J(i, 4) = -1.0;
        }
        return 0;
    }
};

// Runs the solver from x until it converges or, with a target, until the root-mean-square
// residual is at most the target.
template <class Functor>
void Minimize(Functor& f, Eigen::VectorXd& x, double target)
{
    Eigen::LevenbergMarquardt<Functor> lm(f);
    if (lm.minimizeInit(x) == Eigen::LevenbergMarquardtSpace::ImproperInputParameters)
        return;
    const double n = f.values();
    while (lm.minimizeOneStep(x) == Eigen::LevenbergMarquardtSpace::Running && !(lm.fnorm / std::sqrt(n) <= target)) {
    }
}

// Argument 0: the solver runs to convergence; 1: it stops at the program's residual.
void BM_SphereFitEigenLM(benchmark::State& state)
{
    CObjPtCloud* cloud = Vertices(state);
    if (!cloud)
        return;
    CQNLMonitorSilence quiet;
    const double target = state.range(0) == 1 ? RunSphereFit(cloud) : 0.0;
    Eigen::VectorXd x(4);
    for (auto _ : state) {
        float centre[3], radius = 0;
        CCalcFitSphere().FitSphereAlgebraic(cloud, centre, radius); // the same start
        x << centre[0], centre[1], centre[2], radius;
        SphereDistances f{{cloud}};
        Minimize(f, x, target);
    }
    state.counters["rms_mm"] = SphereRms(*cloud, x.data(), x[3]);
}

void BM_CylinderFitEigenLM(benchmark::State& state)
{
    CObjPtCloud* cloud = Vertices(state);
    if (!cloud)
        return;
    CQNLMonitorSilence quiet;
    const double target = state.range(0) == 1 ? RunCylinderFit(cloud) : 0.0;
    Eigen::VectorXd x(5);
    double rms = 0.0;
    for (auto _ : state) {
        // The same start: the program's direction scan and working frame.
        CCalcFitCylinder start;
        CMathFloatVector params(5);
        CObjPtCloud* work = start.PrepareCloud(cloud);
        start.CalcStartValues(work, params, CQNLFitBase::Mask(5, false));
        x << 0, 0, 0, 0, params[4];
        CylinderDistances f{{work}};
        Minimize(f, x, target);
        state.PauseTiming();
        rms = CylinderRms(*work, x.data());
        state.ResumeTiming();
    }
    state.counters["rms_mm"] = rms;
}

BENCHMARK(BM_SphereFitEigenLM)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CylinderFitEigenLM)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

#endif

} // namespace

QNL_BENCHMARK_MAIN();
