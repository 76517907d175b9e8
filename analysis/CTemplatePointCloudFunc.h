#pragma once
// Numeric routines over a curvature cloud of point type P: filling it from a workspace
// cloud, the plane fit of a neighbourhood, normals and curvature by normal variation, the
// smoothing of curvature values and the curvature tensor of one point (principal curvatures).
//
// P offers float x, y, z, nx, ny, nz and a constructor P(x, y, z) that sets the type's own
// defaults. CalcNormalsAndCurvature and SmoothCurvature further need a float curvature
// (-1 = none) and a neighbour list std::vector<P*> neighbours; CalcCurvatureTensor a float
// angle key. A normal whose nx is below -5 marks a point without normal (written as -10).
// The per-point loops run in parallel; every point's result is the one of the serial loop,
// and sums are formed in point order, so results do not depend on the number of threads.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <omp.h>

#include "analysis/CPointCloud.h"
#include "analysis/CurvatureServices.h"
#include "core/model/CQNLBase.h"
#include "core/services/CQNLMonitor.h"
#include "objects/CObjPointCloud.h"
#include "objects/CQNLPoint.h"

template <class P>
class CTemplatePointCloudFunc : public CQNLBase {
public:
    CTemplatePointCloudFunc() = default;
    ~CTemplatePointCloudFunc() override = default;

    // Appends one new P per source point, in order, and recomputes the target's box.
    void CreatePointCloud(const CObjPointCloud* source, CPointCloud<P>* target)
    {
        target->m_Points.reserve(target->m_Points.size() + source->m_Points.size());
        for (const CQNLPoint* q : source->m_Points)
            target->m_Points.push_back(new P(q->x, q->y, q->z));
        target->CalcBoundingBox();
    }

    // Least-squares plane of the points: centroid (single precision mean) and the unit normal
    // (left singular vector of the smallest singular value of the double scatter matrix; its
    // sign is what the decomposition gives). Callers pass at least 3 points.
    void FitPlane(const std::vector<P*>& points, float* centroid, float* normal) const
    {
        QnlCurv::FitPlaneSvd(static_cast<int>(points.size()), [&](int i, float* c) {
            c[0] = points[i]->x;
            c[1] = points[i]->y;
            c[2] = points[i]->z;
        }, centroid, normal);
    }

    // Mean change of the unit normal per unit distance between the point and its neighbours
    // with a normal and a squared distance above minDist2 (which skips the point itself).
    // Opposite normals count as the same line. 0 with the value, or 1 and -1 without any
    // usable neighbour.
    int EstimateCurvature(const std::vector<P*>& neighbours, const P& point, float minDist2, float& curvature) const
    {
        float sum = 0.0f;
        int count = 0;
        for (const P* q : neighbours) {
            if (q->nx < -5.0f)
                continue;
            const float dx = point.x - q->x, dy = point.y - q->y, dz = point.z - q->z;
            const float d2 = dx * dx + dy * dy + dz * dz;
            if (d2 <= minDist2)
                continue;
            float ex = point.nx - q->nx, ey = point.ny - q->ny, ez = point.nz - q->nz;
            float e = ex * ex + ey * ey + ez * ez;
            if (e > 2.0f) {
                ex = point.nx + q->nx;
                ey = point.ny + q->ny;
                ez = point.nz + q->nz;
                e = ex * ex + ey * ey + ez * ez;
            }
            sum += std::sqrt(e / d2);
            ++count;
        }
        if (count == 0) {
            curvature = -1.0f;
            return 1;
        }
        curvature = sum / static_cast<float>(count);
        return 0;
    }

