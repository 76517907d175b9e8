// Cell grid over the segments of a polyline for nearest-distance queries.

#include "geometry/grids/CQNLSegmentGrid.h"

#include <algorithm>
#include <cmath>

#include "objects/CObjPtCloud.h"

namespace {

constexpr int kMaxCellsPerAxis = 1024;

} // namespace

CQNLSegmentGrid::CQNLSegmentGrid(const CObjPtCloud* polyline, unsigned char closed, float cellSize)
    : m_pPolyline(polyline)
{
    const std::vector<CQNLPt>& P = polyline->m_Points;
    const int n = static_cast<int>(P.size());
    m_nSegments = (closed == 1 && n > 2) ? n : n - 1;
    if (m_nSegments < 1)
        return;
    float hi[3] = {P[0].x, P[0].y, P[0].z};
    for (int c = 0; c < 3; ++c)
        m_Min[c] = hi[c];
    for (const CQNLPt& p : P)
        for (int c = 0; c < 3; ++c) {
            m_Min[c] = std::min(m_Min[c], (&p.x)[c]);
            hi[c] = std::max(hi[c], (&p.x)[c]);
        }
    float extent = 0.0f;
    for (int c = 0; c < 3; ++c)
        extent = std::max(extent, hi[c] - m_Min[c]);
    // No segment spans more than a few cells per axis, so the lists stay small.
    float longest = 0.0f;
    for (int s = 0; s < m_nSegments; ++s)
        for (int c = 0; c < 3; ++c)
            longest = std::max(longest, std::fabs((&P[(s + 1) % n].x)[c] - (&P[s].x)[c]));
    m_fCell = std::isfinite(cellSize) && cellSize > 0.0f ? cellSize : 1.0f;
    m_fCell = std::max({m_fCell, extent / static_cast<float>(kMaxCellsPerAxis - 1), longest / 4.0f});
    for (int c = 0; c < 3; ++c)
        m_n[c] = std::min(kMaxCellsPerAxis, static_cast<int>((hi[c] - m_Min[c]) / m_fCell) + 1);
    for (int s = 0; s < m_nSegments; ++s) {
        const CQNLPt &a = P[s], &b = P[(s + 1) % n];
        int lo[3], up[3];
        for (int c = 0; c < 3; ++c) {
            lo[c] = Coord(std::min((&a.x)[c], (&b.x)[c]), c);
            up[c] = Coord(std::max((&a.x)[c], (&b.x)[c]), c);
        }
        for (int i = lo[0]; i <= up[0]; ++i)
            for (int j = lo[1]; j <= up[1]; ++j)
                for (int k = lo[2]; k <= up[2]; ++k)
                    m_Cells[Key(i, j, k)].push_back(s);
    }
}

CQNLSegmentGrid::~CQNLSegmentGrid() = default;

long long CQNLSegmentGrid::Key(int i, int j, int k) const
{
    return (static_cast<long long>(i) * m_n[1] + j) * m_n[2] + k;
}

int CQNLSegmentGrid::Coord(float v, int axis) const
{
    const int c = static_cast<int>(std::floor((v - m_Min[axis]) / m_fCell));
    return std::clamp(c, 0, m_n[axis] - 1);
}

float CQNLSegmentGrid::Distance(const float* pos) const
{
    if (m_nSegments < 1)
        return -1.0f;
    const std::vector<CQNLPt>& P = m_pPolyline->m_Points;
    const int n = static_cast<int>(P.size());
    // The query's cell, unclamped (the point may lie outside the grid).
    int centre[3];
    for (int c = 0; c < 3; ++c) {
        const double cell = std::floor((static_cast<double>(pos[c]) - m_Min[c]) / m_fCell);
        centre[c] = static_cast<int>(std::clamp(cell, -1.0e6, 1.0e6));
    }
    double best = -1.0;
    auto consider = [&](int s) {
        float t, f[3];
        const double d = m_pMath->PointSegmentDistanceSq(pos, &P[s].x, &P[(s + 1) % n].x, &t, f);
        if (best < 0.0 || d < best)
            best = d;
    };
    // Rings of cells around the query's cell, from the first that reaches the grid, until
    // nothing outside the rings searched can be nearer than the best segment found. A query
    // far from the curve that would visit more cells than there are segments ends by trying
    // every segment.
    int first = 0;
    for (int c = 0; c < 3; ++c)
        first = std::max({first, -centre[c], centre[c] - (m_n[c] - 1)});
    const long long cellBudget = 4LL * m_nSegments + 64;
    long long visited = 0;
    for (int r = first;; ++r) {
        if (visited > cellBudget) {
            for (int s = 0; s < m_nSegments; ++s)
                consider(s);
            break;
        }
        int lo[3], up[3];
        bool coversGrid = true;
        for (int c = 0; c < 3; ++c) {
            lo[c] = std::max(centre[c] - r, 0);
            up[c] = std::min(centre[c] + r, m_n[c] - 1);
            coversGrid = coversGrid && centre[c] - r <= 0 && centre[c] + r >= m_n[c] - 1;
        }
        for (int i = lo[0]; i <= up[0]; ++i)
            for (int j = lo[1]; j <= up[1]; ++j) {
                // Inside the ring's i-j square only the two k layers of the ring are new.
                const bool inner = std::abs(i - centre[0]) < r && std::abs(j - centre[1]) < r;
                const int kStep = inner ? 2 * r : 1;
                for (int k = inner ? centre[2] - r : lo[2]; k <= up[2]; k += kStep) {
                    if (k < lo[2])
                        continue;
                    ++visited;
                    const auto it = m_Cells.find(Key(i, j, k));
                    if (it == m_Cells.end())
                        continue;
                    for (int s : it->second)
                        consider(s);
                }
            }
        if (coversGrid)
            break;
        if (best >= 0.0) {
            // Distance from the point to the nearest face of the searched block of cells,
            // less a little for rounding.
            double reach = 1e30;
            for (int c = 0; c < 3; ++c) {
                const double low = m_Min[c] + static_cast<double>(centre[c] - r) * m_fCell;
                const double high = m_Min[c] + static_cast<double>(centre[c] + r + 1) * m_fCell;
                reach = std::min({reach, pos[c] - low, high - pos[c]});
            }
            reach -= 1e-4 * m_fCell;
            if (reach > 0.0 && best <= reach * reach)
                break;
        }
    }
    return static_cast<float>(std::sqrt(best));
}
