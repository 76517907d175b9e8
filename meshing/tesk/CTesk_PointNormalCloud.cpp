/*
 * Holds oriented points and evaluates the surface they describe, by asking a grid for the nearest
 * point and measuring against its tangent plane. Box and centre come from the caller; adding
 * points updates neither.
 */
#include "meshing/tesk/CTesk_PointNormalCloud.h"

#include "meshing/tesk/CTesk_Box.h"
#include "meshing/tesk/CTesk_PointNormalCloudGrid.h"

CTesk_PointNormalCloud::CTesk_PointNormalCloud(bool ownsPoints) : m_bOwnsPoints(ownsPoints) {}

CTesk_PointNormalCloud::~CTesk_PointNormalCloud()
{
    if (m_bOwnsPoints)
        for (CTesk_PointNormal* p : m_Points)
            delete p;
    delete m_pGrid;
}

void CTesk_PointNormalCloud::GetBoxMin(float& x, float& y, float& z) const
{
    x = m_Box[0];
    y = m_Box[2];
    z = m_Box[4];
}

void CTesk_PointNormalCloud::SetBox(const float* box)
{
    TeskBox::Set(m_Box, box, 1e-6f, 1e-4f);
}

void CTesk_PointNormalCloud::SetCentre(float x, float y, float z)
{
    m_Centre[0] = x;
    m_Centre[1] = y;
    m_Centre[2] = z;
}

bool CTesk_PointNormalCloud::CalcImplicitValue(float x, float y, float z, float radius, float& value)
{
    // The grid is kept until the destructor, so points and box should be complete before the first
    // call.
    if (!m_pGrid) {
        m_pGrid = new CTesk_PointNormalCloudGrid(this);
        m_pGrid->Build();
    }
    const CTesk_PointNormal* p = m_pGrid->FindNearest(x, y, z, radius);
    if (!p)
        return false;
    // For p at the origin with normal (0, 0, 1), position (3, 0, -2) gives -2; the sideways offset
    // has no effect. The value is a true distance only for unit normals.
    value = (x - p->x) * p->nx + (y - p->y) * p->ny + (z - p->z) * p->nz;
    return true;
}
