/*
 * Derives four corners on demand and bases picking, drawing, the info text, the bounding box and
 * the patch mesh on them. GetCorners is the one source of corners, and there an outline of four
 * points wins over centre, normal, angle and extents. The corners are not stored but the patch
 * mesh is, so the setters end in CornersChanged, which empties it, and GetPatchMesh rebuilds it on
 * request. Transform takes another path: it moves the outline and the mesh along with the other
 * values, so no rebuild is needed.
 */
#include "objects/primitives/CObjPlane.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/math/QnlFrameMath.h"
#include "objects/primitives/PrimitiveSupport.h"
#include "platform/CFile.h"
#include "platform/StrFormat.h"

namespace {
// Points along one side of the patch; 100 points make 99 steps, hence the divisions by kPatchSide
// - 1.
constexpr int kPatchSide = 100;
} // namespace

CObjPlane::CObjPlane(int id)
{
    m_nId = id;
    m_nType = kPlane;
    m_nDisplayMode = kSurfaceWireframe;
}

CObjPlane::~CObjPlane() = default;

// Drops the mesh only. The bounding box keeps its old values until CalcBoundingBox runs.
void CObjPlane::CornersChanged()
{
    m_PatchMesh.Clear();
}

void CObjPlane::SetCenterPoint(float x, float y, float z)
{
    m_Centre[0] = x, m_Centre[1] = y, m_Centre[2] = z;
    CornersChanged();
}

void CObjPlane::GetCenterPoint(float& x, float& y, float& z) const
{
    x = m_Centre[0], y = m_Centre[1], z = m_Centre[2];
}

void CObjPlane::SetNormal(float x, float y, float z)
{
    m_Normal[0] = x, m_Normal[1] = y, m_Normal[2] = z;
    CornersChanged();
}

void CObjPlane::GetNormal(float& x, float& y, float& z) const
{
    x = m_Normal[0], y = m_Normal[1], z = m_Normal[2];
}

void CObjPlane::SetAngle(float angle)
{
    m_fAngle = angle;
    CornersChanged();
}

void CObjPlane::SetExtents(float e1, float e2)
{
    m_fExtent1 = e1;
    m_fExtent2 = e2;
    CornersChanged();
}

void CObjPlane::GetExtents(float& e1, float& e2) const
{
    e1 = m_fExtent1;
    e2 = m_fExtent2;
}

void CObjPlane::SetOutline(const std::vector<CQNLPt>& points)
{
    // The old points go first because AddPoint appends. An empty vector thus removes the outline
    // and hands the corners back to the extents.
    m_Outline.Clear();
    for (const CQNLPt& p : points)
        m_Outline.AddPoint(p);
    m_Outline.CalcBoundingBox();
    CornersChanged();
}

void CObjPlane::GetCorners(float* c1, float* c2, float* c3, float* c4) const
{
    float* corners[4] = {c1, c2, c3, c4};
    // The points are taken in stored order, so they should run around the shape: drawing joins
    // each corner to the next and the last to the first.
    if (m_Outline.GetNumPoints() == 4) {
        for (int k = 0; k < 4; ++k) {
            const CQNLPt& p = m_Outline.m_Points[k];
            corners[k][0] = p.x, corners[k][1] = p.y, corners[k][2] = p.z;
        }
        return;
    }
    float rotation[4];
    QnlFrameMath::MakeRotation2D(m_fAngle, rotation);
    float u[3], v[3];
    QnlPrimitive::FrameOfDirection(m_Normal, u, v);
    const float h1 = m_fExtent1 / 2, h2 = m_fExtent2 / 2;
    // The extents are full lengths, so halves reach out from the centre. Extents 4 and 2 give (2,
    // 1), (-2, 1), (-2, -1), (2, -1), counter-clockwise in the u, v plane.
    const float local[4][2] = {{h1, h2}, {-h1, h2}, {-h1, -h2}, {h1, -h2}};
    for (int k = 0; k < 4; ++k) {
        float x = local[k][0], y = local[k][1];
        // The turn is made in plane coordinates, before InPlanePoint places the corner in space,
        // because the angle is measured in the frame of u and v.
        QnlFrameMath::Rotate2D(rotation, x, y);
        QnlPrimitive::InPlanePoint(m_Centre, u, v, x, y, corners[k]);
    }
}

