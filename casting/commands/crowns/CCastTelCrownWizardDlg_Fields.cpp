// The wizard's parameter fields and sliders: invalidation of later results, the seven slider
// parameters (typed or slid, each recomputing its line or the band at once), Skip, the adjust
// mode, the reduction tab, "Max. Depth:", "Define Area" and the timer of the reduction page.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "app/view/CQNLView.h"
#include "casting/commands/common/CastReachableRange.h"
#include "casting/commands/crowns/CCastTelCrownWizardDlg.h"
#include "platform/StrFormat.h"
#include "tools/curves/CPreplineDlg.h"

namespace {

// Keeps typed numbers, slider thumbs, stored parameter values and the geometry built from them in
// step. A field losing focus and a moved slider both arrive at TakeSliderValue, which tries the
// value on copies, deletes the dependent results and then rebuilds the one line or band the value
// controls. Parameters are addressed by an index from 0 to 6, which GetSliderParameter and
// GetZoneLineParameter turn into controls, members and work objects. Deletion follows the levels
// of InvalidateFrom, so a handler only has to name the first result its change makes stale. The
// handlers of the band and reduction pages use the same levels or switch what is shown.
constexpr float kDegrees = 3.1415927f / 180.0f;

// The crown's own band line, angles and running cut, which its band operations rebuild even
// when they fail: kept while a value is tried on copies of the band line and mesh.
class BandState {
public:
    // Takes full copies, so the snapshot stays valid while the crown's vectors and line are
    // rebuilt. It has to be made before the trial call.
    explicit BandState(const CCastTelCrown& crown)
        : m_Line(crown.m_BandLine), m_Angles(crown.m_BandAngles), m_nCutStart(crown.m_nCutStart),
          m_fCutLength(crown.m_fCutLength), m_CutSavedWidths(crown.m_CutSavedWidths)
    {
    }
    // Puts back these five members only; a band operation that changes another member of the crown
    // needs that member added here and in the constructor.
    void Restore(CCastTelCrown& crown) const
    {
        crown.m_BandLine = m_Line;
        crown.m_BandAngles = m_Angles;
        crown.m_nCutStart = m_nCutStart;
        crown.m_fCutLength = m_fCutLength;
        crown.m_CutSavedWidths = m_CutSavedWidths;
    }

private:
    CObjPtCloud m_Line;
    std::vector<float> m_Angles;
    int m_nCutStart;
    float m_fCutLength;
    std::vector<float> m_CutSavedWidths;
};

} // namespace

// ---- Invalidation ----------------------------------------------------------------------------------

void CCastTelCrownWizardDlg::RemoveWorkObject(CObjTriMesh*& mesh)
{
    if (!mesh)
        return;
    // The plot list holds plain pointers, so the mesh leaves it before it is deleted; otherwise
    // the list would keep a pointer to a deleted mesh.
    m_PlotMeshes.erase(std::remove(m_PlotMeshes.begin(), m_PlotMeshes.end(), mesh), m_PlotMeshes.end());
    // Deletes only when the document holds this very object under the id. If the id is gone or
    // belongs to another object, only the member is cleared. The id is read from the mesh, so the
    // pointer must still be valid here.
    if (m_pDoc && m_pDoc->m_Objects.FindById(mesh->GetId()) == mesh)
        m_pDoc->m_Objects.DeleteById(mesh->GetId());
    mesh = nullptr;
}

// Works like the mesh overload without the plot list, which holds meshes only. The reference
// parameter clears the caller's member, so a later call does nothing.
void CCastTelCrownWizardDlg::RemoveWorkObject(CObjPtCloud*& line)
{
    if (!line)
        return;
    if (m_pDoc && m_pDoc->m_Objects.FindById(line->GetId()) == line)
        m_pDoc->m_Objects.DeleteById(line->GetId());
    line = nullptr;
}

