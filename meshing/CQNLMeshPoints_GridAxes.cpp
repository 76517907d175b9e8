// The raster of a range image measured line by line. Three successive points of one bent scan
// line span the plane of that line, so the normals of such triples agree on the direction across
// the lines; the direction along the lines and the point step follow from the same triples.
// Clouds that show no bent line (flat scans, points out of scan order) are left to the lattice
// search of CQNLMeshPoints.cpp.

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/CQNLRandom.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "meshing/CQNLMeshPoints.h"
#include "objects/CObjPtCloud.h"

namespace {

constexpr int kMinPoints = 13;
constexpr int kMaxSamples = 1000;
constexpr float kDirectionCell = 0.05f;
constexpr float kDirectionRadius = 0.01f;
// Index of the first point on both axes, so that points before it keep positive positions.
constexpr double kOriginIndex = 10000.0;

struct Vec {
    float x, y, z;
};

Vec Sub(const CQNLPt& a, const CQNLPt& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec Minus(const Vec& a, const Vec& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
float Dot(const Vec& a, const Vec& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec Cross(const Vec& a, const Vec& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Length(const Vec& a)
{
    return std::sqrt(Dot(a, a));
}
// The unit vector of a; false for a zero vector.
bool Unit(Vec& a)
{
    const float len = Length(a);
    if (!(len > 0.0f))
        return false;
    a = {a.x / len, a.y / len, a.z / len};
    return true;
}

// The two steps of the triple starting at point c.
void Steps(const std::vector<CQNLPt>& points, int c, Vec& a, Vec& b)
{
    a = Sub(points[static_cast<size_t>(c) + 1], points[static_cast<size_t>(c)]);
    b = Sub(points[static_cast<size_t>(c) + 2], points[static_cast<size_t>(c) + 1]);
}

// A position on one axis: truncated, then rounded up from a fraction of one half. -1 when it
// does not fit a 16-bit raster.
long long AxisIndex(double value)
{
    if (!(value >= 0.0 && value < 65536.0 + kOriginIndex))
        return -1;
    long long index = static_cast<long long>(value);
    if (value - static_cast<double>(index) >= 0.5)
        ++index;
    return index;
}

} // namespace

int CQNLMeshPoints::FindGridAxes(CObjPtCloud* cloud, float* first, float* second)
{
    const std::vector<CQNLPt>& points = cloud->m_Points;
    const int n = static_cast<int>(points.size());
    if (n < kMinPoints)
        return -1;
    const float d = cloud->GetAvgPointDistance();
    const float longest = 1.5f * d;
    Vec d0 = Sub(points.back(), points.front());
    if (!Unit(d0))
        d0 = {0, 0, 0};

    // Normals of short bent triples, oriented along the first-to-last direction.
    CObjPtCloud directions;
    std::vector<int> starts;
    CQNLRandom random(n - 3, n);
    const int samples = std::min(n - 3, kMaxSamples);
    for (int s = 0; s < samples; ++s) {
        const int c = random.Next();
        Vec a, b;
        Steps(points, c, a, b);
        const float la = Length(a), lb = Length(b);
        if (la > longest || lb > longest || std::fabs(Dot(a, b)) > 0.99f * la * lb)
            continue;
        Vec t = Cross(a, b);
        if (!Unit(t))
            continue;
        if (Dot(t, d0) < 0.0f)
            t = {-t.x, -t.y, -t.z};
        CQNLPt p;
        p.x = t.x, p.y = t.y, p.z = t.z;
        p.state = static_cast<int>(starts.size());
        directions.AddPoint(p);
        starts.push_back(c);
    }
    if (starts.empty())
        return -1;

    // The most frequent direction (the later of equal counts).
    directions.CalcBoundingBox();
    directions.UpdateGrid(kDirectionCell);
    const CQNLCloudGrid* grid = directions.GetGrid();
    std::vector<CQNLPt*> near;
    int best = 0, bestCount = -1;
    for (int i = 0; i < static_cast<int>(starts.size()); ++i) {
        const CQNLPt& t = directions.m_Points[static_cast<size_t>(i)];
        near.clear();
        const int count = grid->GetPointsInRadius(t.x, t.y, t.z, near, kDirectionRadius);
        if (count >= bestCount) {
            best = i;
            bestCount = count;
        }
    }
    const CQNLPt& peak = directions.m_Points[static_cast<size_t>(best)];
    const Vec N{peak.x, peak.y, peak.z};

    // Along the lines: away from the bend, perpendicular to the across direction; the step is
    // the mean length of the first step along it.
    near.clear();
    grid->GetPointsInRadius(N.x, N.y, N.z, near, kDirectionRadius);
    Vec V{0, 0, 0};
    double stepSum = 0.0;
    int used = 0;
    for (const CQNLPt* q : near) {
        Vec a, b;
        Steps(points, starts[static_cast<size_t>(q->state)], a, b);
        Vec w = Cross(N, Minus(b, a));
        if (!Unit(w))
            continue;
        if (Dot(w, a) > 0.0f)
            w = {-w.x, -w.y, -w.z};
        V = {V.x + w.x, V.y + w.y, V.z + w.z};
        stepSum += std::fabs(Dot(w, a));
        ++used;
    }
    const float step = used ? static_cast<float>(stepSum / used) : 0.0f;
    if (!Unit(V) || !(step > 0.0f))
        return -1;
    first[0] = N.x / step, first[1] = N.y / step, first[2] = N.z / step;
    second[0] = V.x / step, second[1] = V.y / step, second[2] = V.z / step;
    return 0;
}

bool CQNLMeshPoints::IndicesFromAxes(CObjPtCloud* cloud, const float* first, const float* second)
{
    std::vector<CQNLPt>& points = cloud->m_Points;
    const Vec A{first[0], first[1], first[2]}, B{second[0], second[1], second[2]};
    std::vector<long long> cols(points.size()), rows(points.size());
    size_t off = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const Vec e = Sub(points[i], points[0]);
        const double u = Dot(A, e) + kOriginIndex, v = Dot(B, e) + kOriginIndex;
        cols[i] = AxisIndex(u);
        rows[i] = AxisIndex(v);
        if (cols[i] < 0 || rows[i] < 0)
            return false;
        if (std::fabs(u - static_cast<double>(cols[i])) > 0.25 || std::fabs(v - static_cast<double>(rows[i])) > 0.25)
            ++off;
    }
    // Axes that do not explain the points (unequal steps across and along the lines).
    if (off > points.size() / 10)
        return false;
    const auto [minCol, maxCol] = std::minmax_element(cols.begin(), cols.end());
    const auto [minRow, maxRow] = std::minmax_element(rows.begin(), rows.end());
    const long long width = *maxCol - *minCol + 1, height = *maxRow - *minRow + 1;
    if (width >= 65536 || height >= 65536)
        return false;
    for (size_t i = 0; i < points.size(); ++i)
        points[i].state = static_cast<int>(((rows[i] - *minRow) << 16) | (cols[i] - *minCol));
    cloud->m_nScanId = static_cast<int>((height << 16) | width);
    return true;
}

int CQNLMeshPoints::CalcPixelIndices(CObjPtCloud* cloud, float& spacing)
{
    for (CQNLPt& p : cloud->m_Points)
        p.state = 0;
    if (cloud->GetNumPoints() < kMinPoints)
        return -1;
    cloud->CalcBoundingBox();
    float first[3], second[3];
    if (FindGridAxes(cloud, first, second) == 0 && IndicesFromAxes(cloud, first, second)) {
        spacing = cloud->GetAvgPointDistance();
        return 0;
    }
    return CalcLatticeIndices(cloud, spacing);
}
