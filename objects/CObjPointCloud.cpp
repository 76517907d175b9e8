/*
 * Holds a list of point pointers and measures, picks, draws and stores it. The list owns its
 * points or refers to those of another cloud, and clearing and destruction follow that flag. The
 * measures form a chain: the cached bounding box gives the spacing estimate, the estimate sets the
 * search range for the average point distance, and clouds above 500 points search through the
 * regular grid. The box must therefore be current before a measure or grid is first asked for,
 * because the result is then kept.
 */
#include "objects/CObjPointCloud.h"
#include "objects/PointBox.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/services/CQNLDisplaySwitches.h"
#include "objects/CObjPointCloudGrid.h"
#include "objects/CObjPointCloudHashGrid.h"
#include "objects/primitives/PrimitiveSupport.h"
#include "platform/CFile.h"
#include "platform/StrFormat.h"

CObjPointCloud::CObjPointCloud(int id, bool ownsPoints) : m_bOwnsPoints(ownsPoints)
{
    // These members are inherited, so the initialiser list cannot set them.
    m_nType = kPointCloud;
    m_nId = id;
    m_nDisplayMode = kPoints;
}

CObjPointCloud::~CObjPointCloud()
{
    // The grids are members and are destroyed after this body. The regular grid's cells hold bare
    // pointers that its destructor does not follow, so the points can go first.
    if (m_bOwnsPoints)
        for (CQNLPoint* p : m_Points)
            delete p;
}

void CObjPointCloud::AddPoint(float x, float y, float z)
{
    m_Points.push_back(new CQNLPoint(x, y, z));
}

void CObjPointCloud::AddPointRef(CQNLPoint* point)
{
    // An owning cloud takes the point over: it must then come from new and be listed once, or it
    // would be deleted twice.
    m_Points.push_back(point);
}

void CObjPointCloud::RemoveAll()
{
    // An owning cloud deletes the points it would otherwise lose, and with them the grids
    // that index them; a cloud of references keeps its grids.
    if (m_bOwnsPoints) {
        for (CQNLPoint* p : m_Points)
            delete p;
        DeleteGrids();
    }
    m_Points.clear();
    // Negative marks a measure as not yet computed, since 0 is a valid result.
    m_fSpacingEstimate = -1.0f;
    m_fAvgPointDistance = -1.0f;
}

CObjPointCloudGrid* CObjPointCloud::GetGrid(float cellSize)
{
    if (!m_pGrid) {
        m_pGrid = std::make_unique<CObjPointCloudGrid>(this, cellSize);
        // The constructor only stores its arguments; the grid has no cells until Fill runs. Points
        // added later are not in it until DeleteGrids and a new call.
        m_pGrid->Fill();
    }
    return m_pGrid.get();
}

CObjPointCloudHashGrid* CObjPointCloud::GetHashGrid(float cellSize)
{
    if (!m_pHashGrid) {
        m_pHashGrid = std::make_unique<CObjPointCloudHashGrid>(this, cellSize);
        m_pHashGrid->Fill();
    }
    return m_pHashGrid.get();
}

void CObjPointCloud::DeleteGrids()
{
    // Pointers handed out by GetGrid and GetHashGrid dangle after this. The next call builds a new
    // grid and may use another cell size.
    m_pGrid.reset();
    m_pHashGrid.reset();
}

float CObjPointCloud::GetSpacingEstimate()
{
    if (m_fSpacingEstimate >= 0.0f)
        return m_fSpacingEstimate;
    // Returns 0 without caching it, so that points added later still get a real estimate.
    if (m_Points.empty())
        return 0.0f;
    const float dx = m_Box[1] - m_Box[0], dy = m_Box[3] - m_Box[2], dz = m_Box[5] - m_Box[4];
    // Half the box surface shared among the points: a 10 x 10 x 0 box with 100 points gives
    // sqrt(100 / 100) = 1.
    m_fSpacingEstimate = std::sqrt((dx * dy + dy * dz + dx * dz) / static_cast<float>(m_Points.size()));
    return m_fSpacingEstimate;
}

