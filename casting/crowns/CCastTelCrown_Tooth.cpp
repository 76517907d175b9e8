// The library tooth of an anatomic crown: its placement over the primary crown and the scaling,
// rotating and moving that keep the tooth's own frame in step with its mesh.
#include <algorithm>
#include <cmath>

#include "casting/archive/CCastIO.h"
#include "casting/crowns/CCastTelCrown.h"
#include "core/math/CQNLQTrafo.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"

namespace {

constexpr float kPi = 3.1415927f;

// Turns the angle between two directions, 0 to pi, into the angle between their lines, at most a
// right angle: 120 degrees becomes 60, and 60 stays.
float Fold(float angle)
{
    return angle > kPi / 2.0f ? kPi - angle : angle;
}

// Marks the mesh's derived placement data out of date after a move.
void Moved(CObjTriMesh* mesh)
{
    mesh->CalcBoundingBox();
    // The grid was built on the old positions and would answer searches from them.
    mesh->DeleteMeshGrid();
    mesh->m_bCenterValid = false;
}

} // namespace

// Turns the loaded tooth about the z axis by the angle in degrees, puts its centre on the
// reference's centre and starts m_ToothFrame from that placement. The frame holds three axes of
// three numbers each, then the origin at index 9. If reading fails, the frame keeps its former
// values.
int CCastTelCrown::LoadLibraryTooth(const std::string& fileName, int angle, CQNLObject* reference, CObjTriMesh* mesh)
{
    m_LibraryFault.clear();
    if (!mesh || !reference)
        return -1;
    CCastIO io;
    const int read = io.LoadLibraryPart(fileName, mesh);
    // Copied before the result is tested, so that a failed load still hands on its fault.
    m_LibraryFault = io.m_LibraryFault;
    mesh->m_nScanId = 0;
    if (read < 0)
        return -1;
    mesh->CalcBoundingBox();
    mesh->m_bCenterValid = false;
    float ct[3], cr[3];
    mesh->GetCenter(ct);
    reference->GetCenter(cr);
    const float alpha = static_cast<float>(angle) * kPi / 180.0f;
    // At 90 degrees the y axis goes to (1, 0, 0), a clockwise turn seen from the +z side. Pairing
    // z with itself keeps the tooth upright.
    const float y[3] = {0, 1, 0}, turnedY[3] = {std::sin(alpha), std::cos(alpha), 0}, z[3] = {0, 0, 1};
    float R[9], T[3];
    m_pMath->TransformFromAxisPairs(ct, cr, y, turnedY, z, z, R, T);
    // R is stored by rows and SetFromMatrix is given columns, so the entry in row 0, column 1
    // moves from R[1] to columns[3].
    double columns[9];
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            columns[col * 3 + row] = R[row * 3 + col];
    CQNLQTrafo q;
    q.SetFromMatrix(columns, T[0], T[1], T[2]);
    mesh->Transform(q);
    Moved(mesh);
    float centre[3];
    mesh->GetCenter(centre);
    // The columns of R are the turned x, y and z axes, and they become the frame's three axes.
    for (int axis = 0; axis < 3; ++axis)
        for (int k = 0; k < 3; ++k)
            m_ToothFrame[axis * 3 + k] = R[k * 3 + axis];
    std::copy(centre, centre + 3, m_ToothFrame + 9);
    return 0;
}

// Turns the mesh and the frame's axes together but leaves the frame's origin alone. The transform
// must therefore keep that origin fixed, as a rotation about it does; a move goes through
// DragMoveTooth instead.
void CCastTelCrown::TransformTooth(CObjTriMesh* mesh, const CQNLQTrafo& q)
{
    if (!mesh)
        return;
    mesh->Transform(q);
    for (int axis = 0; axis < 3; ++axis)
        q.TransformNormal(m_ToothFrame[axis * 3], m_ToothFrame[axis * 3 + 1], m_ToothFrame[axis * 3 + 2]);
    Moved(mesh);
}

// Scales the tooth along its own axes: mode 1 along the first, 0 along the second, 2 along the
// third and 3 along all of them. The frame's origin stays fixed: with a factor of 1.2 a point 5
// away from it along the scaled axis ends 6 away.
void CCastTelCrown::ScaleTooth(CObjTriMesh* mesh, float factor, int mode)
{
    if (!mesh)
        return;
    const float origin[3] = {0, 0, 0}, X[3] = {1, 0, 0}, Y[3] = {0, 1, 0}, Z[3] = {0, 0, 1};
    float R[9], t[3];
    // This transform carries the frame's origin to zero and its axes onto X, Y and Z, so that
    // scaling a coordinate scales along a tooth axis.
    m_pMath->TransformFromFrames(m_ToothFrame + 9, origin, m_ToothFrame, X, m_ToothFrame + 3, Y, m_ToothFrame + 6, Z, R, t);
    CQNLMeshFunc meshFunc;
    meshFunc.TransformMesh(mesh, mesh, R, t);
    for (CQNLPt& p : mesh->m_Points) {
        if (mode == 1 || mode == 3)
            p.x *= factor;
        if (mode == 0 || mode == 3)
            p.y *= factor;
        if (mode == 2 || mode == 3)
            p.z *= factor;
    }
    // The way back uses the same R and t. The frame itself needs no change, since scaling neither
    // turns its axes nor shifts its origin.
    meshFunc.InverseTransformMesh(mesh, mesh, R, t);
    Moved(mesh);
}

