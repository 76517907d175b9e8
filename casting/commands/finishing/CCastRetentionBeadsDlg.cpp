/*
 * Cuts the bordered patch out of the element, turns it flat and lays a bead pattern on it that the
 * user resizes, turns and shifts before it is united with the element. The pattern is fully
 * described by m_Origin, m_RowDir, m_StepDir and m_fDiameter; the handlers change these and
 * RebuildPreview makes m_Preview anew from them. Mouse movements pass through m_Drag, which holds
 * just the latest increment, and UpdatePattern applies it. OnInitDialog must have filled m_Aligned
 * first, since an empty area gives an empty preview. OnOK unites exactly the mesh that is on show.
 */
#include "casting/commands/finishing/CCastRetentionBeadsDlg.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/program/CQNLApp.h"
#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDoc.h"
#include "app/dispatch/CQNLToolEntryPoints.h"
#include "app/view/CQNLView.h"
#include "core/services/CQNLProgress.h"
#include "platform/CQNLStringTable.h"
#include "casting/commands/common/CastFailureMessage.h"
#include "platform/CQNLUserInterface.h"
#include "platform/QnlVirtualKeys.h"
#include "platform/StrFormat.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr const char* kBeadsMissing = "Retention beads cannot be placed without their bead template.";

} // namespace

CCastRetentionBeadsDlg::CCastRetentionBeadsDlg() : CInteractionDlg(kTemplate)
{
    m_nInteractionKind = -1;
}

void CCastRetentionBeadsDlg::ShowDiameter()
{
    SetDlgItemText(kDiameterEdit, StrFormat("%.3f", m_fDiameter));
}

bool CCastRetentionBeadsDlg::OnInitDialog()
{
    CInteractionDlg::OnInitDialog();
    m_fDiameter = m_pApp && m_pApp->m_nStoreDimensions != 0 ? m_pApp->m_fDefRetBeadsDiameter : 0.4f;
    ShowDiameter();
    // A border handed over in the request takes precedence; the lookup by name is the fallback.
    if (m_pDoc && !m_pBorder)
        m_pBorder = dynamic_cast<CObjPtCloud*>(m_pDoc->m_Objects.FindByName("RetBeadsArea", 0));
    float viewAxis[3] = {0, 0, 1};
    if (m_pView)
        m_pView->m_OpenGLFunc.GetViewDirection(viewAxis);
    // The tests run left to right, so CutPatch gets neither a null element nor a null border. On
    // failure the dialog stays open with OK disabled, and m_Aligned stays empty, so later edits
    // and drags produce no beads.
    if (!m_pElement || !m_pBorder || m_Area.CutPatch(m_pElement, m_pBorder, &m_AreaPatch, viewAxis) != 0) {
        AfxMessageBox(QnlLoadString(367), MB_OK);
        EnableDlgItem(IDOK, false);
        return true;
    }
    if (m_Area.m_BeadTemplate.GetNumTriangles() == 0) {
        // Without the bead template of the library archive there is nothing to place.
        CastShowFailure(kBeadsMissing, m_Area.m_LibraryFault);
        EnableDlgItem(IDOK, false);
        return true;
    }
    // With the mean normal on z the pattern can be handled in the xy plane: the row and step
    // directions start as x and y, and RotatePattern turns about (0, 0, 1). m_Centre stays fixed
    // as the reference for the shift limit, while m_Origin moves.
    m_Area.AlignMeanNormalToZ(&m_AreaPatch, &m_Aligned);
    m_Aligned.GetCenter(m_Centre);
    std::copy(m_Centre, m_Centre + 3, m_Origin);
    m_HelpTexts = {QnlLoadString(302), QnlLoadString(303), QnlLoadString(304), QnlLoadString(305)};
    QnlProgress().SetStatusText(QnlLoadString(306), 1);
    RebuildPreview();
    if (m_pView)
        m_pView->SetInteractionState(5);
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
    return true;
}

