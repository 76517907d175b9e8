// The 2-D modelling tool: opening, the plane, picks and drags in the view, the trackbars and
// edits, the history buttons, OK and Cancel.
#include "tools/modelling/C2DModellingDlg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/document/CQNLDoc.h"
#include "app/frame/CMainFrame.h"
#include "app/program/CQNLApp.h"
#include "app/view/CQNLView.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjTriMesh.h"
#include "platform/StrFormat.h"

namespace {
// Runs a modelling session as a state machine on m_nState: 0 waits for a plane, 1 has one, 2
// follows Select, undo or redo, 3 has a region, 4 is a drag under way and 5 a finished move.
// Clicks gather points until DefinePlane cuts the meshes; a press then picks a section point and
// selects a region around it, and a drag hands the vector from m_P1 to m_P2 to m_Engine. States
// above 3 hold a move that is still to be committed before the next pick, plane or undo.
constexpr int kSliderMax = 100;
const char* const kWaitForPlane = "LMB to move/rotate/zoom, then pick plane";
const char* const kModellingHint = "2D Modelling, LMB to rotate, RMB to drag";

// The trackbar runs backwards: position 0 is the maximum and position 100 is zero. With a maximum
// of 10, the value 2.5 gives 100 - 25 = 75, and ValueAt turns 75 back into 2.5. The cast drops
// fractions, so the thumb moves in hundredths of the maximum.
int PositionOf(float value, float maximum)
{
    // Guards the division below; the thumb then rests at the zero end.
    if (maximum <= 0.0f)
        return kSliderMax;
    return std::clamp(static_cast<int>(100.0f - value * 100.0f / maximum), 0, kSliderMax);
}
float ValueAt(int position, float maximum)
{
    return std::clamp(static_cast<float>(100 - position) * maximum / 100.0f, 0.0f, maximum);
}

// These are enabled only by OnTransformButtonDown, once a press has chosen a region without
// starting a drag.
const std::vector<int> kRegionControls = {IDC_M3_SELECTION_GROUP, IDC_M2_R1_LABEL, IDC_M2_R2_LABEL,
                                          IDC_M3_RADIUS_SLIDER,   IDC_M2_R2_SLIDER, IDC_M3_RADIUS,
                                          IDC_M2_R2};
// These are enabled only by OnTransformEnd, when there is a finished move that a new transition
// value can be applied to.
const std::vector<int> kTransitionControls = {IDC_M3_MODELLING_GROUP, IDC_M3_TRANSITION_SLIDER, IDC_M3_TRANSITION};
} // namespace

C2DModellingDlg::C2DModellingDlg() : CInteractionDlg(IDD)
{
    // Neither 0 (picking the plane) nor 1 (modelling), so OnInteractionStateEnd does nothing until
    // OnPickPlane has run.
    m_nInteractionKind = -1;
    m_bWheelToView = true;
    for (int id : {int(IDC_M3_RADIUS_SLIDER), int(IDC_M2_R2_SLIDER), int(IDC_M3_TRANSITION_SLIDER)})
        OnSlider(id, [this, id](int pos) { OnSliderChanged(id, pos); });
    OnClicked(IDC_M2_PICK_PLANE, [this] { OnPickPlane(); });
    OnClicked(IDC_M3_SELECT, [this] { OnSelect(); });
    OnClicked(IDC_M3_UNDO, [this] { OnUndo(); });
    OnClicked(IDC_M3_REDO, [this] { OnRedo(); });
}

C2DModellingDlg::~C2DModellingDlg()
{
    // The dialog owns the section polylines. PostNcDestroy normally deletes them first and leaves
    // the vectors empty; this covers a dialog whose window was never created.
    DeleteSections(m_BoundarySections);
    DeleteSections(m_WorkingSections);
}

void C2DModellingDlg::DeleteSections(std::vector<CObjPtCloud*>& sections)
{
    for (CObjPtCloud* s : sections)
        delete s;
    sections.clear();
}

