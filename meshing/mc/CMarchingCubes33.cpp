// One-cube triangulation with a triangle table built from the cube's faces.
#include "meshing/mc/CMarchingCubes33.h"

#include <array>
#include <cmath>

#include "core/services/CQNLMonitor.h"

namespace {

constexpr int kCorner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                               {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
constexpr int kEdge[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                              {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
// The faces, each as four corners in a cycle.
constexpr int kFace[6][4] = {{0, 3, 7, 4}, {1, 2, 6, 5}, {0, 1, 5, 4}, {3, 2, 6, 7}, {0, 1, 2, 3}, {4, 5, 6, 7}};

int EdgeOf(int a, int b)
{
    for (int e = 0; e < 12; ++e)
        if ((kEdge[e][0] == a && kEdge[e][1] == b) || (kEdge[e][0] == b && kEdge[e][1] == a))
            return e;
    return -1;
}

// True when edges a and b bound a common face of the cube.
bool OnOneFace(int a, int b)
{
    for (const auto& face : kFace) {
        bool hasA = false, hasB = false;
        for (int s = 0; s < 4; ++s) {
            const int e = EdgeOf(face[s], face[(s + 1) % 4]);
            hasA = hasA || e == a;
            hasB = hasB || e == b;
        }
        if (hasA && hasB)
            return true;
    }
    return false;
}

// The position in the loop of n crossings to fan it from: the first one whose diagonals (to
// every crossing but its two neighbours) all cross the inside of the cube. A diagonal between
// two crossings of one face would lie in that face, and the neighbour cube across it can draw
// the same one from its side: an edge of four triangles. Every loop of the table has such a
// position.
int FanApex(const int* loop, int n)
{
    for (int apex = 0; apex < n; ++apex) {
        bool inside = true;
        for (int i = 2; i + 1 < n && inside; ++i)
            inside = !OnOneFace(loop[apex], loop[(apex + i) % n]);
        if (inside)
            return apex;
    }
    return 0;
}

using Table = std::array<std::array<int8_t, 16>, 256>;

// Builds the table. Each face is walked counter-clockwise about its outward normal; a
// crossing where the walk leaves the inside is joined to the crossing where it enters again,
// so that the inside part of the face lies to the left of the joining segment. A face with two
// diagonal inside corners joins each inside corner's own two crossings. The segments then
// chain into loops (each crossing ends one segment and starts one), and each loop is fanned
// from its first crossing whose diagonals all run through the cube (FanApex).
Table BuildTable()
{
    Table table;
    for (auto& row : table)
        row.fill(-1);
    for (int c = 0; c < 256; ++c) {
        auto inside = [c](int corner) { return (c >> corner & 1) != 0; };
        int next[12];
        for (int& n : next)
            n = -1;
        for (const auto& face : kFace) {
            // Order the cycle counter-clockwise about the outward normal.
            int q[4] = {face[0], face[1], face[2], face[3]};
            float centre[3] = {0, 0, 0};
            for (int v : q)
                for (int a = 0; a < 3; ++a)
                    centre[a] += 0.25f * kCorner[v][a];
            float u[3], w[3];
            for (int a = 0; a < 3; ++a) {
                u[a] = static_cast<float>(kCorner[q[1]][a] - kCorner[q[0]][a]);
                w[a] = static_cast<float>(kCorner[q[2]][a] - kCorner[q[0]][a]);
            }
            const float n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
            const float out = n[0] * (centre[0] - 0.5f) + n[1] * (centre[1] - 0.5f) + n[2] * (centre[2] - 0.5f);
            if (out < 0)
                std::swap(q[1], q[3]);
            int leave[2], enter[2], nl = 0, ne = 0;
            for (int s = 0; s < 4; ++s) {
                const int a = q[s], b = q[(s + 1) % 4];
                if (inside(a) && !inside(b))
                    leave[nl++] = EdgeOf(a, b);
                else if (!inside(a) && inside(b))
                    enter[ne++] = EdgeOf(a, b);
            }
            if (nl == 1) {
                next[leave[0]] = enter[0];
            } else if (nl == 2) {
                // Two inside corners face each other: each one keeps its own crossings. The
                // walk meets an inside corner's entering crossing just before its leaving one.
                for (int s = 0; s < 4; ++s) {
                    if (!inside(q[s]))
                        continue;
                    const int in = EdgeOf(q[(s + 3) % 4], q[s]);
                    const int outEdge = EdgeOf(q[s], q[(s + 1) % 4]);
                    next[outEdge] = in;
                }
            }
        }
        int count = 0;
        bool used[12] = {};
        for (int start = 0; start < 12; ++start) {
            if (next[start] < 0 || used[start])
                continue;
            int loop[12], n = 0;
            for (int e = start; e >= 0 && !used[e]; e = next[e]) {
                used[e] = true;
                loop[n++] = e;
            }
            const int apex = FanApex(loop, n);
            for (int i = 1; i + 1 < n; ++i) {
                table[c][count++] = static_cast<int8_t>(loop[apex]);
                table[c][count++] = static_cast<int8_t>(loop[(apex + i) % n]);
                table[c][count++] = static_cast<int8_t>(loop[(apex + i + 1) % n]);
            }
        }
    }
    return table;
}

const Table& TriangleTable()
{
    static const Table table = BuildTable();
    return table;
}

} // namespace

const int8_t* CMarchingCubes33::TriangleRow(int caseIndex)
{
    return TriangleTable()[caseIndex & 255].data();
}

uint16_t CMarchingCubes33::CrossedEdges(int caseIndex)
{
    static const std::array<uint16_t, 256> masks = [] {
        std::array<uint16_t, 256> m{};
        for (int c = 0; c < 256; ++c)
            for (int e = 0; e < 12; ++e)
                if ((c >> kEdge[e][0] & 1) != (c >> kEdge[e][1] & 1))
                    m[size_t(c)] = uint16_t(m[size_t(c)] | 1 << e);
        return m;
    }();
    return masks[size_t(caseIndex & 255)];
}

void CMarchingCubes33::SetCellSize(float size)
{
    m_Size[0] = m_Size[1] = m_Size[2] = size;
}

void CMarchingCubes33::SetGrid(float sizeX, float sizeY, float sizeZ, const float* origin)
{
    m_Size[0] = sizeX;
    m_Size[1] = sizeY;
    m_Size[2] = sizeZ;
    for (int a = 0; a < 3; ++a)
        m_Origin[a] = origin[a];
}

void CMarchingCubes33::PolygoniseGridCell(int i, int j, int k, const float* values, std::vector<CQNLPt>& points,
                                          std::vector<CQNLMeshTri>& triangles)
{
    bool allBelow = true, allAbove = true;
    for (int c = 0; c < 8; ++c) {
        allBelow = allBelow && values[c] < 0;
        allAbove = allAbove && values[c] > 0;
    }
    if (allBelow || allAbove)
        return;
    float corner0[3];
    GridCorner(i, j, k, corner0);
    Polygonise(corner0, values, true, points, triangles);
}

void CMarchingCubes33::GridCorner(int i, int j, int k, float* corner0) const
{
    corner0[0] = m_Origin[0] + i * m_Size[0];
    corner0[1] = m_Origin[1] + j * m_Size[1];
    corner0[2] = m_Origin[2] + k * m_Size[2];
}

void CMarchingCubes33::EdgeVertex(const float* corner0, const float* values, int edge, CQNLPt& p) const
{
    // From the edge's lower corner (the first one, except for edges 2, 3, 6, 7 which run
    // downwards along their axis).
    const int e = edge;
    const int lo = (e == 2 || e == 3 || e == 6 || e == 7) ? kEdge[e][1] : kEdge[e][0];
    const int hi = lo == kEdge[e][0] ? kEdge[e][1] : kEdge[e][0];
    const float va = values[lo], vb = values[hi];
    const float t = std::fabs(va) / std::fabs(va - vb);
    p = CQNLPt();
    p.x = corner0[0] + kCorner[lo][0] * m_Size[0];
    p.y = corner0[1] + kCorner[lo][1] * m_Size[1];
    p.z = corner0[2] + kCorner[lo][2] * m_Size[2];
    const int axis = e >= 8 ? 2 : (e % 2 == 0 ? 0 : 1);
    (&p.x)[axis] += t * m_Size[axis];
    p.state = e;
}

void CMarchingCubes33::PolygoniseCube(const float* corner0, const float* values, std::vector<CQNLPt>& points,
                                      std::vector<CQNLMeshTri>& triangles)
{
    Polygonise(corner0, values, false, points, triangles);
}

void CMarchingCubes33::Polygonise(const float* corner0, const float* values, bool insideBelow,
                                  std::vector<CQNLPt>& points, std::vector<CQNLMeshTri>& triangles)
{
    m_nVertices = 0;
    m_nCase = 0;
    for (int c = 0; c < 8; ++c) {
        m_Values[c] = values[c];
        if (insideBelow ? values[c] < 0 : values[c] > 0)
            m_nCase = static_cast<uint8_t>(m_nCase | 1 << c);
    }
    for (int e = 0; e < 12; ++e) {
        m_EdgeSlots[e] = -1;
        const float a = values[kEdge[e][0]], b = values[kEdge[e][1]];
        if (!(a * b < 0))
            continue;
        CQNLPt p;
        EdgeVertex(corner0, values, e, p);
        points.push_back(p);
        m_EdgeSlots[e] = m_nVertices++;
    }
    const int8_t* row = TriangleRow(m_nCase);
    for (int s = 0; s < 15 && row[s] >= 0; s += 3) {
        CQNLMeshTri tri;
        bool valid = true;
        for (int c = 0; c < 3; ++c) {
            tri.v[c] = m_EdgeSlots[row[s + c]];
            valid = valid && tri.v[c] >= 0;
        }
        if (!valid) {
            m_pMonitor->LogFormat("Marching Cubes: invalid triangle %lu\n", static_cast<unsigned long>(triangles.size()));
            PrintCube();
            continue;
        }
        triangles.push_back(tri);
    }
}

void CMarchingCubes33::PrintCube()
{
    m_pMonitor->LogFormat("\t%f %f %f %f %f %f %f %f\n", m_Values[0], m_Values[1], m_Values[2], m_Values[3], m_Values[4],
                          m_Values[5], m_Values[6], m_Values[7]);
}
