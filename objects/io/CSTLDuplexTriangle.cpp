/*
 * Derives a triangle's unit normal from its three corner positions. Nothing else here refreshes
 * it, so moving or replacing a corner calls for another CalcNormal.
 */
#include "objects/io/CSTLDuplexTriangle.h"

#include <cmath>

#include "objects/io/CSTLDuplexPoint.h"

void CSTLDuplexTriangle::CalcNormal()
{
    const CSTLDuplexPoint* a = m_Points[0];
    const CSTLDuplexPoint* b = m_Points[1];
    const CSTLDuplexPoint* c = m_Points[2];
    const float ux = b->x - a->x, uy = b->y - a->y, uz = b->z - a->z;
    const float vx = c->x - a->x, vy = c->y - a->y, vz = c->z - a->z;
    const float nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
    // The test also fails for a NaN length, which then gives the zero normal.
    if (length > 0.0f)
        SetNormal(nx / length, ny / length, nz / length);
    else
        SetNormal(0.0f, 0.0f, 0.0f);
}
