// Row meshing of range images: each quad of four neighbouring pixels becomes one or two
// triangles over its present corners. Two row maps give every pixel of the last two rows its
// mesh vertex, so every vertex is made once and the work is linear in the pixels.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "core/services/CQNLProgress.h"
#include "core/services/QnlFreshArray.h"
#include "core/services/QnlRadixSort.h"
#include "core/services/QnlThreads.h"
#include "meshing/CQNLMeshPoints.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/CQNLPixelArray.h"

int CQNLMeshPoints::MeshPixelArray(CQNLPixelArray* pixels, CObjTriMesh* destination, float limit)
{
    const int width = pixels->GetWidth(), height = pixels->GetHeight();
    m_PrevRowMap.assign(static_cast<size_t>(width), -1);
    m_CurRowMap.assign(static_cast<size_t>(width), -1);
    m_nVertexCount = 0;
    if (width <= 0 || height <= 0)
        return 0;
    std::vector<CQNLPt*> previous(static_cast<size_t>(width)), current(static_cast<size_t>(width));
    pixels->GetRow(previous, 0);
    const float test = limit < 0.0f ? limit : limit * limit;
    for (int i = 1; i < height; ++i) {
        if (m_bShowProgress == 1)
            QnlProgress().SetProgress(
                static_cast<int>(static_cast<float>(i) / height * (m_nProgressEnd - m_nProgressStart) + m_nProgressStart) * 10);
        pixels->GetRow(current, i);
        MeshPixelRows(previous, current, destination, test);
        previous.swap(current);
        m_PrevRowMap.swap(m_CurRowMap);
        m_CurRowMap.assign(static_cast<size_t>(width), -1);
    }
    m_PrevRowMap.clear();
    m_CurRowMap.clear();
    return 0;
}

int CQNLMeshPoints::VertexOf(CQNLPt* p, std::vector<int>& map, int c, CObjTriMesh* mesh)
{
    int& entry = map[static_cast<size_t>(c)];
    if (entry == -1) {
        mesh->AddPoint(*p);
        entry = m_nVertexCount++;
    }
    return entry;
}

template <class VertexOfCorner>
void CQNLMeshPoints::MeshPixelQuad(CQNLPt* A0, CQNLPt* A1, CQNLPt* B0, CQNLPt* B1, CObjTriMesh* mesh, float limit,
                                   VertexOfCorner&& vertexOf)
{
    // A corner of a candidate triangle: row 0 previous, 1 current; column offset 0 or 1.
    struct Corner {
        int row, offset;
    };
    const int code = (A0 ? 1 : 0) + (A1 ? 2 : 0) + (B0 ? 4 : 0) + (B1 ? 8 : 0);
    const Corner a0{0, 0}, a1{0, 1}, b0{1, 0}, b1{1, 1};
    Corner tris[2][3];
    int count = 0;
    auto add = [&](Corner x, Corner y, Corner z) {
        tris[count][0] = x, tris[count][1] = y, tris[count][2] = z;
        ++count;
    };
    switch (code) {
    case 7: add(a0, b0, a1); break;
    case 11: add(a0, b1, a1); break;
    case 13: add(a0, b0, b1); break;
    case 14: add(b0, b1, a1); break;
    case 15:
        if (ChooseDiagonal(A0, A1, B0, B1) == 1) {
            add(a0, b0, b1);
            add(a0, b1, a1);
        } else {
            add(a0, b0, a1);
            add(b0, b1, a1);
        }
        break;
    default: break;
    }
    CQNLPt* const corner[2][2] = {{A0, A1}, {B0, B1}};
    for (int k = 0; k < count; ++k) {
        CQNLPt* p[3];
        for (int j = 0; j < 3; ++j)
            p[j] = corner[tris[k][j].row][tris[k][j].offset];
        const int accepted = AcceptPixelTriangle(&p[0]->x, &p[1]->x, &p[2]->x, limit);
        CQNLMeshTri t;
        for (int j = 0; j < 3; ++j)
            t.v[j] = vertexOf(tris[k][j].row, tris[k][j].offset);
        if (accepted == 0)
            mesh->AddTriangle(t);
    }
}

