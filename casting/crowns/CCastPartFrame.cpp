/*
 * Maps a part mesh from one frame onto another, then turns, moves and scales it while the stored
 * origin and axes follow. Pose reads the axes, so they must be set before it, and it takes the
 * origin from the transformed mesh's centre. The drag methods turn their input into one CQNLQTrafo
 * and pass it to ApplyStep, which applies it to the mesh and to the half of the frame it affects.
 */
#include "casting/crowns/CCastPartFrame.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/math/CQNLMathCore.h"
#include "core/math/CQNLQTrafo.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/offset/CQNLOffsetParallel.h"
#include "objects/CObjTriMesh.h"

namespace {

constexpr float kPi = 3.1415927f;
const float kWorldX[3] = {1, 0, 0}, kWorldY[3] = {0, 1, 0}, kWorldZ[3] = {0, 0, 1};

// A rotation (row by row) and translation as the dialogs' quaternion transformation.
CQNLQTrafo ToTrafo(const float* R, const float* t)
{
    // R is stored row by row, but SetFromMatrix is given columns: R[1] (row 0, column 1) goes to
    // columns[3]. Copied straight, the rotation would be inverted.
    double columns[9];
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            columns[col * 3 + row] = R[row * 3 + col];
    CQNLQTrafo q;
    q.SetFromMatrix(columns, t[0], t[1], t[2]);
    return q;
}

// Angle to a line regardless of its direction, for input from 0 to pi: 150 degrees becomes 30.
float Fold(float angle)
{
    return angle > kPi / 2.0f ? kPi - angle : angle;
}

} // namespace

void CCastPartFrame::Reset()
{
    std::fill(m_Pick, m_Pick + 3, 0.0f);
    std::fill(m_Origin, m_Origin + 3, 0.0f);
    std::copy(kWorldX, kWorldX + 3, m_X);
    std::copy(kWorldY, kWorldY + 3, m_Y);
    std::copy(kWorldZ, kWorldZ + 3, m_Z);
    std::copy(kWorldZ, kWorldZ + 3, m_SurfaceNormal);
}

void CCastPartFrame::TopReference(CObjTriMesh& mesh, float lift, float* reference)
{
    mesh.CalcBoundingBox();
    mesh.m_bCenterValid = false;
    mesh.GetCenter(reference);
    float b[6];
    mesh.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    // With the highest z at 8 and a lift of 2 this is 10. Pose puts that point on the target, so
    // the part's top ends 2 below it along m_Z.
    reference[2] = b[5] + lift;
}

void CCastPartFrame::Pose(CObjTriMesh& mesh, const float* reference, const float* target)
{
    float R[9], t[3];
    CQNLMathCore().TransformFromFrames(reference, target, kWorldX, m_X, kWorldY, m_Y, kWorldZ, m_Z, R, t);
    mesh.Transform(ToTrafo(R, t));
    mesh.CalcBoundingBox();
    mesh.DeleteMeshGrid();
    mesh.m_bCenterValid = false;
    mesh.GetCenter(m_Origin);
}

// The flag must match q. A rotation whose axis misses the origin belongs in ApplyRigidStep, which
// updates both halves of the frame.
void CCastPartFrame::ApplyStep(CObjTriMesh& mesh, const CQNLQTrafo& q, bool translation)
{
    mesh.Transform(q);
    if (translation)
        q.TransformPoint(m_Origin[0], m_Origin[1], m_Origin[2]);
    else
        for (float* axis : {m_X, m_Y, m_Z})
            q.TransformNormal(axis[0], axis[1], axis[2]);
    mesh.DeleteMeshGrid();
}

void CCastPartFrame::ApplyRigidStep(CObjTriMesh& mesh, const CQNLQTrafo& q)
{
    mesh.Transform(q);
    for (float* axis : {m_X, m_Y, m_Z})
        q.TransformNormal(axis[0], axis[1], axis[2]);
    q.TransformPoint(m_Origin[0], m_Origin[1], m_Origin[2]);
    mesh.DeleteMeshGrid();
}

void CCastPartFrame::RotateFree(CObjTriMesh& mesh, float dx, float dy, const CCastTelCrownView& camera)
{
    // A drag as long as the shorter window side gives half a turn at a factor of 0.5. The bound of
    // 1 prevents division by zero.
    const float angle = std::sqrt(dx * dx + dy * dy) * kPi /
                        static_cast<float>(std::max(1, std::min(camera.width, camera.height))) * m_fAlignFactor * 2.0f;
    float axis[3];
    for (int k = 0; k < 3; ++k)
        axis[k] = camera.unprojected1[k] - camera.unprojected0[k];
    CQNLQTrafo q;
    q.SetRotationAboutAxis(m_Origin[0], m_Origin[1], m_Origin[2], axis[0], axis[1], axis[2], angle);
    ApplyStep(mesh, q, false);
}

