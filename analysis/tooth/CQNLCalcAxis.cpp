/*
 * Finds the axis of an upright object by cutting it horizontally and fitting a line through the
 * centres of the cuts. The cloud and the mesh entry differ only in how they cut; both refill
 * m_Sections through AddSection and then hand over to FitAxisToSections, which sorts that list by
 * area, drops the outliers and fits twice. LimitDirection finally orients and limits the
 * direction. The caller's point array also serves as scratch space on the way, so its content
 * counts only after a return of 0.
 */
#include "analysis/tooth/CQNLCalcAxis.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/services/CQNLMonitor.h"
#include "fitting/CCalcFitLine.h"
#include "geometry/editfunc/CQNLEditFunc.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

constexpr int kSectionCount = 20;
constexpr float kMaxTilt = 0.2617994f; // 15 degrees

// Height of section i: from 50 % of the box height up in steps of 2 %.
float SectionHeight(float zmin, float zmax, int i)
{
    // For a box from 0 to 10 this gives 5.0 for section 0, 5.2 for section 1 and 8.8 for section
    // 19.
    return zmin + (zmax - zmin) * (0.5f + 0.02f * static_cast<float>(i));
}

} // namespace

void CQNLCalcAxis::AddSection(CObjPtCloud& section, float* point)
{
    // An empty section has no first point to take the height from, so it leaves neither a record
    // nor a change in point.
    if (section.GetNumPoints() == 0)
        return;
    section.CalcBoundingBox();
    float xmin, xmax, ymin, ymax, zmin, zmax;
    section.GetBoundingBox(xmin, xmax, ymin, ymax, zmin, zmax);
    Section s;
    s.cx = 0.5f * (xmin + xmax);
    s.cy = 0.5f * (ymin + ymax);
    s.height = section.m_Points[0].z;
    s.area = (xmax - xmin) * (ymax - ymin);
    m_Sections.push_back(s);
    point[0] = s.cx;
    point[1] = s.cy;
    point[2] = s.height;
}

int CQNLCalcAxis::CalcAxisOfCloud(CObjPtCloud* cloud, float* point, float* direction)
{
    m_Sections.clear();
    m_Sections.reserve(kSectionCount);
    cloud->CalcBoundingBox();
    float xmin, xmax, ymin, ymax, zmin, zmax;
    cloud->GetBoundingBox(xmin, xmax, ymin, ymax, zmin, zmax);
    // The thickness passed to the cut follows the point spacing, because a plane without thickness
    // would meet hardly any sample of a cloud.
    const float a = cloud->GetAvgPointDistance();
    const float normal[3] = {0, 0, 1};
    CQNLEditFunc edit;
    CObjPtCloud section;
    for (int i = 0; i < kSectionCount; ++i) {
        const float plane[3] = {0.5f * (xmin + xmax), 0.5f * (ymin + ymax), SectionHeight(zmin, zmax, i)};
        // The same cloud object serves all heights, so it is emptied before each cut.
        section.Clear();
        edit.PlaneSection(cloud, &section, plane, normal, 2.0f * a);
        AddSection(section, point);
    }
    return FitAxisToSections(point, direction);
}

int CQNLCalcAxis::CalcAxisOfMesh(CObjTriMesh* mesh, float* point, float* direction)
{
    m_Sections.clear();
    m_Sections.reserve(kSectionCount);
    // The direction is preset to +z, so it holds a usable value even when no section is found and
    // the fit returns -1.
    direction[0] = 0;
    direction[1] = 0;
    direction[2] = 1;
    mesh->CalcBoundingBox();
    float xmin, xmax, ymin, ymax, zmin, zmax;
    mesh->GetBoundingBox(xmin, xmax, ymin, ymax, zmin, zmax);
    const float normal[3] = {0, 0, 1};
    CQNLMeshFunc meshFunc;
    CObjPtCloud section;
    for (int i = 0; i < kSectionCount; ++i) {
        const float plane[3] = {0.5f * (xmin + xmax), 0.5f * (ymin + ymax), SectionHeight(zmin, zmax, i)};
        section.Clear();
        meshFunc.PlaneSectionJoined(mesh, plane, normal, &section);
        AddSection(section, point);
    }
    return FitAxisToSections(point, direction);
}