void CObjPlane::BuildPatchMesh()
{
    float c[4][3];
    GetCorners(c[0], c[1], c[2], c[3]);
    // Without this a second call would append another set of points, while the triangles below
    // index from 0.
    m_PatchMesh.Clear();
    m_PatchMesh.m_Points.reserve(kPatchSide * kPatchSide);
    for (int i = 0; i < kPatchSide; ++i)
        for (int j = 0; j < kPatchSide; ++j) {
            // a runs from c1 towards c4 and b from c1 towards c2, both reaching exactly 1 at index
            // 99. c3 is not read: the last point is c2 + c4 - c1, which for a rectangle is c3.
            const float a = static_cast<float>(i) / (kPatchSide - 1), b = static_cast<float>(j) / (kPatchSide - 1);
            CQNLPt p;
            p.x = c[0][0] + a * (c[3][0] - c[0][0]) + b * (c[1][0] - c[0][0]);
            p.y = c[0][1] + a * (c[3][1] - c[0][1]) + b * (c[1][1] - c[0][1]);
            p.z = c[0][2] + a * (c[3][2] - c[0][2]) + b * (c[1][2] - c[0][2]);
            p.nx = m_Normal[0], p.ny = m_Normal[1], p.nz = m_Normal[2];
            m_PatchMesh.AddPoint(p);
        }
    m_PatchMesh.m_Triangles.reserve(2 * (kPatchSide - 1) * (kPatchSide - 1));
    // k0 is the first point of a row, starting with the second row, and each cell joins that row
    // to the one before. k stops one short of the row's end so that k + 1 stays in the row.
    for (int k0 = kPatchSide; k0 < kPatchSide * kPatchSide; k0 += kPatchSide)
        for (int k = k0; k <= k0 + kPatchSide - 2; ++k) {
            CQNLMeshTri t;
            // For k = 100 the cell's triangles are (0, 1, 100) and (100, 1, 101). They share the
            // edge from 1 to 100 and wind the same way.
            t.v[0] = k - kPatchSide, t.v[1] = k - kPatchSide + 1, t.v[2] = k;
            m_PatchMesh.AddTriangle(t);
            t.v[0] = k, t.v[1] = k - kPatchSide + 1, t.v[2] = k + 1;
            m_PatchMesh.AddTriangle(t);
        }
    m_PatchMesh.CalcBoundingBox();
}

CObjTriMesh* CObjPlane::GetPatchMesh()
{
    if (m_PatchMesh.GetNumPoints() == 0)
        BuildPatchMesh();
    // Points to a member, so the plane keeps ownership; the next change of the corners empties the
    // mesh behind the pointer.
    return &m_PatchMesh;
}

float CObjPlane::PickDistance(const float* origin, const float* dir, float tol2, int& element, int& second,
                              float* hit)
{
    float c[4][3];
    GetCorners(c[0], c[1], c[2], c[3]);
    // A temporary mesh of two triangles answers the pick, so the patch mesh with its 19602
    // triangles need not be built or searched.
    CObjTriMesh quad;
    for (const auto& corner : c) {
        CQNLPt p;
        p.x = corner[0], p.y = corner[1], p.z = corner[2];
        p.nx = m_Normal[0], p.ny = m_Normal[1], p.nz = m_Normal[2];
        quad.AddPoint(p);
    }
    // Splits the quad along the diagonal from c1 to c3, with both halves winding as the corners
    // do.
    static const int kTriangles[2][3] = {{0, 1, 2}, {2, 3, 0}};
    for (const auto& v : kTriangles) {
        CQNLMeshTri t;
        t.v[0] = v[0], t.v[1] = v[1], t.v[2] = v[2];
        t.nx = m_Normal[0], t.ny = m_Normal[1], t.nz = m_Normal[2];
        quad.AddTriangle(t);
    }
    int quadElement = -1, quadSecond = -1;
    const float d = quad.PickDistance(origin, dir, tol2, quadElement, quadSecond, hit);
    // The numbers found refer to the temporary mesh and mean nothing to the caller, so they are
    // not passed on.
    element = second = -1;
    return d;
}

