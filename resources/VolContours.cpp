// The "VOLCONTOUR" resources. The circle and the ellipses follow their formula; the drop and
// the wedge are given by their telling rows (every point the shape is known by) and filled in
// between: the drop by a closed Catmull-Rom curve through its rows, the wedge by straight
// edges between its corners, so that each keeps the listed points exactly.
#include "resources/VolContours.h"

#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <numbers>

namespace {

constexpr int kPoints = 100;

struct CRow {
    int index;
    float y, z;
};

using CProfile = std::array<std::array<float, 2>, kPoints>; // (y, z) per point

std::vector<uint8_t> Pack(const CProfile& profile)
{
    std::vector<uint8_t> bytes(4 + 12 * kPoints);
    const int32_t n = kPoints;
    std::memcpy(bytes.data(), &n, 4);
    for (int k = 0; k < kPoints; ++k) {
        const float xyz[3] = {0.0f, profile[k][0], profile[k][1]};
        std::memcpy(bytes.data() + 4 + 12 * k, xyz, 12);
    }
    return bytes;
}

// (0, a cos t, b sin t) with t = 90.524 + 3.6 k degrees.
CProfile Ellipse(float a, float b)
{
    CProfile p{};
    for (int k = 0; k < kPoints; ++k) {
        const double t = (90.524 + 3.6 * k) * std::numbers::pi / 180.0;
        p[k] = {static_cast<float>(a * std::cos(t)), static_cast<float>(b * std::sin(t))};
    }
    return p;
}

// The closed curve through the rows (in index order; the last row joins the first again at
// index 100): straight between neighbouring rows, or a uniform Catmull-Rom curve.
CProfile ThroughRows(const std::vector<CRow>& rows, bool smooth)
{
    CProfile p{};
    const int m = static_cast<int>(rows.size());
    for (int r = 0; r < m; ++r) {
        const CRow& a = rows[r];
        const CRow& b = rows[(r + 1) % m];
        const CRow& before = rows[(r + m - 1) % m];
        const CRow& after = rows[(r + 2) % m];
        const int end = r + 1 < m ? b.index : kPoints;
        for (int k = a.index; k < end; ++k) {
            const float t = static_cast<float>(k - a.index) / static_cast<float>(end - a.index);
            for (int c = 0; c < 2; ++c) {
                const float p0 = c ? before.z : before.y, p1 = c ? a.z : a.y;
                const float p2 = c ? b.z : b.y, p3 = c ? after.z : after.y;
                if (!smooth) {
                    p[k][c] = p1 + t * (p2 - p1);
                    continue;
                }
                const float t2 = t * t, t3 = t2 * t;
                p[k][c] = 0.5f * (2 * p1 + (p2 - p0) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t2 +
                                  (3 * p1 - p0 - 3 * p2 + p3) * t3);
            }
        }
    }
    return p;
}

CProfile Drop()
{
    return ThroughRows({{0, -0.993f, -0.300f}, {10, -0.689f, -0.784f}, {20, -0.048f, -1.000f},
                        {30, 0.617f, -0.834f}, {40, 0.978f, -0.373f}, {50, 0.883f, 0.160f},
                        {60, 0.544f, 0.644f}, {70, 0.049f, 0.998f}, {80, -0.499f, 0.709f},
                        {90, -0.838f, 0.226f}, {99, -1.000f, -0.245f}},
                       true);
}

CProfile Wedge()
{
    return ThroughRows({{0, 0.540f, -1.037f}, {30, 0.538f, 0.804f}, {35, 0.526f, 1.096f}, {44, -0.011f, 0.983f},
                        {67, -1.004f, -0.002f}, {90, 0.001f, -0.992f}, {99, 0.540f, -1.099f}},
                       false);
}

// The lower-jaw contours: 50 points (cos t, b sin t, 0) with t = k x 7.2 degrees, b 1 for the
// stop outline (529) and 1.1 for the ring section (530).
std::vector<uint8_t> LowerJawContour(double b)
{
    constexpr int n = 50;
    std::vector<uint8_t> bytes(4 + 12 * n);
    const int32_t count = n;
    std::memcpy(bytes.data(), &count, 4);
    for (int k = 0; k < n; ++k) {
        const double t = k * 7.2 * std::numbers::pi / 180.0;
        const float xyz[3] = {static_cast<float>(std::cos(t)), static_cast<float>(b * std::sin(t)), 0.0f};
        std::memcpy(bytes.data() + 4 + 12 * k, xyz, 12);
    }
    return bytes;
}

} // namespace

const std::vector<uint8_t>* QnlFindVolContour(int id)
{
    static const std::map<int, std::vector<uint8_t>> resources = {
        {505, Pack(Ellipse(1.0f, 1.0f))}, {504, Pack(Drop())},          {507, Pack(Ellipse(0.5f, 1.0f))},
        {508, Pack(Ellipse(1.5f, 1.0f))}, {509, Pack(Wedge())},         {529, LowerJawContour(1.0)},
        {530, LowerJawContour(1.1)},
    };
    const auto it = resources.find(id);
    return it == resources.end() ? nullptr : &it->second;
}
