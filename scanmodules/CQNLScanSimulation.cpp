/*
 * Simulates a scanner by shooting one ray per pixel from an eye point through a rectangular image
 * plane at a mesh, and collects the accepted first hits as a point cloud. SetMesh must fill the
 * target before CastRays, which fails without triangles or a search grid. Hits go into a pixel
 * array first and are appended to the result after the parallel loop, so their order does not
 * depend on thread timing.
 */
#include "scanmodules/CQNLScanSimulation.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <new>

#include "core/services/CQNLMonitor.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "objects/CObjPtCloud.h"
#include "registration/CIOScanSimulation.h"
#include "registration/CParallelRayCaster.h"

namespace {
constexpr float kDegree = 0.017453292f;
constexpr float kPi = 3.14159265358979f;
} // namespace

CQNLScanSimulation::CQNLScanSimulation() : m_nThreads(std::max(1, omp_get_num_procs())) {}

void CQNLScanSimulation::SetMesh(const std::vector<CObjTriMesh*>& meshes)
{
    CIOScanSimulation::SetMesh(m_Target, meshes);
}

void CQNLScanSimulation::GetHitNormal(int tri, int code, float* normal) const
{
    CIOScanSimulation::GetHitNormal(m_Target, tri, code, normal);
}

int CQNLScanSimulation::CastRays(const float* origin, const float* xAxis, const float* yAxis, CObjPtCloud* result)
{
    const int threads = m_nThreads;
    const float hitAngle = m_fHitAngle * kDegree;
    const int timer = m_pMonitor->StartTimer();
    if (m_Target.GetNumTriangles() == 0 || !m_Target.GetMeshGrid())
        return -1;
    // The pixel steps divide by the resolution less one, the camera distance by the tangent.
    const int nx = m_nXResolution, ny = m_nYResolution;
    if (nx < 2 || ny < 2 || !(m_fFrustumAngle > 0.0f && m_fFrustumAngle < 90.0f)) {
        m_pMonitor->LogFormat("Scan simulation: resolution %d x %d or frustum angle %.2f cannot be shot\n", nx, ny,
                              m_fFrustumAngle);
        return -1;
    }
    const float* X = xAxis;
    const float* Y = yAxis;
    // The view axis is the cross product of the image axes, and the rays run against it. Both axes
    // are expected perpendicular and of length 1, as nothing here normalises them.
    const float w[3] = {X[1] * Y[2] - X[2] * Y[1], X[2] * Y[0] - X[0] * Y[2], X[0] * Y[1] - X[1] * Y[0]};
    // The frustum angle is half the opening across the width: a width of 100 at 45 degrees puts
    // the eye 50 from the plane.
    const float D = m_fWidth * 0.5f / std::tan(m_fFrustumAngle * kDegree);
    float E[3], C[3], Sx[3], Sy[3];
    for (int a = 0; a < 3; ++a) {
        E[a] = origin[a] + D * w[a];
        // C is the corner of pixel (0, 0), and the steps reach the opposite edges exactly: a width
        // of 100 with 5 columns gives steps of 25.
        C[a] = origin[a] - X[a] * (m_fWidth / 2) + Y[a] * (m_fHeight / 2);
        Sx[a] = X[a] * m_fWidth / static_cast<float>(nx - 1);
        Sy[a] = -Y[a] * m_fHeight / static_cast<float>(ny - 1);
    }
    std::vector<CQNLPt> pixels;
    // The triangles are binned once by their shadow from the eye on the image plane; each ray
    // tests those over its own pixel's cell, with the search grid's answer (see the caster).
    std::unique_ptr<CParallelRayCaster> caster;
    try {
        CQNLPt none;
        // State -1 marks a pixel without a hit until the loop overwrites it.
        none.state = -1;
        pixels.assign(static_cast<size_t>(nx) * static_cast<size_t>(ny), none);
        // Cells of a quarter edge (at least a pixel): a triangle covers about 25 of them and a
        // ray tests few triangles beside those its pixel sees.
        const float pitch = std::min(m_fWidth / static_cast<float>(nx - 1), m_fHeight / static_cast<float>(ny - 1));
        // The cell size is in pixels: an edge length of 2 at a pitch of 0.1 gives 5.
        const float cell = std::max(1.0f, 0.25f * m_Target.GetAverageEdgeLength() / pitch);
        caster = std::make_unique<CParallelRayCaster>(m_Target, E, C, Sx, Sy, static_cast<float>(nx - 1),
                                                      static_cast<float>(ny - 1), cell);
    } catch (const std::exception&) {
        m_pMonitor->LogFormat("Scan simulation: no memory for %d x %d pixels\n", nx, ny);
        return -1;
    }
    const bool echo = m_pMonitor->m_bEchoToWindow;
    m_pMonitor->m_bEchoToWindow = false;
    std::atomic<int> hits{0};
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int i = 0; i < nx; ++i) {
        for (int j = 0; j < ny; ++j) {
            float r[3];
            for (int a = 0; a < 3; ++a)
                r[a] = C[a] + static_cast<float>(i) * Sx[a] + static_cast<float>(j) * Sy[a] - E[a];
            m_pMath->Normalize(r[0], r[1], r[2]);
            int tri = -1, code = 0;
            float P[3];
            // Depth is the perpendicular distance from the image plane, not the length of the ray.
            if (!caster->FirstHit(E, r, static_cast<float>(i), static_cast<float>(j), tri, P, code) ||
                m_pMath->AbsPlaneDistance(P, C, w) > m_fMaxDepth)
                continue;
            float n[3] = {0, 0, 0};
            GetHitNormal(tri, code, n);
            const float u = m_pMath->AngleBetween(r, n);
            // The angle is pi for a normal pointing straight back along the ray and pi / 2 for a
            // grazing hit, so this drops hits that are too flat.
            if (u < hitAngle)
                continue;
            // Each ray owns one slot, so the threads write without a lock.
            CQNLPt& pixel = pixels[static_cast<size_t>(i) * static_cast<size_t>(ny) + static_cast<size_t>(j)];
            pixel.x = P[0], pixel.y = P[1], pixel.z = P[2];
            // The normal's x carries a brightness instead of a direction: 1 for a head-on hit, 0
            // for a grazing one.
            pixel.nx = (2.0f * u - kPi) / kPi;
            pixel.ny = pixel.nz = 0.0f;
            // Column and row are packed into one number: column 3, row 2 gives 131075.
            pixel.state = i + j * 65536;
            hits.fetch_add(1, std::memory_order_relaxed);
        }
    }
    m_pMonitor->m_bEchoToWindow = echo;
    const int hitCount = hits.load();
    // Without hits the result is left as the caller passed it.
    if (hitCount == 0)
        return -1;
    result->m_Points.reserve(result->m_Points.size() + static_cast<size_t>(hitCount));
    for (const CQNLPt& pixel : pixels)
        if (pixel.state >= 0)
            result->AddPoint(pixel);
    // The resolution is packed like the pixel states, columns in the low 16 bits.
    result->m_nScanId = ny * 65536 + nx;
    result->CalcBoundingBox();
    const float rotation[9] = {X[0], X[1], X[2], Y[0], Y[1], Y[2], w[0], w[1], w[2]};
    result->SetRotation(rotation);
    // The stored position is the centre of the image plane, not the eye.
    result->SetTranslation(origin);
    m_pMonitor->LogFormat("%d rays, %d hits, %d threads, %.2f sec\n", nx * ny, hitCount, threads,
                          m_pMonitor->GetElapsed(timer));
    return 0;
}