float CCastPartFrame::KnobAngle(float dx, float dy, float lastX, float lastY, const float* axis,
                                const CCastTelCrownView& camera)
{
    const CQNLMathCore math;
    const float V = dy * kPi / static_cast<float>(std::max(1, camera.height));
    const float H = -dx * kPi / static_cast<float>(std::max(1, camera.width));
    const float c = math.AngleBetween(camera.view, axis);
    if (c > kPi / 4.0f && c < 3.0f * kPi / 4.0f) {
        // The axis lies roughly in the screen plane.
        const float h = math.AngleBetween(camera.right, axis), l = math.AngleBetween(camera.up, axis);
        // An axis nearer to the screen's horizontal is turned by vertical motion, with the sign
        // taken from the way it points. At 20 degrees from right and 75 from up it takes V: dy =
        // 100 at height 600 gives 30 degrees.
        if (Fold(l) > Fold(h))
            return h > kPi / 2.0f ? -V : V;
        return l > kPi / 2.0f ? H : -H;
    }
    // The axis points at or away from the viewer: the part turns with the cursor's motion
    // around the origin's window position.
    float angle;
    // The sign depends on which side of the origin the cursor is, so circling the origin keeps one
    // sense of rotation.
    if (std::fabs(V) > std::fabs(H))
        angle = lastX > camera.originX ? -V : V;
    else
        angle = lastY > camera.originY ? -H : H;
    // An axis pointing against the view vector needs the opposite sign for the same turn on
    // screen.
    if (camera.view[0] * axis[0] + camera.view[1] * axis[1] + camera.view[2] * axis[2] < 0.0f)
        angle = -angle;
    return angle;
}

void CCastPartFrame::RotateAboutAxis(CObjTriMesh& mesh, int axis, float dx, float dy, float lastX, float lastY,
                                     const CCastTelCrownView& camera)
{
    const float* A = Axis(axis);
    const float angle = KnobAngle(dx, dy, lastX, lastY, A, camera) * m_fAlignFactor * 2.0f;
    CQNLQTrafo q;
    q.SetRotationAboutAxis(m_Origin[0], m_Origin[1], m_Origin[2], A[0], A[1], A[2], angle);
    ApplyStep(mesh, q, false);
}

void CCastPartFrame::MoveFree(CObjTriMesh& mesh, const float* p0, const float* p1)
{
    CQNLQTrafo q;
    q.tx = (p1[0] - p0[0]) * m_fAlignFactor;
    q.ty = (p1[1] - p0[1]) * m_fAlignFactor;
    q.tz = (p1[2] - p0[2]) * m_fAlignFactor;
    ApplyStep(mesh, q, true);
}

void CCastPartFrame::MoveAlongAxis(CObjTriMesh& mesh, int axis, const float* p0, const float* p1)
{
    const float* A = Axis(axis);
    float t = 0, foot[3];
    // t is the signed distance from p0 along the unit axis: a move of (3, 4, 0) along (1, 0, 0)
    // gives 3, or 1.5 after a factor of 0.5.
    CQNLMathCore().ProjectPointOnLine(p1, p0, A, &t, foot);
    CQNLQTrafo q;
    q.tx = t * A[0] * m_fAlignFactor;
    q.ty = t * A[1] * m_fAlignFactor;
    q.tz = t * A[2] * m_fAlignFactor;
    ApplyStep(mesh, q, true);
}

void CCastPartFrame::Scale(CObjTriMesh& mesh, float factor, int adjust)
{
    const float zero[3] = {0, 0, 0};
    float R[9], t[3];
    CQNLMathCore().TransformFromFrames(m_Origin, zero, m_X, kWorldX, m_Y, kWorldY, m_Z, kWorldZ, R, t);
    const CQNLQTrafo q = ToTrafo(R, t);
    // With the origin at zero and the part's axes as coordinate axes, a plain multiplication
    // stretches along them and keeps the origin fixed: factor 1.2 takes x = 5 to 6.
    // TransformInverse needs this same q to bring the mesh back.
    mesh.Transform(q);
    for (CQNLPt& p : mesh.m_Points) {
        if (adjust == kFree || adjust == kAxisX)
            p.x *= factor;
        if (adjust == kFree || adjust == kAxisY)
            p.y *= factor;
        if (adjust == kFree || adjust == kAxisZ)
            p.z *= factor;
    }
    mesh.TransformInverse(q);
    if (adjust != kFree)
        mesh.CalcNormals();
    mesh.CalcBoundingBox();
    mesh.DeleteMeshGrid();
    mesh.m_bCenterValid = false;
}

int CCastPartFrame::Hollow(CObjTriMesh& part, float thickness, CObjTriMesh& out)
{
    // The negated comparison also refuses a NaN thickness.
    if (part.m_Triangles.empty() || !(thickness > 0))
        return -1;
    const std::vector<float> offsets(part.m_Points.size(), -thickness);
    CObjTriMesh shell;
    CQNLOffsetParallel offset;
    offset.m_bSilent = 1;
    if (offset.Offset(&part, &shell, part.GetAverageEdgeLength(), &offsets, -1.0f, 1.0f, 1, 1) < 0 ||
        shell.m_Triangles.empty())
        return -1;
    // The shell bounds the cavity, so its triangles must face opposite to the outer surface.
    CQNLMeshFunc().InvertNormals(&shell);
    out = part;
    out.Append(&shell);
    out.CalcBoundingBox();
    return 0;
}
