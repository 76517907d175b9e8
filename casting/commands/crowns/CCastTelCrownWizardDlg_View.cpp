// The wizard in the view: the control points of the page's lines, the placement of the library
// tooth on page 2 (wheel scales, left drag rotates, right drag moves it along the ticked
// adjustment axis), the band adjusted by the wheel on page 3, the selected freeform region on
// page 4, the value label and the help lines, and the Delete key.
#include <GL/gl.h>

#include <algorithm>

#include "app/view/CQNLView.h"
#include "casting/commands/crowns/CCastTelCrownWizardDlg.h"
#include "casting/commands/common/CastCurveEditors.h"
#include "casting/commands/common/CastViewCamera.h"
#include "platform/QnlVirtualKeys.h"

namespace {

// A wheel notch is 120 units: scaling multiplies by 1 + delta / 4800, band steps are delta / 2400 mm.
constexpr float kScaleUnits = 4800.0f;
// One notch gives a band step of 120 / 2400 = 0.05 mm.
constexpr float kStepUnits = 2400.0f;

} // namespace

// ---- Adjustment axis ------------------------------------------------------------------------------

int CCastTelCrownWizardDlg::AdjustAxis() const
{
    // The lookup covers the id range from BUCCAL to FREE, so the radio buttons need consecutive
    // ids. With none ticked it returns 0, which falls to 3, the free adjustment.
    switch (GetCheckedRadioButton(IDC_TCW_AXIS_BUCCAL, IDC_TCW_AXIS_FREE)) {
    case IDC_TCW_AXIS_BUCCAL: return 0;
    case IDC_TCW_AXIS_MESIAL: return 1;
    case IDC_TCW_AXIS_OCCLUSAL: return 2;
    default: return 3;
    }
}

int CCastTelCrownWizardDlg::RotationAxis() const
{
    // The rotation turns about the axis across the named direction.
    const int axis = AdjustAxis();
    // Swaps 0 and 1 and leaves 2 and 3 alone: with the buccal button ticked the tooth turns about
    // axis 1, with the mesial one about axis 0.
    return axis == 0 ? 1 : axis == 1 ? 0 : axis;
}

void CCastTelCrownWizardDlg::UnprojectCursor(int x, int y, float* point) const
{
    // Unprojecting depends on the matrices and viewport of the current OpenGL context, so this
    // view's context is selected first. The caller must have checked m_pView.
    m_pView->MakeCurrent();
    // The depth is the same for every call, so two cursor positions give points that can be
    // compared as the start and end of a move.
    m_pView->m_OpenGLFunc.UnProject(x, y, 0.1, point[0], point[1], point[2]);
}

// Common end of each left or right drag step. It needs a library crown, which both callers have
// checked.
void CCastTelCrownWizardDlg::ToothMoved()
{
    if (!m_bLoading)
        InvalidateFrom(kOuterLevel);
    if (m_bOcclusionDisplay)
        CalcAntagonistDistances(m_pLibraryCrown);
    UpdateViews();
}

// ---- Drawing ----------------------------------------------------------------------------------------

