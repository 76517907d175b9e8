/*
 * Models a cylinder between two centres that is either whole or cut into angular sectors held as
 * start and end pairs. For drawing, Draw picks wireframe or shaded form; fewer than two sector
 * values lead to the GLU cylinder, otherwise SectorStripAngles cuts a pair into steps and
 * DrawSectorStrips turns them into quads. The sector angles refer to a frame derived from the
 * axis, so Transform has to correct them whenever that frame turns. Picking and the bounding box
 * work on the full cylinder and take no account of sectors.
 */
#include "objects/primitives/CObjCylinder.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <cmath>
#include <cstdint>

#include "objects/CObjPtCloud.h"
#include "objects/primitives/PrimitiveSupport.h"
#include "platform/CFile.h"

namespace {
// Five degrees as the single-precision pi gives it.
constexpr float kSectorStep = 0.0872664675f;
// A sector strip longer than this many steps (many full turns) is not drawn.
constexpr int kMaxSectorSteps = 10000;
} // namespace

CObjCylinder::CObjCylinder(int id)
{
    m_nId = id;
    m_nType = kCylinder;
    m_nDisplayMode = kSurfaceWireframe;
}

void CObjCylinder::SetBaseCenter(float x, float y, float z)
{
    m_Base[0] = x, m_Base[1] = y, m_Base[2] = z;
}

void CObjCylinder::GetBaseCenter(float& x, float& y, float& z) const
{
    x = m_Base[0], y = m_Base[1], z = m_Base[2];
}

void CObjCylinder::SetTopCenter(float x, float y, float z)
{
    m_Top[0] = x, m_Top[1] = y, m_Top[2] = z;
}

void CObjCylinder::GetTopCenter(float& x, float& y, float& z) const
{
    x = m_Top[0], y = m_Top[1], z = m_Top[2];
}

void CObjCylinder::GetAxis(float& x, float& y, float& z) const
{
    x = m_Top[0] - m_Base[0];
    y = m_Top[1] - m_Base[1];
    z = m_Top[2] - m_Base[2];
}

void CObjCylinder::GetDirectionNonZero(float& x, float& y, float& z) const
{
    GetAxis(x, y, z);
    const float len = std::sqrt(x * x + y * y + z * z);
    // The exact test for 0 guards the division: with coinciding centres the vector stays (0, 0, 0)
    // instead of becoming NaN.
    if (len != 0.0f) {
        x /= len;
        y /= len;
        z /= len;
    }
}

void CObjCylinder::CopyGeometry(const CObjCylinder* other)
{
    SetBaseCenter(other->m_Base[0], other->m_Base[1], other->m_Base[2]);
    SetTopCenter(other->m_Top[0], other->m_Top[1], other->m_Top[2]);
    m_fRadius = other->m_fRadius;
    m_Sectors = other->m_Sectors;
    QnlPrimitive::CopyBox(*other, *this);
}

// Both circles use the same u and v, so the two points added in one pass lie on one line parallel
// to the axis. A count of 0 or less adds nothing.
void CObjCylinder::MakeDisplayPoints(int count, CObjPtCloud* cloud) const
{
    float d[3], u[3], v[3];
    GetAxis(d[0], d[1], d[2]);
    QnlPrimitive::FrameOfDirection(d, u, v);
    for (int i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) * 2.0f * QnlPrimitive::kPi / static_cast<float>(count);
        CQNLPt p;
        QnlPrimitive::CirclePoint(m_Base, u, v, m_fRadius, t, &p.x);
        cloud->AddPoint(p);
        QnlPrimitive::CirclePoint(m_Top, u, v, m_fRadius, t, &p.x);
        cloud->AddPoint(p);
    }
}

float CObjCylinder::PickDistance(const float* origin, const float* dir, float, int& element, int& second,
                                 float* hit)
{
    // Both indices are set before the first return and stay -1 on a hit as well; hit is written
    // just when there is an intersection.
    element = second = -1;
    float first[3], other[3];
    const int hits = m_pMath->IntersectLineFiniteCylinder(origin, dir, m_Base, m_Top, m_fRadius, first, other);
    if (hits <= 0)
        return -1.0f;
    const float* best = first;
    // With two intersections the first wins only if it is strictly nearer; at equal distance the
    // other one is taken.
    if (hits == 2 && !(m_pMath->SquaredDistance(first, origin) < m_pMath->SquaredDistance(other, origin)))
        best = other;
    hit[0] = best[0], hit[1] = best[1], hit[2] = best[2];
    return std::sqrt(m_pMath->SquaredDistance(best, origin));
}

