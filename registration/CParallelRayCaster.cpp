#include "registration/CParallelRayCaster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "core/services/QnlGuardedParallel.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "objects/CObjTriMesh.h"

namespace {

float Dot(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

} // namespace

CParallelRayCaster::CParallelRayCaster(const CObjTriMesh& mesh, const float* o, const float* u, const float* v,
                                       const float* d, float sMin, float sMax, float tMin, float tMax,
                                       float cellSize)
    : m_Mesh(mesh), m_d{d[0], d[1], d[2]}
{
    TakeGrid();
    m_fBack = m_fBackLength / std::sqrt(Dot(d, d));
    Bin(
        [&](const CQNLPt& p, float& s, float& t) {
            const float rel[3] = {p.x - o[0], p.y - o[1], p.z - o[2]};
            s = Dot(rel, u);
            t = Dot(rel, v);
            return true;
        },
        sMin, sMax, tMin, tMax, cellSize, 1e-4f);
}

CParallelRayCaster::CParallelRayCaster(const CObjTriMesh& mesh, const float* eye, const float* corner,
                                       const float* stepS, const float* stepT, float sMax, float tMax,
                                       float cellSize)
    : m_Mesh(mesh), m_d{0.0f, 0.0f, 0.0f}
{
    TakeGrid();
    m_fBack = m_fBackLength;
    // A point eye + c (corner - eye + a stepS + b stepT) lies on the ray of pixel (a, b) at
    // c > 0 in front of the eye: (a c, b c, c) solve the 3 x 3 system by Cramer's rule.
    const double S[3] = {stepS[0], stepS[1], stepS[2]}, T[3] = {stepT[0], stepT[1], stepT[2]};
    const double A[3] = {double(corner[0]) - eye[0], double(corner[1]) - eye[1], double(corner[2]) - eye[2]};
    const auto cross = [](const double* x, const double* y, double* z) {
        z[0] = x[1] * y[2] - x[2] * y[1];
        z[1] = x[2] * y[0] - x[0] * y[2];
        z[2] = x[0] * y[1] - x[1] * y[0];
    };
    double TA[3], AS[3], ST[3];
    cross(T, A, TA);
    cross(A, S, AS);
    cross(S, T, ST);
    const double det = S[0] * TA[0] + S[1] * TA[1] + S[2] * TA[2];
    // The pixel rays are formed and normalised in floats: a wider margin than for parallel rays.
    Bin(
        [&](const CQNLPt& p, float& s, float& t) {
            const double r[3] = {double(p.x) - eye[0], double(p.y) - eye[1], double(p.z) - eye[2]};
            const double a = (r[0] * TA[0] + r[1] * TA[1] + r[2] * TA[2]) / det;
            const double b = (r[0] * AS[0] + r[1] * AS[1] + r[2] * AS[2]) / det;
            const double c = (r[0] * ST[0] + r[1] * ST[1] + r[2] * ST[2]) / det;
            s = static_cast<float>(a / c);
            t = static_cast<float>(b / c);
            return !std::isfinite(c) || c > 1e-9;
        },
        0.0f, sMax, 0.0f, tMax, cellSize, 0.02f);
}

void CParallelRayCaster::TakeGrid()
{
    const CQNLMeshGrid* grid = m_Mesh.GetMeshGrid();
    m_fBackLength = grid ? 0.001f * grid->GetCubeSize() : 0.0f;
    if (grid)
        grid->GetGridBox(m_GridBox);
    else
        std::fill(m_GridBox, m_GridBox + 6, 0.0f);
}

void CParallelRayCaster::Bin(const Projection& project, float sMin,
                             float sMax, float tMin, float tMax, float cellSize, float slackCells)
{
    const CObjTriMesh& mesh = m_Mesh;
    // A triangle whose shadow only touches the field's edge still counts: the field grows by
    // one cell, and every triangle is entered into each cell its shadow's box overlaps.
    const double field = std::max(1e-6, static_cast<double>(sMax - sMin) * (tMax - tMin));
    const float minCell = static_cast<float>(std::sqrt(field / 16.0e6));
    m_fCell = std::max({cellSize, minCell, 1e-6f});
    m_fSMin = sMin - m_fCell;
    m_fTMin = tMin - m_fCell;
    m_nCols = static_cast<int>((sMax - sMin) / m_fCell) + 3;
    m_nRows = static_cast<int>((tMax - tMin) / m_fCell) + 3;

    // Each corner's cell range along s and t (its coordinates grown by the slack), clamped to
    // one cell beyond the field on either side: a triangle's shadow box in cells is the hull of
    // its corners' ranges, found with integer minima and maxima.
    constexpr int kSkip = std::numeric_limits<int>::min(), kAll = kSkip + 1;
    const float slack = slackCells * m_fCell;
    const auto cellIndex = [](float x, int limit) {
        const float f = std::floor(x);
        return f < 0.0f ? -1 : (f >= static_cast<float>(limit) ? limit : static_cast<int>(f));
    };
    const size_t nv = mesh.m_Points.size();
    std::vector<std::array<int, 4>> corner(nv);
    std::vector<float> st(2 * nv);
    const std::exception_ptr cornered = QnlGuardedParallelFor(nv, [&](size_t i) {
        std::array<int, 4>& c = corner[i];
        float& s = st[2 * i];
        float& t = st[2 * i + 1];
        if (!project(mesh.m_Points[i], s, t))
            c[0] = kAll;
        else if (!std::isfinite(s) || !std::isfinite(t))
            c[0] = kSkip;
        else
            c = {cellIndex((s - slack - m_fSMin) / m_fCell, m_nCols), cellIndex((s + slack - m_fSMin) / m_fCell, m_nCols),
                 cellIndex((t - slack - m_fTMin) / m_fCell, m_nRows), cellIndex((t + slack - m_fTMin) / m_fCell, m_nRows)};
    }, 4096);
    if (cornered)
        std::rethrow_exception(cornered);
    // The cells of triangle k clipped to the field; false when its shadow misses the field. A
    // corner to be tested everywhere puts the triangle into every cell, before any corner
    // without finite coordinates drops it.
    const auto rangeOf = [&](int k, std::array<int, 4>& r) {
        const CQNLMeshTri& T = mesh.m_Triangles[static_cast<size_t>(k)];
        const std::array<int, 4>* c[3] = {&corner[static_cast<size_t>(T.v[0])], &corner[static_cast<size_t>(T.v[1])],
                                          &corner[static_cast<size_t>(T.v[2])]};
        if ((*c[0])[0] == kAll || (*c[1])[0] == kAll || (*c[2])[0] == kAll) {
            r = {0, m_nCols - 1, 0, m_nRows - 1};
            return true;
        }
        if ((*c[0])[0] == kSkip || (*c[1])[0] == kSkip || (*c[2])[0] == kSkip)
            return false;
        const int lo[2] = {std::min({(*c[0])[0], (*c[1])[0], (*c[2])[0]}), std::min({(*c[0])[2], (*c[1])[2], (*c[2])[2]})};
        const int hi[2] = {std::max({(*c[0])[1], (*c[1])[1], (*c[2])[1]}), std::max({(*c[0])[3], (*c[1])[3], (*c[2])[3]})};
        if (hi[0] < 0 || hi[1] < 0 || lo[0] >= m_nCols || lo[1] >= m_nRows)
            return false;
        r = {std::max(0, lo[0]), std::min(m_nCols - 1, hi[0]), std::max(0, lo[1]), std::min(m_nRows - 1, hi[1])};
        return true;
    };
    // Which triangles meet the field, in parallel; then their ranges in increasing order.
    const int n = mesh.GetNumTriangles();
    std::vector<char> meets(static_cast<size_t>(n), 0);
    const std::exception_ptr error = QnlGuardedParallelFor(static_cast<size_t>(n), [&](size_t k) {
        std::array<int, 4> r;
        meets[k] = rangeOf(static_cast<int>(k), r);
    }, 4096);
    if (error)
        std::rethrow_exception(error);
    // The triangles over the field with their cells and their shadows' boxes grown by the
    // slack (unbounded for those tested everywhere), in increasing triangle order.
    std::vector<std::array<int, 4>> cells;
    m_Shadows.clear();
    const float inf = std::numeric_limits<float>::infinity();
    for (int k = 0; k < n; ++k) {
        if (!meets[static_cast<size_t>(k)])
            continue;
        cells.emplace_back();
        rangeOf(k, cells.back());
        const CQNLMeshTri& T = mesh.m_Triangles[static_cast<size_t>(k)];
        CShadow shadow{k, inf, -inf, inf, -inf};
        for (int c = 0; c < 3; ++c) {
            const size_t v = static_cast<size_t>(T.v[c]);
            if (corner[v][0] == kAll) {
                shadow = {k, -inf, inf, -inf, inf};
                break;
            }
            shadow.s0 = std::min(shadow.s0, st[2 * v] - slack), shadow.s1 = std::max(shadow.s1, st[2 * v] + slack);
            shadow.t0 = std::min(shadow.t0, st[2 * v + 1] - slack), shadow.t1 = std::max(shadow.t1, st[2 * v + 1] + slack);
        }
        m_Shadows.push_back(shadow);
    }
    std::vector<int> count(static_cast<size_t>(m_nCols) * m_nRows + 1, 0);
    for (const std::array<int, 4>& r : cells)
        for (int j = r[2]; j <= r[3]; ++j)
            for (int i = r[0]; i <= r[1]; ++i)
                ++count[static_cast<size_t>(j) * m_nCols + i];
    m_First.assign(count.size(), 0);
    for (size_t c = 1; c < count.size(); ++c)
        m_First[c] = m_First[c - 1] + count[c - 1];
    m_Entries.resize(static_cast<size_t>(m_First.back()));
    std::vector<int> cursor(m_First.begin(), m_First.end() - 1);
    for (size_t e = 0; e < cells.size(); ++e) {
        const std::array<int, 4>& r = cells[e];
        for (int j = r[2]; j <= r[3]; ++j)
            for (int i = r[0]; i <= r[1]; ++i)
                m_Entries[static_cast<size_t>(cursor[static_cast<size_t>(j) * m_nCols + i]++)] = static_cast<int>(e);
    }
}

bool CParallelRayCaster::OccupiedCell(float s, float t, size_t& cell) const
{
    const float fi = std::floor((s - m_fSMin) / m_fCell), fj = std::floor((t - m_fTMin) / m_fCell);
    if (!(fi >= 0.0f && fj >= 0.0f && fi < m_nCols && fj < m_nRows))
        return false;
    cell = static_cast<size_t>(fj) * m_nCols + static_cast<size_t>(fi);
    return m_First[cell] != m_First[cell + 1];
}

bool CParallelRayCaster::FirstHit(const float* q, float s, float t, int& tri, float* X, int& code) const
{
    size_t cell = 0;
    if (!OccupiedCell(s, t, cell))
        return false;
    const float W[3] = {q[0] - m_fBack * m_d[0], q[1] - m_fBack * m_d[1], q[2] - m_fBack * m_d[2]};
    return Trace(W, m_d, s, t, cell, tri, X, code);
}

bool CParallelRayCaster::FirstHit(const float* q, const float* d, float s, float t, int& tri, float* X,
                                  int& code) const
{
    size_t cell = 0;
    if (!OccupiedCell(s, t, cell))
        return false;
    const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (!(len > 0.0f) || !std::isfinite(len))
        return false;
    const float back = m_fBackLength / len;
    const float W[3] = {q[0] - back * d[0], q[1] - back * d[1], q[2] - back * d[2]};
    return Trace(W, d, s, t, cell, tri, X, code);
}

// The walk from W (the origin moved a little back, as the grid moves it) over the triangles of
// one cell.
bool CParallelRayCaster::Trace(const float* W, const float* d, float s, float t, size_t cell, int& tri, float* X,
                               int& code) const
{
    // Where the grid's walk starts: at W, or where the ray enters the grid's box when W lies
    // outside.
    float entry[3], exit[3];
    int faceIn = 0, faceOut = 0;
    const float* b = m_GridBox;
    if (!m_Math.IntersectLineBox(W, d, b[0], b[1], b[2], b[3], b[4], b[5], entry, exit, &faceIn, &faceOut))
        return false;
    if ((exit[0] - entry[0]) * d[0] + (exit[1] - entry[1]) * d[1] + (exit[2] - entry[2]) * d[2] < 0.0f)
        std::swap_ranges(entry, entry + 3, exit);
    if ((exit[0] - W[0]) * d[0] + (exit[1] - W[1]) * d[1] + (exit[2] - W[2]) * d[2] < 0.0f)
        return false;
    const bool inside = W[0] >= b[0] && W[0] <= b[1] && W[1] >= b[2] && W[1] <= b[3] && W[2] >= b[4] && W[2] <= b[5];
    const float* start = inside ? W : entry;
    float bestSq = -1.0f;
    for (int e = m_First[cell]; e < m_First[cell + 1]; ++e) {
        // A triangle whose shadow's box leaves out the ray cannot be hit by it.
        const CShadow& shadow = m_Shadows[static_cast<size_t>(m_Entries[static_cast<size_t>(e)])];
        if (s < shadow.s0 || s > shadow.s1 || t < shadow.t0 || t > shadow.t1)
            continue;
        const int k = shadow.tri;
        const CQNLMeshTri& T = m_Mesh.m_Triangles[k];
        float Y[3], tau = 0.0f;
        int c = 0;
        if (!m_Math.IntersectRayTriangle(start, d, &m_Mesh.m_Points[T.v[0]].x, &m_Mesh.m_Points[T.v[1]].x,
                                         &m_Mesh.m_Points[T.v[2]].x, &T.nx, Y, &tau, &c) ||
            !(tau >= 0.0f))
            continue;
        const float dSq = m_Math.SquaredDistance(start, Y);
        if (bestSq < 0.0f || dSq < bestSq) {
            bestSq = dSq;
            tri = k;
            code = c;
            std::copy(Y, Y + 3, X);
        }
    }
    return bestSq >= 0.0f;
}
