/*
 * Gives workspace objects their common behaviour: bounding box, centre, picking, labels, attribute
 * copying and an optional texture. Pick rejects by visibility and box before it asks PickDistance,
 * and a result of -1 means no hit. GetCenter computes the centre on demand and caches it under
 * m_bCenterValid, so code that changes the geometry has to clear that flag. PickDistance,
 * CalcCenter, Transform and Duplicate hold only neutral answers here. Drawing and texture calls
 * need a current OpenGL context.
 */
#include "core/model/CQNLObject.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <cmath>
#include <cstring>

#include "core/services/COpenGLTextDraw.h"
#include "platform/StrFormat.h"

CQNLObject::CQNLObject() = default;

CQNLObject::~CQNLObject()
{
    if (m_bTexture)
        glDeleteTextures(1, &m_nTextureName);
}

float CQNLObject::PickDistance(const float*, const float*, float, int&, int&, float*)
{
    return -1.0f;
}

int CQNLObject::CalcCenter()
{
    m_Center[0] = m_Center[1] = m_Center[2] = 0.0f;
    m_bCenterValid = true;
    return 0;
}

void CQNLObject::CalcCenterOfPoints(const std::vector<CQNLPt>& points)
{
    m_Center[0] = m_Center[1] = m_Center[2] = 0.0f;
    if (!points.empty()) {
        // Summing offsets from the box middle keeps the float sums small for points far from the
        // origin. Box 10 to 20 with points 11 and 17: offsets -4 and 2 average -1, so the centre
        // is 15 - 1 = 14. The box affects only the rounding, not the mean.
        const float c[3] = {(m_Box[0] + m_Box[1]) / 2, (m_Box[2] + m_Box[3]) / 2, (m_Box[4] + m_Box[5]) / 2};
        float sum[3] = {0, 0, 0};
        for (const CQNLPt& p : points) {
            sum[0] += p.x - c[0];
            sum[1] += p.y - c[1];
            sum[2] += p.z - c[2];
        }
        const float n = static_cast<float>(points.size());
        for (int k = 0; k < 3; ++k)
            m_Center[k] = c[k] + sum[k] / n;
    }
    m_bCenterValid = true;
}

void CQNLObject::SetDisplayMode(int mode)
{
    m_nDisplayMode = mode;
}

void CQNLObject::Transform(const CQNLQTrafo&) {}

int CQNLObject::Duplicate()
{
    return -1;
}

void CQNLObject::GetBoundingBox(float& xmin, float& xmax, float& ymin, float& ymax, float& zmin, float& zmax) const
{
    xmin = m_Box[0], xmax = m_Box[1], ymin = m_Box[2], ymax = m_Box[3], zmin = m_Box[4], zmax = m_Box[5];
}

void CQNLObject::SetBoundingBox(float xmin, float xmax, float ymin, float ymax, float zmin, float zmax)
{
    float b[6] = {xmin, xmax, ymin, ymax, zmin, zmax};
    for (int axis = 0; axis < 3; ++axis) {
        // A flat axis is widened so the box keeps some thickness for the ray test: z from 5 to 5
        // becomes 4.99 to 5.01.
        if (b[2 * axis + 1] - b[2 * axis] < 0.0001f) {
            b[2 * axis] -= 0.01f;
            b[2 * axis + 1] += 0.01f;
        }
    }
    std::memcpy(m_Box, b, sizeof m_Box);
}

// The copy sizes come from the members, because an array parameter is only a pointer; the caller's
// array must be as long.
void CQNLObject::GetRotation(float r[9]) const { std::memcpy(r, m_Rotation, sizeof m_Rotation); }
void CQNLObject::SetRotation(const float r[9]) { std::memcpy(m_Rotation, r, sizeof m_Rotation); }
void CQNLObject::GetTranslation(float t[3]) const { std::memcpy(t, m_Translation, sizeof m_Translation); }
void CQNLObject::SetTranslation(const float t[3]) { std::memcpy(m_Translation, t, sizeof m_Translation); }
void CQNLObject::GetReferencePoint(float p[3]) const { std::memcpy(p, m_ReferencePoint, sizeof m_ReferencePoint); }
void CQNLObject::SetReferencePoint(const float p[3]) { std::memcpy(m_ReferencePoint, p, sizeof m_ReferencePoint); }

float CQNLObject::Pick(const float* origin, const float* dir, float tol2, int& element, int& second, float* hit)
{
    // Hidden objects are skipped only while m_bPickFlag is set. On this and the next early return,
    // element, second and hit stay unwritten.
    if (m_bPickFlag && !m_nVisible)
        return -1.0f;
    if (!HitsBoundingBox(origin, dir, tol2))
        return -1.0f;
    return PickDistance(origin, dir, tol2, element, second, hit);
}

bool CQNLObject::HitsBoundingBox(const float* origin, const float* dir, float tol2)
{
    // The tolerance arrives squared: 0.25 widens the box by 0.5 on each side. A negative value
    // counts as 0, since its root would be NaN.
    const float d = std::sqrt(tol2 > 0 ? tol2 : 0.0f);
    float hit[3];
    if (m_pMath->IntersectRayBox(origin, dir, m_Box[0] - d, m_Box[1] + d, m_Box[2] - d, m_Box[3] + d,
                                 m_Box[4] - d, m_Box[5] + d, hit, nullptr))
        return true;
    // The reversed direction is tried too, so a box behind the origin still counts as hit.
    const float back[3] = {-dir[0], -dir[1], -dir[2]};
    return m_pMath->IntersectRayBox(origin, back, m_Box[0] - d, m_Box[1] + d, m_Box[2] - d, m_Box[3] + d,
                                    m_Box[4] - d, m_Box[5] + d, hit, nullptr);
}