// The cases fall through from the given level to the last one. With kWallLevel, for example, the
// minimum wall and offset area line go, then the outer crown, band, freeform and reduction
// results, while the inner crown, its wall area line and the draw cap stay. A new work object
// belongs in the case of the earliest parameter that makes it stale.
void CCastTelCrownWizardDlg::InvalidateFrom(int level)
{
    // Setting field texts also runs the change handlers, so without this test filling the fields
    // during loading would delete the objects being loaded.
    if (m_bLoading)
        return;
    switch (level) {
    case kInnerLevel:
        RemoveWorkObject(m_pInnerCrown);
        RemoveWorkObject(m_pWallAreaLine);
        RemoveWorkObject(m_pDrawCap);
        [[fallthrough]];
    case kWallLevel:
        RemoveWorkObject(m_pMinWall);
        RemoveWorkObject(m_pOffsetAreaLine);
        [[fallthrough]];
    case kOuterLevel:
        RemoveWorkObject(m_pOuterCrown);
        RemoveWorkObject(m_pLingualBand);
        RemoveWorkObject(m_pBandLine);
        // The skip choice belongs to the band just deleted, so a newly built band starts as not
        // skipped.
        m_bBandSkipped = false;
        m_FreeformHistory.clear();
        [[fallthrough]];
    case kFreeformLevel:
        RemoveWorkObject(m_pFreeFormedCrown);
        RemoveWorkObject(m_pRedArea);
        RemoveWorkObject(m_pReductionLine);
        [[fallthrough]];
    case kReductionLevel:
        RemoveWorkObject(m_pReducedCrown);
        RemoveWorkObject(m_pTranspaHull);
        break;
    default:
        break;
    }
}

// Each handler names the first level its value affects. Band values start at kFreeformLevel and
// not at kOuterLevel, because the band and its line are reshaped in place and must survive the
// change.
void CCastTelCrownWizardDlg::OnSpacingChange() { InvalidateFrom(kInnerLevel); }
void CCastTelCrownWizardDlg::OnWallThicknessChange() { InvalidateFrom(kWallLevel); }
void CCastTelCrownWizardDlg::OnOffsetThicknessChange() { InvalidateFrom(kOuterLevel); }
void CCastTelCrownWizardDlg::OnBandValueChange() { InvalidateFrom(kFreeformLevel); }
void CCastTelCrownWizardDlg::OnReductionValueChange() { InvalidateFrom(kReductionLevel); }

// ---- Slider parameters ---------------------------------------------------------------------------------

int CCastTelCrownWizardDlg::SliderPosition(float value, float bound, bool isSigned)
{
    // Avoids a division by zero for a bound that has not been set.
    if (bound <= 0)
        return 0;
    // A signed range runs from -bound to bound with zero in the middle: bound 1.5 and value 0.5
    // give 2.0 * 30 / 3 = 20. An unsigned range starts at 0: bound 2 and value 0.5 give 7.5, which
    // the cast cuts to 7. The thumb is therefore only an approximation of a typed value.
    const float pos = isSigned ? (bound + value) * kSliderSteps / (2 * bound) : value / bound * kSliderSteps;
    return std::clamp(static_cast<int>(pos), 0, kSliderSteps);
}

float CCastTelCrownWizardDlg::SliderValue(int pos, float bound, bool isSigned)
{
    // Reverses the signed mapping: position 20 with bound 1.5 gives 3 * 20 / 30 - 1.5 = 0.5. The
    // product is formed in float before the division, so no fraction is lost, and the clamp
    // catches rounding at the ends.
    if (isSigned)
        return std::clamp(2 * bound * pos / kSliderSteps - bound, -bound, bound);
    return std::clamp(pos * bound / kSliderSteps, 0.0f, bound);
}