void CCastRetentionBeadsDlg::RebuildPreview()
{
    // Cleared before the test, so that no earlier beads remain when there is no area.
    m_Preview.Clear();
    if (m_Aligned.GetNumTriangles() == 0)
        return;
    // The value after the diameter grows with it: a diameter of 0.4 passes 0.8.
    m_Area.CreateBeadPattern(&m_Aligned, m_Origin, m_RowDir, m_StepDir, m_fDiameter, 2 * m_fDiameter, &m_Preview);
    m_Preview.CalcBoundingBox();
    m_Preview.InvalidateDisplayList();
}

void CCastRetentionBeadsDlg::OnEditFocusLost(int id)
{
    if (id != kDiameterEdit)
        return;
    // "%f": a text without a number reads as 0 and is refused by the range.
    const float value = std::strtof(GetDlgItemText(id).c_str(), nullptr);
    if (value == m_fDiameter)
        return;
    // Written as a negated range so that a NaN, which strtof can return for the text "nan", is
    // refused too.
    if (!(value >= kMinDiameter && value <= kMaxDiameter)) {
        AfxMessageBox(StrFormat(QnlLoadString(307).c_str(), kMinDiameter, kMaxDiameter), MB_OK);
        ShowDiameter();
        return;
    }
    m_fDiameter = value;
    RebuildPreview();
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

int CCastRetentionBeadsDlg::OnMouseWheel(unsigned flags, int delta, int screenX, int screenY)
{
    if (flags & MK_SHIFT)
        return 0;
    // The cast keeps the low 16 bits as a signed number, so a delta arriving as 65416 counts as
    // -120. A notch up from 0.98 would give 1.03 and stops at 1.0.
    m_fDiameter = std::clamp(m_fDiameter + static_cast<float>(static_cast<int16_t>(delta)) / 2400.0f, kMinDiameter,
                             kMaxDiameter);
    ShowDiameter();
    RebuildPreview();
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
    return 1;
}

// ---- Turning and shifting the pattern -------------------------------------------------------------

void CCastRetentionBeadsDlg::UpdatePattern()
{
    float origin[3] = {m_Origin[0], m_Origin[1], m_Origin[2]};
    m_Drag.TransformPoint(origin[0], origin[1], origin[2]);
    const float d[3] = {origin[0] - m_Centre[0], origin[1] - m_Centre[1], origin[2] - m_Centre[2]};
    // A shift beyond the limit is dropped whole, not shortened to the rim. At diameter 0.4 an
    // origin 0.3 from the centre is taken (0.09 < 0.16), one 0.5 away is not (0.25), and the
    // previous origin stays.
    if (d[0] * d[0] + d[1] * d[1] + d[2] * d[2] < m_fDiameter * m_fDiameter)
        std::copy(origin, origin + 3, m_Origin);
    m_Drag.TransformNormal(m_RowDir[0], m_RowDir[1], m_RowDir[2]);
    m_Drag.TransformNormal(m_StepDir[0], m_StepDir[1], m_StepDir[2]);
    RebuildPreview();
}

void CCastRetentionBeadsDlg::RotatePattern(int dx, int dy)
{
    // At least 1, because both sizes are divisors below.
    const int h = m_pView ? std::max(1, m_pView->GetClientHeight()) : 1;
    const int w = m_pView ? std::max(1, m_pView->GetClientWidth()) : 1;
    const float byY = static_cast<float>(dy) * kPi / static_cast<float>(h);
    const float byX = -static_cast<float>(dx) * kPi / static_cast<float>(w);
    // The axis with the larger share of the window decides; the two are not added. A drag over the
    // full height is half a turn, so 100 pixels down in a window 800 high give 22.5 degrees.
    const float angle = std::fabs(byY) > std::fabs(byX) ? byY : byX;
    m_Drag.SetRotationAboutAxis(m_Origin[0], m_Origin[1], m_Origin[2], 0, 0, 1, angle);
    UpdatePattern();
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void CCastRetentionBeadsDlg::OnDrag(int x, int y, unsigned flags)
{
    // The first event of a drag just records the cursor, as there is no earlier position to
    // measure from. State 2 marks turning and state 1 shifting, so each end handler ignores the
    // other's drag.
    if (m_nDragState != 2) {
        m_nDragState = 2;
        m_LastCursor[0] = x;
        m_LastCursor[1] = y;
        return;
    }
    if (x == m_LastCursor[0] && y == m_LastCursor[1])
        return;
    RotatePattern(x - m_LastCursor[0], y - m_LastCursor[1]);
    m_LastCursor[0] = x;
    m_LastCursor[1] = y;
}

void CCastRetentionBeadsDlg::OnDragEnd(int x, int y)
{
    if (m_nDragState != 2)
        return;
    // Applies what the cursor moved since the last drag event.
    RotatePattern(x - m_LastCursor[0], y - m_LastCursor[1]);
    m_Preview.CalcBoundingBox();
    m_Preview.InvalidateDisplayList();
    m_nDragState = 0;
}

bool CCastRetentionBeadsDlg::UnprojectCursor(int x, int y, float* point)
{
    if (!m_pView)
        return false;
    m_pView->MakeCurrent();
    // Every point is taken at the same depth value, because only the difference between two of
    // them is used. Without a view the point is left unwritten and the result is false.
    m_pView->m_OpenGLFunc.UnProject(x, y, 0.1, point[0], point[1], point[2]);
    return true;
}

void CCastRetentionBeadsDlg::ShiftPattern(const float* from, const float* to)
{
    // The movement in the aligned area's frame: the area was turned by its placement rotation.
    float R[9];
    m_Aligned.GetRotation(R);
    const float d[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
    // The identity matrix makes this a pure shift, so UpdatePattern moves the origin and leaves
    // the row and step directions as they are.
    double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    m_Drag.SetFromMatrix(m, R[0] * d[0] + R[1] * d[1] + R[2] * d[2], R[3] * d[0] + R[4] * d[1] + R[5] * d[2],
                         R[6] * d[0] + R[7] * d[1] + R[8] * d[2]);
    UpdatePattern();
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void CCastRetentionBeadsDlg::OnRightDrag(int x, int y, unsigned flags)
{
    if (m_nDragState != 1) {
        m_nDragState = 1;
        m_LastCursor[0] = x;
        m_LastCursor[1] = y;
        UnprojectCursor(x, y, m_LastPoint);
        return;
    }
    if (x == m_LastCursor[0] && y == m_LastCursor[1])
        return;
    float point[3];
    if (!UnprojectCursor(x, y, point))
        return;
    ShiftPattern(m_LastPoint, point);
    // Moves on even when UpdatePattern refused the shift, so the pattern follows again as soon as
    // the mouse turns back towards the centre.
    std::copy(point, point + 3, m_LastPoint);
    m_LastCursor[0] = x;
    m_LastCursor[1] = y;
}

void CCastRetentionBeadsDlg::OnTransformEnd(int x, int y)
{
    if (m_nDragState != 1)
        return;
    float point[3];
    if (UnprojectCursor(x, y, point))
        ShiftPattern(m_LastPoint, point);
    m_Preview.CalcBoundingBox();
    m_Preview.InvalidateDisplayList();
    m_nDragState = 0;
}

// ---- Keys, drawing, closing ------------------------------------------------------------------------

bool CCastRetentionBeadsDlg::PreTranslateKey(unsigned key)
{
    if (key == 'I' || key == 'i') {
        ToggleHelpText();
        return true;
    }
    return false;
}

void CCastRetentionBeadsDlg::OnKeyDown(unsigned key, int repeat, unsigned flags)
{
    if (key == 'I' || key == 'i')
        ToggleHelpText();
}

void CCastRetentionBeadsDlg::DrawOverlay()
{
    if (m_bOverlay && m_Preview.GetNumPoints() > 0) {
        glEnable(GL_COLOR_MATERIAL);
        glColorMaterial(GL_FRONT, GL_DIFFUSE);
        glColor3f(0.11f, 0.0f, 0.39f);
        m_Preview.Draw(CQNLObject::kDrawFull, 0);
        // Switched off again so that later glColor calls do not change the material.
        glDisable(GL_COLOR_MATERIAL);
    }
    if (m_pDrawingView == m_pView && m_bHelpShown)
        DrawHelpText();
}

void CCastRetentionBeadsDlg::DeleteBorder()
{
    // Deletes by id only if the document still has this very object under it. The pointer is
    // cleared afterwards, so a second call does nothing.
    if (m_pDoc && m_pBorder && m_pDoc->m_Objects.FindById(m_pBorder->GetId()) == m_pBorder)
        m_pDoc->m_Objects.DeleteById(m_pBorder->GetId());
    m_pBorder = nullptr;
}

void CCastRetentionBeadsDlg::OnOK()
{
    if (!m_pElement || !m_pDoc)
        return;
    QnlUI().BeginWaitCursor();
    if (m_pView)
        m_pView->SetCursorKind(2);
    QnlProgress().SetStatusText(QnlLoadString(204), 0);
    auto* united = new CObjTriMesh;
    // An empty preview counts as a failure and takes the same path as a failed union.
    const int code = m_Preview.GetNumTriangles() > 0 ? m_Area.UniteMeshes(m_pElement, &m_Preview, united) : -1;
    if (m_pView)
        m_pView->SetCursorKind(0);
    QnlProgress().SetStatusText(QnlLoadString(201), 0);
    QnlUI().ShowProgress(0);
    QnlUI().EndWaitCursor();
    // The cursor and progress display are already restored here, for both outcomes. On failure the
    // new mesh still belongs to this method and is deleted, and OnCancel removes the border and
    // closes.
    if (code != 0) {
        AfxMessageBox(QnlLoadString(367), MB_OK);
        delete united;
        OnCancel();
        return;
    }
    if (m_pApp)
        m_pApp->m_fDefRetBeadsDiameter = m_fDiameter;
    // Opened before the document changes, so that adding the united mesh and deleting the border
    // fall into the one step.
    m_pDoc->m_Undo.Begin(QnlLoadString(365));
    m_pDoc->AddObject(m_pElement, united, 0);
    DeleteBorder();
    united->CalcBoundingBox();
    united->BuildReducedMesh(0.02f, false);
    m_pDoc->m_bOrderModified = true;
    m_pDoc->AutoSave();
    m_pElement = nullptr;
    CInteractionDlg::OnOK();
}

void CCastRetentionBeadsDlg::OnCancel()
{
    DeleteBorder();
    CInteractionDlg::OnCancel();
}

void CCastRetentionBeadsDlg::PostNcDestroy()
{
    // The overlay is off and the preview empty before the view leaves the interaction. The base
    // call comes last because the dialog deletes itself, and no member may be used after that.
    m_bOverlay = false;
    m_Preview.Clear();
    if (m_pView)
        m_pView->EndInteractionState(true);
    CInteractionDlg::PostNcDestroy();
}

static void RegisterRetentionBeadsRows(CQNLCommandRows&)
{
    CQNLToolEntryPoints::Get().Register(EQnlTool::kRetentionBeadsDlg, [](CQNLDoc&, const CQNLToolRequest& request) {
        auto* dlg = new CCastRetentionBeadsDlg;
        // The pointers are set before Create because OnInitDialog reads them while the window is
        // being made. An object of another type becomes null through the cast and is dealt with
        // there.
        if (!request.objects.empty())
            dlg->m_pElement = dynamic_cast<CObjTriMesh*>(request.objects.front());
        if (request.objects.size() > 1)
            dlg->m_pBorder = dynamic_cast<CObjPtCloud*>(request.objects[1]);
        if (!dlg->Create(CCastRetentionBeadsDlg::kTemplate))
            delete dlg;
    });
}

static const CQNLCommandSource kRetentionBeadsRows(RegisterRetentionBeadsRows);