void CObjPlane::Transform(const CQNLQTrafo& trafo)
{
    float normal[3] = {m_Normal[0], m_Normal[1], m_Normal[2]};
    QnlPrimitive::MapDirection(trafo, normal);
    // Needs the normal from before and after the move, so m_Normal is replaced only afterwards.
    m_fAngle += QnlPrimitive::InPlaneTurn(trafo, m_Normal, normal);
    m_Normal[0] = normal[0], m_Normal[1] = normal[1], m_Normal[2] = normal[2];
    QnlPrimitive::MapPoint(trafo, m_Centre);
    // The outline has to be moved before CalcBoundingBox below, because GetCorners reads it when
    // it has four points.
    m_Outline.Transform(trafo);
    m_Outline.CalcBoundingBox();
    m_PatchMesh.Transform(trafo);
    m_PatchMesh.CalcBoundingBox();
    CalcBoundingBox();
}

int CObjPlane::Duplicate()
{
    CObjPlane* copy = new CObjPlane(-1);
    copy->SetCenterPoint(m_Centre[0], m_Centre[1], m_Centre[2]);
    copy->SetNormal(m_Normal[0], m_Normal[1], m_Normal[2]);
    copy->SetAngle(m_fAngle);
    copy->SetExtents(m_fExtent1, m_fExtent2);
    // Outline and mesh are assigned after the setters, since each setter empties the copy's mesh
    // and would throw the copied one away.
    copy->m_Outline = m_Outline;
    copy->m_PatchMesh = m_PatchMesh;
    QnlPrimitive::CopyBox(*this, *copy);
    return QnlPrimitive::AddDuplicate(this, copy, QnlPrimitive::CopiedGroup(*this));
}

void CObjPlane::DrawWire() const
{
    float c[4][3];
    GetCorners(c[0], c[1], c[2], c[3]);
    const QnlPrimitive::CWireframe wire(m_fPointSize);
    float m[4][3];
    for (int k = 0; k < 4; ++k)
        for (int a = 0; a < 3; ++a)
            m[k][a] = (c[k][a] + c[(k + 1) % 4][a]) / 2; // m[k]: middle of c(k+1) and c(k+2)
    // Joins the middles of opposite edges. With extents 4 and 2, m[0] is (0, 1) and m[2] is (0,
    // -1) in the plane, so the line crosses the centre.
    QnlPrimitive::DrawStippledLine(m[0], m[2]);
    QnlPrimitive::DrawStippledLine(m[1], m[3]);
    glBegin(GL_LINE_LOOP);
    for (const auto& corner : c)
        glVertex3fv(corner);
    glEnd();
}

void CObjPlane::Draw(int mode, int)
{
    if (mode == kDrawFull && m_nDisplayMode == kTransparent) {
        float c[4][3];
        GetCorners(c[0], c[1], c[2], c[3]);
        glBegin(GL_LINE_LOOP);
        for (const auto& corner : c)
            glVertex3fv(corner);
        glEnd();
        // OpenGL keeps the line width until it is set again, so this applies to whatever is drawn
        // next.
        glLineWidth(1.0f);
        // Called for its effect: it makes sure the mesh is filled for the transparent pass, and
        // the pointer is not needed here.
        GetPatchMesh();
        return;
    }
    QnlPrimitive::DrawSurface(
        *this, mode, true, [this] { DrawWire(); },
        [this] {
            float c[4][3];
            GetCorners(c[0], c[1], c[2], c[3]);
            const QnlPrimitive::CShaded shaded;
            glBegin(GL_QUADS);
            // OpenGL keeps the current normal, so one call serves all four vertices.
            glNormal3fv(m_Normal);
            for (const auto& corner : c)
                glVertex3fv(corner);
            glEnd();
        });
}

