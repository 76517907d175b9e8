// The min/max fits on the vertices of the 1.6 M-triangle benchmark scan: the circumscribing
// sphere and the Chebyshev plane (the middle of the thinnest slab), each beside CGAL's
// Min_sphere_of_spheres_d and Width_3 on the same points when CGAL is installed (a reference
// only; the program never uses CGAL). Counters: the radius and the slab width, and with CGAL
// their difference from CGAL's in per cent; load1 is the machine's load average.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "bench/BenchLoad.h"
#include "bench/BenchScan.h"
#include "fitting/minmax/CCalcMinMaxPlane.h"
#include "fitting/minmax/CCalcMinMaxSphere.h"
#include "geometry/editfunc/CQNLEditFunc.h"

#if QNL_HAVE_CGAL
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Homogeneous.h>
#include <CGAL/Min_sphere_of_spheres_d.h>
#include <CGAL/Min_sphere_of_spheres_d_traits_3.h>
#include <CGAL/Width_3.h>
#include <CGAL/Width_default_traits_3.h>
#include <CGAL/Exact_integer.h>
#endif

namespace {

// The scan's vertices, read once per process; null when the scan is not available.
CObjPtCloud* Vertices()
{
    static std::unique_ptr<CObjPtCloud> cloud = []() -> std::unique_ptr<CObjPtCloud> {
        auto mesh = ReadBenchScan();
        if (!mesh)
            return nullptr;
        auto out = std::make_unique<CObjPtCloud>();
        CQNLEditFunc().CopyMeshVerticesToPtCloud(mesh.get(), out.get());
        return out;
    }();
    return cloud.get();
}


struct Result {
    int status = 0;
    float radius = 0.0f;
    double width = 0.0;
};

// One run; a start position (mode "S") when given.
Result RunMinMax(CQNLMinMaxFitBase& fit, CObjPtCloud* cloud, int type, const float* start = nullptr)
{
    float position[3] = {0, 0, 0}, position2[3] = {0, 0, 0}, d1[3] = {0, 0, 1}, d2[3] = {0, 0, 1};
    float radius = 0.0f, halfAngle = 0.0f, extra = 0.0f;
    int modes[5] = {0, 0, 0, 0, 0};
    if (start != nullptr) {
        std::copy(start, start + 3, position);
        modes[0] = 1;
    }
    CQNLMinMaxOutput output;
    Result r;
    r.status = fit.RunFit(cloud, position, position2, d1, d2, &radius, &halfAngle, &extra, modes, {}, output, type);
    r.radius = radius;
    r.width = output.m_dRange;
    return r;
}

#if QNL_HAVE_CGAL
double CgalRadius(const CObjPtCloud& cloud)
{
    using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
    using Traits = CGAL::Min_sphere_of_spheres_d_traits_3<Kernel, double>;
    std::vector<Traits::Sphere> spheres;
    spheres.reserve(cloud.m_Points.size());
    for (const CQNLPt& p : cloud.m_Points)
        spheres.emplace_back(Kernel::Point_3(p.x, p.y, p.z), 0.0);
    CGAL::Min_sphere_of_spheres_d<Traits> ms(spheres.begin(), spheres.end());
    return CGAL::to_double(ms.radius());
}

double CgalWidth(const CObjPtCloud& cloud)
{
    // Width_3 needs exact arithmetic on homogeneous points; the floats are exact in it.
    using Kernel = CGAL::Homogeneous<CGAL::Exact_integer>;
    using Traits = CGAL::Width_default_traits_3<Kernel>;
    std::vector<Kernel::Point_3> points;
    points.reserve(cloud.m_Points.size());
    // Coordinates in units of 2^-16 mm are integers for the scan's float values near 0..50 mm
    // to within the float's resolution there.
    for (const CQNLPt& p : cloud.m_Points)
        points.emplace_back(static_cast<long>(std::lround(p.x * 65536.0)), static_cast<long>(std::lround(p.y * 65536.0)),
                            static_cast<long>(std::lround(p.z * 65536.0)), 65536L);
    CGAL::Width_3<Traits> width(points.begin(), points.end());
    Kernel::RT num, den;
    width.get_squared_width(num, den);
    return std::sqrt(CGAL::to_double(num) / CGAL::to_double(den));
}
#endif

void BM_CircumscribingSphere(benchmark::State& state)
{
    CObjPtCloud* cloud = Vertices();
    if (!cloud) {
        state.SkipWithError("benchmark scan not available");
        return;
    }
    ReportLoad(state);
    // A scan is a shallow dome: about its algebraic sphere's far centre the points cover less
    // than the 100-degree cap the enclosing types need, so the fit starts at the box centre.
    float box[6], centre[3];
    cloud->CalcBoundingBox();
    cloud->GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    for (int k = 0; k < 3; ++k)
        centre[k] = (box[2 * k] + box[2 * k + 1]) / 2;
    Result r;
    for (auto _ : state) {
        CCalcMinMaxSphere fit;
        r = RunMinMax(fit, cloud, 1, centre);
    }
    state.counters["points"] = cloud->GetNumPoints();
    state.counters["status"] = r.status;
    state.counters["radius"] = r.radius;
#if QNL_HAVE_CGAL
    state.counters["radius_vs_cgal_pct"] = 100.0 * (r.radius / CgalRadius(*cloud) - 1.0);
#endif
}
BENCHMARK(BM_CircumscribingSphere)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_ChebyshevPlane(benchmark::State& state)
{
    CObjPtCloud* cloud = Vertices();
    if (!cloud) {
        state.SkipWithError("benchmark scan not available");
        return;
    }
    ReportLoad(state);
    Result r;
    for (auto _ : state) {
        CCalcMinMaxPlane fit;
        r = RunMinMax(fit, cloud, 0);
    }
    state.counters["points"] = cloud->GetNumPoints();
    state.counters["status"] = r.status;
    state.counters["width"] = r.width;
#if QNL_HAVE_CGAL
    state.counters["width_vs_cgal_pct"] = 100.0 * (r.width / CgalWidth(*cloud) - 1.0);
#endif
}
BENCHMARK(BM_ChebyshevPlane)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

#if QNL_HAVE_CGAL
void BM_CgalMinSphere(benchmark::State& state)
{
    CObjPtCloud* cloud = Vertices();
    if (!cloud) {
        state.SkipWithError("benchmark scan not available");
        return;
    }
    ReportLoad(state);
    double radius = 0.0;
    for (auto _ : state)
        radius = CgalRadius(*cloud);
    state.counters["radius"] = radius;
}
BENCHMARK(BM_CgalMinSphere)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_CgalWidth(benchmark::State& state)
{
    CObjPtCloud* cloud = Vertices();
    if (!cloud) {
        state.SkipWithError("benchmark scan not available");
        return;
    }
    ReportLoad(state);
    double width = 0.0;
    for (auto _ : state)
        width = CgalWidth(*cloud);
    state.counters["width"] = width;
}
BENCHMARK(BM_CgalWidth)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
#endif

}  // namespace

QNL_BENCHMARK_MAIN();