void CObjCylinder::Transform(const CQNLQTrafo& trafo)
{
    float d[3], moved[3];
    // The old axis must be read before the centres move, because InPlaneTurn compares the frames
    // of the old and the new direction.
    GetAxis(d[0], d[1], d[2]);
    moved[0] = d[0], moved[1] = d[1], moved[2] = d[2];
    QnlPrimitive::MapDirection(trafo, moved);
    // Sector angles run from v towards u, the other way round than the in-plane turn.
    const float turn = QnlPrimitive::InPlaneTurn(trafo, d, moved);
    // Start and end shift by the same amount, so the span stays: a sector 0 .. 1 with a turn of
    // 0.25 becomes -0.25 .. 0.75. Angles can thus become negative, which SectorStripAngles has to
    // cope with.
    for (float& angle : m_Sectors)
        angle -= turn;
    QnlPrimitive::MapPoint(trafo, m_Base);
    QnlPrimitive::MapPoint(trafo, m_Top);
    CalcBoundingBox();
}

int CObjCylinder::Duplicate()
{
    CObjCylinder* copy = new CObjCylinder(-1);
    copy->CopyGeometry(this);
    return QnlPrimitive::AddDuplicate(this, copy, QnlPrimitive::CopiedGroup(*this));
}

// Walks from alpha to beta in 5-degree steps and returns both ends with the steps between them.
// For 0 and 0.2 the result is 0, 0.0873, 0.1745 and 0.2, the last step being cut short.
std::vector<float> CObjCylinder::SectorStripAngles(float alpha, float beta)
{
    std::vector<float> angles;
    // A NaN would make the comparisons below false, so the loop would find no end before its step
    // limit.
    if (!std::isfinite(alpha) || !std::isfinite(beta))
        return angles;
    // A start above the end means that the sector passes through angle 0. From 6 to 0.5 the end
    // becomes about 6.783, and the strip covers 0.783 radians.
    if (alpha > beta)
        beta += 2.0f * QnlPrimitive::kPi;
    // The limit of 10000 steps is about 872 radians, or some 138 full turns. The step bound in the
    // loop is still needed: for very large angles a 5-degree step is lost in float rounding and
    // alpha would not advance.
    if ((static_cast<double>(beta) - alpha) / kSectorStep > kMaxSectorSteps)
        return angles;
    angles.push_back(alpha);
    // Each step adds 5 degrees, a step that reaches or passes beta is clamped to it, and the
    // strip ends at the first angle that reaches 0.999 beta (beta itself when beta <= 0).
    for (int step = 0; step <= kMaxSectorSteps; ++step) {
        alpha += kSectorStep;
        if (alpha >= beta)
            alpha = beta;
        angles.push_back(alpha);
        // The factor 0.999 avoids a sliver when rounded sums end just short of beta: for 3.1416,
        // an angle from about 3.1385 on counts as the end. With a negative beta, 0.999 beta lies
        // above beta, and alpha, clamped to beta, could not reach it; hence the plain comparison.
        if (beta > 0.0f ? alpha >= 0.999f * beta : alpha >= beta)
            break;
    }
    return angles;
}

void CObjCylinder::DrawSectorStrips(bool normals) const
{
    float d[3];
    GetAxis(d[0], d[1], d[2]);
    const float height = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // This return skips glPopMatrix, so it relies on a failed PushAxisFrame leaving nothing on the
    // matrix stack.
    if (!QnlPrimitive::PushAxisFrame(m_Base, d))
        return;
    // The condition k + 1 < size drops an unpaired value at the end: three values draw one sector.
    for (size_t k = 0; k + 1 < m_Sectors.size(); k += 2) {
        const std::vector<float> angles = SectorStripAngles(m_Sectors[k], m_Sectors[k + 1]);
        glBegin(GL_QUAD_STRIP);
        float n[3] = {0, 0, 0};
        for (size_t i = 0; i < angles.size(); ++i) {
            const float x0 = m_fRadius * std::sin(angles[i]), y0 = m_fRadius * std::cos(angles[i]);
            if (normals && i + 1 < angles.size()) {
                // Outward normal of the chord to the next step; the last pair keeps the last one.
                const float x1 = m_fRadius * std::sin(angles[i + 1]), y1 = m_fRadius * std::cos(angles[i + 1]);
                const float w = std::sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0));
                // A chord (dx, dy) has the normal (-dy, dx) / w. With radius 1, the step from 0 to
                // 5 degrees gives about (0.044, 0.999), pointing away from the axis. A chord of
                // length 0, as with radius 0, keeps the previous normal and avoids dividing by 0.
                if (w > 0.0f) {
                    n[0] = -(y1 - y0) / w;
                    n[1] = (x1 - x0) / w;
                }
            }
            if (normals)
                glNormal3fv(n);
            glVertex3f(x0, y0, 0.0f);
            glVertex3f(x0, y0, height);
        }
        glEnd();
    }
    glPopMatrix();
}