float CObjPointCloud::GetAvgPointDistance()
{
    if (m_fAvgPointDistance >= 0.0f)
        return m_fAvgPointDistance;
    const int n = GetNumPoints();
    if (n < 2)
        return -1.0f;
    const float c = GetSpacingEstimate();
    // A neighbour counts only between these limits. With c = 1 they are 0.00001 and 2: the lower
    // one skips coincident points, the upper one is also the radius of the grid query.
    const float d = 2.0f * c, e = 1e-5f * c;
    // The smallest distance from p to a point of the list that is above e and below d.
    auto nearest = [&](const CQNLPoint* p, const std::vector<CQNLPoint*>& others, float& best) {
        bool found = false;
        for (const CQNLPoint* q : others) {
            if (q == p)
                continue;
            const float dx = q->x - p->x, dy = q->y - p->y, dz = q->z - p->z;
            const float dist = std::sqrt(dx * dx + dy * dy + dz * dz);
            if (dist > e && dist < d && (!found || dist < best)) {
                best = dist;
                found = true;
            }
        }
        return found;
    };
    double sum = 0.0;
    int count = 0;
    if (n > 500) {
        // Size 0 matters only if no grid exists yet; the one built here stays with the cloud for
        // later callers.
        CObjPointCloudGrid* grid = GetGrid(0.0f);
        // Refers to points of this cloud without owning them, so clearing the list for each sample
        // and destroying it delete nothing.
        CObjPointCloud near(-1, false);
        // For 1200 points the step is 2 and the start 1, which samples the indices 1, 3, ... 999.
        const int step = n / 500;
        for (int k = 0, i = n / 1000; k < 500 && i < n; ++k, i += step) {
            near.m_Points.clear();
            grid->GetPointsInRadius(m_Points[i], &near, d);
            float best = 0.0f;
            if (nearest(m_Points[i], near.m_Points, best)) {
                sum += best;
                ++count;
            }
        }
    } else {
        for (const CQNLPoint* p : m_Points) {
            float best = 0.0f;
            if (nearest(p, m_Points, best)) {
                sum += best;
                ++count;
            }
        }
    }
    // When no sample had a neighbour within the limits, the spacing estimate stands in.
    m_fAvgPointDistance = count > 0 ? static_cast<float>(sum / count) : c;
    return m_fAvgPointDistance;
}

// Works in two passes, because the depth window of the second depends on the nearest candidate
// found by the first.
float CObjPointCloud::PickDistance(const float* origin, const float* dir, float tol2, int& element,
                                   int& second, float* hit)
{
    // Squared distance of each point from the ray and the distance of its foot along it.
    auto measure = [&](const CQNLPoint* p, float& ray2, float& along) {
        const float w[3] = {p->x - origin[0], p->y - origin[1], p->z - origin[2]};
        // The projection is the foot of the point only for a dir of unit length. Points behind the
        // origin have a negative t but count by its absolute value.
        const float t = w[0] * dir[0] + w[1] * dir[1] + w[2] * dir[2];
        float off[3];
        for (int k = 0; k < 3; ++k)
            off[k] = w[k] - t * dir[k];
        ray2 = off[0] * off[0] + off[1] * off[1] + off[2] * off[2];
        along = std::fabs(t) * std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
    };
    float nearestAlong = std::numeric_limits<float>::infinity();
    for (const CQNLPoint* p : m_Points) {
        float ray2, along;
        measure(p, ray2, along);
        if (ray2 <= tol2)
            nearestAlong = std::min(nearestAlong, along);
    }
    if (nearestAlong == std::numeric_limits<float>::infinity())
        return -1.0f;
    // With tol2 = 0.04 and the nearest candidate at 5, the window ends at 5.2: a point at 5.1 wins
    // if it is closer to the ray, one at 5.5 lies behind and cannot.
    const float window = nearestAlong + std::sqrt(tol2);
    int best = -1;
    float bestRay2 = 0.0f, bestAlong = 0.0f;
    for (int i = 0; i < GetNumPoints(); ++i) {
        float ray2, along;
        measure(m_Points[i], ray2, along);
        if (ray2 <= tol2 && along < window && (best < 0 || ray2 < bestRay2)) {
            best = i;
            bestRay2 = ray2;
            bestAlong = along;
        }
    }
    element = best;
    second = -1;
    m_Points[best]->GetCoords(hit[0], hit[1], hit[2]);
    return bestAlong;
}

