// Row meshing of range images: each quad of four neighbouring pixels becomes one or two
// triangles over its present corners. Two row maps give every pixel of the last two rows its
// mesh vertex, so every vertex is made once and the work is linear in the pixels.

#include <cmath>

#include "core/services/CQNLProgress.h"
#include "meshing/CQNLMeshPoints.h"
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

void CQNLMeshPoints::MeshPixelRows(const std::vector<CQNLPt*>& previous, const std::vector<CQNLPt*>& current,
                                   CObjTriMesh* mesh, float limit)
{
    // A corner of a candidate triangle: row 0 previous, 1 current; column offset 0 or 1.
    struct Corner {
        int row, offset;
    };
    const int width = static_cast<int>(previous.size());
    for (int c = 0; c + 1 < width; ++c) {
        CQNLPt* A0 = previous[c];
        CQNLPt* A1 = previous[c + 1];
        CQNLPt* B0 = current[c];
        CQNLPt* B1 = current[c + 1];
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
            if (ChooseDiagonal(previous, current, c) == 1) {
                add(a0, b0, b1);
                add(a0, b1, a1);
            } else {
                add(a0, b0, a1);
                add(b0, b1, a1);
            }
            break;
        default: break;
        }
        for (int k = 0; k < count; ++k) {
            CQNLPt* p[3];
            for (int j = 0; j < 3; ++j)
                p[j] = (tris[k][j].row == 0 ? previous : current)[static_cast<size_t>(c + tris[k][j].offset)];
            const int accepted = AcceptPixelTriangle(&p[0]->x, &p[1]->x, &p[2]->x, limit);
            CQNLMeshTri t;
            for (int j = 0; j < 3; ++j)
                t.v[j] = VertexOf(p[j], tris[k][j].row == 0 ? m_PrevRowMap : m_CurRowMap, c + tris[k][j].offset, mesh);
            if (accepted == 0)
                mesh->AddTriangle(t);
        }
    }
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

int CQNLMeshPoints::ChooseDiagonal(const std::vector<CQNLPt*>& previous, const std::vector<CQNLPt*>& current,
                                   int c) const
{
    auto length2 = [](const CQNLPt* a, const CQNLPt* b) {
        const float dx = b->x - a->x, dy = b->y - a->y, dz = b->z - a->z;
        return dx * dx + dy * dy + dz * dz;
    };
    return length2(previous[c], current[c + 1]) <= length2(previous[c + 1], current[c]) ? 1 : 0;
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