void CCastTelCrownWizardDlg::SetSliderParameters(float lateral)
{
    m_fLateralLimit = lateral;
    // Every range is open: without a lateral limit (no zone lines) the bounds come from a
    // nominal one.
    const float bound = 2 * (lateral > 0 ? lateral : kFallbackLateralLimit);
    m_fLateralLimitMax = bound;
    m_fOcclusalLimitMax = kOcclusalLimitBound;
    // The heights, band width and band angle come from the dialog fields, so those must be filled
    // before this method runs. The occlusal limit is not read here; its member must already hold
    // the value.
    GetDlgItemFloat(IDC_TCW_WALL_HEIGHT, m_fWallAreaHeight);
    GetDlgItemFloat(IDC_TCW_OFFSET_HEIGHT, m_fOffsetAreaHeight);
    GetDlgItemFloat(IDC_TCW_BAND_HEIGHT, m_fBandHeight);
    GetDlgItemFloat(IDC_TCW_BAND_WIDTH, m_fBandWidth);
    GetDlgItemFloat(IDC_TCW_BAND_ANGLE, m_fBandAngle);
    m_fWallAreaHeightMax = m_fOffsetAreaHeightMax = m_fBandHeightMax = bound;
    // A height the crown cannot hold (above twice its lateral limit, a low premolar or a wide
    // margin line) starts at that bound.
    for (const auto& [id, height] : {std::pair<int, float*>{IDC_TCW_WALL_HEIGHT, &m_fWallAreaHeight},
                                     {IDC_TCW_OFFSET_HEIGHT, &m_fOffsetAreaHeight},
                                     {IDC_TCW_BAND_HEIGHT, &m_fBandHeight}})
        if (lateral > 0 && *height > bound) {
            *height = bound;
            // The field has to show the lowered height too. With a lateral limit of 0.8 the bound
            // is 1.6, so a height of 2.0 becomes 1.600. With the fallback limit nothing is
            // lowered, since that bound says nothing about the crown.
            SetDlgItemText(id, StrFormat("%.3f", bound));
        }
    // The bound follows the width found in the field at this moment: 0.5 gives 1.5. Later changes
    // of the width do not move it.
    m_fBandWidthMax = 3 * (m_fBandWidth > 0 ? m_fBandWidth : kFallbackBandWidth);
    m_fBandAngleMax = kBandAngleBound;
    m_TelCrown.m_fMaxBandWidth = m_fBandWidthMax;
    // The crown takes its angle limits in radians, while the field, the member and the slider
    // bound stay in degrees.
    m_TelCrown.m_fMaxBandAngle = kBandAngleBound * kDegrees;
    m_TelCrown.m_fMinBandAngle = -kBandAngleBound * kDegrees;
    for (int i = 0; i < kSliderParameterCount; ++i) {
        const SliderParameter p = GetSliderParameter(i);
        p.slider->SetRange(0, kSliderSteps, true);
        p.slider->SetPos(SliderPosition(*p.value, *p.bound, p.isSigned));
    }
}

// The returned pointers lead into this dialog, so writing through value changes the member itself.
// The level of each entry is chosen so that InvalidateFrom spares the object the parameter
// reshapes: the wall height uses kWallLevel, and its line is deleted only by kInnerLevel. Index 6
// is reached through default.
CCastTelCrownWizardDlg::SliderParameter CCastTelCrownWizardDlg::GetSliderParameter(int index)
{
    switch (index) {
    case 0:
        return {&m_sldLateralLimit, IDC_CROWN_LATERAL_LIMIT, &m_fLateralLimit, &m_fLateralLimitMax, false, kInnerLevel};
    case 1:
        return {&m_sldOcclusalLimit, IDC_CROWN_OCCLUSAL_LIMIT, &m_fOcclusalLimit, &m_fOcclusalLimitMax, true,
                kInnerLevel};
    case 2:
        return {&m_sldWallAreaHeight, IDC_TCW_WALL_HEIGHT, &m_fWallAreaHeight, &m_fWallAreaHeightMax, false,
                kWallLevel};
    case 3:
        return {&m_sldOffsetAreaHeight, IDC_TCW_OFFSET_HEIGHT, &m_fOffsetAreaHeight, &m_fOffsetAreaHeightMax, false,
                kOuterLevel};
    case 4:
        return {&m_sldBandHeight, IDC_TCW_BAND_HEIGHT, &m_fBandHeight, &m_fBandHeightMax, false, kFreeformLevel};
    case 5:
        return {&m_sldBandWidth, IDC_TCW_BAND_WIDTH, &m_fBandWidth, &m_fBandWidthMax, false, kFreeformLevel};
    default:
        return {&m_sldBandAngle, IDC_TCW_BAND_ANGLE, &m_fBandAngle, &m_fBandAngleMax, true, kFreeformLevel};
    }
}

