/*
 * Holds the width, height, tilt and offset of a ridge swept along a drawn contour and supplies
 * them to the base dialog. Opening fills the values from start values or from the edited element's
 * record, then passes size limits to m_Volume. CalcPointSizes spreads the sizes over m_Smoothed,
 * with the tilts in m_PointAngles index for index. Field and trackbar changes need a yes from
 * ConfirmLosingWheelChanges before OnLineChanged runs, and StoreDimensions writes the values to
 * the record that a later edit reads.
 */
#include "casting/commands/construction/CCastFinishingEdgeDlg.h"

#include <algorithm>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "app/view/CQNLView.h"
#include "casting/commands/common/CastLineMinimum.h"
#include "core/model/CQNLConstructionRecord.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLViewHost.h"

namespace {

constexpr float kDegree = 3.1415927f / 180.0f;
// The list position is used directly as m_nAdjust, so this order must agree with the kAdjust...
// constants that WheelDeltas compares.
const char* const kAdjust[] = {"Width", "Height", "Total Size", "Angle"};

} // namespace

CCastFinishingEdgeDlg::CCastFinishingEdgeDlg() : CCastCurveElementDlg(499) {}

CCastFinishingEdgeDlg::~CCastFinishingEdgeDlg() = default;

// The range runs from a third to three times the dialog's size: a width of 1.8 gives 0.6 to 5.4.
// Without heightToo the height range stays as it was.
void CCastFinishingEdgeDlg::SetVolumeLimits(bool heightToo)
{
    m_Volume.m_fMinWidth = m_fWidth / 3;
    m_Volume.m_fMaxWidth = 3 * m_fWidth;
    if (heightToo) {
        m_Volume.m_fMinHeight = m_fHeight / 3;
        m_Volume.m_fMaxHeight = 3 * m_fHeight;
    }
    m_Volume.m_nCapMode = 1;
}

void CCastFinishingEdgeDlg::ShowValues()
{
    SetDlgItemFloat(IDC_FINISH_WIDTH, m_fWidth);
    SetDlgItemFloat(IDC_FINISH_HEIGHT, m_fHeight);
    SetDlgItemFloat(IDC_CAST_OFFSET, m_fOffset);
    ResetContent(IDC_CAST_ADJUST);
    for (const char* item : kAdjust)
        AddString(IDC_CAST_ADJUST, item);
    SetCurSel(IDC_CAST_ADJUST, m_nAdjust);
    SetRange(IDC_FINISH_ANGLE, -45, 45);
    SetPos(IDC_FINISH_ANGLE, m_nAngle);
}

// Start sizes come from the stored defaults, the second preset or the plain 1.8 by 2.0, in that
// order. They must be settled before ShowValues and SetVolumeLimits, which read the members.
void CCastFinishingEdgeDlg::InitNewElement()
{
    m_nAdjust = kAdjustTotal;
    m_nAngle = 0;
    m_nSmoothing = 2;
    const CQNLApp* app = m_pApp;
    m_fOffset = 0;
    if (app && app->m_nStoreDimensions == 1) {
        m_fWidth = app->m_fDefFinishLineWidth;
        m_fHeight = app->m_fDefFinishLineHeight;
        m_fOffset = app->m_fDefFinishLineOffset;
    } else if (app && app->m_nPeekDefaults == 1) {
        m_fWidth = 2.0f;
        m_fHeight = m_pDoc && m_pDoc->m_Objects.FindByName("Upper Base", 0) ? 3.0f : 2.5f;
    } else {
        m_fWidth = 1.8f;
        m_fHeight = 2.0f;
    }
    ShowValues();
    SetVolumeLimits(true);
    InitNewCommon(kTitle, kTitle);
}

void CCastFinishingEdgeDlg::InitEditElement()
{
    CObjTriMesh stored;
    float width = 1.8f, height = 2.0f, offset = 0;
    int angle = 0, adjust = kAdjustTotal, smoothing = 2;
    // The control curve and its angles are read straight into m_Volume, where CalcPointSizes looks
    // sizes up.
    m_pEditedObject->m_ConstructionRecord.GetFinishLine(&width, &height, &angle, &offset, &adjust, &smoothing,
                                                        &m_Contour, &m_Smoothed, &m_Volume.m_ControlCurve,
                                                        &m_Volume.m_Angles, &stored);
    // Stored values outside the dialog's ranges move to the nearest limit; an angle of 60 becomes
    // 45, the end of the trackbar.
    m_fWidth = std::clamp(width, 0.1f, 10.0f);
    m_fHeight = std::clamp(height, 0.1f, 10.0f);
    m_nAngle = std::clamp(angle, -45, 45);
    m_fOffset = std::clamp(offset, 0.0f, 5.0f);
    m_nAdjust = std::clamp(adjust, 0, 3);
    m_nSmoothing = std::clamp(smoothing, 0, kMaxSmoothing);
    ShowValues();
    SetVolumeLimits(true);
    InitEditCommon(stored, kTitle, kTitle);
}