void CObjPlane::GetInfo(std::string& text)
{
    float c[4][3];
    GetCorners(c[0], c[1], c[2], c[3]);
    // Direction and length of the edges c1 -> c2 and c2 -> c3.
    float dir[2][3], length[2];
    for (int e = 0; e < 2; ++e) {
        for (int a = 0; a < 3; ++a)
            dir[e][a] = c[e + 1][a] - c[e][a];
        // Measured between the corners themselves, so normalising dir does not affect it. Edges of
        // 4 and 2 give the area 8 further down.
        length[e] = std::sqrt(m_pMath->SquaredDistance(c[e + 1], c[e]));
        m_pMath->Normalize(dir[e][0], dir[e][1], dir[e][2]);
    }
    auto d = [](float v) { return static_cast<double>(v); };
    text = StrFormat("Center: %.4f %.4f %.4f\n", d(m_Centre[0]), d(m_Centre[1]), d(m_Centre[2]));
    text += StrFormat("Normal: %.4f %.4f %.4f\n", d(m_Normal[0]), d(m_Normal[1]), d(m_Normal[2]));
    for (int e = 0; e < 2; ++e)
        text += StrFormat("Dir%d (%.4f / %.4f / %.4f): %.4f mm\n", e + 1, d(dir[e][0]), d(dir[e][1]), d(dir[e][2]),
                          d(length[e]));
    // The program's texts are UTF-8: the superscript two is U+00B2.
    text += StrFormat("Surface area: %.4f mm\xC2\xB2\n", d(length[0] * length[1]));
}

bool CObjPlane::Read(CFile& file)
{
    float record[9];
    int32_t count = 0;
    // The order of the tests matters: a negative count is refused before the cast to unsigned, and
    // the size is worked out in 64 bits and compared with the rest of the file before memory is
    // taken for it. A count of 3 needs 36 bytes.
    if (!QnlPrimitive::ReadBytes(file, record, sizeof record) || !file.ReadValue(count) || count < 0 ||
        static_cast<uint64_t>(count) * 12 > file.BytesLeft())
        return false;
    std::vector<float> xyz(static_cast<size_t>(count) * 3);
    if (count > 0 && !QnlPrimitive::ReadBytes(file, xyz.data(), xyz.size() * sizeof(float)))
        return false;
    std::vector<CQNLPt> outline(static_cast<size_t>(count));
    for (size_t i = 0; i < outline.size(); ++i)
        outline[i].x = xyz[3 * i], outline[i].y = xyz[3 * i + 1], outline[i].z = xyz[3 * i + 2];
    // The setters start once all bytes are in, so a failure above leaves the plane as it was.
    // SetOutline runs for a count of 0 too and then removes the old outline.
    SetCenterPoint(record[0], record[1], record[2]);
    SetNormal(record[3], record[4], record[5]);
    SetAngle(record[6]);
    SetExtents(record[7], record[8]);
    SetOutline(outline);
    return true;
}

bool CObjPlane::Write(CFile& file)
{
    const float record[9] = {m_Centre[0], m_Centre[1], m_Centre[2], m_Normal[0], m_Normal[1],
                             m_Normal[2], m_fAngle,    m_fExtent1,  m_fExtent2};
    std::vector<float> xyz;
    // Only the positions are saved, packed as three floats a point; the normals a point can carry
    // are left out.
    for (const CQNLPt& p : m_Outline.m_Points)
        xyz.insert(xyz.end(), {p.x, p.y, p.z});
    const int32_t count = m_Outline.GetNumPoints();
    // The chain stops at the first failed write, so a false result can leave part of the record in
    // the file.
    return QnlPrimitive::WriteBytes(file, record, sizeof record) && file.WriteValue(count) &&
           (xyz.empty() || QnlPrimitive::WriteBytes(file, xyz.data(), xyz.size() * sizeof(float)));
}

void CObjPlane::CalcBoundingBox()
{
    float c[4][3];
    GetCorners(c[0], c[1], c[2], c[3]);
    // Starts from the first corner, not from zero, which would pull the origin into the box of a
    // plane lying elsewhere.
    float lo[3] = {c[0][0], c[0][1], c[0][2]}, hi[3] = {c[0][0], c[0][1], c[0][2]};
    for (const auto& corner : c)
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], corner[a]);
            hi[a] = std::max(hi[a], corner[a]);
        }
    SetBoundingBox(lo[0], hi[0], lo[1], hi[1], lo[2], hi[2]);
}
