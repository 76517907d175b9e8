/*
 * Keeps a list of point pointers together with its box and two search grids built on demand.
 * UpdateBox measures the points, SetBox widens thin axes and stores the result, and a grid reads
 * the stored box when it is built. Adding or clearing points touches neither the box nor the
 * grids, so the box has to be set before a grid is requested, and an existing uniform grid stays
 * in use until DiscardGrid.
 */
#include "meshing/tesk/CTesk_PointCloud.h"

#include <algorithm>
#include <stdexcept>

#include "meshing/tesk/CTesk_Box.h"
#include "meshing/tesk/CTesk_PointCloudGrid.h"
#include "meshing/tesk/CTesk_PointCloudHashGrid.h"

CTesk_PointCloud::CTesk_PointCloud(bool ownsPoints) : m_bOwnsPoints(ownsPoints) {}

CTesk_PointCloud::~CTesk_PointCloud()
{
    if (m_bOwnsPoints)
        for (CTesk_Point* p : m_Points)
            delete p;
    delete m_pHashGrid;
    delete m_pGrid;
}

void CTesk_PointCloud::AddPoint(float x, float y, float z)
{
    m_Points.push_back(new CTesk_Point(x, y, z));
}

void CTesk_PointCloud::GetBox(float& xmin, float& xmax, float& ymin, float& ymax, float& zmin, float& zmax) const
{
    xmin = m_Box[0];
    xmax = m_Box[1];
    ymin = m_Box[2];
    ymax = m_Box[3];
    zmin = m_Box[4];
    zmax = m_Box[5];
}

void CTesk_PointCloud::SetBox(float xmin, float xmax, float ymin, float ymax, float zmin, float zmax)
{
    const float values[6] = {xmin, xmax, ymin, ymax, zmin, zmax};
    // A flat cloud with z 5..5 is stored as 4.99..5.01, so no axis is left with zero extent.
    TeskBox::Set(m_Box, values, 0.01f, 0.01f);
}

void CTesk_PointCloud::UpdateBox()
{
    float box[6] = {0, 0, 0, 0, 0, 0};
    if (!m_Points.empty())
        CTesk_PointCloudGrid::GetListBox(m_Points, box);
    SetBox(box[0], box[1], box[2], box[3], box[4], box[5]);
}

void CTesk_PointCloud::CopyPointers(const CTesk_PointCloud& other)
{
    // Tested before copying, so a source that is too short leaves this list unchanged; a longer
    // one is read only up to this list's size.
    if (other.m_Points.size() < m_Points.size())
        throw std::out_of_range("invalid vector<T> subscript");
    std::copy_n(other.m_Points.begin(), m_Points.size(), m_Points.begin());
}

void CTesk_PointCloud::Reverse()
{
    std::reverse(m_Points.begin(), m_Points.end());
}

void CTesk_PointCloud::Clear()
{
    m_Points.clear();
    // A negative value means "not computed"; the getters test for it and calculate again.
    m_fSpacing = m_fAvgDistance = -1.0f;
}

void CTesk_PointCloud::DeleteAll()
{
    for (CTesk_Point* p : m_Points)
        delete p;
    // Emptying the list also keeps the destructor of an owning cloud from deleting the same points
    // twice.
    Clear();
}

CTesk_PointCloudGrid* CTesk_PointCloud::GetGrid()
{
    if (!m_pGrid) {
        m_pGrid = new CTesk_PointCloudGrid(this);
        m_pGrid->Build();
    }
    return m_pGrid;
}

void CTesk_PointCloud::DiscardGrid()
{
    delete m_pGrid;
    m_pGrid = nullptr;
}

CTesk_PointCloudHashGrid* CTesk_PointCloud::GetHashGrid(float cellSize)
{
    if (!m_pHashGrid) {
        m_pHashGrid = new CTesk_PointCloudHashGrid(this, cellSize);
        m_pHashGrid->Build();
    }
    return m_pHashGrid;
}
