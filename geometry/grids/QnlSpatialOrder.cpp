// Morton codes of 10 bits per axis, sorted by a stable radix sort (three passes of 11 bits).

#include "geometry/grids/QnlSpatialOrder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "core/services/QnlFreshArray.h"
#include "core/services/QnlRadixSort.h"
#include "core/services/QnlThreads.h"

namespace {

// The bits of v (10 of them) spread to every third place.
uint32_t Spread(uint32_t v)
{
    v &= 0x3ff;
    v = (v | (v << 16)) & 0x030000ff;
    v = (v | (v << 8)) & 0x0300f00f;
    v = (v | (v << 4)) & 0x030c30c3;
    v = (v | (v << 2)) & 0x09249249;
    return v;
}

} // namespace

std::vector<uint32_t> QnlSpatialOrder::Of(const std::vector<CQNLPt>& points)
{
    const long long n = static_cast<long long>(points.size());
    const int nThreads = QnlThreads::For(points.size());
    const float inf = std::numeric_limits<float>::infinity();
    float lo[3] = {inf, inf, inf}, hi[3] = {-inf, -inf, -inf};
#pragma omp parallel num_threads(nThreads)
    {
        float tlo[3] = {inf, inf, inf}, thi[3] = {-inf, -inf, -inf};
#pragma omp for schedule(static)
        for (long long i = 0; i < n; ++i)
            for (int a = 0; a < 3; ++a) {
                const float v = (&points[i].x)[a];
                if (std::isfinite(v)) {
                    tlo[a] = std::min(tlo[a], v);
                    thi[a] = std::max(thi[a], v);
                }
            }
#pragma omp critical
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], tlo[a]);
            hi[a] = std::max(hi[a], thi[a]);
        }
    }
    float scale[3];
    for (int a = 0; a < 3; ++a)
        scale[a] = hi[a] > lo[a] ? 1023.0f / (hi[a] - lo[a]) : 0.0f;
    // Codes below 2^30; a point that is not finite gets 2^30 and goes last. Each code travels
    // with its index (code in the upper half), so that the passes read one after another.
    std::unique_ptr<uint64_t[]> items = QnlFreshArray::Of<uint64_t>(points.size());
    std::unique_ptr<uint64_t[]> other = QnlFreshArray::Of<uint64_t>(points.size());
#pragma omp parallel for schedule(static) num_threads(nThreads)
    for (long long i = 0; i < n; ++i) {
        const float* p = &points[i].x;
        uint32_t code = 0;
        bool finite = true;
        for (int a = 0; a < 3; ++a) {
            finite = finite && std::isfinite(p[a]);
            const float cell = finite ? std::clamp((p[a] - lo[a]) * scale[a], 0.0f, 1023.0f) : 0.0f;
            code |= Spread(static_cast<uint32_t>(cell)) << a;
        }
        items[i] = static_cast<uint64_t>(finite ? code : 1u << 30) << 32 | static_cast<uint64_t>(i);
    }
    // Stable: equal codes keep their index order, whatever the number of threads.
    QnlRadixSort::SortByBits(items, other, points.size(), 32, 31, nThreads);
    std::vector<uint32_t> order(points.size());
#pragma omp parallel for schedule(static) num_threads(nThreads)
    for (long long i = 0; i < n; ++i)
        order[i] = static_cast<uint32_t>(items[i]);
    return order;
}

std::vector<float> QnlSpatialOrder::Positions(const std::vector<CQNLPt>& points, const std::vector<uint32_t>& order)
{
    const long long n = static_cast<long long>(order.size());
    std::vector<float> xyz(3 * order.size());
#pragma omp parallel for schedule(static) num_threads(QnlThreads::For(order.size()))
    for (long long k = 0; k < n; ++k) {
        const CQNLPt& p = points[order[k]];
        xyz[3 * k] = p.x;
        xyz[3 * k + 1] = p.y;
        xyz[3 * k + 2] = p.z;
    }
    return xyz;
}
