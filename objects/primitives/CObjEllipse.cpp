/*
 * Keeps an ellipse as centre, normal, in-plane angle and two axis lengths, and does most of its
 * work on a polyline sampled from them. The setters and Transform empty the sample cloud instead
 * of recomputing it, and GetSamples fills it again on the next request, so picking, drawing and
 * the bounding box see current geometry. Positions come from SamplePoints, which Draw also uses to
 * find the ends of the axes. Code that writes the geometry fields directly has to clear the cloud
 * as well, or old samples stay in use.
 */
#include "objects/primitives/CObjEllipse.h"

#include <GL/gl.h>
#include <cmath>
#include <vector>

#include "core/math/QnlFrameMath.h"
#include "objects/CObjPtCloud.h"
#include "objects/primitives/PrimitiveSupport.h"
#include "platform/CFile.h"

namespace {
constexpr int kEllipseSamples = 1000;
} // namespace

CObjEllipse::CObjEllipse(int id) : m_pSamples(std::make_unique<CObjPtCloud>())
{
    m_nId = id;
    m_nType = kEllipse;
    m_nDisplayMode = kPolyline;
}

CObjEllipse::~CObjEllipse() = default;

void CObjEllipse::SetNormal(float x, float y, float z)
{
    m_Normal[0] = x, m_Normal[1] = y, m_Normal[2] = z;
    m_pSamples->Clear();
}

void CObjEllipse::GetNormal(float& x, float& y, float& z) const
{
    x = m_Normal[0], y = m_Normal[1], z = m_Normal[2];
}

void CObjEllipse::SetAngle(float angle)
{
    m_fAngle = angle;
    m_pSamples->Clear();
}

void CObjEllipse::SetCenterPoint(float x, float y, float z)
{
    m_Centre[0] = x, m_Centre[1] = y, m_Centre[2] = z;
    m_pSamples->Clear();
}

void CObjEllipse::GetCenterPoint(float& x, float& y, float& z) const
{
    x = m_Centre[0], y = m_Centre[1], z = m_Centre[2];
}

void CObjEllipse::SetAxes(float a, float b)
{
    m_fAxisA = a;
    m_fAxisB = b;
    m_pSamples->Clear();
}

void CObjEllipse::GetAxes(float& a, float& b) const
{
    a = m_fAxisA;
    b = m_fAxisB;
}

// The run length and the range are separate, so a caller can take a few points of a coarse run.
// out needs room for 3 * (last - first) floats.
void CObjEllipse::SamplePoints(int count, int first, int last, float* out) const
{
    float rotation[4];
    QnlFrameMath::MakeRotation2D(m_fAngle, rotation);
    float u[3], v[3];
    QnlPrimitive::FrameOfDirection(m_Normal, u, v);
    for (int i = first; i < last; ++i, out += 3) {
        // The casts come before the division, since integer division would give 0 for each i below
        // count. With count 4 and i = 1, t is pi / 2 and the local point is (0, B).
        const float t = static_cast<float>(i) / static_cast<float>(count) * 2.0f * QnlPrimitive::kPi;
        float x = m_fAxisA * std::cos(t), y = m_fAxisB * std::sin(t);
        QnlFrameMath::Rotate2D(rotation, x, y);
        QnlPrimitive::InPlanePoint(m_Centre, u, v, x, y, out);
    }
}

void CObjEllipse::UpdateSamples(int count, CObjPtCloud* cloud) const
{
    // Leaves before the cast to size_t, which would turn a negative count into a huge size.
    if (count <= 0)
        return;
    std::vector<float> xyz(static_cast<size_t>(count) * 3);
    // The run stops one step short of a full turn, so the first point is not repeated; closing the
    // curve is left to MarkClosedPolyline in GetSamples.
    SamplePoints(count, 0, count, xyz.data());
    for (size_t i = 0; i < xyz.size(); i += 3) {
        CQNLPt p;
        p.x = xyz[i], p.y = xyz[i + 1], p.z = xyz[i + 2];
        cloud->AddPoint(p);
    }
}

CObjPtCloud* CObjEllipse::GetSamples()
{
    // An empty cloud is the sole sign that samples are out of date. The returned pointer stays
    // owned by the ellipse, and the next setter empties what it points to.
    if (m_pSamples->m_Points.empty()) {
        UpdateSamples(kEllipseSamples, m_pSamples.get());
        QnlPrimitive::MarkClosedPolyline(*m_pSamples);
    }
    return m_pSamples.get();
}

