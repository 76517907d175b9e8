// The simulated scan: a grid of parallel rays cast onto the target mesh, compacted to the
// accepted hits, with the scanner's uniform noise added.

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>

#include "core/services/CQNLMonitor.h"
#include "core/services/QnlGuardedParallel.h"
#include "geometry/CQNLRandom.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "objects/CObjPtCloud.h"
#include "registration/CIOScanSimulation.h"
#include "registration/CParallelRayCaster.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kLineStart = 1024;

// Incidence quality of a hit whose normal makes angle a (radians) with the ray direction.
int IncidenceQuality(float a)
{
    return static_cast<int>((2.0f * a - kPi) / kPi * 1000.0f);
}

// One uniform noise offset in [-halfWidth, halfWidth] from a 15-bit draw.
float NoiseOffset(float halfWidth)
{
    const double r = static_cast<double>(QnlRand()) / QNL_RAND_MAX;
    return static_cast<float>((r - 0.5) * 2.0 * halfWidth);
}

} // namespace

bool CIOScanSimulation::GridSize(int& perLine, int& lines) const
{
    const float values[] = {m_fWidth, m_fHeight, m_fPointResolution, m_fLineResolution};
    for (float value : values)
        if (!std::isfinite(value))
            return false;
    if (m_fPointResolution <= 0.0f || m_fLineResolution <= 0.0f || m_fWidth < 0.0f || m_fHeight < 0.0f)
        return false;
    const double k = std::trunc(static_cast<double>(m_fWidth / 2.0f / m_fPointResolution));
    const double l = std::trunc(static_cast<double>(m_fHeight / 2.0f / m_fLineResolution));
    const double rays = (2.0 * k + 1.0) * (2.0 * l + 1.0);
    if (rays > static_cast<double>(INT_MAX))
        return false;
    perLine = 2 * static_cast<int>(k) + 1;
    lines = 2 * static_cast<int>(l) + 1;
    return true;
}

long long CIOScanSimulation::RayCount() const
{
    int perLine = 0, lines = 0;
    if (!GridSize(perLine, lines))
        return -1;
    return static_cast<long long>(perLine) * lines;
}