int CQNLCalcAxis::FitAxisToSections(float* point, float* direction)
{
    if (m_Sections.empty())
        return -1;
    // Sorting by area puts the median in the middle; from here on the list is no longer in order
    // of height.
    std::stable_sort(m_Sections.begin(), m_Sections.end(),
                     [](const Section& a, const Section& b) { return a.area < b.area; });
    // With an even count this is the upper of the two middle values: for 20 sections index 10, the
    // 11th smallest.
    const float median = m_Sections[m_Sections.size() / 2].area;
    CObjPtCloud kept;
    m_pMonitor->Log("Dists:\n");
    for (size_t i = 0; i < m_Sections.size(); ++i) {
        const Section& s = m_Sections[i];
        m_pMonitor->LogFormat("%d: %f", static_cast<int>(i) + 1, s.area);
        // With a median of 50 a section of area 45 is kept and one of 65 is dropped.
        if (s.area >= median - 0.2f * median && s.area <= median + 0.2f * median) {
            CQNLPt p;
            p.x = s.cx;
            p.y = s.cy;
            p.z = s.height;
            kept.AddPoint(p);
            m_pMonitor->Log("  OK");
        }
        m_pMonitor->Log("\n");
    }
    const int k = kept.GetNumPoints();
    if (k == 0)
        return -1;
    // One centre cannot define a line, so it becomes the axis point and the axis is taken as
    // vertical.
    if (k == 1) {
        point[0] = kept.m_Points[0].x;
        point[1] = kept.m_Points[0].y;
        point[2] = kept.m_Points[0].z;
        direction[0] = 0;
        direction[1] = 0;
        direction[2] = 1;
        return 0;
    }
    m_pMonitor->Log("Fit Line");
    CCalcFitLine fit;
    fit.FitLine(&kept, point, direction);
    std::vector<std::pair<float, int>> order;
    order.reserve(static_cast<size_t>(k));
    for (int i = 0; i < k; ++i) {
        const CQNLPt& p = kept.m_Points[static_cast<size_t>(i)];
        const float P[3] = {p.x, p.y, p.z};
        // The squared distance gives the same order as the distance; the index leads back to the
        // point after sorting.
        order.emplace_back(m_pMath->PointLineDistanceSq(P, point, direction), i);
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const std::pair<float, int>& a, const std::pair<float, int>& b) { return a.first < b.first; });
    // At least five centres are used if there are that many: k = 20 gives 10, k = 8 gives 5, k = 3
    // gives 3.
    const int c = std::min(k, std::max(5, k / 2));
    CObjPtCloud nearest;
    for (int i = 0; i < c; ++i)
        nearest.AddPoint(kept.m_Points[static_cast<size_t>(order[static_cast<size_t>(i)].second)]);
    // This overwrites the first line, which was needed only to rank the centres by their distance
    // from it.
    fit.FitLine(&nearest, point, direction);
    LimitDirection(direction);
    m_pMonitor->LogFormat("%d out of %d sections\n", c, k);
    return 0;
}

void CQNLCalcAxis::LimitDirection(float* direction) const
{
    // The line fit may return either of the two opposite directions; the stump stands along +z,
    // so a downward direction is the same axis reversed, not one to be turned over.
    if (direction[2] < 0.0f)
        for (int i = 0; i < 3; ++i)
            direction[i] = -direction[i];
    const float up[3] = {0, 0, 1};
    float limited[3];
    // The result goes to a separate array and is copied only on success; otherwise the direction
    // stays as it is after the reversal above.
    if (m_pMath->RotateTowards(direction, up, kMaxTilt, limited) == 0)
        for (int i = 0; i < 3; ++i)
            direction[i] = limited[i];
}
