/*
 * Derives a triangle's normal and shortest side from the current vertex positions, so neither
 * result follows a vertex that moves later.
 */
#include "meshing/tesk/CTesk_Triangle.h"

#include <algorithm>
#include <cmath>

#include "meshing/tesk/CTesk_Point.h"

void CTesk_Triangle::CalcNormal()
{
    const CTesk_Point *a = m_Vertex[0], *b = m_Vertex[1], *c = m_Vertex[2];
    const float u[3] = {b->x - a->x, b->y - a->y, b->z - a->z};
    const float v[3] = {c->x - a->x, c->y - a->y, c->z - a->z};
    const float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // Collinear or coincident corners give length zero; skipping them avoids a division by zero
    // and leaves the stored normal as it was.
    if (len > 0.0f)
        SetNormal(n[0] / len, n[1] / len, n[2] / len);
}

float CTesk_Triangle::GetMinSide() const
{
    float best = 0.0f;
    for (int k = 0; k < 3; ++k) {
        const CTesk_Point *a = m_Vertex[k], *b = m_Vertex[(k + 1) % 3];
        const float dx = b->x - a->x, dy = b->y - a->y, dz = b->z - a->z;
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        // The first side replaces the initial 0, which would otherwise win every comparison.
        best = k == 0 ? d : std::min(best, d);
    }
    return best;
}