void CObjCylinder::DrawAxisLine() const
{
    QnlPrimitive::DrawStippledLine(m_Base, m_Top);
}

void CObjCylinder::DrawWire()
{
    const QnlPrimitive::CWireframe wire(m_fPointSize);
    if (m_Sectors.size() < 2) {
        float d[3];
        GetAxis(d[0], d[1], d[2]);
        // 72 slices are 5 degrees each, the same step as in the sector strips.
        QnlPrimitive::DrawQuadricCylinder(m_Base, d, m_fRadius, m_fRadius, 72, 1, GLU_LINE);
        return;
    }
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    DrawSectorStrips(false);
    // The polygon mode is global OpenGL state; without this line, surfaces drawn later could come
    // out as outlines.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    DrawAxisLine();
}

void CObjCylinder::DrawShaded()
{
    const QnlPrimitive::CShaded shaded;
    if (m_Sectors.size() >= 2) {
        DrawSectorStrips(true);
        return;
    }
    float d[3];
    GetAxis(d[0], d[1], d[2]);
    QnlPrimitive::DrawQuadricCylinder(m_Base, d, m_fRadius, m_fRadius, 72, 1, GLU_FILL);
}

void CObjCylinder::Draw(int mode, int labelPass)
{
    const bool drawn = QnlPrimitive::DrawSurface(
        *this, mode, true, [this] { DrawWire(); }, [this] { DrawShaded(); });
    if (drawn && labelPass == 1)
        QnlPrimitive::DrawLabel(*this, m_Base);
}

void CObjCylinder::GetInfo(std::string& text)
{
    float d[3];
    GetDirectionNonZero(d[0], d[1], d[2]);
    text = QnlPrimitive::ScalarLine("Radius: ", m_fRadius);
    text += QnlPrimitive::VectorLine("Base center: ", m_Base);
    text += QnlPrimitive::VectorLine("Top center: ", m_Top);
    text += QnlPrimitive::VectorLine("Direction: ", d);
}

bool CObjCylinder::Read(CFile& file)
{
    float record[7];
    int32_t count = 0;
    // The size test comes before the vector is allocated, so a damaged count cannot request more
    // memory than the file has bytes left. A count of 1000000, for example, needs 4000000 bytes.
    // The product is formed in 64 bits and so cannot overflow.
    if (!QnlPrimitive::ReadBytes(file, record, sizeof record) || !file.ReadValue(count) || count < 0 ||
        static_cast<uint64_t>(count) * sizeof(float) > file.BytesLeft())
        return false;
    std::vector<float> sectors(static_cast<size_t>(count));
    if (count > 0 && !QnlPrimitive::ReadBytes(file, sectors.data(), sectors.size() * sizeof(float)))
        return false;
    // The top centre comes first in the record, as Write stores it. Members change from here on,
    // after all reads have succeeded.
    SetTopCenter(record[0], record[1], record[2]);
    SetBaseCenter(record[3], record[4], record[5]);
    m_fRadius = record[6];
    m_Sectors = std::move(sectors);
    return true;
}

bool CObjCylinder::Write(CFile& file)
{
    const float record[7] = {m_Top[0], m_Top[1], m_Top[2], m_Base[0], m_Base[1], m_Base[2], m_fRadius};
    const int32_t count = static_cast<int32_t>(m_Sectors.size());
    // The && chain stops at the first failed write. Without sectors the count 0 ends the record,
    // and data() of an empty vector, which may be null, is not passed on.
    return QnlPrimitive::WriteBytes(file, record, sizeof record) && file.WriteValue(count) &&
           (m_Sectors.empty() || QnlPrimitive::WriteBytes(file, m_Sectors.data(), m_Sectors.size() * sizeof(float)));
}

void CObjCylinder::CalcBoundingBox()
{
    CObjPtCloud points;
    // The 100 points per circle form an inscribed polygon, so the box can fall slightly short of
    // the true circles: at radius 10 by at most about 0.005.
    MakeDisplayPoints(100, &points);
    points.CalcBoundingBox();
    QnlPrimitive::CopyBox(points, *this);
}