void CCastTelCrown::CalcDragRotation(float dx, float dy, float x0, float y0, const float* axis,
                                     const CCastTelCrownView& view, CQNLQTrafo& q)
{
    // A drag over the full height counts as pi before the factors at the end. With an align factor
    // of 1, 200 of 800 pixels give pi/4, doubled to a quarter turn. The floor of 1 avoids dividing
    // by zero in an empty view.
    const float fy = dy * kPi / static_cast<float>(std::max(1, view.height));
    const float fx = -dx * kPi / static_cast<float>(std::max(1, view.width));
    const float e = m_pMath->AngleBetween(view.view, axis);
    float angle;
    if (e > kPi / 4.0f && e < 3.0f * kPi / 4.0f) {
        // The axis lies roughly in the view plane.
        const float m = m_pMath->AngleBetween(view.right, axis), o = m_pMath->AngleBetween(view.up, axis);
        // An axis nearer to the screen's horizontal follows the vertical part of the drag,
        // otherwise the horizontal part counts. At 170 degrees to view.right the axis folds to 10
        // but points left, so the sign is reversed.
        if (Fold(m) < Fold(o))
            angle = m > kPi / 2.0f ? -fy : fy;
        else
            angle = o > kPi / 2.0f ? fx : -fx;
    } else {
        // The axis points along the view: a drag around the projected origin turns the tooth
        // the way the mouse goes round.
        if (std::fabs(fy) > std::fabs(fx))
            angle = view.originX < x0 ? -fy : fy;
        else
            angle = view.originY < y0 ? -fx : fx;
        // A turn about an axis looks reversed when the axis points the other way along the view,
        // so the sign is flipped to match.
        if (view.view[0] * axis[0] + view.view[1] * axis[1] + view.view[2] * axis[2] < 0.0f)
            angle = -angle;
    }
    // The rotation passes through the frame's origin, which is what TransformTooth relies on.
    const float* o = m_ToothFrame + 9;
    q.SetRotationAboutAxis(o[0], o[1], o[2], axis[0], axis[1], axis[2], angle * m_fAlignFactor * 2.0f);
}

void CCastTelCrown::DragRotateTooth(CObjTriMesh* mesh, float x, float x0, float y, float y0, int mode,
                                    const CCastTelCrownView& view)
{
    if (!mesh)
        return;
    const float dx = x - x0, dy = y - y0;
    CQNLQTrafo q;
    if (mode >= 0 && mode <= 2) {
        // Modes 0, 1, 2 turn about the second, first and third axis.
        static const int kAxis[3] = {1, 0, 2};
        CalcDragRotation(dx, dy, x0, y0, m_ToothFrame + 3 * kAxis[mode], view, q);
    } else {
        const float length = std::sqrt(dx * dx + dy * dy);
        // Both drag directions are measured against the shorter side of the view, so a free turn
        // is equally fast in each.
        const float a = length * kPi / static_cast<float>(std::max(1, std::min(view.width, view.height))) * m_fAlignFactor;
        float axis[3] = {view.unprojected1[0] - view.unprojected0[0], view.unprojected1[1] - view.unprojected0[1],
                         view.unprojected1[2] - view.unprojected0[2]};
        // Where the two unprojected points give no direction, the axis is set to zero rather than
        // left as Normalize leaves it.
        if (m_pMath->Normalize(axis[0], axis[1], axis[2]) != 0)
            axis[0] = axis[1] = axis[2] = 0.0f;
        const float* o = m_ToothFrame + 9;
        q.SetRotationAboutAxis(o[0], o[1], o[2], axis[0], axis[1], axis[2], 2.0f * a);
    }
    TransformTooth(mesh, q);
}

// Moves the tooth freely, or in modes 0 to 2 along one frame axis only. A drag of (3, 4, 0) along
// the axis (0, 1, 0) gives t = 4 and a move of (0, 4, 0), before the align factor.
void CCastTelCrown::DragMoveTooth(CObjTriMesh* mesh, const float* start, const float* current, int mode)
{
    if (!mesh || !start || !current)
        return;
    float v[3] = {current[0] - start[0], current[1] - start[1], current[2] - start[2]};
    if (mode >= 0 && mode <= 2) {
        static const int kAxis[3] = {1, 0, 2};
        const float* A = m_ToothFrame + 3 * kAxis[mode];
        float t = 0, foot[3];
        m_pMath->ProjectPointOnLine(current, start, A, &t, foot);
        for (int k = 0; k < 3; ++k)
            v[k] = t * A[k];
    }
    CQNLQTrafo move;
    move.tx = v[0] * m_fAlignFactor;
    move.ty = v[1] * m_fAlignFactor;
    move.tz = v[2] * m_fAlignFactor;
    mesh->Transform(move);
    // The origin takes the same scaled move as the mesh, so later turns and scalings still centre
    // on the tooth. The axes are unaffected by a move.
    m_ToothFrame[9] += static_cast<float>(move.tx);
    m_ToothFrame[10] += static_cast<float>(move.ty);
    m_ToothFrame[11] += static_cast<float>(move.tz);
    Moved(mesh);
}
