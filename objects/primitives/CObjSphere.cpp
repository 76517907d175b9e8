/*
 * Keeps a sphere as a centre and a radius, and derives picking, box, drawing and file record from
 * those two values. Draw hands two callbacks to the shared surface helper, both ending in
 * DrawSphere with a different style and slice count. Transform refreshes the box itself, while the
 * setters and Read change the geometry only, so CalcBoundingBox has to follow them.
 */
#include "objects/primitives/CObjSphere.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <cmath>

#include "objects/primitives/PrimitiveSupport.h"
#include "platform/CFile.h"
#include "platform/StrFormat.h"

CObjSphere::CObjSphere(int id)
{
    m_nId = id;
    m_nType = kSphere;
    m_nDisplayMode = kSurfaceWireframe;
}

void CObjSphere::SetCenterPoint(float x, float y, float z)
{
    m_Centre[0] = x;
    m_Centre[1] = y;
    m_Centre[2] = z;
}

void CObjSphere::GetCenterPoint(float& x, float& y, float& z) const
{
    x = m_Centre[0];
    y = m_Centre[1];
    z = m_Centre[2];
}

float CObjSphere::PickDistance(const float* origin, const float* dir, float, int& element, int& second,
                               float* hit)
{
    element = second = -1;
    float first[3], other[3];
    // Both hits go to local arrays, so hit keeps its old contents on a miss.
    if (m_pMath->IntersectLineSphere(origin, dir, m_Centre, m_fRadius, first, other) <= 0)
        return -1.0f;
    hit[0] = first[0], hit[1] = first[1], hit[2] = first[2];
    return std::sqrt(m_pMath->SquaredDistance(first, origin));
}

void CObjSphere::Transform(const CQNLQTrafo& trafo)
{
    // The trafo is applied to the centre only; the radius stays as it is.
    QnlPrimitive::MapPoint(trafo, m_Centre);
    CalcBoundingBox();
}

int CObjSphere::Duplicate()
{
    CObjSphere* copy = new CObjSphere(-1);
    copy->m_fRadius = m_fRadius;
    copy->SetCenterPoint(m_Centre[0], m_Centre[1], m_Centre[2]);
    QnlPrimitive::CopyBox(*this, *copy);
    // AddDuplicate takes over the copy and deletes it when the source has no document, so copy
    // must not be used after this call.
    return QnlPrimitive::AddDuplicate(this, copy, QnlPrimitive::CopiedGroup(*this));
}

void CObjSphere::DrawSphere(int style, int slices)
{
    // GLU builds its sphere round the origin, so the matrix is moved to the centre and restored
    // afterwards; the label position in Draw therefore still counts from the object's own origin.
    glPushMatrix();
    glTranslatef(m_Centre[0], m_Centre[1], m_Centre[2]);
    GLUquadric* quadric = gluNewQuadric();
    gluQuadricDrawStyle(quadric, static_cast<GLenum>(style));
    gluSphere(quadric, m_fRadius, slices, slices);
    gluDeleteQuadric(quadric);
    glPopMatrix();
}

void CObjSphere::Draw(int mode, int labelPass)
{
    const bool drawn = QnlPrimitive::DrawSurface(
        *this, mode, false,
        [this] {
            // The guard lives until the lambda ends, so the line width is back at 1 before the
            // label is drawn.
            const QnlPrimitive::CWireframe wire(m_fPointSize);
            DrawSphere(GLU_LINE, 24);
        },
        [this] {
            const QnlPrimitive::CShaded shaded;
            DrawSphere(GLU_FILL, 48);
        });
    if (drawn && labelPass == 1)
        QnlPrimitive::DrawLabel(*this, m_Centre);
}

void CObjSphere::GetInfo(std::string& text)
{
    text = "Radius: " + StrFormat("%8.3f ", static_cast<double>(m_fRadius)) + "\n";
    text += QnlPrimitive::VectorLine("Center: ", m_Centre);
}

bool CObjSphere::Read(CFile& file)
{
    float record[4];
    if (!QnlPrimitive::ReadBytes(file, record, sizeof record))
        return false;
    SetCenterPoint(record[0], record[1], record[2]);
    m_fRadius = record[3];
    return true;
}

bool CObjSphere::Write(CFile& file)
{
    const float record[4] = {m_Centre[0], m_Centre[1], m_Centre[2], m_fRadius};
    return QnlPrimitive::WriteBytes(file, record, sizeof record);
}

void CObjSphere::CalcBoundingBox()
{
    // Limits go in as min, max per axis: centre (1, 2, 3) with radius 2 gives -1..3, 0..4, 1..5.
    SetBoundingBox(m_Centre[0] - m_fRadius, m_Centre[0] + m_fRadius, m_Centre[1] - m_fRadius,
                   m_Centre[1] + m_fRadius, m_Centre[2] - m_fRadius, m_Centre[2] + m_fRadius);
}
