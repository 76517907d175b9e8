#pragma once
// The frame of a library part placed on the model (an imported geometry, a library tooth or a
// retention element): the picked surface point, three unit axes kept orthonormal by applying
// only rotations to them, and the origin (the placed part's centre of gravity), moved together
// with the part's mesh. Every operation transforms the mesh and the frame in one step, so the
// two never drift apart; the dialogs that drag, turn and scale the part call them with the
// camera data of their view (no view is read here).
//
// Sources: CCastPartFrame.cpp (posing, transformation steps, scaling, finishing),
// CCastPartFrame_Retention.cpp (the surface-bound operations of the retention elements).

#include "casting/crowns/CCastTelCrown.h"

class CObjTriMesh;
class CQNLQTrafo;

class CCastPartFrame {
public:
    // Axis choices of the "Adjustment" radio buttons.
    enum Adjust { kAxisX = 0, kAxisY = 1, kAxisZ = 2, kFree = 3 };

    // World axes, origin and pick point at 0.
    void Reset();
    const float* Axis(int axis) const { return axis == kAxisX ? m_X : axis == kAxisY ? m_Y : m_Z; }

    // ---- Posing -----------------------------------------------------------------------------
    // The mesh's centre of gravity with z raised to its highest z plus the lift: the point a
    // first placement puts onto the pick.
    static void TopReference(CObjTriMesh& mesh, float lift, float* reference);
    // Maps the frame (reference; world axes) onto (target; X, Y, Z): the mesh is transformed,
    // its box recomputed, its grid dropped, and the origin becomes its new centre of gravity.
    void Pose(CObjTriMesh& mesh, const float* reference, const float* target);

    // ---- Transformation steps ---------------------------------------------------------------
    // A rotation about an axis through the origin turns the axes (the origin stays); a pure
    // translation moves the origin (the axes stay). The mesh's grid is dropped; its box and
    // centre are left for the end of the drag.
    void ApplyStep(CObjTriMesh& mesh, const CQNLQTrafo& q, bool translation);
    // A general rigid step: the axes turned by its rotation, the origin moved by all of it.
    void ApplyRigidStep(CObjTriMesh& mesh, const CQNLQTrafo& q);
    // Left drag by (dx, dy) pixels, "Free": about the screen-plane direction across the drag
    // (camera.unprojected1 - camera.unprojected0), by |d| pi / min(width, height) x align x 2.
    void RotateFree(CObjTriMesh& mesh, float dx, float dy, const CCastTelCrownView& camera);
    // Left drag about one of the part's axes, turned like a knob: lastX/lastY the cursor before
    // the move, camera.originX/originY the origin's window position.
    void RotateAboutAxis(CObjTriMesh& mesh, int axis, float dx, float dy, float lastX, float lastY,
                         const CCastTelCrownView& camera);
    // Right drag from p0 to p1 (cursor points unprojected at one depth): free, or along an axis.
    void MoveFree(CObjTriMesh& mesh, const float* p0, const float* p1);
    void MoveAlongAxis(CObjTriMesh& mesh, int axis, const float* p0, const float* p1);
    // Scales the mesh about the origin in the part's own frame: all three coordinates for kFree,
    // else only along the axis. Box recomputed, centre dropped; after a stretch along one axis
    // the normals are recomputed (they no longer fit otherwise). The frame does not change.
    void Scale(CObjTriMesh& mesh, float factor, int adjust);
    // The knob angle of a drag about the axis (before the align factor): V = dy pi / height,
    // H = -dx pi / width; an axis lying in the screen plane takes V or H by the screen axis it
    // is nearer to, one pointing at the viewer turns with the cursor's motion around the origin.
    static float KnobAngle(float dx, float dy, float lastX, float lastY, const float* axis,
                           const CCastTelCrownView& camera);

    // ---- Finishing ----------------------------------------------------------------------------
    // The closed wall of the thickness inside the part: the part's offset by -thickness at the
    // part's average edge length, turned inside out, appended to a copy of the part in out.
    // -1 (out untouched) when the offset fails or is empty.
    static int Hollow(CObjTriMesh& part, float thickness, CObjTriMesh& out);

    // ---- Retention elements (CCastPartFrame_Retention.cpp) -------------------------------------
    // Z = the normal, X and Y the world's x and y turned with it; the normal is saved.
    void StandOnSurface(const float* point, const float* normal);
    // The part of the source above the plane depth + 1.5 mm below its top (crossing triangles
    // cut), its openings closed, into out (emptied first).
    static void CutAndCap(const CObjTriMesh& source, float depth, CObjTriMesh& out);
    // The source cut and capped, its top centre put on pick + depth x Z with the frame's axes.
    void PlaceRetention(const CObjTriMesh& source, float depth, CObjTriMesh& element);
    // Left drag about Z through the origin: the larger of V and H, times the align factor.
    void RotateAboutNormal(CObjTriMesh& element, float dx, float dy, const CCastTelCrownView& camera);
    // CTRL + left drag: about the screen direction across the drag laid into the surface plane,
    // through the pick point. False (nothing changed) when Z would lean more than 45 degrees
    // from the saved surface normal.
    bool Tilt(CObjTriMesh& element, float dx, float dy, const CCastTelCrownView& camera);
    // The part slides to another surface point: Z becomes the normal there, X and Y turn with
    // it (the turn about the normal is kept, a tilt is lost). The caller places it again.
    void SlideTo(const float* point, const float* normal);
    // Every point of the source moved away from its centre of gravity by the factor.
    static void ScaleSource(CObjTriMesh& source, float factor);

    float m_Pick[3] = {0, 0, 0};
    float m_X[3] = {1, 0, 0};
    float m_Y[3] = {0, 1, 0};
    float m_Z[3] = {0, 0, 1};
    float m_Origin[3] = {0, 0, 0};
    // The surface normal at the pick of a retention element: the reference of the tilt limit.
    float m_SurfaceNormal[3] = {0, 0, 1};
    // The application's "AlignFactor": scales every mouse rotation and move.
    float m_fAlignFactor = 0.5f;
};