CCastTelCrownWizardDlg::ZoneLineParameter CCastTelCrownWizardDlg::GetZoneLineParameter(int index)
{
    switch (index) {
    case 0:
        return {m_pMarginLine, &m_UpperPart, m_pZoneLine2, &m_cpcLateralLimit};
    case 1:
        return {&m_ZoneLine1Base, &m_UpperPart, m_pZoneLine1, &m_cpcOcclusalLimit};
    case 2:
        return {m_pMarginLine, m_pInnerCrown, m_pWallAreaLine, &m_cpcWallAreaLimit};
    case 3:
        return {m_pMarginLine, m_pInnerCrown, m_pOffsetAreaLine, &m_cpcOffsetAreaLimit};
    default:
        return {};
    }
}

// Runs the same crown operations as RecomputeSliderParameter, so both must be changed together.
// Without a line or band there is nothing to contradict the value, and it is accepted.
bool CCastTelCrownWizardDlg::SliderParameterTakes(int index, float value)
{
    if (index < 4) {
        const ZoneLineParameter z = GetZoneLineParameter(index);
        if (!z.reference || !z.mesh || !z.line)
            return true;
        // UpdateZoneLine writes into the line it is given, so the trial gets a copy and the
        // displayed line keeps its course.
        CObjPtCloud trial(*z.line);
        return m_TelCrown.UpdateZoneLine(z.reference, z.mesh, value, &trial) >= 0;
    }
    if (!m_pBandLine || !m_pLingualBand)
        return true;
    // Only the tried parameter is replaced; the other two band values keep their current setting,
    // so the answer holds for this combination only.
    float height = m_fBandHeight, width = m_fBandWidth, angle = m_fBandAngle;
    (index == 4 ? height : index == 5 ? width : angle) = value;
    CObjPtCloud top(*m_pBandLine);
    CObjTriMesh band;
    // Copies of the line and mesh are not enough, because the band operations also change state
    // inside m_TelCrown. It is put back after success as well as after failure.
    const BandState kept(m_TelCrown);
    const int result =
        index == 4 ? m_TelCrown.UpdateBandHeight(&m_RawOffset, &m_CrownBorder, width, angle * kDegrees, height, &top,
                                                 &band)
                   : m_TelCrown.UpdateBandShape(&top, width, angle * kDegrees, &band, false);
    kept.Restore(m_TelCrown);
    return result >= 0;
}

std::pair<float, float> CCastTelCrownWizardDlg::SliderParameterRange(int index)
{
    // Each value probed costs a complete trial build, so this is called only when a refusal
    // message needs the range.
    const SliderParameter p = GetSliderParameter(index);
    return CastReachableRange(*p.value, p.isSigned ? -*p.bound : 0.0f, *p.bound,
                              [&](float v) { return SliderParameterTakes(index, v); });
}

std::string CCastTelCrownWizardDlg::SliderParameterFault(int index, float value)
{
    switch (index) {
    case 4:
        return StrFormat("The lingual band cannot be built at a height of %.3f mm on this crown.", value);
    case 5:
        return StrFormat("The lingual band cannot be built with a width of %.3f mm on this crown.", value);
    case 6:
        return StrFormat("The lingual band cannot be built at an angle of %.3f degrees on this crown.", value);
    default:
        return CastLineUnreachable(value);
    }
}