int CIOScanSimulation::Scan(const float* p, const float* u, const float* v, CObjPtCloud* C)
{
    C->Clear();
    int m = 0, lineCount = 0;
    if (!GridSize(m, lineCount)) {
        m_pMonitor->LogFormat("Scan simulation: width %g, height %g, point res %g, line res %g "
                              "cannot be scanned (resolutions must be above 0, at most %d rays)\n",
                              m_fWidth, m_fHeight, m_fPointResolution, m_fLineResolution, INT_MAX);
        return kBadParameters;
    }
    // SetMesh prepares the target (grid, edges, normals); without it there is nothing to scan.
    if (!m_TargetMesh.GetMeshGrid())
        return -1;
    const int timer = m_pMonitor->StartTimer();

    float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    m_pMath->Normalize(n[0], n[1], n[2]);
    const float back[3] = {-n[0], -n[1], -n[2]};

    // The grid centre lies one box diagonal toward the scanner from the foot of the box centre
    // on the viewing line, so that every ray starts outside the mesh.
    float box[6];
    m_TargetMesh.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    const float c[3] = {(box[0] + box[1]) / 2, (box[2] + box[3]) / 2, (box[4] + box[5]) / 2};
    const float d = std::sqrt((box[1] - box[0]) * (box[1] - box[0]) + (box[3] - box[2]) * (box[3] - box[2]) +
                              (box[5] - box[4]) * (box[5] - box[4]));
    float t = 0.0f, foot[3];
    m_pMath->ProjectPointOnLine(c, p, n, &t, foot);
    const float o[3] = {foot[0] + d * n[0], foot[1] + d * n[1], foot[2] + d * n[2]};

    // One scan line from +k to -k along u, then the lines from -l to +l along v.
    const int k = m / 2, l = lineCount / 2;
    std::vector<CQNLPt> line;
    line.reserve(m);
    for (int i = -k; i <= k; ++i) {
        CQNLPt q;
        const float s = static_cast<float>(i) * m_fPointResolution;
        q.x = o[0] + s * u[0];
        q.y = o[1] + s * u[1];
        q.z = o[2] + s * u[2];
        line.push_back(q);
    }
    std::reverse(line.begin(), line.end());
    // Ray r of line j (from -l) and position r mod m along it: the line point plus j line steps
    // along v, written by the ray's own thread.
    std::vector<CQNLPt>& pts = C->m_Points;
    pts.resize(static_cast<size_t>(m) * lineCount);
    const std::exception_ptr setUp = QnlGuardedParallelFor(pts.size(), [&](size_t index) {
        const CQNLPt& q = line[index % m];
        const float s = static_cast<float>(static_cast<int>(index / m) - l) * m_fLineResolution;
        CQNLPt& r = pts[index];
        r.x = q.x + s * v[0];
        r.y = q.y + s * v[1];
        r.z = q.z + s * v[2];
        r.nx = n[0];
        r.ny = n[1];
        r.nz = n[2];
        r.colour = 0xC0C0C0;
        r.state = -1;
    }, 4096);
    if (setUp) {
        pts.clear();
        return -1;
    }
    const int rays = static_cast<int>(pts.size());

    // All rays are parallel: the triangles are binned over the scanner field once, and each ray
    // tests those over its own cell (the answer of testing every triangle, see the caster).
    std::unique_ptr<CParallelRayCaster> caster;
    try {
        caster = std::make_unique<CParallelRayCaster>(m_TargetMesh, o, u, v, back, -k * m_fPointResolution,
                                                      k * m_fPointResolution, -l * m_fLineResolution,
                                                      l * m_fLineResolution, m_TargetMesh.GetAverageEdgeLength());
    } catch (const std::exception&) {
        pts.clear();
        return -1;
    }

    // The loop's threads write only their own point records and never log; the window echo is
    // off meanwhile so that nothing reaches the window from a worker thread.
    const bool echo = m_pMonitor->m_bEchoToWindow;
    m_pMonitor->m_bEchoToWindow = false;
    const float minAngle = m_fHitAngle * kPi / 180.0f;
    std::atomic<int> hits{0};
    CQNLPt* data = pts.data();
    const std::exception_ptr failure = QnlGuardedParallelFor(static_cast<size_t>(rays), [&](size_t r) {
        CQNLPt& ray = data[r];
        const int i = k - static_cast<int>(r % m), j = static_cast<int>(r / m) - l;
        const float from[3] = {ray.x, ray.y, ray.z};
        int tri = -1, code = -1;
        float hit[3];
        if (!caster->FirstHit(from, static_cast<float>(i) * m_fPointResolution, static_cast<float>(j) * m_fLineResolution,
                              tri, hit, code))
            return;
        float N[3] = {0, 0, 0};
        GetHitNormal(tri, code, N);
        const float a = m_MathCore.AngleBetween(back, N);
        if (a < minAngle)
            return;
        ray.x = hit[0];
        ray.y = hit[1];
        ray.z = hit[2];
        ray.state = IncidenceQuality(a);
        hits.fetch_add(1, std::memory_order_relaxed);
    }, 64);
    m_pMonitor->m_bEchoToWindow = echo;
    if (failure) {
        pts.clear();
        return -1;
    }

    // Compaction in ray order; the first kept point of every line carries the line mark.
    int cursor = 0, scanLines = 0;
    bool lineStart = false;
    for (int i = 0; i < rays; ++i) {
        if (i % m == 0)
            lineStart = true;
        if (pts[i].state < 0)
            continue;
        if (lineStart) {
            pts[i].state += kLineStart;
            lineStart = false;
            ++scanLines;
        }
        pts[cursor++] = pts[i];
    }
    pts.resize(cursor);
    char label[96];
    std::snprintf(label, sizeof label, "Intersection %d/%d rays, %d scanlines", hits.load(), rays, scanLines);
    m_pMonitor->LogElapsed(timer, label);

    QnlSrand(1);
    for (CQNLPt& q : pts) {
        const float ex = NoiseOffset(m_fNoiseX), ey = NoiseOffset(m_fNoiseY), ez = NoiseOffset(m_fNoiseZ);
        q.x += ex * u[0] + ey * v[0] + ez * n[0];
        q.y += ex * u[1] + ey * v[1] + ez * n[1];
        q.z += ex * u[2] + ey * v[2] + ez * n[2];
    }

    C->m_nScanId = scanLines;
    C->CalcBoundingBox();
    C->m_bHasNormals = true;
    return 0;
}