float CObjEllipse::PickDistance(const float* origin, const float* dir, float tol2, int& element, int& second,
                                float* hit)
{
    return QnlPrimitive::PickSamples(*GetSamples(), origin, dir, tol2, element, second, hit);
}

void CObjEllipse::Transform(const CQNLQTrafo& trafo)
{
    float normal[3] = {m_Normal[0], m_Normal[1], m_Normal[2]};
    QnlPrimitive::MapDirection(trafo, normal);
    // The turn is worked out from the old and the new normal, so m_Normal may be overwritten only
    // after this line.
    m_fAngle += QnlPrimitive::InPlaneTurn(trafo, m_Normal, normal);
    m_Normal[0] = normal[0], m_Normal[1] = normal[1], m_Normal[2] = normal[2];
    QnlPrimitive::MapPoint(trafo, m_Centre);
    // Has to come before CalcBoundingBox, which would otherwise take the box of the samples from
    // before the move.
    m_pSamples->Clear();
    CalcBoundingBox();
}

int CObjEllipse::Duplicate()
{
    CObjEllipse* copy = new CObjEllipse(-1);
    copy->SetNormal(m_Normal[0], m_Normal[1], m_Normal[2]);
    copy->SetAngle(m_fAngle);
    copy->SetCenterPoint(m_Centre[0], m_Centre[1], m_Centre[2]);
    copy->SetAxes(m_fAxisA, m_fAxisB);
    // The box is copied rather than computed, so duplicating does not sample the curve; the copy's
    // cloud fills on first use.
    QnlPrimitive::CopyBox(*this, *copy);
    return QnlPrimitive::AddDuplicate(this, copy, QnlPrimitive::CopiedGroup(*this));
}

void CObjEllipse::Draw(int mode, int labelPass)
{
    if (!QnlPrimitive::DrawSamples(*this, *GetSamples(), mode))
        return;
    // The ends of axis A and axis B are the first two samples of a four-sample run.
    float ends[2][3];
    // Writes six floats, filling both rows of ends: t = 0 gives the end of axis A, t = pi / 2 that
    // of axis B.
    SamplePoints(4, 0, 2, ends[0]);
    {
        const QnlPrimitive::CWireframe wire(m_fPointSize);
        for (const float* end : ends) {
            // Mirrors the end through the centre: centre 1 and end 4 give -2.
            const float opposite[3] = {2 * m_Centre[0] - end[0], 2 * m_Centre[1] - end[1], 2 * m_Centre[2] - end[2]};
            QnlPrimitive::DrawStippledLine(opposite, end);
        }
    }
    if (labelPass == 1)
        QnlPrimitive::DrawLabel(*this, m_Centre);
}

void CObjEllipse::GetInfo(std::string& text)
{
    text = QnlPrimitive::ScalarLine("Axis A: ", m_fAxisA);
    text += QnlPrimitive::ScalarLine("Axis B: ", m_fAxisB);
    text += QnlPrimitive::ScalarLine("Angle: ", m_fAngle);
    text += QnlPrimitive::VectorLine("Center: ", m_Centre);
    text += QnlPrimitive::VectorLine("Normal: ", m_Normal);
}

bool CObjEllipse::Read(CFile& file)
{
    float record[9];
    // The whole record is in memory before the first setter runs, so a failed read changes
    // nothing.
    if (!QnlPrimitive::ReadBytes(file, record, sizeof record))
        return false;
    SetCenterPoint(record[0], record[1], record[2]);
    SetNormal(record[3], record[4], record[5]);
    SetAngle(record[6]);
    SetAxes(record[7], record[8]);
    return true;
}

bool CObjEllipse::Write(CFile& file)
{
    // The order must match the indexes used in Read.
    const float record[9] = {m_Centre[0], m_Centre[1], m_Centre[2], m_Normal[0], m_Normal[1],
                             m_Normal[2], m_fAngle,    m_fAxisA,    m_fAxisB};
    return QnlPrimitive::WriteBytes(file, record, sizeof record);
}

void CObjEllipse::CalcBoundingBox()
{
    QnlPrimitive::BoxFromSamples(*GetSamples(), *this);
}