void CQNLMeshPoints::MeshPixelRows(const std::vector<CQNLPt*>& previous, const std::vector<CQNLPt*>& current,
                                   CObjTriMesh* mesh, float limit)
{
    const int width = static_cast<int>(previous.size());
    for (int c = 0; c + 1 < width; ++c)
        MeshPixelQuad(previous[c], previous[c + 1], current[c], current[c + 1], mesh, limit, [&](int row, int offset) {
            const std::vector<CQNLPt*>& pixels = row == 0 ? previous : current;
            return VertexOf(pixels[static_cast<size_t>(c + offset)], row == 0 ? m_PrevRowMap : m_CurRowMap, c + offset, mesh);
        });
}

int CQNLMeshPoints::MeshPixelCloud(CObjPtCloud* cloud, CObjTriMesh* destination, float limit)
{
    const long long width = cloud->m_nScanId & 0xFFFF, height = (static_cast<unsigned>(cloud->m_nScanId) >> 16) & 0xFFFF;
    if (!CQNLPixelArray::AcceptsSize(width * height, cloud->m_Points.size()))
        return -1;
    m_nVertexCount = 0;
    const float test = limit < 0.0f ? limit : limit * limit;
    // The occupied cells in row and column order, each with the last point filed in it (as the
    // table keeps it) and its mesh vertex once made.
    struct SCell {
        long long key; // row x width + column
        int point;
        int vertex;
    };
    // By key, the last point of a cell first: the cells listed from the last point back and
    // sorted stably by key (on all threads), then each key's first kept.
    const size_t n = cloud->m_Points.size();
    const int indexBits = QnlRadixSort::BitsFor(n > 0 ? n - 1 : 0);
    const int keyBits = QnlRadixSort::BitsFor(static_cast<uint64_t>(std::max(1LL, width * height) - 1));
    std::vector<SCell> cells;
    if (n > 0 && indexBits + keyBits <= 64) {
        std::unique_ptr<uint64_t[]> items = QnlFreshArray::Of<uint64_t>(n), spare = QnlFreshArray::Of<uint64_t>(n);
        size_t count = 0;
        for (size_t k = n; k-- > 0;) {
            const int state = cloud->m_Points[k].state;
            if (state < 0)
                continue;
            const int row = (state >> 16) & 0xFFFF, column = state & 0xFFFF;
            if (row < height && column < width)
                items[count++] = static_cast<uint64_t>(row * width + column) << indexBits | k;
        }
        QnlRadixSort::SortByBits(items, spare, count, indexBits, keyBits, QnlThreads::For(count));
        const uint64_t indexMask = indexBits == 64 ? ~uint64_t{0} : (uint64_t{1} << indexBits) - 1;
        cells.reserve(count);
        for (size_t j = 0; j < count; ++j) {
            const long long key = static_cast<long long>(items[j] >> indexBits);
            if (cells.empty() || cells.back().key != key)
                cells.push_back({key, static_cast<int>(items[j] & indexMask), -1});
        }
    } else {
        cells.reserve(n);
        for (size_t k = 0; k < n; ++k) {
            const int state = cloud->m_Points[k].state;
            if (state < 0)
                continue;
            const int row = (state >> 16) & 0xFFFF, column = state & 0xFFFF;
            if (row < height && column < width)
                cells.push_back({row * width + column, static_cast<int>(k), -1});
        }
        std::sort(cells.begin(), cells.end(), [](const SCell& a, const SCell& b) {
            return a.key < b.key || (a.key == b.key && a.point > b.point);
        });
        cells.erase(std::unique(cells.begin(), cells.end(), [](const SCell& a, const SCell& b) { return a.key == b.key; }),
                    cells.end());
    }
    // The first cell of every occupied row.
    std::vector<size_t> rowFirst;
    std::vector<int> rows;
    for (size_t k = 0; k < cells.size(); ++k)
        if (k == 0 || cells[k].key / width != cells[k - 1].key / width) {
            rowFirst.push_back(k);
            rows.push_back(static_cast<int>(cells[k].key / width));
        }
    rowFirst.push_back(cells.size());
    const size_t none = cells.size();
    // The bands that have a point: between row i - 1 and row i for every occupied row and the
    // one after it (a band between two empty rows adds nothing).
    auto range = [&](int row, size_t& from, size_t& to) {
        const auto at = std::lower_bound(rows.begin(), rows.end(), row);
        if (at == rows.end() || *at != row) {
            from = to = none;
            return;
        }
        from = rowFirst[static_cast<size_t>(at - rows.begin())];
        to = rowFirst[static_cast<size_t>(at - rows.begin()) + 1];
    };
    std::vector<int> bands;
    for (int row : rows) {
        if (row >= 1 && (bands.empty() || bands.back() != row))
            bands.push_back(row);
        if (row + 1 < height)
            bands.push_back(row + 1);
    }
    bands.erase(std::unique(bands.begin(), bands.end()), bands.end());
    std::vector<int> quads;
    for (const int i : bands) {
        if (m_bShowProgress == 1)
            QnlProgress().SetProgress(
                static_cast<int>(static_cast<float>(i) / height * (m_nProgressEnd - m_nProgressStart) + m_nProgressStart) * 10);
        size_t band[2][2];
        range(i - 1, band[0][0], band[0][1]);
        range(i, band[1][0], band[1][1]);
        // The quads with a corner present, left to right: those at columns c - 1 and c of
        // every cell c of the two rows.
        auto columnOf = [&](size_t k) { return static_cast<int>(cells[k].key % width); };
        quads.clear();
        for (int row = 0; row < 2; ++row)
            for (size_t k = band[row][0]; k < band[row][1]; ++k) {
                const int column = columnOf(k);
                if (column >= 1)
                    quads.push_back(column - 1);
                if (column + 1 < width)
                    quads.push_back(column);
            }
        std::sort(quads.begin(), quads.end());
        quads.erase(std::unique(quads.begin(), quads.end()), quads.end());
        // The rows' cursors only move right: the columns asked come in order.
        size_t at[2] = {band[0][0], band[1][0]};
        auto cellAt = [&](int row, int column) -> SCell* {
            size_t& k = at[row];
            while (k < band[row][1] && columnOf(k) < column)
                ++k;
            return k < band[row][1] && columnOf(k) == column ? &cells[k] : nullptr;
        };
        auto point = [&](SCell* cell) { return cell ? &cloud->m_Points[static_cast<size_t>(cell->point)] : nullptr; };
        for (const int c : quads) {
            SCell* quad[2][2];
            quad[0][0] = cellAt(0, c);
            quad[1][0] = cellAt(1, c);
            quad[0][1] = cellAt(0, c + 1);
            quad[1][1] = cellAt(1, c + 1);
            MeshPixelQuad(point(quad[0][0]), point(quad[0][1]), point(quad[1][0]), point(quad[1][1]), destination, test,
                          [&](int row, int offset) {
                              SCell* cell = quad[row][offset];
                              if (cell->vertex == -1) {
                                  destination->AddPoint(*point(cell));
                                  cell->vertex = m_nVertexCount++;
                              }
                              return cell->vertex;
                          });
        }
    }
    return 0;
}

