/*
 * Sums cosine waves on a cells x cells grid, stretches the sums to the wanted height range and
 * lays them out as a triangulated square. The samples cover one period only; the extra row and
 * column of vertices wrap round to them.
 */
#include "casting/library/CastReliefTile.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "objects/CObjTriMesh.h"

int MakeReliefTile(float width, int cells, float amplitude, const std::vector<CCastReliefWave>& waves, CObjTriMesh* mesh)
{
    if (cells < 1 || !(width > 0.0f) || !(amplitude > 0.0f) || waves.empty())
        return -1;
    const int side = cells + 1;
    // Heights are taken at grid index modulo cells, so the last row and column repeat the first
    // exactly and the tile wraps without a seam.
    std::vector<double> raw(static_cast<size_t>(cells) * cells, 0.0);
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i)
            for (const CCastReliefWave& w : waves)
                raw[j * cells + i] += w.weight * std::cos(2.0 * std::numbers::pi * (w.cyclesX * i + w.cyclesY * j) / cells + w.phase);
    const auto [low, high] = std::minmax_element(raw.begin(), raw.end());
    const double lowest = *low;
    const double span = *high - *low;
    // Equal samples cannot be stretched and would divide by zero. One cell always ends here, as it
    // has a single sample. The mesh is still untouched.
    if (!(span > 0.0))
        return -1;

    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i) {
            CQNLPt p{};
            p.x = width * i / cells;
            p.y = width * j / cells;
            p.z = static_cast<float>((raw[(j % cells) * cells + i % cells] - lowest) / span * amplitude);
            p.colour = 0xC0C0C0;
            mesh->AddPoint(p);
        }
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i) {
            // Corners run counter-clockwise seen from +z. With cells = 2, side is 3 and the cell i
            // = 1, j = 0 gets 1, 2, 5, 4. The numbering starts at 0, hence the need for an empty
            // mesh.
            const int a = j * side + i, b = a + 1, c = a + side + 1, d = a + side;
            CQNLMeshTri t1{}, t2{};
            t1.v[0] = a, t1.v[1] = b, t1.v[2] = c;
            t2.v[0] = a, t2.v[1] = c, t2.v[2] = d;
            mesh->m_Triangles.push_back(t1);
            mesh->m_Triangles.push_back(t2);
        }
    mesh->CalcNormals();
    mesh->CalcBoundingBox();
    return 0;
}
