/*
 * Reworks a triangle soup into a shared-vertex mesh and later strips what has been marked for
 * removal. WeldPoints follows each point's creator link and fills the points' triangle lists;
 * Compact relies on those lists, since it deletes any point whose list is empty. Both passes reuse
 * a point's state field: first as its list position, then 2 after welding and 0 after compaction.
 */
#include "meshing/tesk/CTesk_TriangCloud.h"

#include <algorithm>

#include "meshing/tesk/CTesk_Box.h"
#include "meshing/tesk/CTesk_PointCloudGrid.h"

CTesk_TriangCloud::CTesk_TriangCloud(bool ownsElements) : m_bOwnsElements(ownsElements) {}

CTesk_TriangCloud::~CTesk_TriangCloud()
{
    if (!m_bOwnsElements)
        return;
    for (CTesk_Triangle* t : m_Triangles)
        delete t;
    for (CTesk_Point* p : m_Points)
        delete p;
}

void CTesk_TriangCloud::GetBox(float* box) const
{
    TeskBox::Get(m_Box, box);
}

void CTesk_TriangCloud::SetBox(const float* box)
{
    TeskBox::Set(m_Box, box, 1e-6f, 1e-4f);
}

void CTesk_TriangCloud::WeldPoints()
{
    if (m_Points.empty())
        return;
    CTesk_PointCloudGrid grid(nullptr);
    grid.Build(m_Points);
    // While welding, state holds the point's own position in m_Points, so a gathered point's entry
    // can be blanked without a search.
    for (size_t i = 0; i < m_Points.size(); ++i)
        m_Points[i]->state = static_cast<int>(i);
    const float radius = 0.9f * m_fResolution;

    std::vector<CTesk_Point*> welded, cluster;
    welded.reserve(m_Points.size() / 4 + 1);
    for (CTesk_Point* seed : m_Points) {
        if (!seed)
            continue;
        cluster.clear();
        grid.TakeInRadiusToList(seed->x, seed->y, seed->z, radius, cluster);
        // A zero radius (a collapsed soup triangle) finds nothing, not even the seed itself.
        if (std::find(cluster.begin(), cluster.end(), seed) == cluster.end()) {
            // Taken out by hand so that no later seed can gather this point again after it has
            // been merged.
            grid.RemovePoint(seed);
            cluster.insert(cluster.begin(), seed);
        }
        // The seed itself becomes the merged point; the others are deleted.
        CTesk_Point* merged = seed;
        std::vector<CTesk_Triangle*>& triangles = merged->GetTriangles();
        triangles.clear();
        triangles.reserve(cluster.size());
        float sum[3] = {0, 0, 0};
        for (CTesk_Point* p : cluster) {
            sum[0] += p->x;
            sum[1] += p->y;
            sum[2] += p->z;
            if (CTesk_Triangle* t = p->GetCreator()) {
                // The creator must still hold p in a slot: for -1 from SlotOf, SetVertex would
                // write outside the vertex array.
                t->SetVertex(t->SlotOf(p), merged);
                triangles.push_back(t);
            }
            p->SetCreator(nullptr);
            // The null makes the outer loop skip points already merged, and it has to be written
            // before the delete because the index is read from p.
            m_Points[static_cast<size_t>(p->state)] = nullptr;
            if (p != merged)
                delete p;
        }
        const float n = static_cast<float>(cluster.size());
        merged->SetCoords(sum[0] / n, sum[1] / n, sum[2] / n);
        merged->state = 2;
        welded.push_back(merged);
    }
    m_Points.swap(welded);
}

void CTesk_TriangCloud::Compact()
{
    // In place: the kept records keep their relative order, so the result is the same as
    // rebuilding both lists in order.
    auto removed = [](const CTesk_Triangle* t) { return t->state == 1; };
    size_t keptPoints = 0;
    for (CTesk_Point* p : m_Points) {
        std::vector<CTesk_Triangle*>& list = p->GetTriangles();
        // Lists are purged before the second loop deletes the triangles, because the predicate
        // reads each triangle's state.
        list.erase(std::remove_if(list.begin(), list.end(), removed), list.end());
        p->state = 0;
        if (list.empty())
            delete p;
        else
            m_Points[keptPoints++] = p;
    }
    m_Points.resize(keptPoints);
    size_t kept = 0;
    for (CTesk_Triangle* t : m_Triangles) {
        if (removed(t)) {
            delete t;
            continue;
        }
        // For triangles in states 0, 1, 0 the survivors get indices 0 and 1, matching their new
        // positions.
        t->index = static_cast<int>(kept);
        m_Triangles[kept++] = t;
    }
    m_Triangles.resize(kept);
}