void CQNLObject::GetCenter(float c[3])
{
    if (!m_bCenterValid) {
        CalcCenter();
        m_bCenterValid = true;
    }
    std::memcpy(c, m_Center, sizeof m_Center);
}

void CQNLObject::DrawBoundingBox()
{
    GLfloat saved[4];
    glGetFloatv(GL_CURRENT_COLOR, saved);
    glColor3f(0.0f, 0.4f, 0.9f);
    const float x0 = m_Box[0], x1 = m_Box[1], y0 = m_Box[2], y1 = m_Box[3], z0 = m_Box[4], z1 = m_Box[5];
    for (float z : {z0, z1}) {
        glBegin(GL_LINE_LOOP);
        glVertex3f(x0, y0, z);
        glVertex3f(x1, y0, z);
        glVertex3f(x1, y1, z);
        glVertex3f(x0, y1, z);
        glEnd();
    }
    glBegin(GL_LINES);
    const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (const auto& c : corners) {
        glVertex3f(c[0], c[1], z0);
        glVertex3f(c[0], c[1], z1);
    }
    glEnd();
    glColor4fv(saved);
}

void CQNLObject::GetAnnotationColor(int rgb[3]) const
{
    // Windows colour reference: red in the low byte.
    const int channel[3] = {m_nColor & 0xFF, (m_nColor >> 8) & 0xFF, (m_nColor >> 16) & 0xFF};
    // Keeps a quarter of each channel's distance from white, which gives a pale tint: 0 becomes
    // 191, 100 becomes 216 and 255 stays 255.
    for (int i = 0; i < 3; ++i)
        rgb[i] = static_cast<int>(255.0 - (255 - channel[i]) * 0.25);
}

void CQNLObject::DrawAnnotation(const float* point)
{
    // Saves the depth-test switch, which goes off so that geometry cannot hide the text. The
    // colour is not part of this group and stays changed afterwards.
    glPushAttrib(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    int rgb[3];
    GetAnnotationColor(rgb);
    // The colour has to be set before glRasterPos3f, which takes over the current colour for the
    // raster position.
    glColor3f(rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f);
    glRasterPos3f(point[0], point[1], point[2]);
    COpenGLTextDraw::DrawString(m_Annotation, 1);
    glPopAttrib();
}

std::string CQNLObject::GetDisplayName() const
{
    return m_Name + StrFormat(" (%s)", m_GroupName.c_str());
}

void CQNLObject::ReplaceNameSuffix(std::string suffix)
{
    // Only a two-character suffix after '_' is replaced: "Crown_11" with "12" gives "Crown_12",
    // while "Crown" stays as it is.
    if (m_Name.size() >= 3 && m_Name[m_Name.size() - 3] == '_')
        m_Name = m_Name.substr(0, m_Name.size() - 2) + suffix;
}

void CQNLObject::CopyAttributes(const CQNLObject* other)
{
    if (!other || other == this)
        return;
    // Id, names and texture are not copied. The edit lock is, so the copy of a locked object is
    // skipped by searches too.
    std::memcpy(m_Box, other->m_Box, sizeof m_Box);
    std::memcpy(m_Rotation, other->m_Rotation, sizeof m_Rotation);
    std::memcpy(m_Translation, other->m_Translation, sizeof m_Translation);
    m_nScanId = other->m_nScanId;
    m_nEditLock = other->m_nEditLock;
    m_Attributes = other->m_Attributes;
    m_ConstructionRecord = other->m_ConstructionRecord;
    m_bVertexColors = other->m_bVertexColors;
}

void CQNLObject::CopyTexture(const CQNLObject* other)
{
    m_TexCoords.clear();
    m_bTexture = false;
    m_pTextureImage.reset();
    if (!other || !other->m_bTexture || !other->m_pTextureImage)
        return;
    m_bTexture = true;
    m_TexCoords = other->m_TexCoords;
    m_nTexWidth = other->m_nTexWidth;
    m_nTexHeight = other->m_nTexHeight;
    // Three bytes per RGB pixel; the casts come before the product because 50000 x 50000 already
    // exceeds int.
    const size_t bytes = static_cast<size_t>(m_nTexWidth) * static_cast<size_t>(m_nTexHeight) * 3;
    m_pTextureImage.reset(new unsigned char[bytes]);
    std::memcpy(m_pTextureImage.get(), other->m_pTextureImage.get(), bytes);
    // The copy gets its own texture name, because each destructor deletes the name its object
    // holds.
    UploadTexture();
}

void CQNLObject::UploadTexture()
{
    if (!m_pTextureImage || m_nTexWidth <= 0 || m_nTexHeight <= 0)
        return;
    glGenTextures(1, &m_nTextureName);
    glBindTexture(GL_TEXTURE_2D, m_nTextureName);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // This filter reads mipmap levels, so the texture is unusable until the call below has built
    // them.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    gluBuild2DMipmaps(GL_TEXTURE_2D, 3, m_nTexWidth, m_nTexHeight, GL_RGB, GL_UNSIGNED_BYTE,
                      m_pTextureImage.get());
}
