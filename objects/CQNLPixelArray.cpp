/*
 * Spreads an object's points over a row-major table of pointers and uses the table for neighbour
 * searches and normals. Both build calls empty the table, obtain a spacing and let Fill decode the
 * packed positions from the scan id and the point states. CalcNormals then reuses each state as a
 * mark for whether the point has a normal, and SmoothNormals relies on those marks. The order is
 * therefore build, CalcNormals, SmoothNormals, and the points must stay where they are in memory
 * throughout.
 */
#include "objects/CQNLPixelArray.h"

#include <algorithm>
#include <cmath>

#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {
// The largest table a build accepts without question; beyond it at most 64 cells per point.
constexpr long long kFreeCells = 1LL << 26;

CQNLPixelArray::RasterFinder& InstalledRasterFinder()
{
    // Function-local, so a finder installed while other static objects are being constructed is
    // not overwritten by a later initialisation.
    static CQNLPixelArray::RasterFinder finder = nullptr;
    return finder;
}
} // namespace

void CQNLPixelArray::InstallRasterFinder(RasterFinder finder)
{
    InstalledRasterFinder() = finder;
}

void CQNLPixelArray::Reset()
{
    m_nWidth = m_nHeight = m_nNumPoints = m_nNumNormals = 0;
    m_fSpacing = 0.0f;
    m_Cells.clear();
}

bool CQNLPixelArray::AcceptsSize(long long cells, size_t points)
{
    // A 10000 x 10000 raster has 100,000,000 cells, more than 2^26 = 67,108,864, so it is accepted
    // only from 1,562,500 points upwards.
    return cells <= kFreeCells || cells <= 64LL * static_cast<long long>(points);
}

bool CQNLPixelArray::Fill(std::vector<CQNLPt>& points, int scanId)
{
    // The scan id 0x00030004 means 3 rows of 4 columns, and a point of state 0x00020001 goes to
    // row 2, column 1, which is cell 2 * 4 + 1 = 9. The unsigned cast keeps the row count right
    // when the top bit is set.
    const long long width = scanId & 0xFFFF, height = (static_cast<unsigned>(scanId) >> 16) & 0xFFFF;
    const long long cells = width * height;
    // The size is tested before anything is stored, so a refusal leaves the table as empty as
    // Reset made it.
    if (!AcceptsSize(cells, points.size()))
        return false;
    m_nWidth = static_cast<int>(width);
    m_nHeight = static_cast<int>(height);
    m_Cells.assign(static_cast<size_t>(cells), nullptr);
    for (CQNLPt& p : points) {
        if (p.state < 0)
            continue;
        const int row = (p.state >> 16) & 0xFFFF, column = p.state & 0xFFFF;
        // When two points carry the same position, the later one in the vector takes the cell.
        if (row < m_nHeight && column < m_nWidth)
            m_Cells[static_cast<size_t>(row) * m_nWidth + column] = &p;
    }
    // Counts the whole point vector, including points that got no cell.
    m_nNumPoints = static_cast<int>(points.size());
    return true;
}

bool CQNLPixelArray::BuildFromCloud(CObjPtCloud* cloud, bool indicesGiven)
{
    Reset();
    float spacing = 0.0f;
    if (indicesGiven) {
        spacing = cloud->GetAvgPointDistance();
    } else {
        const RasterFinder find = InstalledRasterFinder();
        if (!find || find(cloud, spacing) != 0)
            return false;
    }
    // The finder has to run before this call, because it writes the scan id and the states that
    // Fill reads.
    if (!Fill(cloud->m_Points, cloud->m_nScanId))
        return false;
    m_fSpacing = spacing;
    return true;
}

bool CQNLPixelArray::BuildFromMesh(CObjTriMesh* mesh)
{
    Reset();
    const float spacing = mesh->GetAverageEdgeLength();
    if (!Fill(mesh->m_Points, mesh->m_nScanId))
        return false;
    m_fSpacing = spacing;
    return true;
}

CQNLPt* CQNLPixelArray::GetCell(int column, int row) const
{
    if (column < 0 || row < 0 || column >= m_nWidth || row >= m_nHeight)
        return nullptr;
    return m_Cells[static_cast<size_t>(row) * m_nWidth + column];
}

void CQNLPixelArray::GetRow(std::vector<CQNLPt*>& out, int row) const
{
    // A buffer narrower than the table is left untouched as well, and a wider one keeps its
    // entries beyond the width.
    if (row < 0 || row >= m_nHeight || out.size() < static_cast<size_t>(m_nWidth))
        return;
    std::copy_n(m_Cells.begin() + static_cast<long>(row) * m_nWidth, m_nWidth, out.begin());
}

void CQNLPixelArray::GetNeighbours(std::vector<CQNLPt*>& out, int column, int row, int halfWidth) const
{
    // A square that lies wholly outside the table gives a lower bound above its upper bound, so
    // the loops do not run.
    const int r0 = std::max(row - halfWidth, 0), r1 = std::min(row + halfWidth, m_nHeight - 1);
    const int c0 = std::max(column - halfWidth, 0), c1 = std::min(column + halfWidth, m_nWidth - 1);
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            if (CQNLPt* p = m_Cells[static_cast<size_t>(r) * m_nWidth + c])
                out.push_back(p);
}

