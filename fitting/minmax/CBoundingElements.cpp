#include "fitting/minmax/CBoundingElements.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/math/CMathFloatMatrix.h"
#include "core/math/CMathFloatVector.h"
#include "core/services/CQNLMonitor.h"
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
    for (int k = 0; k < n; ++k)
        best = std::max(best, std::hypot(uv[2 * k] - cx, uv[2 * k + 1] - cy));
    return best;
}

float CBoundingElements::MinDistance2D(const CMathFloatVector& uv, int n, float cx, float cy)
{
    float best = std::hypot(uv[0] - cx, uv[1] - cy);
    for (int k = 1; k < n; ++k)
        best = std::min(best, std::hypot(uv[2 * k] - cx, uv[2 * k + 1] - cy));
    return best;
}

void CBoundingElements::IterateCircle(const CMathFloatVector& uv, int n, bool outer, float* c, float& radius)
{
    m_Simplex.SetEpsilon(m_fTolerance);
    CMathFloatMatrix program(n + 1, 4);
    CMathFloatVector solution(3);
    float best[3] = {c[0], c[1], radius};
    m_pMonitor->LogFormat("  Simplex starting values = %6.4f  %6.4f  %6.4f:\n", c[0], c[1], radius);
    for (int step = 0; step < 10; ++step) {
        program(0, 0) = 0.0f;
        program(0, 1) = 0.0f;
        program(0, 2) = 0.0f;
        program(0, 3) = outer ? -1.0f : 1.0f;
        for (int k = 0; k < n; ++k) {
            const float dx = c[0] - uv[2 * k], dy = c[1] - uv[2 * k + 1];
            const float d = std::sqrt(dx * dx + dy * dy);
            program(k + 1, 0) = d * d;
            program(k + 1, 1) = dx;
            program(k + 1, 2) = dy;
            program(k + 1, 3) = -d;
        }
        float objective = 0.0f;
        const int rc = outer ? m_Simplex.Solve(&program, 2, 0, n, 0, &solution, &objective)
                             : m_Simplex.Solve(&program, 2, n, 0, 0, &solution, &objective);
        if (rc != 0)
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

void CBoundingElements::BuildBoxProgram(CObjPointCloud* cloud, const float* c, const float* angles, const float* b,
                                        CMathFloatMatrix& program)
{
    const int n = cloud->GetNumPoints();
    for (int j = 0; j < 10; ++j)
        program(0, j) = 0.0f;
    program(0, 10) = -1.0f;
    float R[9], Ra[9], Rb[9], Rg[9];
    BoxRotation(angles, R, Ra, Rb, Rg);
    auto times = [](const float* M, const float* d, int j) { return M[3 * j] * d[0] + M[3 * j + 1] * d[1] + M[3 * j + 2] * d[2]; };
    for (int i = 0; i < n; ++i) {
        float p[3];
        cloud->m_Points[static_cast<size_t>(i)]->GetCoords(p[0], p[1], p[2]);
        const float d[3] = {p[0] - c[0], p[1] - c[1], p[2] - c[2]};
        for (int j = 0; j < 3; ++j) {
            const float q = times(R, d, j), r = times(Ra, d, j), s = times(Rb, d, j), w = times(Rg, d, j);
            const int upper = 6 * i + 1 + j, lower = 6 * i + 4 + j;
            program(upper, 0) = 0.5f * b[j] - q;
            program(lower, 0) = q + 0.5f * b[j];
            for (int k = 0; k < 3; ++k) {
                program(upper, 1 + k) = R[3 * j + k];
                program(lower, 1 + k) = -R[3 * j + k];
            }
            program(upper, 4) = -r, program(upper, 5) = -s, program(upper, 6) = -w;
            program(lower, 4) = r, program(lower, 5) = s, program(lower, 6) = w;
            for (int k = 0; k < 3; ++k) {
                program(upper, 7 + k) = k == j ? 0.5f : 0.0f;
                program(lower, 7 + k) = k == j ? 0.5f : 0.0f;
            }
            program(upper, 10) = 0.0f;
            program(lower, 10) = 0.0f;
        }
    }
    const int e = 6 * n + 1;
    program(e, 0) = b[0] * b[1] * b[2];
    for (int k = 1; k <= 6; ++k)
        program(e, k) = 0.0f;
    program(e, 7) = b[1] * b[2];
    program(e, 8) = b[0] * b[2];
    program(e, 9) = b[0] * b[1];
    program(e, 10) = -1.0f;
}

void CBoundingElements::IterateBox(CObjPointCloud* cloud, float* c, float* a, float* b)
{
    const int n = cloud->GetNumPoints();
    m_Simplex.SetEpsilon(m_fTolerance);
    CMathFloatMatrix program(6 * n + 2, 11);
    CMathFloatVector solution(10);
    m_pMonitor->LogFormat("      c = %6.4f  %6.4f  %6.4f, phi = %6.4f  %6.4f  %6.4f, b = %6.4f  %6.4f  %6.4f, V = %6.4f\n",
                          c[0], c[1], c[2], a[0], a[1], a[2], b[0], b[1], b[2], b[0] * b[1] * b[2]);
    float best[9];
    TightBox(cloud, a, best, best + 6);
    std::copy(a, a + 3, best + 3);
    float bestVolume = best[6] * best[7] * best[8];
    for (int step = 0; step < 10; ++step) {
        BuildBoxProgram(cloud, c, a, b, program);
        float objective = 0.0f;
        if (m_Simplex.Solve(&program, 9, 6 * n, 0, 1, &solution, &objective) != 0)
            break; // an unsolved step moves nothing
        for (int i = 0; i < 3; ++i) {
            c[i] += solution[i];
            a[i] += solution[3 + i];
            b[i] += solution[6 + i];
        }
        m_pMonitor->LogFormat(
            "  %d: c = %6.4f  %6.4f  %6.4f, phi = %6.4f  %6.4f  %6.4f, b = %6.4f  %6.4f  %6.4f, V = %6.4f\n", step, c[0],
            c[1], c[2], a[0], a[1], a[2], b[0], b[1], b[2], solution[9]);
        // A linearised turn can leave points just outside; the box of this orientation that
        // holds them all is what the step is judged by.
        float tight[9];
        TightBox(cloud, a, tight, tight + 6);
        const float volume = tight[6] * tight[7] * tight[8];
        if (volume < bestVolume) {
            bestVolume = volume;
            std::copy(tight, tight + 3, best);
            std::copy(a, a + 3, best + 3);
            std::copy(tight + 6, tight + 9, best + 6);
        }
    }
    std::copy(best, best + 3, c);
    std::copy(best + 3, best + 6, a);
    std::copy(best + 6, best + 9, b);
}
