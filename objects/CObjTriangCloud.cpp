#include "objects/CObjTriangCloud.h"
#include "objects/PointBox.h"

#include <algorithm>
#include <cmath>

#include "core/services/CQNLDisplaySwitches.h"
#include "objects/CObjPointCloud.h"
#include "objects/io/CSTLDuplexPoint.h"
#include "objects/io/CSTLDuplexTriangle.h"
#include "platform/StrFormat.h"

CObjTriangCloud::CObjTriangCloud(int id, bool ownsElements) : m_bOwnsElements(ownsElements ? 1 : 0)
{
    m_nId = id;
    m_nType = kTriangCloud;
    m_nDisplayMode = QnlDisplaySwitches().stlViewMode != 0 ? kWireframe : kFlat;
}

CObjTriangCloud::~CObjTriangCloud()
{
    if (!m_bOwnsElements)
        return;
    if (m_bFullOwnership) {
        for (CSTLDuplexTriangle* t : m_Triangles)
            delete t;
        for (CSTLDuplexPoint* p : m_Points)
            delete p;
        return;
    }
    // The triangles and the kept points belong to another cloud now.
    for (CSTLDuplexPoint* p : m_Points)
        if (p->flag == -1)
            delete p;
}

void CObjTriangCloud::Reserve(int triangles, int points)
{
    m_Triangles.reserve(std::max(0, triangles));
    m_Points.reserve(std::max(0, points));
}

CSTLDuplexPoint* CObjTriangCloud::AddNewPoint(float x, float y, float z)
{
    CSTLDuplexPoint* p = new CSTLDuplexPoint(x, y, z);
    m_Points.push_back(p);
    return p;
}

void CObjTriangCloud::DeleteTrianglesWithFlag(int value)
{
    auto keep = std::stable_partition(m_Triangles.begin(), m_Triangles.end(),
                                      [value](const CSTLDuplexTriangle* t) { return t->GetFlag() != value; });
    for (auto it = keep; it != m_Triangles.end(); ++it)
        delete *it;
    m_Triangles.erase(keep, m_Triangles.end());
}

void CObjTriangCloud::DeletePointsWithFlag(int value)
{
    auto keep = std::stable_partition(m_Points.begin(), m_Points.end(),
                                      [value](const CSTLDuplexPoint* p) { return p->flag != value; });
    for (auto it = keep; it != m_Points.end(); ++it)
        delete *it;
    m_Points.erase(keep, m_Points.end());
}

void CObjTriangCloud::NumberPoints()
{
    for (size_t i = 0; i < m_Points.size(); ++i)
        m_Points[i]->flag = static_cast<int>(i);
}

void CObjTriangCloud::CopyTo(CObjTriangCloud* destination)
{
    destination->m_fMinSideLength = m_fMinSideLength;
    destination->Reserve(GetNumTriangles(), GetNumVertices());
    const size_t firstTriangle = destination->m_Triangles.size();
    for (size_t i = 0; i < m_Triangles.size(); ++i) {
        CSTLDuplexTriangle* source = m_Triangles[i];
        source->SetFlag(static_cast<int>(i));
        auto* copy = new CSTLDuplexTriangle();
        const float* n = source->GetNormal();
        copy->SetNormal(n[0], n[1], n[2]);
        destination->m_Triangles.push_back(copy);
    }
    for (CSTLDuplexPoint* source : m_Points) {
        auto* copy = new CSTLDuplexPoint(source->x, source->y, source->z);
        copy->triangles.reserve(source->triangles.size());
        for (CSTLDuplexTriangle* t : source->triangles) {
            CSTLDuplexTriangle* target = destination->m_Triangles[firstTriangle + t->GetFlag()];
            copy->triangles.push_back(target);
            for (int k = 0; k < 3; ++k)
                if (t->GetPoint(k) == source)
                    target->SetPoint(k, copy);
        }
        destination->m_Points.push_back(copy);
    }
}

float CObjTriangCloud::CalcAvgPointDistance()
{
    CObjPointCloud cloud(1, true);
    for (const CSTLDuplexPoint* p : m_Points)
        cloud.AddPoint(p->x, p->y, p->z);
    cloud.CalcBoundingBox();
    return cloud.GetAvgPointDistance();
}

void CObjTriangCloud::CalcMinSideLength()
{
    if (m_Triangles.empty()) {
        m_fMinSideLength = -1.0f;
        return;
    }
    float best = INFINITY;
    for (const CSTLDuplexTriangle* t : m_Triangles)
        for (int k = 0; k < 3; ++k) {
            const CSTLDuplexPoint* a = t->GetPoint(k);
            const CSTLDuplexPoint* b = t->GetPoint((k + 1) % 3);
            const float dx = b->x - a->x, dy = b->y - a->y, dz = b->z - a->z;
            best = std::min(best, dx * dx + dy * dy + dz * dz);
        }
    m_fMinSideLength = std::sqrt(best);
}

void CObjTriangCloud::SetMinSideLength(float length)
{
    m_fMinSideLength = std::max(length, 0.0001f);
}

void CObjTriangCloud::GetInfo(std::string& text)
{
    text = "Points: " + StrFormat("%d", GetNumVertices()) + "\n" + "Triangles: " + StrFormat("%d", GetNumTriangles()) +
           "\n";
}

void CObjTriangCloud::CalcBoundingBox()
{
    float box[6];
    QnlBoxOfPoints(m_Points, box);
    SetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
}