// Reads the value from the member, so the caller must have stored the new one first. The result
// stays -1 when the objects it needs do not exist, and a negative result leaves before the editor,
// distances and views are touched.
int CCastTelCrownWizardDlg::RecomputeSliderParameter(int index)
{
    int result = -1;
    CQNLControlPointCorrection* editor = nullptr;
    CObjPtCloud* line = nullptr;
    if (index < 4) {
        const ZoneLineParameter z = GetZoneLineParameter(index);
        if (z.reference && z.mesh && z.line)
            result = m_TelCrown.UpdateZoneLine(z.reference, z.mesh, *GetSliderParameter(index).value, z.line);
        editor = z.editor;
        line = z.line;
    } else if (index == 4) {
        if (m_pBandLine && m_pLingualBand)
            result = m_TelCrown.UpdateBandHeight(&m_RawOffset, &m_CrownBorder, m_fBandWidth, m_fBandAngle * kDegrees,
                                                 m_fBandHeight, m_pBandLine, m_pLingualBand);
        editor = &m_cpcBandLine;
        line = m_pBandLine;
    } else {
        if (m_pBandLine && m_pLingualBand)
            result = m_TelCrown.UpdateBandShape(m_pBandLine, m_fBandWidth, m_fBandAngle * kDegrees, m_pLingualBand,
                                                false);
    }
    if (result < 0)
        return result;
    // The line was changed in place, so its control-point editor must be given the new course;
    // otherwise it would go on working with the old one.
    if (editor && line)
        editor->SetCurve(line, true);
    // Antagonist distances belong to the mesh they were calculated on, and the band mesh has just
    // been rebuilt.
    if (index >= 4 && m_bOcclusionDisplay && m_pLingualBand)
        CalcAntagonistDistances(m_pLingualBand);
    UpdateViews();
    return result;
}

// The order matters: try, delete later results, store, recompute. False means that nothing was
// deleted or stored. True also covers a recompute that failed and brought the previous value back;
// the later results are gone in that case.
bool CCastTelCrownWizardDlg::TakeSliderValue(int index, float value, bool fromSlider)
{
    const SliderParameter p = GetSliderParameter(index);
    const float previous = *p.value;
    // A value the line or band cannot be built with is refused before anything is deleted.
    if (!SliderParameterTakes(index, value)) {
        if (fromSlider) {
            // The thumb already stands at the refused position, so it is moved back to match the
            // value still in force.
            p.slider->SetPos(SliderPosition(previous, *p.bound, p.isSigned));
            if (m_pApp)
                m_pApp->SetStatusText(SliderParameterFault(index, value), 0);
        }
        return false;
    }
    if (fromSlider) {
        // Only a slider move needs this, since a typed value is already in its field.
        SetDlgItemText(p.fieldId, StrFormat("%.3f", value));
    }
    InvalidateFrom(p.level);
    *p.value = value;
    if (!fromSlider)
        p.slider->SetPos(SliderPosition(value, *p.bound, p.isSigned));
    // The band line lies on the raw offset; the zone and area lines need their line.
    const bool hasLine = (index == 0 && m_pZoneLine2) || (index == 1 && m_pZoneLine1) ||
                         (index == 2 && m_pWallAreaLine) || (index == 3 && m_pOffsetAreaLine) ||
                         (index >= 4 && m_pBandLine && m_pLingualBand);
    // Without a line or band the value is just stored. The test comes after InvalidateFrom, so it
    // sees only objects that survived the deletion.
    if (hasLine && RecomputeSliderParameter(index) < 0) {
        // The line or band kept its old course: field, slider and member show the value it has.
        *p.value = previous;
        SetDlgItemText(p.fieldId, StrFormat("%.3f", previous));
        p.slider->SetPos(SliderPosition(previous, *p.bound, p.isSigned));
    }
    return true;
}