std::string CCastFinishingEdgeDlg::ContourRefusal(const std::vector<CQNLPt>& contour) const
{
    return CastBarLineRefusal(kTitle, contour, m_fWidth);
}

void CCastFinishingEdgeDlg::CalcPointSizes(int index)
{
    std::vector<CQNLPt>& points = m_Smoothed.m_Points;
    m_PointAngles.assign(points.size(), 0.0f);
    // With no control curve there is nothing to look up, so every point falls back to the dialog's
    // values.
    if (m_Volume.m_ControlCurve.m_Points.empty())
        index = -1;
    for (size_t i = 0; i < points.size(); ++i) {
        CQNLPt& p = points[i];
        if (index == -1) {
            p.state = CCastVolume::PackSizes(m_fWidth, m_fHeight);
            m_PointAngles[i] = static_cast<float>(m_nAngle) * kDegree;
            continue;
        }
        const float at[3] = {p.x, p.y, p.z};
        float w, h, a;
        m_Volume.GetSizesAtPoint(at, w, h, a);
        // The looked-up angle is already in radians, unlike m_nAngle, which is converted above.
        p.state = CCastVolume::PackSizes(w, h);
        m_PointAngles[i] = a;
    }
}

// For the total size, width and height change by the same amount, so their ratio shifts. For the
// angle, x = 0.05 gives 0.05 * 40 = 2 degrees, about 0.035 radians.
void CCastFinishingEdgeDlg::WheelDeltas(float x, float& width, float& height, float& angle) const
{
    width = m_nAdjust == kAdjustWidth || m_nAdjust == kAdjustTotal ? x : 0.0f;
    height = m_nAdjust == kAdjustHeight || m_nAdjust == kAdjustTotal ? x : 0.0f;
    angle = m_nAdjust == kAdjustAngle ? x * 40 * kDegree : 0.0f;
}

void CCastFinishingEdgeDlg::StoreDimensions(const CObjTriMesh& unsubtracted, float offset)
{
    if (CQNLApp* app = m_pApp) {
        app->m_fDefFinishLineWidth = m_fWidth;
        app->m_fDefFinishLineHeight = m_fHeight;
        app->m_fDefFinishLineOffset = offset;
    }
    // The mesh before subtraction goes into the record as well; InitEditElement gets it back and
    // hands it to InitEditCommon.
    m_pElement->m_ConstructionRecord.SetFinishLine(m_fWidth, m_fHeight, m_nAngle, offset, m_nAdjust, m_nSmoothing,
                                                   &m_Contour, &m_Smoothed, &m_Volume.m_ControlCurve,
                                                   &m_Volume.m_Angles, &unsubtracted);
}

void CCastFinishingEdgeDlg::OnEditFocusLost(int id)
{
    if (id != IDC_FINISH_WIDTH && id != IDC_FINISH_HEIGHT)
        return;
    float& target = id == IDC_FINISH_WIDTH ? m_fWidth : m_fHeight;
    float value = 0;
    // Text that is no number, or a value outside 0.1 to 10, is dropped and the field shows the
    // current size again.
    if (!GetDlgItemFloat(id, value) || value < 0.1f || value > 10.0f) {
        SetDlgItemFloat(id, target);
        return;
    }
    if (value == target)
        return;
    if (!ConfirmLosingWheelChanges()) {
        SetDlgItemFloat(id, target);
        return;
    }
    target = value;
    if (id == IDC_FINISH_WIDTH)
        SetVolumeLimits(false);
    OnLineChanged(nullptr, -1);
    if (m_pView && m_pView->GetHost())
        m_pView->GetHost()->SetFocus();
}

void CCastFinishingEdgeDlg::OnSelectionChanged(int id)
{
    if (id != IDC_CAST_ADJUST)
        return;
    const int selection = GetCurSel(id);
    // A negative index means no selection, and the previous mode is then kept.
    if (selection >= 0)
        m_nAdjust = selection;
    if (m_pView && m_pView->GetHost())
        m_pView->GetHost()->SetFocus();
}

void CCastFinishingEdgeDlg::OnSliderMoved(int id, int pos)
{
    if (id == IDC_FINISH_ANGLE && pos != m_nAngle) {
        if (ConfirmLosingWheelChanges()) {
            m_nAngle = pos;
            OnLineChanged(nullptr, -1);
        } else {
            // When the user declines, the thumb goes back to the angle still in use.
            SetPos(IDC_FINISH_ANGLE, m_nAngle);
        }
    }
    CCastCurveElementDlg::OnSliderMoved(id, pos);
}
