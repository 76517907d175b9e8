// The retention area dialog in the views: the pattern turned by the left and shifted by the
// right mouse button, the diameter (or stop radius) by the wheel, the gap by Page Up / Down,
// the border's control points, the stop mode and the dialog's own drawing.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "app/view/CQNLView.h"
#include "casting/commands/construction/CCastRetentionAreaDlg.h"
#include "casting/construction/CCastRetentionAreaLJ.h"
#include "core/math/CQNLMathCore.h"
#include "core/services/CQNLMonitor.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "platform/CQNLStringTable.h"
#include "platform/CQNLViewHost.h"
#include "platform/QnlVirtualKeys.h"
#include "resources/RetentionAndRestIds.h"

namespace {

// EnterStopMode and LeaveStopMode both walk this list, so a field added here is disabled and
// enabled again in step.
const int kPatternEdits[] = {IDC_AREA_DIAMETER, IDC_AREA_OFFSET, IDC_AREA_THICKNESS};

} // namespace

void CCastRetentionAreaDlg::SetPatternHelp()
{
    // Opening and leaving the stop mode both come through here, so the Finish button is hidden in
    // either case.
    ShowDlgItem(IDC_AREA_FINISH, false);
    m_HelpTexts.clear();
    SetHelpLines({QnlLoadString(302), QnlLoadString(303), QnlLoadString(304), QnlLoadString(305)});
    SetHint(QnlLoadString(306));
    if (m_pView)
        m_pView->SetInteractionState(CQNLView::kStateManipulation);
}

// ---- Pattern by mouse ------------------------------------------------------------------------------

void CCastRetentionAreaDlg::ApplyPatternTransform(float angle, const float shift[2])
{
    const float c = std::cos(angle), s = std::sin(angle);
    // The shift is tested on a trial point first. With diameter 2 and the anchor at (0, 0), a move
    // to (1.9, 0) is taken since 3.61 < 4, while (1.5, 1.5) gives 4.5 and is dropped whole, not
    // shortened to the limit.
    const float start[2] = {m_Start[0] + shift[0], m_Start[1] + shift[1]};
    const float dx = start[0] - m_Anchor[0], dy = start[1] - m_Anchor[1];
    if (dx * dx + dy * dy < m_fDiameter * m_fDiameter) {
        m_Start[0] = start[0];
        m_Start[1] = start[1];
    }
    // Both directions turn by the same angle, which keeps the angle between them; a quarter turn
    // takes (1, 0) to (0, 1) and (0, 1) to (-1, 0). The old x and y are copied because d[0] is
    // overwritten before d[1] is computed.
    for (float* d : {m_RowDir, m_ColDir}) {
        const float x = d[0], y = d[1];
        d[0] = c * x - s * y;
        d[1] = s * x + c * y;
    }
    RebuildPatternPreview();
}