void CCastTelCrownWizardDlg::KillFocusSliderField(int index)
{
    const SliderParameter p = GetSliderParameter(index);
    const float low = p.isSigned ? -*p.bound : 0.0f;
    // A value outside the slider's range, or text that is no number, is refused with the
    // message that names the range; the field shows the current value again.
    double typed = *p.value;
    // On refusal the method ends here, before any result is deleted.
    if (!TakeFieldInRange(p.fieldId, low, *p.bound, false, "%.3f", *p.value, false, typed))
        return;
    // The comparison below uses three decimals because the field shows no more. A slider value of
    // 0.46667 appears as 0.467; leaving the field unchanged must neither replace the finer value
    // nor delete results.
    const float value = static_cast<float>(typed);
    // The value the field showed, typed again, is no change.
    if (StrFormat("%.3f", value) == StrFormat("%.3f", *p.value))
        return;
    // A value the line or band cannot be built with on this crown is refused before anything
    // is deleted: the message names the range it can take from its course now.
    if (!TakeSliderValue(index, value, false)) {
        // The member still holds the old value after a refusal, so it supplies both the text to
        // return to and the starting point for the range.
        RefuseTypedEdit(p.fieldId,
                        CastUnreachableValueMessage(SliderParameterFault(index, value), SliderParameterRange(index)),
                        StrFormat("%.3f", *p.value));
        return;
    }
    // Reached only after a new value was taken, so an unchanged or refused entry does not send the
    // keyboard focus to the view.
    FocusView();
}

// The indices in these handlers must match the cases of GetSliderParameter; a different number
// would check the field against another parameter's range.
void CCastTelCrownWizardDlg::OnKillFocusLateralLimit() { KillFocusSliderField(0); }
void CCastTelCrownWizardDlg::OnKillFocusOcclusalLimit() { KillFocusSliderField(1); }
void CCastTelCrownWizardDlg::OnKillFocusWallAreaHeight() { KillFocusSliderField(2); }
void CCastTelCrownWizardDlg::OnKillFocusOffsetAreaHeight() { KillFocusSliderField(3); }
void CCastTelCrownWizardDlg::OnKillFocusBandHeight() { KillFocusSliderField(4); }
void CCastTelCrownWizardDlg::OnKillFocusBandWidth() { KillFocusSliderField(5); }
void CCastTelCrownWizardDlg::OnKillFocusBandAngle() { KillFocusSliderField(6); }

// Fields that belong to none of the seven slider parameters are ignored here.
void CCastTelCrownWizardDlg::OnEditFocusLost(int id)
{
    for (int i = 0; i < kSliderParameterCount; ++i)
        if (GetSliderParameter(i).fieldId == id)
            KillFocusSliderField(i);
}

void CCastTelCrownWizardDlg::OnHScroll(int id, int pos)
{
    for (int i = 0; i < kSliderParameterCount; ++i) {
        const SliderParameter p = GetSliderParameter(i);
        if (p.slider->GetDlgCtrlID() != id)
            continue;
        const float value = SliderValue(pos, *p.bound, p.isSigned);
        // A drag can report the same position repeatedly. The same position and bound give exactly
        // the same float, so the plain comparison avoids another trial, deletion and rebuild.
        if (value != *p.value)
            TakeSliderValue(i, value, true);
    }
}

void CCastTelCrownWizardDlg::OnSliderMoved(int id, int pos)
{
    OnHScroll(id, pos);
    CInteractionDlg::OnSliderMoved(id, pos);
}

// ---- Band page ---------------------------------------------------------------------------------------

