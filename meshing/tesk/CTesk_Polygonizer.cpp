/*
 * Turns the eight corner values of a lattice cube into triangles placed in space. Init sets the
 * lattice origin and cell size and resets the output box and minimal side, so it comes before the
 * first PolygonizeCube. That method looks up the cube's triangles by its corner signs, moves their
 * vertices from the edge middles to the crossings, and has EmitTriangle scale them and add them to
 * the cloud. Box and minimal side accumulate over the cubes until the next Init.
 */
#include "meshing/tesk/CTesk_Polygonizer.h"

#include <cmath>

#include "meshing/tesk/CTesk_Box.h"
#include "meshing/tesk/CTesk_GridHashTable.h"
#include "meshing/tesk/CTesk_PointNormalCloud.h"
#include "meshing/tesk/CTesk_TriangCloud.h"

CTesk_Polygonizer::CTesk_Polygonizer()
{
    m_Table.Build();
}

CTesk_Polygonizer::~CTesk_Polygonizer()
{
    m_Table.Clear();
}

void CTesk_Polygonizer::Init(const CTesk_PointNormalCloud& cloud, float cellSize)
{
    m_fCellSize = cellSize;
    TeskBox::Get(cloud.GetBox(), m_SourceBox);
    for (int a = 0; a < 3; ++a) {
        m_OutBox[2 * a] = m_SourceBox[2 * a + 1];
        m_OutBox[2 * a + 1] = m_SourceBox[2 * a];
    }
    m_fMinSide = m_SourceBox[1] - m_SourceBox[0];
}

int CTesk_Polygonizer::ClassifyCube(const float* c, float* t)
{
    int configuration = 0;
    for (int k = 0; k < 8; ++k)
        if (c[k] < 0.0f)
            configuration |= 1 << k;
    for (int e = 0; e < 12; ++e) {
        const float a = c[CTesk_BaseTriangle::kEdgeCorners[e][0]], b = c[CTesk_BaseTriangle::kEdgeCorners[e][1]];
        // Example: corner values -1 and 3 give 1 / 4 = 0.25, a quarter of the way from the first
        // corner. Equal values would divide by zero, so they get 0. On an edge without a sign
        // change the fraction marks no crossing.
        t[e] = a == b ? 0.0f : std::fabs(a) / std::fabs(a - b);
    }
    return configuration;
}

void CTesk_Polygonizer::MapEdgeVertex(const float* v, const float* t, float* out)
{
    // low (0), middle (1) or high (2) per coordinate; the middle one names the edge's axis.
    int level[3];
    for (int a = 0; a < 3; ++a)
        level[a] = v[a] < 0.4f ? 0 : v[a] <= 0.6f ? 1 : 2;
    // Edges along x by (y, z), along y by (x, z), along z by (x, y): index high-low pattern.
    static constexpr int kAlongX[2][2] = {{0, 4}, {2, 6}};
    static constexpr int kAlongY[2][2] = {{3, 7}, {1, 5}};
    static constexpr int kAlongZ[2][2] = {{8, 10}, {9, 11}};
    for (int a = 0; a < 3; ++a)
        out[a] = v[a];
    // Example: (0.5, 1, 0) has levels 1, 2, 0, an edge along x at high y and low z; kAlongX[1][0]
    // is edge 2, so the result is (t[2], 1, 0).
    if (level[0] == 1)
        out[0] = t[kAlongX[level[1] / 2][level[2] / 2]];
    else if (level[1] == 1)
        out[1] = t[kAlongY[level[0] / 2][level[2] / 2]];
    else if (level[2] == 1)
        out[2] = t[kAlongZ[level[0] / 2][level[1] / 2]];
}

void CTesk_Polygonizer::PolygonizeCube(CTesk_TriangCloud& cloud, const CTesk_GridCube& cube, const float* values)
{
    // Tested before classification, since a huge positive value would count as an outside corner
    // and pull the crossing almost onto its negative neighbour.
    for (int k = 0; k < 8; ++k)
        if (values[k] > 999997.0f)
            return;
    float t[12];
    const int configuration = ClassifyCube(values, t);
    const float origin[3] = {m_SourceBox[0] + cube.i * m_fCellSize, m_SourceBox[2] + cube.j * m_fCellSize,
                             m_SourceBox[4] + cube.k * m_fCellSize};
    CTesk_BaseTriangle base, moved;
    for (int n = 0; n < m_Table.GetNumTriangles(configuration); ++n) {
        m_Table.GetTriangle(base, configuration, n);
        for (int k = 0; k < 3; ++k) {
            float p[3];
            MapEdgeVertex(base.GetVertex(k), t, p);
            moved.SetVertex(k, p[0], p[1], p[2]);
        }
        // The normal is taken in unit-cube coordinates; the uniform scaling and shift in
        // EmitTriangle do not turn it.
        moved.CalcNormal();
        EmitTriangle(cloud, origin, moved);
    }
}

void CTesk_Polygonizer::EmitTriangle(CTesk_TriangCloud& cloud, const float* origin, const CTesk_BaseTriangle& base)
{
    CTesk_Point* points[3];
    for (int k = 0; k < 3; ++k) {
        const float* v = base.GetVertex(k);
        points[k] = new CTesk_Point(origin[0] + m_fCellSize * v[0], origin[1] + m_fCellSize * v[1],
                                    origin[2] + m_fCellSize * v[2]);
    }
    auto* triangle = new CTesk_Triangle(points[0], points[1], points[2]);
    const float* n = base.GetNormal();
    triangle->SetNormal(n[0], n[1], n[2]);
    cloud.AddTriangle(triangle);
    for (CTesk_Point* p : points) {
        p->SetCreator(triangle);
        cloud.AddPoint(p);
        TeskBox::Add(m_OutBox, p->x, p->y, p->z);
    }
    const float side = triangle->GetMinSide();
    if (side < m_fMinSide)
        m_fMinSide = side;
}