void CCastRetentionAreaDlg::RotatePattern(int dx, int dy)
{
    // At least 1, so that a missing view or a minimized window does not divide by zero.
    const int width = m_pView ? std::max(m_pView->GetClientWidth(), 1) : 1;
    const int height = m_pView ? std::max(m_pView->GetClientHeight(), 1) : 1;
    // A drag over the full height or width is half a turn. In a view of 1000 x 800, dy = 200 gives
    // 45 degrees and dx = 100 gives -18; the larger amount wins, so the pattern turns by 45.
    const float a1 = static_cast<float>(dy * std::numbers::pi / height);
    const float a2 = static_cast<float>(-dx * std::numbers::pi / width);
    const float none[2] = {0, 0};
    ApplyPatternTransform(std::fabs(a1) > std::fabs(a2) ? a1 : a2, none);
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void CCastRetentionAreaDlg::OnDrag(int x, int y, unsigned flags)
{
    if (m_bStopMode || (flags & MK_SHIFT))
        return;
    if (m_pMonitor)
        m_pMonitor->Log("OnDragPoint\n");
    // The first event of a drag just records the position, as there is no earlier point to measure
    // from; later ones turn the pattern by the step since the previous event.
    if (m_nMouseState != kMouseRotate) {
        m_nMouseState = kMouseRotate;
    } else if (x != m_LastMouse[0] || y != m_LastMouse[1]) {
        RotatePattern(x - m_LastMouse[0], y - m_LastMouse[1]);
    }
    m_LastMouse[0] = x;
    m_LastMouse[1] = y;
}

void CCastRetentionAreaDlg::OnDragEnd(int x, int y)
{
    if (m_nMouseState != kMouseRotate)
        return;
    // The button may be released at a point that no drag event reported, so the remaining step is
    // applied first.
    if (x != m_LastMouse[0] || y != m_LastMouse[1])
        RotatePattern(x - m_LastMouse[0], y - m_LastMouse[1]);
    m_Preview.CalcBoundingBox();
    m_nMouseState = kMouseNone;
}

void CCastRetentionAreaDlg::OnRightDrag(int x, int y, unsigned flags)
{
    if (m_bStopMode || (flags & MK_SHIFT) || !m_pView)
        return;
    float world[3];
    m_pView->MakeCurrent();
    // The same depth of 0.1 is used for each event, so the difference of two results is the
    // cursor's move in the world.
    m_pView->m_OpenGLFunc.UnProject(x, y, 0.1, world[0], world[1], world[2]);
    if (m_nMouseState != kMouseShift) {
        m_nMouseState = kMouseShift;
    } else {
        // The world move turned into the aligned frame of the pattern.
        float R[9];
        m_Aligned.GetRotation(R);
        const float d[3] = {world[0] - m_LastWorld[0], world[1] - m_LastWorld[1], world[2] - m_LastWorld[2]};
        // Just the first two rows of the rotation are applied, because the pattern does not move
        // along the aligned z. With an identity rotation a move of (0.3, -0.2, 0.1) becomes the
        // shift (0.3, -0.2).
        const float shift[2] = {R[0] * d[0] + R[1] * d[1] + R[2] * d[2], R[3] * d[0] + R[4] * d[1] + R[5] * d[2]};
        ApplyPatternTransform(0.0f, shift);
        if (m_pDoc)
            m_pDoc->UpdateAllViews(1);
    }
    std::copy(world, world + 3, m_LastWorld);
    m_LastMouse[0] = x;
    m_LastMouse[1] = y;
}

void CCastRetentionAreaDlg::OnTransformEnd(int x, int y)
{
    if (m_nMouseState != kMouseShift)
        return;
    // Flags 0 are passed on purpose: with SHIFT held at release, OnRightDrag would otherwise
    // return and lose the last step.
    if (x != m_LastMouse[0] || y != m_LastMouse[1])
        OnRightDrag(x, y, 0);
    m_Preview.CalcBoundingBox();
    m_nMouseState = kMouseNone;
}

// ---- Wheel and keys --------------------------------------------------------------------------------

int CCastRetentionAreaDlg::OnMouseWheel(unsigned flags, int delta, int screenX, int screenY)
{
    if (flags & MK_SHIFT)
        return 0;
    // The cast restores the sign when the delta arrives as an unsigned 16-bit value: 65416 becomes
    // -120. A step of 120 changes the diameter by 0.1 mm, or the stop radius by 0.05 mm.
    const float notch = static_cast<float>(static_cast<int16_t>(delta));
    if (m_bStopMode) {
        m_fStopRadius = std::clamp(m_fStopRadius + notch / 2400.0f, kMinStopRadius, kMaxStopRadius);
        UpdateStopOutline();
    } else {
        m_fDiameter = std::clamp(m_fDiameter + notch / 1200.0f, kMinDiameter, kMaxDiameter);
        SetDlgItemFloat(IDC_AREA_DIAMETER, m_fDiameter);
        RebuildPatternPreview();
    }
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
    return 1;
}

void CCastRetentionAreaDlg::StepGap(bool up)
{
    // Under the other pitch rule Spacing does not use the gap, so stepping it would change nothing
    // in the pattern.
    if (m_nPeekDefaults != 1)
        return;
    if (up ? m_fGap >= 3.0f : m_fGap < 1.0f)
        return;
    // Kept on whole tenths, so that ten steps make a millimetre and the limits hold exactly.
    m_fGap = std::round((m_fGap + (up ? 0.1f : -0.1f)) * 10.0f) / 10.0f;
    RebuildPatternPreview();
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void CCastRetentionAreaDlg::OnKeyDown(unsigned key, int repeat, unsigned flags)
{
    // Keys arriving from the view get the same handling as those pressed in the dialog; the rest
    // go to the base class.
    if (!PreTranslateKey(key))
        CCastConstructionDlg::OnKeyDown(key, repeat, flags);
}

void CCastRetentionAreaDlg::OnEscape(unsigned key, int repeat, unsigned flags)
{
    // Outside the stop mode ESC does not close the dialog.
    if (m_bStopMode)
        LeaveStopMode();
}

// ---- Border editing ------------------------------------------------------------------------------

void CCastRetentionAreaDlg::OnMouseMove(int x, int y, unsigned flags)
{
    if (m_bStopMode) {
        // With a button held the last pick and its outline stay as they are.
        if (flags & (MK_LBUTTON | MK_RBUTTON))
            return;
        const int before = m_Pick.state;
        PickPatch(x, y);
        // Redrawing is skipped when the cursor was off the patch and still is. Leaving the patch
        // must pass on, so that the old outline is cleared and the view redrawn.
        if (before < 0 && m_Pick.state < 0)
            return;
        UpdateStopOutline();
        if (m_pDoc)
            m_pDoc->UpdateAllViews(1);
        return;
    }
    MoveOverControlPoints(m_ControlPoints, x, y, flags);
}

void CCastRetentionAreaDlg::OnLButtonDown(int x, int y, unsigned flags)
{
    if (!m_bStopMode) {
        PressOnControlPoint(m_ControlPoints);
        return;
    }
    // A stop needs a pick on the patch and its outline, since AddStop divides by the number of
    // outline points. A click with SHIFT belongs to the view.
    if (!(flags & MK_SHIFT) && m_Preview.GetNumPoints() > 0 && m_Pick.state > 0 && m_StopOutline.GetNumPoints() > 0)
        AddStop();
}

void CCastRetentionAreaDlg::OnLButtonUp(int x, int y, unsigned flags)
{
    if (m_bStopMode || !ReleaseControlPoint(m_ControlPoints, m_pBorder))
        return;
    // The pattern keeps its start point and directions over the new patch.
    const float start[2] = {m_Start[0], m_Start[1]};
    if (!CutPatch())
        return;
    // The anchor is not restored: later shifts are measured from the centre of the new patch.
    m_Start[0] = start[0];
    m_Start[1] = start[1];
    RebuildPatternPreview();
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

// ---- Stop mode -----------------------------------------------------------------------------------

void CCastRetentionAreaDlg::EnterStopMode()
{
    EnableDlgItem(IDOK, false);
    // Disabling this button also keeps the mode from being entered twice, which would save the
    // points display as the mode to return to.
    EnableDlgItem(IDC_AREA_ADD_STOPS, false);
    for (int id : kPatternEdits)
        EnableDlgItem(id, false);
    ShowDlgItem(IDC_AREA_FINISH, true);
    ShowDlgItem(IDCANCEL, false);
    SetHelpLines({QnlLoadString(356), QnlLoadString(302), QnlLoadString(359), QnlLoadString(360)});
    SetHint(QnlLoadString(361));
    // Has to be read before the next line changes it; LeaveStopMode puts it back.
    m_nSavedPreviewMode = m_Preview.GetDisplayMode();
    m_Preview.SetDisplayMode(CQNLObject::kPoints);
    m_bStopMode = true;
    if (m_pView && m_pView->GetHost())
        m_pView->GetHost()->SetFocus();
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void CCastRetentionAreaDlg::LeaveStopMode()
{
    // OK returns only if the border cut has not failed.
    EnableDlgItem(IDOK, !m_bCutFailed);
    EnableDlgItem(IDC_AREA_ADD_STOPS, true);
    for (int id : kPatternEdits)
        EnableDlgItem(id, true);
    ShowDlgItem(IDCANCEL, true);
    SetPatternHelp();
    m_Preview.SetDisplayMode(m_nSavedPreviewMode);
    m_bStopMode = false;
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void CCastRetentionAreaDlg::PickPatch(int x, int y)
{
    // Set first, so that each early return below leaves the pick marked as a miss.
    m_Pick.state = -1;
    const CQNLMeshGrid* grid = m_Patch.GetMeshGrid();
    if (!m_pView || !grid)
        return;
    m_pView->MakeCurrent();
    float d[3], o[3], hit[3];
    m_pView->m_OpenGLFunc.GetViewDirection(d);
    // Reversed so that the ray runs away from the viewer into the scene.
    for (float& c : d)
        c = -c;
    m_pView->m_OpenGLFunc.UnProject(x, y, 0.1, o[0], o[1], o[2]);
    int triangle = -1;
    grid->FirstHitOnRay(o, d, triangle, hit);
    if (triangle < 0)
        return;
    const CQNLMeshTri& t = m_Patch.m_Triangles[static_cast<size_t>(triangle)];
    // A triangle facing the viewer has its normal against the ray: normal (0, 0, 1) and ray (0, 0,
    // -1) give -1 and are accepted. A positive product means its back is seen, and the pick stays
    // a miss.
    if (t.nx * d[0] + t.ny * d[1] + t.nz * d[2] > 0)
        return;
    m_Pick.x = hit[0], m_Pick.y = hit[1], m_Pick.z = hit[2];
    m_Pick.nx = t.nx, m_Pick.ny = t.ny, m_Pick.nz = t.nz;
    m_Pick.state = 1;
}

void CCastRetentionAreaDlg::UpdateStopOutline()
{
    m_StopOutline.Clear();
    if (m_Pick.state < 0)
        return;
    // Built once, at the first call, and shared afterwards; the scaling therefore works on a copy
    // of its points.
    static const CObjPtCloud circle = CCastRetentionAreaLJ().m_StopOutline;
    CObjPtCloud scaled;
    scaled.m_Points = circle.m_Points;
    for (CQNLPt& p : scaled.m_Points)
        p.x *= m_fStopRadius, p.y *= m_fStopRadius, p.z *= m_fStopRadius;
    const float origin[3] = {0, 0, 0}, z[3] = {0, 0, 1};
    const float n[3] = {m_Pick.nx, m_Pick.ny, m_Pick.nz};
    // The outline floats 0.5 above the surface along the normal. For a pick at (1, 2, 3) with
    // normal (0, 0, 1) its centre is (1, 2, 3.5).
    const float q[3] = {m_Pick.x + 0.5f * n[0], m_Pick.y + 0.5f * n[1], m_Pick.z + 0.5f * n[2]};
    float R[9], t[3];
    // Takes the circle's centre to q and its z axis to the picked normal, so the ring lies
    // parallel to the picked triangle.
    CQNLMathCore().TransformFromDirections(origin, q, z, n, R, t, false);
    CQNLPtCloudFunc().TransformCloud(&scaled, &m_StopOutline, R, t);
    m_StopOutline.CalcBoundingBox();
}

void CCastRetentionAreaDlg::AddStop()
{
    const std::vector<CQNLPt>& rim = m_StopOutline.m_Points;
    const int k = static_cast<int>(rim.size());
    CQNLPt centre{};
    for (const CQNLPt& p : rim)
        centre.x += p.x / k, centre.y += p.y / k, centre.z += p.z / k;
    CObjTriMesh stop;
    // The index scheme for the triangles below: 0 is the top centre, 1 to k the top rim, k + 1 the
    // bottom centre and k + 2 to 2k + 1 the bottom rim. For k = 50 that makes 102 points, with the
    // bottom centre at 51.
    stop.AddPoint(centre);
    for (const CQNLPt& p : rim)
        stop.AddPoint(p);
    const float n[3] = {m_Pick.nx, m_Pick.ny, m_Pick.nz};
    for (int i = 0; i <= k; ++i) {
        CQNLPt p = stop.m_Points[static_cast<size_t>(i)];
        // The top is 0.5 above the picked point, so a height of 2.5 brings the bottom 2.0 below
        // it.
        p.x -= 2.5f * n[0], p.y -= 2.5f * n[1], p.z -= 2.5f * n[2];
        stop.AddPoint(p);
    }
    auto add = [&stop](int a, int b, int c) {
        CQNLMeshTri t{};
        t.v[0] = a, t.v[1] = b, t.v[2] = c;
        stop.m_Triangles.push_back(t);
    };
    // i % k + 1 is the next rim point and closes the ring: for k = 50, i = 50 leads back to 1.
    for (int i = 1; i <= k; ++i)
        add(0, i, i % k + 1);
    // The rim points are taken in the opposite order to the top, so that the bottom faces the
    // other way.
    for (int i = 1; i <= k; ++i)
        add(k + 1, k + 1 + i % k + 1, k + 1 + i);
    // Two triangles fill the wall under each rim edge. They run along shared edges against the
    // direction of their neighbours, which gives the whole closed body one consistent orientation.
    for (int i = 1; i <= k; ++i) {
        add(i, k + 1 + i, i % k + 1);
        add(k + 1 + i, k + 1 + i % k + 1, i % k + 1);
    }
    stop.CalcBoundingBox();
    // The triangles were added with zero normals, so these must be calculated before the stop is
    // drawn.
    stop.CalcNormals();
    stop.SetDisplayMode(CQNLObject::kGouraud);
    stop.SetColor(0x00FF00);
    m_Stops.push_back(std::move(stop));
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

// ---- Drawing -------------------------------------------------------------------------------------

void CCastRetentionAreaDlg::DrawOverlay()
{
    if (!m_bPreviewShown)
        return;
    // Set before GL_COLOR_MATERIAL is enabled; otherwise the current colour would at once go into
    // the material properties tracked before.
    glColorMaterial(GL_FRONT, GL_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glColor3f(0.11f, 0.0f, 0.39f);
    if (m_Preview.GetNumTriangles() > 0)
        m_Preview.Draw(CQNLObject::kDrawFull, 0);
    glColor3f(0.0f, 1.0f, 0.0f);
    for (CObjTriMesh& stop : m_Stops)
        stop.Draw(CQNLObject::kDrawFull, 0);
    // Hidden in the stop mode, where a click places a stop instead of gripping a point.
    if (!m_bStopMode)
        m_ControlPoints.Draw();
    glDisable(GL_COLOR_MATERIAL);
    if (m_bStopMode && m_Pick.state > 0 && m_StopOutline.GetNumPoints() > 0) {
        glColor3f(0.0f, 1.0f, 0.0f);
        m_StopOutline.Draw(CQNLObject::kDrawFull, 0);
    }
    // With several views open the help text appears just in the one the dialog works in.
    if (m_pDrawingView == m_pView && m_bHelpShown)
        DrawHelpText();
}
