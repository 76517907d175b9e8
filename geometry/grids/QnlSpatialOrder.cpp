// Morton codes of 10 bits per axis and a stable radix sort of three passes of 11 bits.

#include "geometry/grids/QnlSpatialOrder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <omp.h>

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
    std::vector<uint64_t> items(points.size()), other(points.size());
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
    // Stable radix sort of the codes, 11 bits a pass (they have 31): each thread counts and then
    // places its own block, blocks in order, so the result does not depend on the threads.
    constexpr int kBits = 11;
    constexpr size_t kBuckets = size_t{1} << kBits;
    std::vector<size_t> count(kBuckets * static_cast<size_t>(nThreads));
    for (int shift = 32; shift < 63; shift += kBits) {
        std::fill(count.begin(), count.end(), 0);
#pragma omp parallel num_threads(nThreads)
        {
            const int t = omp_get_thread_num(), team = omp_get_num_threads();
            const long long first = n * t / team, last = n * (t + 1) / team;
            size_t* mine = &count[kBuckets * static_cast<size_t>(t)];
            for (long long i = first; i < last; ++i)
                ++mine[(items[i] >> shift) & (kBuckets - 1)];
#pragma omp barrier
#pragma omp single
            {
                size_t sum = 0;
                for (size_t b = 0; b < kBuckets; ++b)
                    for (int u = 0; u < team; ++u) {
                        const size_t c = count[kBuckets * static_cast<size_t>(u) + b];
                        count[kBuckets * static_cast<size_t>(u) + b] = sum;
                        sum += c;
                    }
            }
            for (long long i = first; i < last; ++i)
                other[mine[(items[i] >> shift) & (kBuckets - 1)]++] = items[i];
        }
        items.swap(other);
    }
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