void CObjPointCloud::Draw(int mode, int labelPass)
{
    if (mode == kDrawFull) {
        if (m_nDisplayMode == kPoints)
            DrawPoints(1);
        else if (m_nDisplayMode == kPolyline)
            DrawPolyline();
    } else if (mode == kDrawReduced) {
        DrawBoundingBox();
        DrawPoints(2);
    } else if (mode == kDrawHighlight) {
        DrawBoundingBox();
    }
}

void CObjPointCloud::DrawPoints(int kind)
{
    const int defaultSize = QnlDisplaySwitches().defaultPtSize;
    const size_t step = kind == 2 ? 10 : static_cast<size_t>(QnlDisplaySwitches().dispSampling);
    // The size must be set before glBegin, since GL rejects the call between glBegin and glEnd.
    glPointSize(m_fPointSize + static_cast<float>(defaultSize));
    glBegin(GL_POINTS);
    for (size_t i = 0; i < m_Points.size(); i += step)
        glVertex3f(m_Points[i]->x, m_Points[i]->y, m_Points[i]->z);
    glEnd();
    glPointSize(static_cast<float>(defaultSize + 1));
}

void CObjPointCloud::DrawPolyline()
{
    if (m_Points.empty())
        return;
    glLineWidth(m_fPointSize);
    // A line strip with a single vertex draws nothing, so a lone point is drawn as a GL point
    // instead.
    if (m_Points.size() == 1) {
        const int defaultSize = QnlDisplaySwitches().defaultPtSize;
        glPointSize(m_fPointSize + 3.0f + static_cast<float>(defaultSize));
        glBegin(GL_POINTS);
        glVertex3f(m_Points[0]->x, m_Points[0]->y, m_Points[0]->z);
        glEnd();
        glPointSize(static_cast<float>(defaultSize + 1));
    } else {
        glBegin(GL_LINE_STRIP);
        for (const CQNLPoint* p : m_Points)
            glVertex3f(p->x, p->y, p->z);
        glEnd();
    }
    glLineWidth(1.0f);
}

// Can be slow on the first call: above 500 points the average distance may have to build the
// regular grid. A single point prints -1.000000.
void CObjPointCloud::GetInfo(std::string& text)
{
    text = StrFormat("Points: %d\n", GetNumPoints());
    if (!m_Points.empty())
        text += StrFormat("AvgPtDist: %f\n", static_cast<double>(GetAvgPointDistance()));
}

bool CObjPointCloud::Read(CFile& file)
{
    int32_t count = 0;
    // A point takes 12 bytes, three floats. The product is formed in 64 bits so that a large count
    // cannot wrap, and it is checked before memory is reserved for it.
    if (!m_bOwnsPoints || !file.ReadValue(count) || count < 0 || static_cast<uint64_t>(count) * 12 > file.BytesLeft())
        return false;
    // Everything is read into a buffer first, so a short read leaves the cloud unchanged.
    std::vector<float> xyz(static_cast<size_t>(count) * 3);
    if (!xyz.empty() && file.Read(xyz.data(), xyz.size() * sizeof(float)) != xyz.size() * sizeof(float))
        return false;
    m_Points.reserve(m_Points.size() + static_cast<size_t>(count));
    for (size_t i = 0; i < xyz.size(); i += 3)
        AddPoint(xyz[i], xyz[i + 1], xyz[i + 2]);
    return true;
}

bool CObjPointCloud::Write(CFile& file)
{
    std::vector<float> xyz;
    xyz.reserve(m_Points.size() * 3);
    for (const CQNLPoint* p : m_Points) {
        xyz.push_back(p->x);
        xyz.push_back(p->y);
        xyz.push_back(p->z);
    }
    const int32_t count = GetNumPoints();
    // An empty cloud writes just its count, which Read accepts as a valid record.
    return file.WriteValue(count) && (xyz.empty() || file.Write(xyz.data(), xyz.size() * sizeof(float)));
}

void CObjPointCloud::CalcBoundingBox()
{
    // The box is ordered min, max per axis, as GetSpacingEstimate and the grids read it. Measures
    // and grids made earlier are not renewed here.
    float box[6];
    QnlBoxOfPoints(m_Points, box);
    SetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
}
