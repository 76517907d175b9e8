/*
 * Describes a circle by centre, normal and radius, and does its drawing, picking and bounding box
 * on a cached point cloud. GetSamples fills that cloud on first need, and an empty cloud is the
 * sign that it is out of date. Code that changes the geometry must therefore clear it, as the
 * setters and Transform do.
 */
#include "objects/primitives/CObjCircle.h"

#include <GL/gl.h>
#include <cmath>

#include "core/services/CQNLDisplaySwitches.h"
#include "objects/CObjPtCloud.h"
#include "objects/primitives/PrimitiveSupport.h"
#include "platform/CFile.h"

namespace {
constexpr int kCircleSamples = 10000;
} // namespace

CObjCircle::CObjCircle() : m_pSamples(std::make_unique<CObjPtCloud>())
{
    m_nType = kCircle;
    m_nDisplayMode = kPolyline;
}

CObjCircle::~CObjCircle() = default;

void CObjCircle::SetCenterPoint(float x, float y, float z)
{
    m_Centre[0] = x, m_Centre[1] = y, m_Centre[2] = z;
    m_pSamples->Clear();
}

void CObjCircle::GetCenterPoint(float& x, float& y, float& z) const
{
    x = m_Centre[0], y = m_Centre[1], z = m_Centre[2];
}

void CObjCircle::SetNormal(float x, float y, float z)
{
    m_Normal[0] = x, m_Normal[1] = y, m_Normal[2] = z;
    m_pSamples->Clear();
}

void CObjCircle::GetNormal(float& x, float& y, float& z) const
{
    x = m_Normal[0], y = m_Normal[1], z = m_Normal[2];
}

void CObjCircle::SetRadius(float radius)
{
    m_fRadius = radius;
    m_pSamples->Clear();
}

// Sample i lies at the fraction i / count of a full turn, so the start is not repeated at the end:
// count 4 gives the angles 0, pi/2, pi and 3 pi/2. Existing points of the cloud are kept. A count
// of 0 or less adds nothing and never reaches the division.
void CObjCircle::UpdateSamples(int count, CObjPtCloud* cloud) const
{
    float u[3], v[3];
    QnlPrimitive::FrameOfDirection(m_Normal, u, v);
    // A negative count is taken as 0 here, since its conversion to size_t would ask for a huge
    // reservation.
    cloud->m_Points.reserve(cloud->m_Points.size() + static_cast<size_t>(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(count) * 2.0f * QnlPrimitive::kPi;
        CQNLPt p;
        QnlPrimitive::CirclePoint(m_Centre, u, v, m_fRadius, t, &p.x);
        cloud->AddPoint(p);
    }
}

CObjPtCloud* CObjCircle::GetSamples()
{
    if (m_pSamples->m_Points.empty()) {
        UpdateSamples(kCircleSamples, m_pSamples.get());
        // The samples stop one step short of the start, so the cloud has to be marked as closed to
        // gain the last segment.
        QnlPrimitive::MarkClosedPolyline(*m_pSamples);
    }
    return m_pSamples.get();
}

float CObjCircle::PickDistance(const float* origin, const float* dir, float tol2, int& element, int& second,
                               float* hit)
{
    return QnlPrimitive::PickSamples(*GetSamples(), origin, dir, tol2, element, second, hit);
}

void CObjCircle::Transform(const CQNLQTrafo& trafo)
{
    QnlPrimitive::MapPoint(trafo, m_Centre);
    QnlPrimitive::MapDirection(trafo, m_Normal);
    // The members were changed directly, past the setters, so the samples are cleared here. This
    // must precede CalcBoundingBox, which would otherwise measure the old circle.
    m_pSamples->Clear();
    CalcBoundingBox();
}

int CObjCircle::Duplicate()
{
    CObjCircle* copy = new CObjCircle();
    // The samples are not copied; going through the setters leaves the copy's cloud empty, to be
    // filled on demand.
    copy->SetCenterPoint(m_Centre[0], m_Centre[1], m_Centre[2]);
    copy->SetNormal(m_Normal[0], m_Normal[1], m_Normal[2]);
    copy->SetRadius(m_fRadius);
    QnlPrimitive::CopyBox(*this, *copy);
    return QnlPrimitive::AddDuplicate(this, copy, QnlPrimitive::CopiedGroup(*this));
}

void CObjCircle::Draw(int mode, int labelPass)
{
    // When the samples were not drawn, the centre point and the label are left out too.
    if (!QnlPrimitive::DrawSamples(*this, *GetSamples(), mode))
        return;
    glPointSize(static_cast<float>(QnlDisplaySwitches().defaultPtSize + 3));
    glBegin(GL_POINTS);
    glVertex3fv(m_Centre);
    glEnd();
    glPointSize(1.0f);
    if (labelPass == 1)
        QnlPrimitive::DrawLabel(*this, m_Centre);
}

void CObjCircle::GetInfo(std::string& text)
{
    text = QnlPrimitive::ScalarLine("Radius: ", m_fRadius);
    text += QnlPrimitive::VectorLine("Center: ", m_Centre);
    text += QnlPrimitive::VectorLine("Normal: ", m_Normal);
}

bool CObjCircle::Read(CFile& file)
{
    float record[7];
    if (!QnlPrimitive::ReadBytes(file, record, sizeof record))
        return false;
    // The whole record is in the local array before a member changes, and the setters discard
    // samples of the former circle.
    SetCenterPoint(record[0], record[1], record[2]);
    SetNormal(record[3], record[4], record[5]);
    SetRadius(record[6]);
    return true;
}

bool CObjCircle::Write(CFile& file)
{
    const float record[7] = {m_Centre[0], m_Centre[1], m_Centre[2], m_Normal[0], m_Normal[1], m_Normal[2],
                             m_fRadius};
    return QnlPrimitive::WriteBytes(file, record, sizeof record);
}

void CObjCircle::CalcBoundingBox()
{
    QnlPrimitive::BoxFromSamples(*GetSamples(), *this);
}
