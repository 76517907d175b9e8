/*
 * Keeps a cone, possibly truncated, as two centres with a radius at each. The axis is computed
 * from the centres whenever it is needed and nothing derived from it is cached, so the setters can
 * simply store their values. Drawing hands the base, the axis and both radii to a shared quadric
 * helper, once as lines and once filled.
 */
#include "objects/primitives/CObjCone.h"

#include <GL/glu.h>

#include "objects/CObjPointCloud.h"
#include "objects/primitives/PrimitiveSupport.h"
#include "platform/CFile.h"

CObjCone::CObjCone(int id)
{
    m_nId = id;
    m_nType = kCone;
    m_nDisplayMode = kSurfaceWireframe;
}

void CObjCone::SetBaseCenter(float x, float y, float z)
{
    m_Base[0] = x, m_Base[1] = y, m_Base[2] = z;
}

void CObjCone::GetBaseCenter(float& x, float& y, float& z) const
{
    x = m_Base[0], y = m_Base[1], z = m_Base[2];
}

void CObjCone::SetTopCenter(float x, float y, float z)
{
    m_Top[0] = x, m_Top[1] = y, m_Top[2] = z;
}

void CObjCone::GetTopCenter(float& x, float& y, float& z) const
{
    x = m_Top[0], y = m_Top[1], z = m_Top[2];
}

void CObjCone::GetAxis(float& x, float& y, float& z) const
{
    x = m_Top[0] - m_Base[0];
    y = m_Top[1] - m_Base[1];
    z = m_Top[2] - m_Base[2];
}

// The centres are mapped and the radii keep their values, so a transformation that scales would
// not change the thickness. The box is computed last because it depends on the moved centres.
void CObjCone::Transform(const CQNLQTrafo& trafo)
{
    QnlPrimitive::MapPoint(trafo, m_Base);
    QnlPrimitive::MapPoint(trafo, m_Top);
    CalcBoundingBox();
}

int CObjCone::Duplicate()
{
    CObjCone* copy = new CObjCone(-1);
    copy->SetBaseCenter(m_Base[0], m_Base[1], m_Base[2]);
    copy->SetTopCenter(m_Top[0], m_Top[1], m_Top[2]);
    // The radii and the bounding box are carried over by hand; a new cone starts with both radii
    // 0.
    copy->m_fBaseRadius = m_fBaseRadius;
    copy->m_fTopRadius = m_fTopRadius;
    QnlPrimitive::CopyBox(*this, *copy);
    return QnlPrimitive::AddDuplicate(this, copy, QnlPrimitive::CopiedGroup(*this));
}

void CObjCone::Draw(int mode, int)
{
    // The axis is worked out once and both lambdas below refer to it by reference, so they may run
    // only while Draw is active.
    float d[3];
    GetAxis(d[0], d[1], d[2]);
    QnlPrimitive::DrawSurface(
        *this, mode, true,
        [&] {
            const QnlPrimitive::CWireframe wire(m_fPointSize);
            QnlPrimitive::DrawQuadricCylinder(m_Base, d, m_fBaseRadius, m_fTopRadius, 24, 2, GLU_LINE);
            QnlPrimitive::DrawStippledLine(m_Base, m_Top);
        },
        [&] {
            const QnlPrimitive::CShaded shaded;
            QnlPrimitive::DrawQuadricCylinder(m_Base, d, m_fBaseRadius, m_fTopRadius, 24, 2, GLU_FILL);
        });
}

void CObjCone::GetInfo(std::string& text)
{
    text = QnlPrimitive::ScalarLine("Base radius: ", m_fBaseRadius);
    text += QnlPrimitive::VectorLine("Base center: ", m_Base);
    text += QnlPrimitive::ScalarLine("Top radius: ", m_fTopRadius);
    text += QnlPrimitive::VectorLine("Top center: ", m_Top);
}

bool CObjCone::Read(CFile& file)
{
    float record[8];
    if (!QnlPrimitive::ReadBytes(file, record, sizeof record))
        return false;
    // Each centre is followed by its own radius: floats 0 to 2 are the base, 3 its radius, 4 to 6
    // the top and 7 its radius. Write fills the record in the same order, and the two must change
    // together.
    SetBaseCenter(record[0], record[1], record[2]);
    m_fBaseRadius = record[3];
    SetTopCenter(record[4], record[5], record[6]);
    m_fTopRadius = record[7];
    return true;
}

bool CObjCone::Write(CFile& file)
{
    const float record[8] = {m_Base[0], m_Base[1], m_Base[2], m_fBaseRadius, m_Top[0], m_Top[1], m_Top[2],
                             m_fTopRadius};
    return QnlPrimitive::WriteBytes(file, record, sizeof record);
}
