/*
 * Sorts a cloud's points into a uniform grid of cells so that a radius query looks only at cells
 * near the centre. Build must run first; without cells a query returns nothing. The cells hold
 * pointers into the cloud, whose points must therefore stay in place while the grid is used.
 * Queries share one result vector, so a returned reference is valid only until the next query and
 * must not be used across threads.
 */
#include "objects/io/CSTLDuplexGrid.h"

#include <algorithm>
#include <cmath>

#include "objects/CObjTriangCloud.h"
#include "objects/io/CSTLDuplexPoint.h"

namespace {

// floor(value) clamped to [0, n - 1], computed in double so that far-away coordinates do not
// overflow the conversion.
int ClampedCell(double value, int n)
{
    // Written as a negation so that NaN also lands in cell 0.
    if (!(value >= 0.0))
        return 0;
    const double f = std::floor(value);
    // Compared before the conversion: with 10 cells a value of 1e12 gives cell 9.
    return f >= n - 1 ? n - 1 : static_cast<int>(f);
}

} // namespace

CSTLDuplexGrid::CSTLDuplexGrid()
{
    m_Result.m_Points.reserve(10);
}

void CSTLDuplexGrid::Build(CObjTriangCloud* cloud, float cellSize)
{
    cloud->GetBoundingBox(m_Min[0], m_Max[0], m_Min[1], m_Max[1], m_Min[2], m_Max[2]);
    double extent[3];
    double largest = 0.0;
    for (int a = 0; a < 3; ++a) {
        extent[a] = static_cast<double>(m_Max[a]) - m_Min[a];
        // A reversed or non-finite box counts as extent 0, which leads to a single cell along that
        // axis.
        if (!std::isfinite(extent[a]) || extent[a] < 0.0)
            extent[a] = 0.0;
        largest = std::max(largest, extent[a]);
    }
    double edge = static_cast<double>(cellSize) * 1.01;
    // A cell edge that is not positive would never shrink the cell count: start from the box.
    if (!(edge > 0.0) || !std::isfinite(edge))
        edge = largest > 0.0 ? largest : 1.0;
    double inverse = 1.0;
    double n[3];
    // Triples the edge until there are at most a million cells. A cube of side 1000 with edge 1
    // would need 10^9; edges 3 and 9 still give 334^3 and 112^3, and edge 27 gives 38^3 = 54872.
    // Adding logarithms avoids forming a huge product.
    for (;;) {
        inverse = 1.0 / edge;
        for (int a = 0; a < 3; ++a)
            n[a] = std::max(1.0, std::ceil(extent[a] * inverse));
        if (std::log10(n[0]) + std::log10(n[1]) + std::log10(n[2]) <= 6.0)
            break;
        edge *= 3.0;
    }
    m_fInverse = static_cast<float>(inverse);
    for (int a = 0; a < 3; ++a)
        m_nCells[a] = static_cast<int>(n[a]);
    m_Cells.assign(static_cast<size_t>(m_nCells[0]) * m_nCells[1] * m_nCells[2], CSTLDuplexPointArray());
    for (int i = 0; i < cloud->GetNumVertices(); ++i) {
        CSTLDuplexPoint* p = cloud->GetPoint(i);
        const float c[3] = {p->x, p->y, p->z};
        int cell[3];
        for (int a = 0; a < 3; ++a)
            cell[a] = ClampedCell((static_cast<double>(c[a]) - m_Min[a]) * m_fInverse, m_nCells[a]);
        // The z index runs fastest, and GetPointsInRadius must use the same formula. With 4 cells
        // in y and 5 in z, cell (1, 2, 3) is at 3 + 5 * (2 + 4 * 1) = 33.
        m_Cells[cell[2] + static_cast<size_t>(m_nCells[2]) * (cell[1] + static_cast<size_t>(m_nCells[1]) * cell[0])]
            .m_Points.push_back(p);
        // Queries report only points whose flag is 1; changing a flag later hides the point
        // without rebuilding the grid.
        p->flag = 1;
    }
}

// Gives an empty range, lo above hi, when the interval misses the grid. With 10 cells, an interval
// over cells 12 to 14 gives lo 10 and hi 9; one over -5 to -3 gives lo 0 and hi -1.
void CSTLDuplexGrid::CellRange(float value, float r, int axis, int& lo, int& hi) const
{
    const double base = static_cast<double>(value) - m_Min[axis];
    const double from = std::floor((base - r) * m_fInverse);
    const double to = std::floor((base + r) * m_fInverse);
    lo = from <= 0.0 ? 0 : (from > m_nCells[axis] ? m_nCells[axis] : static_cast<int>(from));
    hi = to >= m_nCells[axis] - 1 ? m_nCells[axis] - 1 : (to < -1.0 ? -1 : static_cast<int>(to));
}

const std::vector<CSTLDuplexPoint*>& CSTLDuplexGrid::GetPointsInRadius(float x, float y, float z, float r)
{
    m_Result.m_Points.clear();
    // The negated test turns away a NaN radius as well as a negative one.
    if (m_Cells.empty() || !(r >= 0.0f))
        return m_Result.m_Points;
    int lo[3], hi[3];
    CellRange(x, r, 0, lo[0], hi[0]);
    CellRange(y, r, 1, lo[1], hi[1]);
    CellRange(z, r, 2, lo[2], hi[2]);
    const float r2 = r * r;
    for (int i = lo[0]; i <= hi[0]; ++i)
        for (int j = lo[1]; j <= hi[1]; ++j)
            for (int k = lo[2]; k <= hi[2]; ++k)
                for (CSTLDuplexPoint* p :
                     m_Cells[k + static_cast<size_t>(m_nCells[2]) * (j + static_cast<size_t>(m_nCells[1]) * i)].m_Points) {
                    if (p->flag != 1)
                        continue;
                    const float dx = p->x - x, dy = p->y - y, dz = p->z - z;
                    // The cells only narrow the choice; this decides, and a point exactly at
                    // distance r counts as inside.
                    if (dx * dx + dy * dy + dz * dz <= r2)
                        m_Result.m_Points.push_back(p);
                }
    return m_Result.m_Points;
}
