#include "meshing/CQNLMeshPoints.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "fitting/CCalcFitPlane.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "objects/CObjPtCloud.h"
#include "objects/primitives/PrimitiveSupport.h"

namespace {

constexpr int kMaxSamples = 4000;
constexpr int kAngleBins = 90; // 2 degrees each over [0, pi)
constexpr float kConeHalfWidth = 15.0f * QnlPrimitive::kPi / 180.0f;

float Dot(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Direction angle of an in-plane offset, folded into [0, pi).
float FoldedAngle(float x, float y)
{
    float a = std::atan2(y, x);
    if (a < 0.0f)
        a += QnlPrimitive::kPi;
    if (a >= QnlPrimitive::kPi)
        a -= QnlPrimitive::kPi;
    return a;
}

// Distance of two folded angles on the half circle.
float AngleGap(float a, float b)
{
    const float d = std::fabs(a - b);
    return std::min(d, QnlPrimitive::kPi - d);
}

// The most frequent folded angle: peak of a histogram smoothed over three bins, refined to
// the mean of the angles within the cone around it.
float PeakAngle(const std::vector<float>& angles)
{
    std::vector<int> bins(kAngleBins, 0);
    for (float a : angles)
        ++bins[std::min(kAngleBins - 1, static_cast<int>(a / QnlPrimitive::kPi * kAngleBins))];
    int best = 0, bestCount = -1;
    for (int b = 0; b < kAngleBins; ++b) {
        const int count = bins[(b + kAngleBins - 1) % kAngleBins] + 2 * bins[b] + bins[(b + 1) % kAngleBins];
        if (count > bestCount) {
            best = b;
            bestCount = count;
        }
    }
    const float centre = (static_cast<float>(best) + 0.5f) * QnlPrimitive::kPi / kAngleBins;
    double sum = 0.0;
    int n = 0;
    for (float a : angles)
        if (AngleGap(a, centre) < kConeHalfWidth) {
            // Unfold next to the centre before averaging.
            float u = a;
            if (u - centre > QnlPrimitive::kPi / 2)
                u -= QnlPrimitive::kPi;
            else if (centre - u > QnlPrimitive::kPi / 2)
                u += QnlPrimitive::kPi;
            sum += u;
            ++n;
        }
    return n ? static_cast<float>(sum / n) : centre;
}

// The raster offsets of one direction: 3-D offsets, turned to point along the direction.
struct Cluster {
    std::vector<std::array<float, 3>> offsets;
    float mean[3] = {0, 0, 0};
    float spread[3] = {0, 0, 0}; // main direction of the offsets' variation
    float variance = 0.0f;

    void Analyse()
    {
        const float n = static_cast<float>(offsets.size());
        for (const auto& o : offsets)
            for (int k = 0; k < 3; ++k)
                mean[k] += o[k] / n;
        float c[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
        for (const auto& o : offsets)
            for (int r = 0; r < 3; ++r)
                for (int s = 0; s < 3; ++s)
                    c[3 * r + s] += (o[r] - mean[r]) * (o[s] - mean[s]) / n;
        // Power iteration for the largest eigenvector of the covariance.
        float v[3] = {1, 1, 1};
        for (int it = 0; it < 50; ++it) {
            float w[3];
            for (int r = 0; r < 3; ++r)
                w[r] = c[3 * r] * v[0] + c[3 * r + 1] * v[1] + c[3 * r + 2] * v[2];
            const float len = std::sqrt(Dot(w, w));
            if (!(len > 0.0f))
                return;
            for (int r = 0; r < 3; ++r)
                v[r] = w[r] / len;
            variance = len;
        }
        std::copy(v, v + 3, spread);
    }
};

} // namespace

int CQNLMeshPoints::CalcLatticeIndices(CObjPtCloud* cloud, float& spacing)
{
    std::vector<CQNLPt>& points = cloud->m_Points;
    const int n = static_cast<int>(points.size());
    if (n < 4)
        return -1;
    cloud->CalcBoundingBox();
    const float d = cloud->GetAvgPointDistance();
    if (!(d > 0.0f))
        return -1;
    cloud->UpdateGrid(2.0f * d);
    CQNLCloudGrid* grid = cloud->GetGrid();

    // First guess of the viewing direction: the direction of least spread of the cloud.
    std::vector<CQNLPt*> all(points.size());
    for (size_t i = 0; i < points.size(); ++i)
        all[i] = &points[i];
    CCalcFitPlane fit;
    float centre[3], w[3];
    if (fit.FitPlanePtrs(all, centre, w) != 0)
        return -1;
    float u[3], v[3];
    QnlPrimitive::FrameOfDirection(w, u, v);

    // For each sample, the offset to its nearest neighbour whose in-plane direction lies
    // outside the excluded cone (none excluded when excluded < 0).
    const int samples = std::min(n, kMaxSamples);
    auto nearestOffsets = [&](float excluded, Cluster& cluster, std::vector<float>& angles) {
        std::vector<CQNLPt*> near;
        for (int k = 0; k < samples; ++k) {
            const CQNLPt& p = points[static_cast<size_t>(static_cast<long long>(k) * n / samples)];
            near.clear();
            grid->GetPointsInRadius(p.x, p.y, p.z, near, 2.5f * d);
            const CQNLPt* best = nullptr;
            float bestD = 0.0f, bestAngle = 0.0f;
            for (const CQNLPt* q : near) {
                const float o[3] = {q->x - p.x, q->y - p.y, q->z - p.z};
                const float dist = Dot(o, o);
                if (q == &p || dist <= 1e-12f * d * d)
                    continue;
                const float a = FoldedAngle(Dot(o, u), Dot(o, v));
                if (excluded >= 0.0f && AngleGap(a, excluded) < 2.0f * kConeHalfWidth)
                    continue;
                if (!best || dist < bestD) {
                    best = q;
                    bestD = dist;
                    bestAngle = a;
                }
            }
            if (best) {
                angles.push_back(bestAngle);
                cluster.offsets.push_back({best->x - p.x, best->y - p.y, best->z - p.z});
            }
        }
    };
    // Keeps the offsets within the cone around the angle, turned along its direction.
    auto keepCone = [&](Cluster& cluster, const std::vector<float>& angles, float angle) {
        const float dir[3] = {std::cos(angle) * u[0] + std::sin(angle) * v[0],
                              std::cos(angle) * u[1] + std::sin(angle) * v[1],
                              std::cos(angle) * u[2] + std::sin(angle) * v[2]};
        std::vector<std::array<float, 3>> kept;
        for (size_t i = 0; i < angles.size(); ++i)
            if (AngleGap(angles[i], angle) < kConeHalfWidth) {
                std::array<float, 3> o = cluster.offsets[i];
                if (Dot(o.data(), dir) < 0.0f)
                    o = {-o[0], -o[1], -o[2]};
                kept.push_back(o);
            }
        cluster.offsets.swap(kept);
    };
    Cluster first, second;
    std::vector<float> angles1, angles2;
    nearestOffsets(-1.0f, first, angles1);
    if (angles1.empty())
        return -1;
    const float theta1 = PeakAngle(angles1);
    keepCone(first, angles1, theta1);
    nearestOffsets(theta1, second, angles2);
    if (angles2.size() < angles1.size() / 10 + 1)
        return -1;
    const float theta2 = PeakAngle(angles2);
    keepCone(second, angles2, theta2);
    if (first.offsets.empty() || second.offsets.empty())
        return -1;
    first.Analyse();
    second.Analyse();

    // Along the viewing direction the offsets of one raster direction vary only by the height
    // steps of the surface: their main direction of variation is the viewing direction. A flat
    // scan shows no variation; its viewing direction is normal to both raster directions.
    const float flat = 1e-4f * d * d;
    float view[3] = {0, 0, 0};
    for (const Cluster* c : {&first, &second})
        if (c->variance > flat) {
            const float sign = Dot(c->spread, w) < 0.0f ? -1.0f : 1.0f;
            for (int k = 0; k < 3; ++k)
                view[k] += sign * c->variance * c->spread[k];
        }
    if (Dot(view, view) == 0.0f) {
        view[0] = first.mean[1] * second.mean[2] - first.mean[2] * second.mean[1];
        view[1] = first.mean[2] * second.mean[0] - first.mean[0] * second.mean[2];
        view[2] = first.mean[0] * second.mean[1] - first.mean[1] * second.mean[0];
    }
    if (m_pMath->Normalize(view[0], view[1], view[2]) != 0)
        return -1;
    QnlPrimitive::FrameOfDirection(view, u, v);

    // Lattice vectors in the image plane and each point's lattice coordinates.
    const float A[2] = {Dot(first.mean, u), Dot(first.mean, v)};
    const float B[2] = {Dot(second.mean, u), Dot(second.mean, v)};
    const double det = static_cast<double>(A[0]) * B[1] - static_cast<double>(A[1]) * B[0];
    if (!(std::fabs(det) > 1e-6 * d * d))
        return -1;
    const float origin[2] = {Dot(&points[0].x, u), Dot(&points[0].x, v)};
    std::vector<long long> cols(points.size()), rows(points.size());
    int off = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const double x = Dot(&points[i].x, u) - origin[0], y = Dot(&points[i].x, v) - origin[1];
        const double alpha = (x * B[1] - y * B[0]) / det, beta = (A[0] * y - A[1] * x) / det;
        if (!(std::fabs(alpha) < 1e9 && std::fabs(beta) < 1e9))
            return -1;
        cols[i] = std::llround(alpha);
        rows[i] = std::llround(beta);
        if (std::fabs(alpha - cols[i]) > 0.25 || std::fabs(beta - rows[i]) > 0.25)
            ++off;
    }
    if (off > n / 10)
        return -1;
    const long long minCol = *std::min_element(cols.begin(), cols.end());
    const long long minRow = *std::min_element(rows.begin(), rows.end());
    const long long numCols = *std::max_element(cols.begin(), cols.end()) - minCol + 1;
    const long long numRows = *std::max_element(rows.begin(), rows.end()) - minRow + 1;
    if (numCols >= 65536 || numRows >= 65536)
        return -1;
    for (size_t i = 0; i < points.size(); ++i)
        points[i].state = static_cast<int>(((rows[i] - minRow) << 16) | (cols[i] - minCol));
    cloud->m_nScanId = static_cast<int>((numRows << 16) | numCols);
    spacing = d;
    return 0;
}