    // Normal (plane fit of the neighbours within r) and curvature (EstimateCurvature) of every
    // point; the neighbour lists stay in the points for SmoothCurvature. A grid of cell size
    // 2.01 r is reused when its cell size is within 1 %; the grid is deleted afterwards.
    void CalcNormalsAndCurvature(CPointCloud<P>* cloud, float r)
    {
        const int timer = m_pMonitor->StartTimer();
        QnlCurv::Status("Calculating normals");
        const float a = 2.01f * r;
        CPointCloudHashGrid<P>* grid = cloud->GetHashGrid();
        if (!grid || !(0.99 * grid->GetCellSize() <= a && a <= 1.01 * grid->GetCellSize()))
            grid = cloud->CreateHashGrid(a);
        const int n = cloud->GetNumPoints();
        std::vector<P*>& pts = cloud->m_Points;
        long long total = 0;
        int notEnough = 0, onePlane = 0;
        const bool runs = grid->HasListIndices();
        m_Runs.Start(runs ? cloud : nullptr, n);
        QnlCurv::ForBlocks(n, [&](int i, long long& sumN, int& cntA, int& cntB) {
            // The query fills scratch lists (points and their positions); the point's own list
            // then takes the points at their final length, one allocation of the right size.
            // The places of the points in the list go to the thread's run store.
            thread_local std::vector<P*> list;
            thread_local std::vector<float> xyz;
            P* p = pts[i];
            list.clear();
            xyz.clear();
            if (runs) {
                std::vector<int>& store = m_Runs.Store();
                m_Runs.Begin(i, store.size());
                grid->FindNeighbours(p->x, p->y, p->z, list, r, &xyz, &store);
            } else {
                grid->FindNeighbours(p->x, p->y, p->z, list, r, &xyz);
            }
            p->neighbours.assign(list.begin(), list.end());
            sumN += static_cast<long long>(list.size());
            SetPlaneNormal(p, xyz, r, cntA, cntB);
        }, total, notEnough, onePlane);
        QnlCurv::Progress(0);
        m_pMonitor->LogFormat("Average neighbours per point: %f\n", n > 0 ? static_cast<double>(total) / n : 0.0);
        cloud->DeleteHashGrid();

        QnlCurv::Status("Calculating curvature");
        const float minDist2 = (r / 100.0f) * (r / 100.0f);
        // The estimate reads only positions and normals, so each point's value can go straight
        // into it; the sum of the valid values is then formed in point order.
        std::vector<float> values(static_cast<size_t>(n));
        QnlCurv::ForPoints(n, [&](int i) {
            P* p = pts[i];
            float value = -1.0f;
            if (!(p->nx < -5.0f) && EstimateCurvature(p->neighbours, *p, minDist2, value) != 0)
                value = -1.0f;
            p->curvature = values[i] = value;
        });
        int valid = 0;
        float sum = 0.0f;
        for (const float value : values)
            if (value >= 0.0f) {
                ++valid;
                sum += value;
            }
        QnlCurv::Progress(0);
        LogCurvatureCounts(n, notEnough, onePlane, valid, sum);
        m_pMonitor->LogElapsed(timer, "*** Calculate Curvature");
    }

    // Normal of every point from the points within r (kept only while the point is worked on)
    // and curvature |H| of the quadric fitted to them (QuadricCurvature), -1 where either
    // fails. smallest and largest start at 0 and take the valid values. The hash grid (cell
    // size 2.01 r) is always rebuilt and stays with the cloud.
    void CalcNormalsAndQuadricCurvature(CPointCloud<P>* cloud, float r, float& smallest, float& largest)
    {
        const int timer = m_pMonitor->StartTimer();
        QnlCurv::Status("Calculating normals");
        cloud->DeleteHashGrid();
        const CPointCloudHashGrid<P>* grid = cloud->CreateHashGrid(2.01f * r);
        const int n = cloud->GetNumPoints();
        std::vector<P*>& pts = cloud->m_Points;
        long long unused = 0;
        int notEnough = 0, onePlane = 0;
        QnlCurv::ForBlocks(n, [&](int i, long long&, int& cntA, int& cntB) {
            thread_local std::vector<P*> list;
            thread_local std::vector<float> xyz;
            P* p = pts[i];
            list.clear();
            xyz.clear();
            grid->FindNeighbours(p->x, p->y, p->z, list, r, &xyz);
            SetPlaneNormal(p, xyz, r, cntA, cntB);
        }, unused, notEnough, onePlane);
        QnlCurv::Progress(0);
        QnlCurv::Status("Calculating curvature");
        int dummyA = 0, dummyB = 0;
        QnlCurv::ForBlocks(n, [&](int i, long long&, int&, int&) {
            thread_local std::vector<P*> list;
            P* p = pts[i];
            p->curvature = -1.0f;
            if (p->nx < -5.0f)
                return;
            list.clear();
            grid->FindNeighbours(p->x, p->y, p->z, list, r);
            float H, K, k1, k2;
            if (QuadricCurvature(*p, list, H, K, k1, k2) == 0)
                p->curvature = std::fabs(H);
        }, unused, dummyA, dummyB);
        smallest = 0.0f;
        largest = 0.0f;
        int valid = 0;
        float sum = 0.0f;
        for (const P* p : pts)
            if (p->curvature >= 0.0f) {
                smallest = std::min(smallest, p->curvature);
                largest = std::max(largest, p->curvature);
                ++valid;
                sum += p->curvature;
            }
        QnlCurv::Progress(0);
        LogCurvatureCounts(n, notEnough, onePlane, valid, sum);
        m_pMonitor->LogElapsed(timer, "*** Calculate Curvature");
        QnlCurv::Status("Ready");
    }

