#include "fitting/minmax/CBoundingElements.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>

#include "core/math/CMathFloatVector.h"
#include "core/services/CQNLMonitor.h"
#include "fitting/minmax/CSimplexRowGeneration.h"
#include "objects/CObjPointCloud.h"

CBoundingElements::CBoundingElements() = default;

bool CBoundingElements::Prepare(CObjPointCloud* cloud)
{
    if (cloud == nullptr)
        return false;
    m_fTolerance = static_cast<float>(0.01 * static_cast<double>(cloud->GetAvgPointDistance()));
    return cloud->GetNumPoints() >= 3;
}

int CBoundingElements::FitOuterCircle(CObjPointCloud* cloud, float* normal, float* centre, float* radius)
{
    return FitCircle(cloud, true, normal, centre, radius);
}

int CBoundingElements::FitInnerCircle(CObjPointCloud* cloud, float* normal, float* centre, float* radius)
{
    return FitCircle(cloud, false, normal, centre, radius);
}

int CBoundingElements::FitCircle(CObjPointCloud* cloud, bool outer, float* normal, float* centre, float* radius)
{
    const char* which = outer ? "outer" : "inner";
    m_pMonitor->LogFormat("**Start fit %s circle**\n", which);
    if (!Prepare(cloud))
        return 1;
    const int n = cloud->GetNumPoints();
    CMathFloatVector uv(2 * n);
    float planeNormal[3] = {0, 0, 1}, planeCentre[3] = {0, 0, 0};
    if (m_FitMath.ProjectPtrsToPlane2D(cloud, &uv, planeNormal, planeCentre) != 0)
        return 1; // no plane through the points
    double su = 0.0, sv = 0.0;
    for (int k = 0; k < n; ++k) {
        su += uv[2 * k];
        sv += uv[2 * k + 1];
    }
    float c[2] = {static_cast<float>(su / n), static_cast<float>(sv / n)};
    float r = outer ? MaxDistance2D(uv, n, c[0], c[1]) : MinDistance2D(uv, n, c[0], c[1]);
    IterateCircle(uv, n, outer, c, r);
    float space[3];
    m_FitMath.PlaneToSpace(planeNormal, planeCentre, c[0], c[1], space);
    for (int i = 0; i < 3; ++i) {
        normal[i] = planeNormal[i];
        centre[i] = space[i];
    }
    *radius = r;
    m_pMonitor->LogFormat("  3D result: %6.4f  %6.4f  %6.4f  %6.4f:\n**End fit %s circle**\n", centre[0], centre[1],
                          centre[2], r, which);
    return 0;
}

float CBoundingElements::MaxDistance2D(const CMathFloatVector& uv, int n, float cx, float cy)
{
    float best = 0.0f;
    for (int k = 0; k < n; ++k) {
        const float dx = uv[2 * k] - cx, dy = uv[2 * k + 1] - cy;
        best = std::max(best, dx * dx + dy * dy);
    }
    return std::sqrt(best);
}

float CBoundingElements::MinDistance2D(const CMathFloatVector& uv, int n, float cx, float cy)
{
    float best = FLT_MAX;
    for (int k = 0; k < n; ++k) {
        const float dx = uv[2 * k] - cx, dy = uv[2 * k + 1] - cy;
        best = std::min(best, dx * dx + dy * dy);
    }
    return std::sqrt(best);
}

void CBoundingElements::CircleStartItems(const CMathFloatVector& uv, int n, bool outer, const float* c,
                                         std::vector<int>& items)
{
    // The eight octants around the centre, each giving its farthest (outer) or nearest (inner)
    // point and its points of the smallest and the largest angle. The widest gap between the
    // directions of these points is the widest gap of all points, so the inner program on them
    // is bounded exactly when the full one is.
    constexpr int kOctants = 8;
    int extreme[kOctants], first[kOctants], last[kOctants];
    float extremeD[kOctants];
    std::fill(extreme, extreme + kOctants, -1);
    // Within an octant (45 degrees) b lies at a larger angle than a when a x b > 0.
    auto after = [&uv, c](int a, int b) {
        const float ax = uv[2 * a] - c[0], ay = uv[2 * a + 1] - c[1];
        const float bx = uv[2 * b] - c[0], by = uv[2 * b + 1] - c[1];
        return ax * by - ay * bx > 0.0f;
    };
    for (int k = 0; k < n; ++k) {
        const float dx = uv[2 * k] - c[0], dy = uv[2 * k + 1] - c[1];
        const float d = dx * dx + dy * dy;
        const int s = (dy < 0.0f ? 4 : 0) + (dx < 0.0f ? 2 : 0) + (std::fabs(dx) < std::fabs(dy) ? 1 : 0);
        if (extreme[s] < 0) {
            extreme[s] = first[s] = last[s] = k;
            extremeD[s] = d;
            continue;
        }
        if (outer ? d > extremeD[s] : d < extremeD[s]) {
            extreme[s] = k;
            extremeD[s] = d;
        }
        if (after(k, first[s]))
            first[s] = k;
        if (after(last[s], k))
            last[s] = k;
    }
    for (int s = 0; s < kOctants; ++s)
        if (extreme[s] >= 0)
            items.insert(items.end(), {extreme[s], first[s], last[s]});
}

