/*
 * Places the triangles of the case table on edge midpoints and turns or flips them within the unit
 * cube. SetVertex and SetVertexOnEdge leave the normal untouched, so CalcNormal has to follow
 * them. The turns and Invert update vertices and normal together, so no new CalcNormal is needed
 * after them.
 */
#include "meshing/tesk/CTesk_BaseTriangle.h"

#include <cmath>
#include <utility>

void CTesk_BaseTriangle::SetNormal(float x, float y, float z)
{
    m_Normal[0] = x;
    m_Normal[1] = y;
    m_Normal[2] = z;
}

void CTesk_BaseTriangle::SetVertex(int k, float x, float y, float z)
{
    m_Vertex[k][0] = x;
    m_Vertex[k][1] = y;
    m_Vertex[k][2] = z;
}

void CTesk_BaseTriangle::SetVertexOnEdge(int k, int e)
{
    const float* a = kCorners[kEdgeCorners[e][0]];
    const float* b = kCorners[kEdgeCorners[e][1]];
    SetVertex(k, 0.5f * (a[0] + b[0]), 0.5f * (a[1] + b[1]), 0.5f * (a[2] + b[2]));
}

void CTesk_BaseTriangle::CalcNormal()
{
    float u[3], v[3];
    for (int a = 0; a < 3; ++a) {
        u[a] = m_Vertex[1][a] - m_Vertex[0][a];
        v[a] = m_Vertex[2][a] - m_Vertex[0][a];
    }
    const float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // Dividing by a zero length would put NaN into the normal.
    if (len > 0.0f)
        SetNormal(n[0] / len, n[1] / len, n[2] / len);
    else
        SetNormal(0, 0, 0);
}

// Positions turn about the cube's centre, hence 1 - z, while the normal is a direction and takes a
// plain minus. The midpoint of edge 1, (1, 0.5, 0), moves to (1, 1, 0.5), the midpoint of edge 11.
void CTesk_BaseTriangle::RotateX()
{
    for (float* p : m_Vertex) {
        const float y = p[1];
        p[1] = 1.0f - p[2];
        p[2] = y;
    }
    SetNormal(m_Normal[0], -m_Normal[2], m_Normal[1]);
}

void CTesk_BaseTriangle::RotateY()
{
    for (float* p : m_Vertex) {
        const float x = p[0];
        p[0] = 1.0f - p[2];
        p[2] = x;
    }
    SetNormal(-m_Normal[2], m_Normal[1], m_Normal[0]);
}

void CTesk_BaseTriangle::RotateZ()
{
    for (float* p : m_Vertex) {
        const float x = p[0];
        p[0] = 1.0f - p[1];
        p[1] = x;
    }
    SetNormal(-m_Normal[1], m_Normal[0], m_Normal[2]);
}

void CTesk_BaseTriangle::Rotate(int turn)
{
    if (turn == 0)
        RotateX();
    else if (turn == 1)
        RotateY();
    else
        RotateZ();
}

// The swap reverses the winding, so the right-hand rule still yields the negated normal.
void CTesk_BaseTriangle::Invert()
{
    SetNormal(-m_Normal[0], -m_Normal[1], -m_Normal[2]);
    for (int a = 0; a < 3; ++a)
        std::swap(m_Vertex[1][a], m_Vertex[2][a]);
}