    // Least-squares quadric w = A u^2 + B uv + C v^2 + D u + E v in the frame of p's normal
    // through the listed points that have a normal (p itself adds a zero row): mean curvature
    // H, Gaussian curvature K and the principal curvatures of larger (k1) and smaller (k2)
    // magnitude. 0, or -1 (outputs -1) with fewer than 6 listed or used points, an unusable
    // normal or a singular system.
    int QuadricCurvature(const P& p, const std::vector<P*>& list, float& H, float& K, float& k1, float& k2) const
    {
        H = K = k1 = k2 = -1.0f;
        float R[9];
        if (list.size() < 6 || QnlCurv::NormalFrame(&p.nx, R) != 0)
            return -1;
        float M[25] = {}, rhs[5] = {};
        int used = 0;
        for (const P* q : list) {
            if (q->nx < -5.0f)
                continue;
            const float d[3] = {q->x - p.x, q->y - p.y, q->z - p.z};
            const float u = R[0] * d[0] + R[1] * d[1] + R[2] * d[2];
            const float v = R[3] * d[0] + R[4] * d[1] + R[5] * d[2];
            const float w = R[6] * d[0] + R[7] * d[1] + R[8] * d[2];
            const float row[5] = {u * u, u * v, v * v, u, v};
            for (int a = 0; a < 5; ++a) {
                for (int b = 0; b < 5; ++b)
                    M[5 * b + a] += row[a] * row[b];
                rhs[a] += row[a] * w;
            }
            ++used;
        }
        if (used <= 5 || QnlCurv::SolveSmall(5, M, rhs) != 0)
            return -1;
        const float A = rhs[0], B = rhs[1], C = rhs[2], D = rhs[3], E = rhs[4];
        const float g = 1.0f + D * D + E * E;
        H = (A * (1.0f + E * E) + C * (1.0f + D * D) - B * D * E) / std::pow(g, 1.5f);
        K = (4.0f * A * C - B * B) / (g * g);
        const float root = std::sqrt(H * H - K);
        const float a = std::fabs(H + root), b = std::fabs(H - root);
        k1 = std::max(a, b);
        k2 = std::min(a, b);
        return 0;
    }

private:
    // The normal of p from the positions xyz (x, y, z each) of the points within r: marked
    // missing (-10) with fewer than 6 points (counted in notEnough) or when none lies farther
    // than r / 500 from their plane (counted in onePlane). The plane is FitPlane's.
    void SetPlaneNormal(P* p, const std::vector<float>& xyz, float r, int& notEnough, int& onePlane) const
    {
        const int count = static_cast<int>(xyz.size() / 3);
        if (count < 6) {
            p->nx = -10.0f;
            ++notEnough;
            return;
        }
        const float tol = r / 500.0f;
        float c[3], m[3];
        QnlCurv::FitPlaneScatter(count, xyz.data(), c, m);
        const float mc = m[0] * c[0] + m[1] * c[1] + m[2] * c[2];
        for (int k = 0; k < count; ++k) {
            const float* q = xyz.data() + 3 * k;
            if (std::fabs(m[0] * q[0] + m[1] * q[1] + m[2] * q[2] - mc) > tol) {
                p->nx = m[0];
                p->ny = m[1];
                p->nz = m[2];
                return;
            }
        }
        p->nx = -10.0f;
        ++onePlane;
    }

