#include "core/math/CQNLPolygonSlabs.h"

#include <algorithm>
#include <cmath>

namespace {
// Four slabs an edge: a slab then mostly holds just the edges that cross its heights.
constexpr int kSlabsPerEdge = 4;
constexpr int kMaxSlabs = 1 << 14;
} // namespace

CQNLPolygonSlabs::CQNLPolygonSlabs(const std::vector<float>& xs, const std::vector<float>& ys, float xmin,
                                   float xmax, float ymin, float ymax)
    : m_Box{xmin, xmax, ymin, ymax}
{
    // The edges PointInPolygon walks: an open polygon gets its closing edge back to the first
    // vertex. Only edges whose heights differ can ever count (a NaN never does).
    const size_t count = std::min(xs.size(), ys.size());
    std::vector<CEdge> edges;
    if (count > 0) {
        const size_t n = (xs[0] != xs[count - 1] || ys[0] != ys[count - 1]) ? count + 1 : count;
        for (size_t i = 0; i + 1 < n; ++i) {
            const size_t j = (i + 1) % count;
            if (std::min(ys[i], ys[j]) < std::max(ys[i], ys[j]))
                edges.push_back({xs[i], ys[i], xs[j], ys[j]});
        }
    }
    const float height = ymax - ymin;
    const int slabs = static_cast<int>(std::min<size_t>(edges.size() * kSlabsPerEdge, kMaxSlabs));
    if (slabs > 1 && height > 0.0f && std::isfinite(height)) {
        m_nSlabs = slabs;
        m_fScale = static_cast<float>(slabs) / height;
    }

    // Slab() never falls as the height rises, so an edge spanning height y (lo < y <= hi) is
    // listed in y's slab when it is listed in every slab from lo's to hi's.
    m_Start.assign(static_cast<size_t>(m_nSlabs) + 1, 0);
    for (const CEdge& e : edges)
        for (int s = Slab(std::min(e.yi, e.yj)), last = Slab(std::max(e.yi, e.yj)); s <= last; ++s)
            ++m_Start[s + 1];
    for (int s = 0; s < m_nSlabs; ++s)
        m_Start[s + 1] += m_Start[s];
    m_Edges.resize(static_cast<size_t>(m_Start[m_nSlabs]));
    std::vector<int> fill(m_Start.begin(), m_Start.end() - 1);
    for (const CEdge& e : edges)
        for (int s = Slab(std::min(e.yi, e.yj)), last = Slab(std::max(e.yi, e.yj)); s <= last; ++s)
            m_Edges[fill[s]++] = e;
}

int CQNLPolygonSlabs::Slab(float y) const
{
    const float f = (y - m_Box[2]) * m_fScale;
    if (!(f > 0.0f))
        return 0;
    if (f >= static_cast<float>(m_nSlabs))
        return m_nSlabs - 1;
    return static_cast<int>(f);
}

int CQNLPolygonSlabs::Contains(float x, float y) const
{
    if (x < m_Box[0] || x > m_Box[1] || y < m_Box[2] || y > m_Box[3])
        return 0;
    const int s = Slab(y);
    bool odd = false;
    for (int k = m_Start[s]; k < m_Start[s + 1]; ++k) {
        const CEdge& e = m_Edges[k];
        if (y > std::min(e.yi, e.yj) && y <= std::max(e.yi, e.yj) && x <= std::max(e.xi, e.xj) &&
            (e.xi == e.xj || QnlEdgeCrossesRight(x, y, e.xi, e.yi, e.xj, e.yj)))
            odd = !odd;
    }
    return odd ? 1 : 0;
}