int CQNLPixelArray::GetNeighboursInRadius(int column, int row, std::vector<CQNLPt*>& out, float radius) const
{
    const CQNLPt* centre = GetCell(column, row);
    // The result counts what out already held too, so a caller that wants only the new points must
    // clear it first.
    if (!centre)
        return static_cast<int>(out.size());
    // Cells within the radius; the whole table at most (a spacing of 0 cannot bound it).
    const float ratio = m_fSpacing > 0.0f ? std::ceil(radius / m_fSpacing) : 0.0f;
    const int limit = std::max(m_nWidth, m_nHeight);
    // The comparison of ratio with itself fails only for NaN, which must not reach the integer
    // cast. Clamping before the cast keeps a huge ratio within int range. With radius 2.5 and
    // spacing 1 the square reaches 3 cells to each side.
    const int n = (ratio == ratio) ? static_cast<int>(std::clamp(ratio, 0.0f, static_cast<float>(limit)))
                                   : limit;
    const int r0 = std::max(row - n, 0), r1 = std::min(row + n, m_nHeight - 1);
    const int c0 = std::max(column - n, 0), c1 = std::min(column + n, m_nWidth - 1);
    const float r2 = radius * radius;
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            CQNLPt* p = m_Cells[static_cast<size_t>(r) * m_nWidth + c];
            if (!p)
                continue;
            const float dx = p->x - centre->x, dy = p->y - centre->y, dz = p->z - centre->z;
            // The comparison is strict, so a point at exactly the radius is left out.
            if (dx * dx + dy * dy + dz * dz < r2)
                out.push_back(p);
        }
    return static_cast<int>(out.size());
}

int CQNLPixelArray::CalcPointNormal(const CQNLPt* p, const CQNLPt* left, const CQNLPt* right,
                                    const CQNLPt* next, const CQNLPt* previous, float* normal) const
{
    if ((!left && !right) || (!next && !previous))
        return -1;
    // One tangent from the neighbours a and b on either side of p (either may be missing).
    auto tangent = [p](const CQNLPt* a, const CQNLPt* b, float* t) {
        const float pos[3] = {p->x, p->y, p->z};
        if (a && b) {
            // The two differences add up to b - a, so the central tangent is half the step from a
            // to b and p itself cancels out.
            const float before[3] = {pos[0] - a->x, pos[1] - a->y, pos[2] - a->z};
            const float after[3] = {b->x - pos[0], b->y - pos[1], b->z - pos[2]};
            for (int k = 0; k < 3; ++k)
                t[k] = (before[k] + after[k]) * 0.5f;
        } else if (a) {
            t[0] = pos[0] - a->x, t[1] = pos[1] - a->y, t[2] = pos[2] - a->z;
        } else {
            t[0] = b->x - pos[0], t[1] = b->y - pos[1], t[2] = b->z - pos[2];
        }
    };
    float u[3], v[3];
    tangent(left, right, u);
    tangent(previous, next, v);
    // The order of the factors fixes the side the normal points to. With columns running along +x
    // and rows along +y, u = (1, 0, 0) and v = (0, 1, 0) give (0, 0, -1).
    normal[0] = v[1] * u[2] - v[2] * u[1];
    normal[1] = v[2] * u[0] - v[0] * u[2];
    normal[2] = v[0] * u[1] - v[1] * u[0];
    m_pMath->Normalize(normal[0], normal[1], normal[2]);
    return 0;
}

int CQNLPixelArray::CalcNormals()
{
    m_nNumNormals = 0;
    for (int r = 0; r < m_nHeight; ++r)
        for (int c = 0; c < m_nWidth; ++c) {
            CQNLPt* p = m_Cells[static_cast<size_t>(r) * m_nWidth + c];
            if (!p)
                continue;
            float n[3];
            // GetCell returns null beyond the edges, so border points fall back to one-sided
            // tangents. Only neighbour coordinates are read here, so the states already
            // overwritten in this pass do no harm.
            if (CalcPointNormal(p, GetCell(c - 1, r), GetCell(c + 1, r), GetCell(c, r + 1), GetCell(c, r - 1), n) != 0) {
                p->state = -1;
                continue;
            }
            // From here on the raster position survives only as the point's place in the table;
            // building again with indices given would need the packed states restored first.
            p->state = 0;
            p->nx = n[0], p->ny = n[1], p->nz = n[2];
            ++m_nNumNormals;
        }
    return m_nNumNormals;
}

void CQNLPixelArray::SmoothNormals(float radius)
{
    std::vector<float> smoothed;
    smoothed.reserve(static_cast<size_t>(m_nNumNormals) * 3);
    std::vector<CQNLPt*> near;
    for (int r = 0; r < m_nHeight; ++r)
        for (int c = 0; c < m_nWidth; ++c) {
            const CQNLPt* p = m_Cells[static_cast<size_t>(r) * m_nWidth + c];
            // This filter and the row-major order must match the write-back loop below, which
            // assigns the results by running position alone.
            if (!p || p->state < 0)
                continue;
            near.clear();
            GetNeighboursInRadius(c, r, near, radius);
            float sum[3] = {0, 0, 0};
            for (const CQNLPt* q : near)
                if (q->state >= 0) {
                    sum[0] += q->nx;
                    sum[1] += q->ny;
                    sum[2] += q->nz;
                }
            m_pMath->Normalize(sum[0], sum[1], sum[2]);
            smoothed.insert(smoothed.end(), sum, sum + 3);
        }
    // Written only now, so that every sum above saw the normals as they were.
    size_t k = 0;
    // Neither loop changes a state, so the same points qualify in the same order and each takes
    // its own three floats.
    for (CQNLPt* p : m_Cells)
        if (p && p->state >= 0) {
            p->nx = smoothed[k], p->ny = smoothed[k + 1], p->nz = smoothed[k + 2];
            k += 3;
        }
}