    // One smoothing step of a point with `count` neighbours whose values value(k) gives, in
    // list order: the mean of the valid (>= 0) ones when the list and the valid ones number at
    // least 6 each, otherwise the point's own value.
    template <class Value>
    static float SmoothedValue(float own, size_t count, Value&& value)
    {
        if (count < 6)
            return own;
        float sum = 0.0f;
        int valid = 0;
        for (size_t k = 0; k < count; ++k) {
            const float v = value(k);
            if (v >= 0.0f) {
                sum += v;
                ++valid;
            }
        }
        return valid >= 6 ? sum / static_cast<float>(valid) : own;
    }

    // Every point's neighbour list as positions in the point list, one run per point (start
    // has n + 1 entries). Lists shorter than 6 are left empty: smoothing keeps those points.
    struct NeighbourIndices {
        std::vector<size_t> start;
        std::vector<int> index;
    };

    // Fills indices for the smoothing passes, which then read the values from one array in
    // place of chasing every neighbour's record in every pass. A neighbour's position is found
    // by writing each point's own position into its curvature field for the moment (as bits;
    // values holds the curvatures and they are written back); a list that refers to a point
    // outside the cloud makes the indices unusable (false), and the passes then read the records.
    static bool IndexNeighbours(std::vector<P*>& pts, const std::vector<float>& values, NeighbourIndices& indices)
    {
        const int n = static_cast<int>(pts.size());
        indices.start.assign(static_cast<size_t>(n) + 1, 0);
        for (int i = 0; i < n; ++i) {
            const size_t count = pts[i]->neighbours.size();
            indices.start[i + 1] = indices.start[i] + (count >= 6 ? count : 0);
        }
        indices.index.resize(indices.start[n]);
        for (int i = 0; i < n; ++i)
            std::memcpy(&pts[i]->curvature, &i, sizeof i);
        std::vector<char> foreign(static_cast<size_t>(n), 0);
        QnlCurv::ForPoints(n, [&](int i) {
            const size_t first = indices.start[i], count = indices.start[i + 1] - first;
            for (size_t k = 0; k < count; ++k) {
                const P* q = pts[i]->neighbours[k];
                int j;
                std::memcpy(&j, &q->curvature, sizeof j);
                if (j < 0 || j >= n || pts[j] != q) {
                    foreign[i] = 1;
                    return;
                }
                indices.index[first + k] = j;
            }
        });
        for (int i = 0; i < n; ++i)
            pts[i]->curvature = values[i];
        return std::find(foreign.begin(), foreign.end(), 1) == foreign.end();
    }