int CQNLMeshPoints::AcceptPixelTriangle(const float* P, const float* Q, const float* R, float limit) const
{
    const float* corners[3] = {P, Q, R};
    for (int k = 0; k < 3; ++k) {
        const float* a = corners[k];
        const float* b = corners[(k + 1) % 3];
        const float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
        if (m_bSlopeTest == 1) {
            if (limit < 0.0f)
                return 0;
            if (dz * dz > limit * (dx * dx + dy * dy))
                return -1;
        } else if (dx * dx + dy * dy + dz * dz > limit) {
            return -1;
        }
    }
    return 0;
}

int CQNLMeshPoints::ChooseDiagonal(const CQNLPt* A0, const CQNLPt* A1, const CQNLPt* B0, const CQNLPt* B1) const
{
    auto length2 = [](const CQNLPt* a, const CQNLPt* b) {
        const float dx = b->x - a->x, dy = b->y - a->y, dz = b->z - a->z;
        return dx * dx + dy * dy + dz * dz;
    };
    return length2(A0, B1) <= length2(A1, B0) ? 1 : 0;
}

namespace {
// The pixel array of the objects layer finds the raster of a cloud without one through this
// finder; installed at start, as the command folders announce their rows.
int FindRaster(CObjPtCloud* cloud, float& spacing)
{
    CQNLMeshPoints meshing;
    return meshing.CalcPixelIndices(cloud, spacing);
}

const bool kRasterFinderInstalled = (CQNLPixelArray::InstallRasterFinder(&FindRaster), true);
} // namespace