void CBoundingElements::IterateCircle(const CMathFloatVector& uv, int n, bool outer, float* c, float& radius)
{
    m_Simplex.SetEpsilon(m_fTolerance);
    // Variables: the centre shift (free) and the radius. Outer: every point's linearised
    // distance from the shifted centre is at most r (greater-or-equal rows (x - cx) ux +
    // (y - cy) uy + d r >= d^2), r minimised; inner: at least r, r maximised.
    CSimplexRowGeneration::Program program;
    program.variables = 3;
    program.freeCount = 2;
    program.items = n;
    program.lessEqual = !outer;
    program.objective = {0.0f, 0.0f, 0.0f, outer ? -1.0f : 1.0f};
    program.fillRows = [&uv, c](int k, float* row) {
        const float dx = c[0] - uv[2 * k], dy = c[1] - uv[2 * k + 1];
        const float d = std::sqrt(dx * dx + dy * dy);
        row[0] = d * d;
        row[1] = dx;
        row[2] = dy;
        row[3] = -d;
    };
    CSimplexRowGeneration solver(m_Simplex);
    CMathFloatVector solution(3);
    std::vector<int> start;
    float best[3] = {c[0], c[1], radius};
    m_pMonitor->LogFormat("  Simplex starting values = %6.4f  %6.4f  %6.4f:\n", c[0], c[1], radius);
    for (int step = 0; step < 10; ++step) {
        // The rows that bound the last step start this one. Should they leave the inner
        // program unbounded, the octant points of the new centre decide whether it is.
        start = solver.GetSubset();
        if (step == 0)
            CircleStartItems(uv, n, outer, c, start);
        float objective = 0.0f;
        int outcome = solver.Solve(program, start, &solution, &objective);
        if (outcome == CSimplex::kUnbounded && step > 0) {
            CircleStartItems(uv, n, outer, c, start);
            outcome = solver.Solve(program, start, &solution, &objective);
        }
        if (outcome != 0)
            break; // an unsolved step moves nothing
        c[0] += solution[0];
        c[1] += solution[1];
        radius = outer ? MaxDistance2D(uv, n, c[0], c[1]) : MinDistance2D(uv, n, c[0], c[1]);
        m_pMonitor->LogFormat("  %d: result: Center = %6.4f  %6.4f, radius = %6.4f:\n", step, c[0], c[1], radius);
        if (outer ? radius < best[2] : radius > best[2]) {
            best[0] = c[0];
            best[1] = c[1];
            best[2] = radius;
        }
    }
    c[0] = best[0];
    c[1] = best[1];
    radius = best[2];
    m_pMonitor->LogFormat("  %s result: Center = %6.4f  %6.4f, radius = %6.4f:\n", outer ? "min" : "max", c[0], c[1],
                          radius);
}

void CBoundingElements::BoxRotation(const float* angles, float* R, float* Ra, float* Rb, float* Rg)
{
    const float sa = std::sin(angles[0]), ca = std::cos(angles[0]);
    const float sb = std::sin(angles[1]), cb = std::cos(angles[1]);
    const float sg = std::sin(angles[2]), cg = std::cos(angles[2]);
    if (R) {
        const float r[9] = {cb * cg, cb * sg, -sb,
                            sa * sb * cg - ca * sg, sa * sb * sg + ca * cg, sa * cb,
                            ca * sb * cg + sa * sg, ca * sb * sg - sa * cg, ca * cb};
        std::copy(r, r + 9, R);
    }
    if (Ra) {
        const float r[9] = {0, 0, 0,
                            ca * sb * cg + sa * sg, ca * sb * sg - sa * cg, ca * cb,
                            -sa * sb * cg + ca * sg, -sa * sb * sg - ca * cg, -sa * cb};
        std::copy(r, r + 9, Ra);
    }
    if (Rb) {
        const float r[9] = {-sb * cg, -sb * sg, -cb,
                            sa * cb * cg, sa * cb * sg, -sa * sb,
                            ca * cb * cg, ca * cb * sg, -ca * sb};
        std::copy(r, r + 9, Rb);
    }
    if (Rg) {
        const float r[9] = {-cb * sg, cb * cg, 0,
                            -sa * sb * sg - ca * cg, sa * sb * cg - ca * sg, 0,
                            -ca * sb * sg + sa * cg, ca * sb * cg + sa * sg, 0};
        std::copy(r, r + 9, Rg);
    }
}