    // The neighbour lists of the last CalcNormalsAndCurvature as places in the point list, as
    // the grid's queries gave them: each thread appends its points' runs to its own store
    // (kept with its capacity from call to call), a point records where its run starts.
    class NeighbourRuns {
    public:
        // Forgets the runs; cloud null keeps none.
        void Start(const CPointCloud<P>* cloud, int n)
        {
            m_pCloud = cloud;
            m_Stores.resize(static_cast<size_t>(std::max(1, omp_get_max_threads())));
            for (auto& store : m_Stores)
                store.clear();
            m_Owner.assign(cloud ? static_cast<size_t>(n) : 0, 0);
            m_First.assign(cloud ? static_cast<size_t>(n) : 0, 0);
        }
        // The calling thread's store.
        std::vector<int>& Store() { return m_Stores[static_cast<size_t>(omp_get_thread_num())]; }
        void Begin(int i, size_t first)
        {
            m_Owner[i] = omp_get_thread_num();
            m_First[i] = first;
        }
        const int* Run(int i) const { return m_Stores[m_Owner[i]].data() + m_First[i]; }
        // Whether the runs are those of this cloud's present neighbour lists (every list
        // checked, entry by entry, on all threads).
        bool Match(const CPointCloud<P>* cloud, const std::vector<P*>& pts) const
        {
            const int n = static_cast<int>(pts.size());
            if (!m_pCloud || m_pCloud != cloud || m_First.size() != pts.size())
                return false;
            long long unused = 0;
            int wrong = 0, dummy = 0;
            QnlCurv::ForBlocks(n, 1, [&](int i, long long&, int& bad, int&) {
                const std::vector<P*>& list = pts[i]->neighbours;
                const std::vector<int>& store = m_Stores[m_Owner[i]];
                if (m_First[i] + list.size() > store.size()) {
                    ++bad;
                    return;
                }
                const int* run = store.data() + m_First[i];
                for (size_t k = 0; k < list.size(); ++k)
                    if (run[k] < 0 || run[k] >= n || pts[run[k]] != list[k]) {
                        ++bad;
                        return;
                    }
            }, unused, wrong, dummy);
            return wrong == 0;
        }

    private:
        const CPointCloud<P>* m_pCloud = nullptr;
        std::vector<std::vector<int>> m_Stores;
        std::vector<int> m_Owner;
        std::vector<size_t> m_First;
    };
    NeighbourRuns m_Runs;

    void LogCurvatureCounts(int n, int notEnough, int onePlane, int valid, float sum) const
    {
        m_pMonitor->LogFormat("Points having not enough neigbours for nrv-calculation: %d\n", notEnough);
        m_pMonitor->LogFormat("Points having all neigbours on one plane (Scanline): %d\n", onePlane);
        m_pMonitor->LogFormat("Points where calculation of curvature failed: %d\n", n - valid - onePlane - notEnough);
        m_pMonitor->LogFormat("Average curvature (just valid points): %f\n",
                              static_cast<double>(valid > 0 ? sum / static_cast<float>(valid) : sum));
    }

public:
    // k passes: every point with at least 6 neighbours of valid curvature takes their mean
    // (reading the previous pass's values); then the range of the valid values (lowest -1,
    // highest 0 when none is valid).
    void SmoothCurvature(CPointCloud<P>* cloud, int passes, float& lowest, float& highest)
    {
        const int timer = m_pMonitor->StartTimer();
        const int n = cloud->GetNumPoints();
        std::vector<P*>& pts = cloud->m_Points;
        std::vector<float> values(static_cast<size_t>(n));
        QnlCurv::ForPoints(n, [&](int i) { values[i] = pts[i]->curvature; });
        if (passes > 0) {
            std::vector<float> next(static_cast<size_t>(n));
            // The neighbours' places in the point list: those the last normal estimate found
            // when the lists still hold them, otherwise looked up.
            NeighbourIndices indices;
            const bool kept = m_Runs.Match(cloud, pts);
            const bool indexed = kept || IndexNeighbours(pts, values, indices);
            for (int j = 1; j <= passes; ++j) {
                QnlCurv::StatusFormat("Smoothing curvature values %d/%d", j, passes);
                QnlCurv::ForPoints(n, [&](int i) {
                    const size_t count = pts[i]->neighbours.size();
                    if (kept) {
                        const int* run = m_Runs.Run(i);
                        next[i] = SmoothedValue(values[i], count, [&](size_t k) { return values[run[k]]; });
                    } else if (indexed) {
                        next[i] = SmoothedValue(values[i], indices.start[i + 1] - indices.start[i],
                                                [&](size_t k) { return values[indices.index[indices.start[i] + k]]; });
                    } else {
                        next[i] = SmoothedValue(values[i], count, [&](size_t k) { return pts[i]->neighbours[k]->curvature; });
                    }
                });
                if (indexed)
                    values.swap(next);
                else
                    for (int i = 0; i < n; ++i)
                        pts[i]->curvature = values[i] = next[i];
            }
            QnlCurv::ForPoints(n, [&](int i) { pts[i]->curvature = values[i]; });
        }
        lowest = -1.0f;
        highest = 0.0f;
        for (const float value : values) {
            if (!(value >= 0.0f))
                continue;
            lowest = lowest < 0.0f ? value : std::min(lowest, value);
            highest = std::max(highest, value);
        }
        QnlCurv::Progress(0);
        m_pMonitor->LogElapsed(timer, "*** Smooth Curvature");
    }