void C2DModellingDlg::Status(const char* text)
{
    if (m_pApp)
        m_pApp->SetStatusText(text, 0);
}

void C2DModellingDlg::EnableControls(const std::vector<int>& ids, bool enable)
{
    for (int id : ids)
        EnableDlgItem(id, enable);
}

// Updates through the document. While the plane is being picked, the mouse handlers redraw just
// m_pView instead, as the rubber band changes with each mouse move.
void C2DModellingDlg::Redraw()
{
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

// The view's OpenGL context is made current before its function object is used. Without a view p
// keeps what it held.
void C2DModellingDlg::UnProject(int x, int y, double depth, float* p) const
{
    if (m_pView) {
        m_pView->MakeCurrent();
        m_pView->m_OpenGLFunc.UnProject(x, y, depth, p[0], p[1], p[2]);
    }
}

// ---- Opening and closing ------------------------------------------------------------------

bool C2DModellingDlg::OnInitDialog()
{
    // The engine supplies the mesh that is cut, picked and drawn from here on. It has to exist
    // before the label exclusion below asks for its id.
    m_pWorkingMesh = m_Engine.PrepareModelling(m_pSourceMesh, m_BoundaryMeshes, m_fMaxMaterial);
    CInteractionDlg::OnInitDialog();
    // The working mesh is drawn by the tool itself; its name label would sit over the region.
    if (CMainFrame* frame = QnlMainFrame()) {
        frame->SetToolModeDrag();
        frame->SetViewsExcludedLabel(m_pWorkingMesh ? m_pWorkingMesh->GetId() : -1);
    }
    for (int id : {int(IDC_M3_RADIUS_SLIDER), int(IDC_M2_R2_SLIDER), int(IDC_M3_TRANSITION_SLIDER)})
        SetRange(id, 0, kSliderMax);
    // Both radii start at a tenth of the maximum: with a maximum of 50 they are 5, which puts the
    // thumbs at position 90. The transition of 90 sits at position 10, since that trackbar is
    // reversed too.
    m_fR1 = m_fR2 = m_fMaxRadius / 10.0f;
    m_fMaxR2 = m_fMaxRadius;
    m_nTransition = 90;
    SetDlgItemText(IDC_M3_RADIUS, StrFormat("%.2f", m_fR1));
    SetDlgItemText(IDC_M2_R2, StrFormat("%.2f", m_fR2));
    SetDlgItemText(IDC_M3_TRANSITION, StrFormat("%d", m_nTransition));
    SetPos(IDC_M3_RADIUS_SLIDER, PositionOf(m_fR1, m_fMaxRadius));
    SetPos(IDC_M2_R2_SLIDER, PositionOf(m_fR2, m_fMaxR2));
    SetPos(IDC_M3_TRANSITION_SLIDER, 100 - m_nTransition);
    EnableControls(kRegionControls, false);
    EnableControls(kTransitionControls, false);
    EnableControls({IDOK, IDC_M3_UNDO, IDC_M3_REDO, IDC_M3_SELECT}, false);
    EnableDlgItem(IDC_M2_PICK_PLANE, true);
    m_nState = 0;
    Status(kWaitForPlane);
    Redraw();
    return true;
}

void C2DModellingDlg::OnOK()
{
    m_Engine.Finish("2D Modelling");
    DestroyWindow();
}

void C2DModellingDlg::OnCancel()
{
    m_Engine.Cancel();
    // DrawOverlay returns at once on a null working mesh, so redraws during closing do not touch
    // the mesh after the engine has cancelled.
    m_pWorkingMesh = nullptr;
    DestroyWindow();
}

void C2DModellingDlg::PostNcDestroy()
{
    // DrawOverlay draws nothing in state -1. It is set before the sections are deleted and the
    // views redrawn. The base call stays last, and no member is used after it.
    m_nState = -1;
    if (CMainFrame* frame = QnlMainFrame()) {
        frame->ClearToolMode();
        frame->SetViewsExcludedLabel(-1);
    }
    DeleteSections(m_BoundarySections);
    DeleteSections(m_WorkingSections);
    Redraw();
    CInteractionDlg::PostNcDestroy();
}

// ---- The plane ------------------------------------------------------------------------------

void C2DModellingDlg::OnPickPlane()
{
    // A finished move is committed first, because the state is about to drop to 0 and nothing
    // would mark the move as pending any more.
    CommitPending();
    if (m_nState > 0) {
        // The state falls to 0 while m_nInteractionKind still has its old value 1. If ending the
        // interaction calls OnInteractionStateEnd, its test fails and DefinePlane is not run too
        // early.
        m_nState = 0;
        if (m_pView)
            m_pView->EndInteractionState(true);
    }
    EnableControls(kRegionControls, false);
    EnableControls(kTransitionControls, false);
    EnableControls({IDOK, IDC_M3_SELECT, IDC_M2_PICK_PLANE}, false);
    // The history buttons are off during picking, so their present state is noted for
    // DefinePlane(true) to put back.
    m_bUndoWasDisabled = !IsDlgItemEnabled(IDC_M3_UNDO);
    m_bRedoWasDisabled = !IsDlgItemEnabled(IDC_M3_REDO);
    EnableControls({IDC_M3_UNDO, IDC_M3_REDO}, false);
    m_nInteractionKind = 0;
    if (m_pView)
        m_pView->SetInteractionState(1);
    Status("LMB to pick, RMB to end, ESC to cancel");
}

void C2DModellingDlg::OnScreenClick(int x, int y, unsigned)
{
    // The frame is cached at the first click, before any rubber band is drawn; DefinePlane drops
    // it again.
    if (m_PlanePoints.m_Points.empty() && m_pView)
        m_pView->CacheFrame();
    CQNLPt p;
    // The second click adds two points on its own viewing ray, at depths 0.01 and 0.1. With the
    // first click that makes three points: q[0] from the first click, q[1] and q[2] from the
    // second.
    if (m_PlanePoints.m_Points.size() == 1) {
        UnProject(x, y, 0.01, &p.x);
        m_PlanePoints.AddPoint(p);
    }
    UnProject(x, y, 0.1, &p.x);
    m_PlanePoints.AddPoint(p);
    std::copy(&p.x, &p.x + 3, m_RubberBand);
    if (m_pView)
        m_pView->Redraw();
    if (m_PlanePoints.m_Points.size() >= 3) {
        DefinePlane(true);
        // The plane is made: the view leaves its screen-drawing state for the drag state.
        Redraw();
    }
}

void C2DModellingDlg::OnMouseMove(int x, int y, unsigned)
{
    if (m_PlanePoints.m_Points.empty())
        return;
    // The loose end of the line follows the mouse at depth 0.1, the depth at which the first click
    // was stored.
    UnProject(x, y, 0.1, m_RubberBand);
    if (m_pView)
        m_pView->Redraw();
}

void C2DModellingDlg::OnInteractionStateEnd(int)
{
    // Only the end of plane picking (the right button, or the state left by DefinePlane).
    if (m_nInteractionKind == 0 && m_nState == 0)
        DefinePlane(false);
}

void C2DModellingDlg::DefinePlane(bool afterClicks)
{
    if (afterClicks) {
        EnableDlgItem(IDC_M3_UNDO, !m_bUndoWasDisabled);
        EnableDlgItem(IDC_M3_REDO, !m_bRedoWasDisabled);
    }
    if (m_pView)
        m_pView->DropCachedFrame();
    // This is a reference to the vector cleared further down, so the plane point and the two edges
    // are copied out before that.
    const std::vector<CQNLPt>& q = m_PlanePoints.m_Points;
    bool defined = false;
    if (q.size() > 2) {
        // Both edges start at q[1]: a leads to the first click and b runs along the second click's
        // ray, so their cross product is normal to a plane that holds both. With a = (1,0,0) and b
        // = (0,0,1) the normal is (0,-1,0).
        const float a[3] = {q[0].x - q[1].x, q[0].y - q[1].y, q[0].z - q[1].z};
        const float b[3] = {q[2].x - q[1].x, q[2].y - q[1].y, q[2].z - q[1].z};
        m_PlanePoint[0] = q[1].x;
        m_PlanePoint[1] = q[1].y;
        m_PlanePoint[2] = q[1].z;
        m_PlaneNormal[0] = a[1] * b[2] - a[2] * b[1];
        m_PlaneNormal[1] = a[2] * b[0] - a[0] * b[2];
        m_PlaneNormal[2] = a[0] * b[1] - a[1] * b[0];
        // Two clicks on one screen point give no plane.
        const bool hasNormal = m_pMath->Normalize(m_PlaneNormal[0], m_PlaneNormal[1], m_PlaneNormal[2]) == 0;
        m_PlanePoints.m_Points.clear();
        defined = hasNormal && ComputeSections() == 0;
    }
    // Also reached with fewer than three points, when picking ended early. A leftover point would
    // otherwise count as the first click of the next plane.
    m_PlanePoints.m_Points.clear();
    if (defined) {
        // The kind changes before SetInteractionState is called. m_nState is still 0 at that
        // moment, so the kind alone keeps OnInteractionStateEnd from entering DefinePlane again.
        m_nInteractionKind = 1;
        if (m_pView)
            m_pView->SetInteractionState(4);
        // Drags are ignored until a press with SHIFT has picked a point to move.
        m_bDragDisabled = true;
        Status(kModellingHint);
        EnableControls({IDC_M2_PICK_PLANE, IDC_M3_SELECT}, true);
        m_nState = 1;
    } else {
        EnableDlgItem(IDC_M2_PICK_PLANE, true);
        Status(kWaitForPlane);
    }
}

namespace {

// The polylines of the plane's section through the mesh, in its colour, drawn as lines.
void CutMesh(CObjTriMesh* mesh, const float* point, const float* normal, std::vector<CObjPtCloud*>& out)
{
    std::vector<CObjPtCloud*> contours;
    CQNLMeshFunc().PlaneSection(mesh, point, normal, contours, false);
    for (CObjPtCloud* c : contours) {
        c->SetColor(mesh->GetColor());
        c->SetDisplayMode(CQNLObject::kPolyline);
        c->SetPointSize(2);
        out.push_back(c);
    }
}

} // namespace

int C2DModellingDlg::ComputeSections()
{
    DeleteSections(m_BoundarySections);
    for (CObjTriMesh* boundary : m_BoundaryMeshes)
        CutMesh(boundary, m_PlanePoint, m_PlaneNormal, m_BoundarySections);
    return RecomputeWorkingSections();
}

int C2DModellingDlg::RecomputeWorkingSections()
{
    // The old polylines go first, so after a return of -1 the vector is empty and PickSectionPoint
    // finds nothing to search.
    DeleteSections(m_WorkingSections);
    if (!m_pWorkingMesh)
        return -1;
    CutMesh(m_pWorkingMesh, m_PlanePoint, m_PlaneNormal, m_WorkingSections);
    if (m_WorkingSections.empty())
        return -1;
    // Section points carry the index of the triangle they lie on.
    m_TriangleIndices.clear();
    for (const CObjPtCloud* s : m_WorkingSections)
        for (const CQNLPt& p : s->m_Points)
            m_TriangleIndices.push_back(p.state);
    m_Engine.SetSectionPlane(m_PlaneNormal, &m_WorkingSections);
    return 0;
}

// Does not change m_nState; each caller sets the new state itself. The sections are cut again
// because the committed move has changed the mesh they came from.
void C2DModellingDlg::CommitPending()
{
    if (m_nState > 3) {
        m_Engine.Commit();
        RecomputeWorkingSections();
    }
}

// ---- Picks and drags --------------------------------------------------------------------------

void C2DModellingDlg::PickSectionPoint(int x, int y)
{
    float Q[3], V[3];
    UnProject(x, y, 0.1, Q);
    if (m_pView)
        m_pView->m_OpenGLFunc.GetViewDirection(V);
    // Compares squared distances to the viewing line, which gives the same order as true
    // distances. On a tie the earlier point stays, and with no sections the previous pick is kept.
    float best = 0;
    int offset = 0;
    bool found = false;
    for (int s = 0; s < static_cast<int>(m_WorkingSections.size()); ++s) {
        const std::vector<CQNLPt>& points = m_WorkingSections[s]->m_Points;
        for (int k = 0; k < static_cast<int>(points.size()); ++k) {
            const float P[3] = {points[k].x, points[k].y, points[k].z};
            const float d = m_pMath->PointLineDistanceSq(P, Q, V);
            if (!found || d < best) {
                found = true;
                best = d;
                m_nPickedPolyline = s;
                m_nPickedPoint = k;
                std::copy(P, P + 3, m_P1);
                // m_TriangleIndices is one flat list over all polylines, and offset counts the
                // points of those already passed. After a first polyline of 4 points, point 2 of
                // the second reads index 4 + 2 = 6.
                m_nPickedTriangle = m_TriangleIndices[offset + k];
            }
        }
        offset += static_cast<int>(points.size());
    }
}

// Used by both kinds of press and by the radius fields. Before the first pick the triangle is -1
// and nothing is selected.
void C2DModellingDlg::SelectAtPick()
{
    if (m_nPickedTriangle < 0)
        return;
    m_Engine.UpdateSectionRegion(m_fR1, m_fR2, m_nPickedPolyline, m_nPickedPoint, m_P1);
    m_Engine.SelectRegion(m_fR1, m_fR2, m_nPickedTriangle, m_P1);
}

void C2DModellingDlg::OnShiftLButtonDown(int x, int y)
{
    // After Select, a press with SHIFT chooses a region just as the other press does, and no drag
    // starts.
    if (m_bSelectPending) {
        OnTransformButtonDown(x, y);
        return;
    }
    // Has to come before the pick, which searches the sections that a commit cuts anew.
    CommitPending();
    PickSectionPoint(x, y);
    // The move starts with zero length.
    std::copy(m_P1, m_P1 + 3, m_P2);
    m_PressPosition[0] = x;
    m_PressPosition[1] = y;
    m_bDragDisabled = false;
    SelectAtPick();
    m_nState = 3;
    Redraw();
}

void C2DModellingDlg::OnTransformButtonDown(int x, int y)
{
    CommitPending();
    PickSectionPoint(x, y);
    m_PressPosition[0] = x;
    m_PressPosition[1] = y;
    // With drags disabled, OnRightDrag and OnTransformEnd return at once, so the release does not
    // switch the radius controls off again.
    m_bDragDisabled = true;
    SelectAtPick();
    m_nState = 3;
    EnableControls(kRegionControls, true);
    EnableControls(kTransitionControls, false);
    m_bSelectPending = false;
    EnableDlgItem(IDC_M3_SELECT, true);
    Status("Use sliders to change area");
    Redraw();
}

void C2DModellingDlg::ProjectMouseToPlane(int x, int y)
{
    float Q[3], V[3] = {0, 0, 0};
    UnProject(x, y, 0.1, Q);
    if (m_pView)
        m_pView->m_OpenGLFunc.GetViewDirection(V);
    // The mouse point Q is shifted along the view direction V onto the plane. For a plane through
    // the origin with normal (0,0,1), Q = (2,3,5) and V = (0,0,1) give t = 5 and the target
    // (2,3,0). When the view looks along the plane, nv is 0 and m_P2 keeps its last value.
    const float nv = m_PlaneNormal[0] * V[0] + m_PlaneNormal[1] * V[1] + m_PlaneNormal[2] * V[2];
    if (nv != 0.0f) {
        const float t = ((Q[0] - m_PlanePoint[0]) * m_PlaneNormal[0] + (Q[1] - m_PlanePoint[1]) * m_PlaneNormal[1] +
                         (Q[2] - m_PlanePoint[2]) * m_PlaneNormal[2]) /
                        nv;
        for (int i = 0; i < 3; ++i)
            m_P2[i] = Q[i] - t * V[i];
    }
    // The target stays in front of the boundary meshes and within the maximum material.
    float dir[3] = {m_P2[0] - m_P1[0], m_P2[1] - m_P1[1], m_P2[2] - m_P1[2]};
    // L is measured before the call, which gets dir as a writable array. Scaling dir by d below
    // relies on it having unit length afterwards: with L = 8 and d = 5 the target ends 5 away from
    // m_P1.
    const float L = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
    const float d = m_Engine.LimitAlongDirection(m_P1, dir);
    if (L > d)
        for (int i = 0; i < 3; ++i)
            m_P2[i] = m_P1[i] + d * dir[i];
}

void C2DModellingDlg::OnRightDrag(int x, int y, unsigned)
{
    // A mouse that has not left the press position is still a click, so the state stays at 3 and
    // no move becomes pending.
    if (m_bDragDisabled || (x == m_PressPosition[0] && y == m_PressPosition[1]))
        return;
    ProjectMouseToPlane(x, y);
    if (m_nPickedTriangle >= 0) {
        const float V[3] = {m_P2[0] - m_P1[0], m_P2[1] - m_P1[1], m_P2[2] - m_P1[2]};
        m_Engine.DeformSectionPoints(V, m_nTransition);
        m_Engine.DeformRegionPreview(V, m_nTransition);
    }
    m_nState = 4;
    Redraw();
}

// Rebuilds the vector from m_P1 and m_P2, so the same move can be repeated with another transition
// without a new drag.
void C2DModellingDlg::RedoBoundedMove()
{
    if (m_nPickedTriangle < 0)
        return;
    const float V[3] = {m_P2[0] - m_P1[0], m_P2[1] - m_P1[1], m_P2[2] - m_P1[2]};
    m_Engine.DeformSectionPoints(V, m_nTransition);
    m_Engine.DeformRegion(V, m_nTransition);
}

void C2DModellingDlg::OnTransformEnd(int x, int y)
{
    if (m_bDragDisabled)
        return;
    ProjectMouseToPlane(x, y);
    // A release at the press position makes no final move and leaves OK and the history buttons as
    // they are.
    if (x == m_PressPosition[0] && y == m_PressPosition[1]) {
        EnableControls(kTransitionControls, false);
    } else {
        float V[3] = {m_P2[0] - m_P1[0], m_P2[1] - m_P1[1], m_P2[2] - m_P1[2]};
        // The boundaries are worked out once per finished drag, ahead of the first DeformRegion. A
        // later change of the transition reuses them, as the vector stays the same.
        m_Engine.CalcBoundaries(V);
        m_nState = 5;
        RedoBoundedMove();
        EnableControls(kTransitionControls, true);
        EnableControls({IDOK, IDC_M3_UNDO}, true);
        EnableDlgItem(IDC_M3_REDO, false);
    }
    // The radii are locked after a drag, since a change would select the region anew under the
    // move.
    EnableControls(kRegionControls, false);
    Redraw();
}

// ---- Values -----------------------------------------------------------------------------------

void C2DModellingDlg::OnSliderChanged(int id, int pos)
{
    if (id == IDC_M3_RADIUS_SLIDER) {
        // The trackbar writes its value into the field and then takes the field's own path, so
        // both inputs share one check. Position 75 with a maximum of 20 writes 5.00.
        SetDlgItemText(IDC_M3_RADIUS, StrFormat("%.2f", ValueAt(pos, m_fMaxRadius)));
        OnKillFocusR1();
    } else if (id == IDC_M2_R2_SLIDER) {
        SetDlgItemText(IDC_M2_R2, StrFormat("%.2f", ValueAt(pos, m_fMaxR2)));
        OnKillFocusR2();
    } else if (id == IDC_M3_TRANSITION_SLIDER) {
        SetDlgItemText(IDC_M3_TRANSITION, StrFormat("%d", std::clamp(100 - pos, 0, 100)));
        OnKillFocusTransition();
    }
}

void C2DModellingDlg::OnEditFocusLost(int id)
{
    if (id == IDC_M3_RADIUS)
        OnKillFocusR1();
    else if (id == IDC_M2_R2)
        OnKillFocusR2();
    else if (id == IDC_M3_TRANSITION)
        OnKillFocusTransition();
}

// A value outside the track bar's range takes its nearest end (the field and the status bar
// show it); text that is not a number is refused and keeps the value the control had.
void C2DModellingDlg::OnKillFocusR1()
{
    double taken = m_fR1;
    if (!TakeFieldInRange(IDC_M3_RADIUS, 0.0, m_fMaxRadius, false, "%.2f", m_fR1, true, taken))
        return;
    const float value = static_cast<float>(taken);
    // Leaving the field without a change must not select the region again.
    if (value != m_fR1) {
        SetPos(IDC_M3_RADIUS_SLIDER, PositionOf(value, m_fMaxRadius));
        m_fR1 = value;
        SelectAtPick();
    }
    Redraw();
}

void C2DModellingDlg::OnKillFocusR2()
{
    double taken = m_fR2;
    if (!TakeFieldInRange(IDC_M2_R2, 0.0, m_fMaxR2, false, "%.2f", m_fR2, true, taken))
        return;
    const float value = static_cast<float>(taken);
    if (value != m_fR2) {
        SetPos(IDC_M2_R2_SLIDER, PositionOf(value, m_fMaxR2));
        m_fR2 = value;
        // In states 1 and 2 the value is just stored for the next pick; from 3 on there is a
        // region to select again.
        if (m_nState > 2)
            SelectAtPick();
    }
    Redraw();
}

void C2DModellingDlg::OnKillFocusTransition()
{
    double taken = m_nTransition;
    if (!TakeFieldInRange(IDC_M3_TRANSITION, 0, 100, true, "%d", m_nTransition, true, taken))
        return;
    const int value = static_cast<int>(taken);
    if (value != m_nTransition) {
        SetPos(IDC_M3_TRANSITION_SLIDER, 100 - value);
        m_nTransition = value;
        // A finished move is repeated at once with the new transition. In other states the next
        // drag reads the stored value.
        if (m_nState == 5)
            RedoBoundedMove();
    }
    Redraw();
}

// ---- Buttons ----------------------------------------------------------------------------------

void C2DModellingDlg::OnSelect()
{
    // Stays set until OnTransformButtonDown has taken the pick, and sends a press with SHIFT there
    // too.
    m_bSelectPending = true;
    EnableDlgItem(IDC_M3_SELECT, false);
    EnableControls(kTransitionControls, false);
    CommitPending();
    m_nState = 2;
    Status("LMB to rotate, RMB to pick point for selection");
    Redraw();
}

void C2DModellingDlg::OnUndo()
{
    // The pending move is committed so that Undo takes back this move and not the one before it.
    // CommitPending is not used, as the sections are cut once after the undo anyway.
    if (m_nState > 3)
        m_Engine.Commit();
    const bool more = m_Engine.Undo();
    RecomputeWorkingSections();
    EnableControls(kRegionControls, false);
    EnableControls(kTransitionControls, false);
    EnableDlgItem(IDC_M3_UNDO, more);
    EnableDlgItem(IDC_M3_REDO, true);
    // Back to a state without a region or a pending move, since the mesh has changed under the
    // last pick.
    m_nState = 2;
    Redraw();
}

void C2DModellingDlg::OnRedo()
{
    // The result tells whether another step can be redone and so sets the button; undo is possible
    // again after any redo.
    const bool more = m_Engine.Redo();
    RecomputeWorkingSections();
    EnableControls(kRegionControls, false);
    EnableControls(kTransitionControls, false);
    EnableDlgItem(IDC_M3_REDO, more);
    EnableDlgItem(IDC_M3_UNDO, true);
    m_nState = 2;
    Redraw();
}