void CCastTelCrownWizardDlg::DrawOverlay()
{
    // The material mode is set before GL_COLOR_MATERIAL is enabled; the other order would briefly
    // let the current colour change the default ambient and diffuse material.
    glColorMaterial(GL_FRONT, GL_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    switch (m_nPage) {
    case 0:
        if (m_bZonesValid) {
            m_cpcOcclusalLimit.Draw();
            m_cpcLateralLimit.Draw();
        }
        break;
    case 1: m_cpcWallAreaLimit.Draw(); break;
    case 2:
        if (!m_bAnatomic)
            m_cpcOffsetAreaLimit.Draw();
        break;
    case 3:
        if (!m_bBandSkipped)
            m_cpcBandLine.Draw();
        break;
    default: break;
    }
    // Switched off before the freeform region is drawn, since DrawFreeformRegion enables it only
    // for the flagged segment.
    glDisable(GL_COLOR_MATERIAL);
    if (m_nPage == 4 && m_pOuterCrown)
        DrawFreeformRegion();
    if (m_pDrawingView == m_pView && m_bHelpShown)
        DrawHelpText();
}

// A negative m_nSegment draws the crown unchanged, a positive one shades that segment, and 0 marks
// the whole crown by a lighter colour. The caller has checked m_pOuterCrown.
void CCastTelCrownWizardDlg::DrawFreeformRegion()
{
    CObjTriMesh& crown = *m_pOuterCrown;
    if (m_nSegment < 0) {
        crown.Draw(1, 0);
    } else if (m_nSegment > 0) {
        glColorMaterial(GL_FRONT, GL_DIFFUSE);
        glEnable(GL_COLOR_MATERIAL);
        crown.DrawShadedFlagged(m_nSegment, m_bOcclusionDisplay ? 1 : 0);
        glDisable(GL_COLOR_MATERIAL);
    } else {
        // The whole crown lighter: red and green raised by 24, blue from the crown's red.
        const int colour = crown.GetColor();
        const int red = colour & 0xFF, green = (colour >> 8) & 0xFF;
        // Red 200, green 180, blue 90 becomes 224, 204, 200. The limit of 255 matters because red
        // 240 + 24 = 264 would spill into the green byte.
        const int lighter = std::min(255, red + 24) | (std::min(255, green + 24) << 8) | (red << 16);
        crown.SetColor(lighter);
        crown.Draw(1, 0);
        // The colour belongs to the crown itself, so without putting it back each redraw would
        // lighten it further.
        crown.SetColor(colour);
    }
}

void CCastTelCrownWizardDlg::DrawInScene()
{
    if (!m_strLabel.empty() && m_pView)
        m_pView->DrawLabelAt(m_LabelPos, m_strLabel);
    if (m_pDrawingView == m_pView && m_bHelpShown)
        DrawHelpText();
}

void CCastTelCrownWizardDlg::OnViewResized()
{
    PlaceBesideView();
}

// ---- Control points ------------------------------------------------------------------------------

void CCastTelCrownWizardDlg::OnLButtonUp(int x, int y, unsigned flags)
{
    // The conditions match those of OnLButtonDown, so the release reaches the same editors that
    // received the press.
    switch (m_nPage) {
    case 0:
        if (m_bZonesValid)
            CastEditorsButtonUp({{m_cpcOcclusalLimit, m_nHotPoint, m_pZoneLine1},
                                 {m_cpcLateralLimit, m_nHotPoint2, m_pZoneLine2}});
        break;
    case 1: CastEditorsButtonUp({{m_cpcWallAreaLimit, m_nHotPoint, m_pWallAreaLine}}); break;
    case 2:
        if (!m_bAnatomic)
            CastEditorsButtonUp({{m_cpcOffsetAreaLimit, m_nHotPoint, m_pOffsetAreaLine}});
        break;
    case 3:
        if (!m_bBandSkipped)
            CastEditorsButtonUp({{m_cpcBandLine, m_nHotPoint, m_pBandLine}});
        break;
    case 4: EndFreeformDrag(); break;
    default: break;
    }
}

void CCastTelCrownWizardDlg::DeleteHotControlPoint()
{
    switch (m_nPage) {
    case 0:
        if (m_bZonesValid)
            CastEditorsDelete({{m_cpcOcclusalLimit, m_nHotPoint, m_pZoneLine1},
                               {m_cpcLateralLimit, m_nHotPoint2, m_pZoneLine2}});
        break;
    case 1: CastEditorsDelete({{m_cpcWallAreaLimit, m_nHotPoint, m_pWallAreaLine}}); break;
    case 2:
        if (!m_bAnatomic)
            CastEditorsDelete({{m_cpcOffsetAreaLimit, m_nHotPoint, m_pOffsetAreaLine}});
        break;
    case 3: CastEditorsDelete({{m_cpcBandLine, m_nHotPoint, m_pBandLine}}); break;
    default: break;
    }
}

// ---- Wheel ---------------------------------------------------------------------------------------------

int CCastTelCrownWizardDlg::OnMouseWheel(unsigned flags, int delta, int screenX, int screenY)
{
    CObjTriMesh* changed = nullptr;
    if (m_nPage == 2) {
        if ((flags & (MK_SHIFT | MK_LBUTTON | MK_RBUTTON)) || !m_pLibraryCrown || !m_bAnatomic)
            return 0;
        // One notch forward scales by 1.025 and one back by 0.975, so a pair leaves 0.999375 and
        // not exactly the old size.
        m_TelCrown.ScaleTooth(m_pLibraryCrown, 1.0f + static_cast<float>(delta) / kScaleUnits, AdjustAxis());
        InvalidateFrom(kOuterLevel);
        changed = m_pLibraryCrown;
    } else if (m_nPage == 3) {
        // The band is adjusted around the hot control point, so one must be selected; its index is
        // also checked against the current number of line points before it is used.
        if ((flags & (MK_SHIFT | MK_LBUTTON)) || m_bBandSkipped || m_nHotPoint < 0 || !m_pBandLine ||
            !m_pLingualBand || m_nHotPoint >= m_pBandLine->GetNumPoints())
            return 0;
        const CQNLPt& p = m_pBandLine->m_Points[static_cast<size_t>(m_nHotPoint)];
        const float point[3] = {p.x, p.y, p.z};
        const float step = static_cast<float>(delta) / kStepUnits;
        switch (GetCurSel(IDC_TCW_ADJUST_MODE)) {
        case 0: m_TelCrown.AdjustBand(point, step, 0.0f, m_pLingualBand); break;
        case 1: m_TelCrown.AdjustBand(point, 0.0f, step, m_pLingualBand); break;
        // The cut moves four times as far as the other modes: 0.2 for one notch instead of 0.05.
        case 2: m_TelCrown.CutBandSegment(point, 4.0f * step, m_pLingualBand); break;
        default: break;
        }
        changed = m_pLingualBand;
    } else {
        return 0;
    }
    if (m_bOcclusionDisplay)
        CalcAntagonistDistances(changed);
    UpdateViews();
    return 1;
}

// ---- Tooth drags -----------------------------------------------------------------------------------

void CCastTelCrownWizardDlg::OnDrag(int x, int y, unsigned flags)
{
    if (!m_pLibraryCrown || !m_pView)
        return;
    // The first call only records where the drag begins, as there is no earlier position to
    // measure from. The value 2 marks a left drag, 1 a right drag.
    if (m_nToothDrag == 0) {
        m_nToothDrag = 2;
        m_nLastX = x;
        m_nLastY = y;
        return;
    }
    const float dx = static_cast<float>(x - m_nLastX), dy = static_cast<float>(y - m_nLastY);
    const CCastTelCrownView camera = CastViewCamera(m_pView, m_TelCrown.m_ToothFrame + 9, dx, dy);
    m_TelCrown.DragRotateTooth(m_pLibraryCrown, static_cast<float>(x), static_cast<float>(m_nLastX),
                               static_cast<float>(y), static_cast<float>(m_nLastY), RotationAxis(), camera);
    m_nLastX = x;
    m_nLastY = y;
    ToothMoved();
}

void CCastTelCrownWizardDlg::OnRightDrag(int x, int y, unsigned flags)
{
    if (!m_pLibraryCrown || !m_pView)
        return;
    if (m_nToothDrag == 0) {
        m_nToothDrag = 1;
        UnprojectCursor(x, y, m_DragStart);
        m_nLastX = x;
        m_nLastY = y;
        return;
    }
    // Without movement there is nothing to apply, and the distances need not be calculated again.
    if (x == m_nLastX && y == m_nLastY)
        return;
    m_nLastX = x;
    m_nLastY = y;
    float p[3];
    UnprojectCursor(x, y, p);
    m_TelCrown.DragMoveTooth(m_pLibraryCrown, m_DragStart, p, AdjustAxis());
    // The end of this step starts the next one. For cursor points at 0, 1 and 3 the tooth moves by
    // 1 and then 2; with a fixed start it would move by 1 and then 3.
    std::copy(p, p + 3, m_DragStart);
    ToothMoved();
}

void CCastTelCrownWizardDlg::EndToothDrag(int kind)
{
    // The end of one button's drag must not close a drag of the other kind.
    if (m_nToothDrag != kind)
        return;
    if (m_pLibraryCrown) {
        // The box and the centre are brought up to date once at the end of the drag, not at each
        // step.
        m_pLibraryCrown->CalcBoundingBox();
        m_pLibraryCrown->m_bCenterValid = false;
    }
    // Reset even when the crown is gone; otherwise the next drag would take its first position as
    // a step from the old one.
    m_nToothDrag = 0;
}

void CCastTelCrownWizardDlg::OnDragEnd(int x, int y)
{
    EndToothDrag(2);
}

void CCastTelCrownWizardDlg::OnTransformEnd(int x, int y)
{
    EndToothDrag(1);
}