    // Taubin's curvature tensor at the centre (position and unit normal) from the neighbours
    // farther than minDist: k1 the principal curvature of larger magnitude, k2 the other,
    // mean their average, dir1 / dir2 their unit directions. A curvature is positive where the
    // surface bends towards the normal. The neighbour list is sorted by angle around the
    // normal (keys in the points; -1 marks an excluded point). 0, or -1 with the outputs
    // untouched (no normal, fewer than 3 usable neighbours, eigen-solver error).
    int CalcCurvatureTensor(std::vector<P*>& neighbours, const P& centre, float minDist, float& k1, float& k2,
                            float& mean, float* dir1, float* dir2) const
    {
        if (centre.nx < -5.0f)
            return -1;
        const float N[3] = {centre.nx, centre.ny, centre.nz};
        float frame[9];
        if (QnlCurv::TangentFrame(N, frame) != 0)
            return -1;
        int counted = 0;
        for (P* q : neighbours) {
            const float d[3] = {q->x - centre.x, q->y - centre.y, q->z - centre.z};
            const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            const float u = d[0] * frame[0] + d[1] * frame[1] + d[2] * frame[2];
            const float v = d[0] * frame[3] + d[1] * frame[4] + d[2] * frame[5];
            const float t = std::sqrt(u * u + v * v);
            // A neighbour straight along the normal has no angle around it: left out.
            if (len < minDist || !(t > 0.0f)) {
                q->key = -1.0f;
                continue;
            }
            float angle = std::asin(std::clamp(u / t, -1.0f, 1.0f));
            if (v < 0.0f)
                angle = static_cast<float>(M_PI) - angle;
            q->key = angle + static_cast<float>(M_PI / 2);
            ++counted;
        }
        std::stable_sort(neighbours.begin(), neighbours.end(), [](const P* a, const P* b) { return a->key < b->key; });
        if (counted < 3)
            return -1;
        const int first = static_cast<int>(neighbours.size()) - counted;
        const int last = static_cast<int>(neighbours.size()) - 1;
        std::vector<float> w(static_cast<size_t>(counted));
        float W = 0.0f;
        for (int j = first; j <= last; ++j) {
            const float prev = j == first ? neighbours[last]->key - static_cast<float>(2 * M_PI) : neighbours[j - 1]->key;
            const float next = j == last ? neighbours[first]->key + static_cast<float>(2 * M_PI) : neighbours[j + 1]->key;
            w[j - first] = next - prev;
            W += w[j - first];
        }
        float M[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
        for (int j = first; j <= last; ++j) {
            const P* q = neighbours[j];
            const float d[3] = {centre.x - q->x, centre.y - q->y, centre.z - q->z};
            const float nd = N[0] * d[0] + N[1] * d[1] + N[2] * d[2];
            float T[3] = {d[0] - nd * N[0], d[1] - nd * N[1], d[2] - nd * N[2]};
            const float tl = std::sqrt(T[0] * T[0] + T[1] * T[1] + T[2] * T[2]);
            if (!(tl > 0.0f))
                continue;
            T[0] /= tl;
            T[1] /= tl;
            T[2] /= tl;
            const float kappa = -2.0f * nd / (d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            const float f = w[j - first] / W * kappa;
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    M[3 * c + r] += f * T[r] * T[c];
        }
        return QnlCurv::PrincipalFromTensor(M, N, k1, k2, mean, dir1, dir2);
    }
};
