// Morton codes of 10 bits per axis and a stable two-pass radix sort of 15 bits each.

#include "geometry/grids/QnlSpatialOrder.h"

#include <algorithm>
#include <cmath>
#include <limits>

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
    float lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
        lo[a] = std::numeric_limits<float>::infinity();
        hi[a] = -std::numeric_limits<float>::infinity();
    }
    for (const CQNLPt& p : points)
        for (int a = 0; a < 3; ++a) {
            const float v = (&p.x)[a];
            if (std::isfinite(v)) {
                lo[a] = std::min(lo[a], v);
                hi[a] = std::max(hi[a], v);
            }
        }
    float scale[3];
    for (int a = 0; a < 3; ++a)
        scale[a] = hi[a] > lo[a] ? 1023.0f / (hi[a] - lo[a]) : 0.0f;
    // Codes below 2^30; a point that is not finite gets 2^30 and goes last.
    std::vector<uint32_t> key(points.size());
#pragma omp parallel for schedule(static) num_threads(QnlThreads::For(points.size()))
    for (long long i = 0; i < n; ++i) {
        const float* p = &points[i].x;
        uint32_t code = 0;
        bool finite = true;
        for (int a = 0; a < 3; ++a) {
            finite = finite && std::isfinite(p[a]);
            const float cell = finite ? std::clamp((p[a] - lo[a]) * scale[a], 0.0f, 1023.0f) : 0.0f;
            code |= Spread(static_cast<uint32_t>(cell)) << a;
        }
        key[i] = finite ? code : 1u << 30;
    }
    std::vector<uint32_t> order(points.size()), other(points.size());
    for (long long i = 0; i < n; ++i)
        order[i] = static_cast<uint32_t>(i);
    // Least significant 15 bits first, then the next 16 (the code has 31).
    std::vector<uint32_t> count;
    for (const int shift : {0, 15}) {
        const int bits = shift == 0 ? 15 : 16;
        count.assign((size_t{1} << bits) + 1, 0);
        const uint32_t mask = (1u << bits) - 1;
        for (long long i = 0; i < n; ++i)
            ++count[((key[order[i]] >> shift) & mask) + 1];
        for (size_t b = 1; b < count.size(); ++b)
            count[b] += count[b - 1];
        for (long long i = 0; i < n; ++i)
            other[count[(key[order[i]] >> shift) & mask]++] = order[i];
        order.swap(other);
    }
    return order;
}