int CBoundingElements::FitEnclosingBox(CObjPointCloud* cloud, float* centre, float* angles, float* sizes)
{
    m_pMonitor->LogText("**Start fit minimum enclsoing box**\n");
    if (!Prepare(cloud))
        return 1;
    float c[3], a[3], b[3];
    InitialBox(cloud, c, a, b);
    IterateBox(cloud, c, a, b);
    for (int i = 0; i < 3; ++i) {
        centre[i] = c[i];
        angles[i] = a[i];
        sizes[i] = b[i];
    }
    m_pMonitor->LogText("**End fit enclosing box**\n");
    return 0;
}

void CBoundingElements::InitialBox(CObjPointCloud* cloud, float* centre, float* angles, float* sizes)
{
    float box[6];
    cloud->GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    for (int i = 0; i < 3; ++i) {
        centre[i] = 0.5f * (box[2 * i] + box[2 * i + 1]);
        angles[i] = 0.0f;
        sizes[i] = box[2 * i + 1] - box[2 * i];
    }
}

void CBoundingElements::TightBox(CObjPointCloud* cloud, const float* angles, float* centre, float* sizes)
{
    float R[9];
    BoxRotation(angles, R, nullptr, nullptr, nullptr);
    float lo[3] = {FLT_MAX, FLT_MAX, FLT_MAX}, hi[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (const CQNLPoint* point : cloud->m_Points) {
        float p[3];
        point->GetCoords(p[0], p[1], p[2]);
        for (int j = 0; j < 3; ++j) {
            const float q = R[3 * j] * p[0] + R[3 * j + 1] * p[1] + R[3 * j + 2] * p[2];
            lo[j] = std::min(lo[j], q);
            hi[j] = std::max(hi[j], q);
        }
    }
    // The middle of the extents in box coordinates, back in world: R^T m.
    const float m[3] = {0.5f * (lo[0] + hi[0]), 0.5f * (lo[1] + hi[1]), 0.5f * (lo[2] + hi[2])};
    for (int i = 0; i < 3; ++i) {
        centre[i] = R[i] * m[0] + R[3 + i] * m[1] + R[6 + i] * m[2];
        sizes[i] = hi[i] - lo[i];
    }
}

void CBoundingElements::BoxStartItems(CObjPointCloud* cloud, const float* angles, std::vector<int>& items)
{
    // The outermost points along the box axes and along the eight diagonals between them.
    float R[9];
    BoxRotation(angles, R, nullptr, nullptr, nullptr);
    int extreme[14];
    float value[14];
    std::fill(extreme, extreme + 14, -1);
    const int n = cloud->GetNumPoints();
    for (int i = 0; i < n; ++i) {
        float p[3];
        cloud->m_Points[static_cast<size_t>(i)]->GetCoords(p[0], p[1], p[2]);
        float q[3];
        for (int j = 0; j < 3; ++j)
            q[j] = R[3 * j] * p[0] + R[3 * j + 1] * p[1] + R[3 * j + 2] * p[2];
        float key[14] = {q[0], -q[0], q[1], -q[1], q[2], -q[2]};
        for (int corner = 0; corner < 8; ++corner)
            key[6 + corner] = (corner & 1 ? -q[0] : q[0]) + (corner & 2 ? -q[1] : q[1]) + (corner & 4 ? -q[2] : q[2]);
        for (int e = 0; e < 14; ++e)
            if (extreme[e] < 0 || key[e] > value[e]) {
                extreme[e] = i;
                value[e] = key[e];
            }
    }
    for (int e = 0; e < 14; ++e)
        if (extreme[e] >= 0)
            items.push_back(extreme[e]);
}

void CBoundingElements::BuildBoxProgram(CObjPointCloud* cloud, const float* c, const float* angles, const float* b,
                                        CSimplexRowGeneration::Program& program)
{
    // Variables: the centre shift (3), the angle shift (3), the size shift (3), all free, and
    // the volume V. Each point gives six less-or-equal rows, its linearised box coordinate
    // qj - (R dc)j + rj da + sj db + wj dg between -(bj + dbj) / 2 and (bj + dbj) / 2; the
    // equality is the linearised volume V = b0 b1 b2 + b1 b2 db0 + b0 b2 db1 + b0 b1 db2.
    program.variables = 10;
    program.freeCount = 9;
    program.items = cloud->GetNumPoints();
    program.rowsPerItem = 6;
    program.lessEqual = true;
    program.objective.assign(11, 0.0f);
    program.objective[10] = -1.0f;
    // The volume enters relative to the current one, V = b0 b1 b2 v, and the equality is scaled
    // by the mean size over b0 b1 b2: s v = s + s db0 / b0 + s db1 / b1 + s db2 / b2. Unscaled,
    // its entries (products of two sizes) would be a thousand times those of the face rows, and
    // after a pivot on it the tableau entries shrink below the solver's tolerance, which then
    // takes the program for unbounded.
    const float s = (b[0] + b[1] + b[2]) / 3.0f;
    program.equalities = {s, 0, 0, 0, 0, 0, 0, s / b[0], s / b[1], s / b[2], -s};
    std::array<float, 36> rotation;
    BoxRotation(angles, rotation.data(), rotation.data() + 9, rotation.data() + 18, rotation.data() + 27);
    const std::array<float, 3> centre = {c[0], c[1], c[2]}, sizes = {b[0], b[1], b[2]};
    program.fillRows = [cloud, rotation, centre, sizes](int i, float* rows) {
        const float *R = rotation.data(), *Ra = R + 9, *Rb = R + 18, *Rg = R + 27;
        float p[3];
        cloud->m_Points[static_cast<size_t>(i)]->GetCoords(p[0], p[1], p[2]);
        const float d[3] = {p[0] - centre[0], p[1] - centre[1], p[2] - centre[2]};
        auto times = [&d](const float* M, int j) { return M[3 * j] * d[0] + M[3 * j + 1] * d[1] + M[3 * j + 2] * d[2]; };
        for (int j = 0; j < 3; ++j) {
            const float q = times(R, j), r = times(Ra, j), s = times(Rb, j), w = times(Rg, j);
            float* upper = rows + 11 * j;
            float* lower = rows + 11 * (3 + j);
            upper[0] = 0.5f * sizes[j] - q;
            lower[0] = q + 0.5f * sizes[j];
            for (int k = 0; k < 3; ++k) {
                upper[1 + k] = R[3 * j + k];
                lower[1 + k] = -R[3 * j + k];
                upper[7 + k] = lower[7 + k] = k == j ? 0.5f : 0.0f;
            }
            upper[4] = -r, upper[5] = -s, upper[6] = -w;
            lower[4] = r, lower[5] = s, lower[6] = w;
            upper[10] = lower[10] = 0.0f;
        }
    };
}

void CBoundingElements::IterateBox(CObjPointCloud* cloud, float* c, float* a, float* b)
{
    m_Simplex.SetEpsilon(m_fTolerance);
    CSimplexRowGeneration::Program program;
    CSimplexRowGeneration solver(m_Simplex);
    CMathFloatVector solution(10);
    std::vector<int> start;
    m_pMonitor->LogFormat("      c = %6.4f  %6.4f  %6.4f, phi = %6.4f  %6.4f  %6.4f, b = %6.4f  %6.4f  %6.4f, V = %6.4f\n",
                          c[0], c[1], c[2], a[0], a[1], a[2], b[0], b[1], b[2], b[0] * b[1] * b[2]);
    float best[9];
    TightBox(cloud, a, best, best + 6);
    std::copy(a, a + 3, best + 3);
    float bestVolume = best[6] * best[7] * best[8];
    for (int step = 0; step < 10; ++step) {
        const float volume = b[0] * b[1] * b[2];
        BuildBoxProgram(cloud, c, a, b, program);
        start = solver.GetSubset();
        BoxStartItems(cloud, a, start);
        float objective = 0.0f;
        if (solver.Solve(program, start, &solution, &objective) != 0)
            break; // an unsolved step moves nothing
        for (int i = 0; i < 3; ++i) {
            c[i] += solution[i];
            a[i] += solution[3 + i];
            b[i] += solution[6 + i];
        }
        m_pMonitor->LogFormat(
            "  %d: c = %6.4f  %6.4f  %6.4f, phi = %6.4f  %6.4f  %6.4f, b = %6.4f  %6.4f  %6.4f, V = %6.4f\n", step, c[0],
            c[1], c[2], a[0], a[1], a[2], b[0], b[1], b[2], volume * solution[9]);
        // A linearised turn can leave points just outside; the box of this orientation that
        // holds them all is what the step is judged by.
        float tight[9];
        TightBox(cloud, a, tight, tight + 6);
        const float tightVolume = tight[6] * tight[7] * tight[8];
        if (tightVolume < bestVolume) {
            bestVolume = tightVolume;
            std::copy(tight, tight + 3, best);
            std::copy(a, a + 3, best + 3);
            std::copy(tight + 6, tight + 9, best + 6);
        }
    }
    std::copy(best, best + 3, c);
    std::copy(best + 3, best + 6, a);
    std::copy(best + 6, best + 9, b);
}