const std::vector<int>& CCastTelCrownWizardDlg::BandControls()
{
    // The list includes the Skip button itself, so after skipping it cannot be pressed again.
    static const std::vector<int> ids = {
        IDC_TCW_BAND_GROUP,        IDC_TCW_BAND_WIDTH_LABEL,   IDC_TCW_BAND_WIDTH_MM,     IDC_TCW_BAND_ANGLE_UNIT,
        IDC_TCW_BAND_ANGLE_LABEL,  IDC_TCW_ADJUST_LABEL,       IDC_TCW_BAND_HEIGHT_MM,    IDC_TCW_BAND_HEIGHT_LABEL,
        IDC_TCW_BAND_WIDTH,        IDC_TCW_BAND_ANGLE,         IDC_TCW_BAND_HEIGHT,       IDC_TCW_SKIP,
        IDC_TCW_ADJUST_MODE,       IDC_TCW_BAND_HEIGHT_SLIDER, IDC_TCW_BAND_WIDTH_SLIDER, IDC_TCW_BAND_ANGLE_SLIDER};
    return ids;
}

void CCastTelCrownWizardDlg::OnSkip()
{
    for (const int id : BandControls())
        EnableDlgItem(id, false);
    // The band is only hidden. Its objects remain until InvalidateFrom reaches kOuterLevel, which
    // also resets the skip flag.
    ShowObject(m_pBandLine, false);
    ShowObject(m_pLingualBand, false);
    m_bBandSkipped = true;
    UpdateViews();
}

void CCastTelCrownWizardDlg::OnAdjustModeChange()
{
    FocusView();
}

// ---- Reduction page -------------------------------------------------------------------------------------

void CCastTelCrownWizardDlg::ShowReductionMode()
{
    ShowControls(GroupControls(kPartialControls), m_bAreaReduction);
    ShowControls(GroupControls(kFullControls), !m_bAreaReduction);
    // The area and its line are hidden, not deleted, for full reduction, so they reappear when the
    // user returns to the partial tab.
    ShowObject(m_pRedArea, m_bAreaReduction);
    ShowObject(m_pReductionLine, m_bAreaReduction);
}

void CCastTelCrownWizardDlg::OnReductionTabChange()
{
    // Both tabs lead to the same reduced crown, so a result made in one mode is stale in the
    // other. This level keeps the drawn area and its line.
    InvalidateFrom(kReductionLevel);
    m_bAreaReduction = m_tabReduction.GetCurSel() == 0;
    ShowReductionMode();
    UpdateViews();
}

void CCastTelCrownWizardDlg::OnMaxDepth()
{
    // With the maximum depth ticked the typed depth is locked, and the reduced crown made with the
    // earlier setting is deleted.
    EnableDlgItem(IDC_TCW_DEPTH, !IsDlgButtonChecked(IDC_TCW_MAX_DEPTH));
    InvalidateFrom(kReductionLevel);
}

void CCastTelCrownWizardDlg::OnDefineArea()
{
    InvalidateFrom(kReductionLevel);
    // kReductionLevel spares the area and its line, so they are removed explicitly before a new
    // one is drawn.
    RemoveWorkObject(m_pRedArea);
    RemoveWorkObject(m_pReductionLine);
    ShowWindow(SW_HIDE);
    SetOcclusionState(0);
    // The wizard is hidden while the curve is drawn. If the definition cannot be opened, the
    // window must be shown again here, or the user would be left without it.
    if (!QnlOpenCurveDefinition(11, &m_ReductionSurface, this))
        ShowWindow(SW_SHOW);
}

void CCastTelCrownWizardDlg::OnTimer(int timerId)
{
    if (timerId != kPageTimer)
        return;
    // The timer works once: it is stopped on its first tick, and m_nTimer at 0 records that none
    // is running.
    KillTimer(kPageTimer);
    m_nTimer = 0;
    ShowDlgItem(IDC_TCW_DEFINE_AREA, true);
    m_btnDefineArea.Invalidate();
    // The button is shown first, because the focus can only go to a visible control.
    GotoDlgCtrl(IDC_TCW_DEFINE_AREA);
}
