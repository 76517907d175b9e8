/*
 * Aligns a crown to a picked point on a model mesh, derives a margin line and two zone lines from
 * the result, and builds an inner crown from them that ends up as the hidden "GapNoGo" body.
 * OnPick does the alignment and sets m_bZoneLinesDefined, the flag that opens limits, hand editing
 * and OK and closes further picks, Enter and Escape. Fields, sliders and both curve editors then
 * work on the same two zone lines over m_UpperMesh. Closing the window ends in PostNcDestroy,
 * which keeps or undoes the crown and removes the helper lines.
 */
#include "casting/commands/crowns/CCastImportCrownDlg.h"

#include <GL/gl.h>

#include <algorithm>
#include <initializer_list>
#include <memory>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "app/view/CQNLView.h"
#include "casting/commands/common/CastCurveEditors.h"
#include "casting/commands/common/CastLinkTag.h"
#include "casting/commands/common/CastReachableRange.h"
#include "casting/crowns/CCastCrownAlignment.h"
#include "core/services/CQNLProgress.h"
#include "meshops/rings/CHalvex_Main.h"
#include "platform/CQNLUserInterface.h"
#include "platform/QnlVirtualKeys.h"
#include "platform/StrFormat.h"

namespace {

const char kProcessing[] = "Processing...";
const char kReady[] = "Ready";
const char kInnerCrownError[] = "Error generating inner crown!";

// The order is shared with the spacing arrays in OnPick and OnOK and with the arguments of
// CreateInnerCrown; reordering one means reordering all.
const int kSpacingIds[] = {IDC_CROWN_SPACING_LATERAL, IDC_CROWN_SPACING_TRANSITIONAL, IDC_CROWN_SPACING_OCCLUSAL,
                           IDC_CROWN_SPACING_ADDITIONAL};

// Slider positions are whole steps, truncated and kept within the slider's range.
int SliderPos(float value)
{
    return std::clamp(static_cast<int>(value), 0, CCastImportCrownDlg::kSliderSteps);
}

} // namespace

CCastImportCrownDlg::CCastImportCrownDlg() : CInteractionDlg(264)
{
    m_nInteractionKind = 1;
    // Saved because OnPick moves the rotation point to the centre of the upper mesh; PostNcDestroy
    // puts it back.
    if (m_pView)
        m_pView->m_OpenGLFunc.GetRotationPoint(m_SavedRotationPoint[0], m_SavedRotationPoint[1], m_SavedRotationPoint[2]);
    if (m_pApp)
        m_pApp->SetStatusText("SHIFT + LMB to pick position, mouse to transform view, ENTER to skip alignment, ESC to abort",
                              1);
}

CCastImportCrownDlg::~CCastImportCrownDlg() = default;

void CCastImportCrownDlg::SetStatus(const std::string& pane0)
{
    if (m_pApp)
        m_pApp->SetStatusText(pane0, 0);
}

void CCastImportCrownDlg::UpdateViews()
{
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

// ---- Pick and alignment ------------------------------------------------------------------------

int CCastImportCrownDlg::AlignCrown(CObjTriMesh* model, const float* picked, CObjPtCloud* margin)
{
    CCastCrownAlignment alignment;
    // Moves m_pCrown itself and fills margin; OnPick takes a negative result as failure.
    return alignment.AlignCrown(m_pCrown, model, picked, margin);
}

// Adds a copy of the line to the document and returns that copy. The caller must have checked
// m_pDoc, and PostNcDestroy deletes the copies through the member pointers that hold them.
CObjPtCloud* CCastImportCrownDlg::AddLine(const CObjPtCloud& line, const std::string& name, int colour)
{
    auto* added = new CObjPtCloud(line);
    m_pDoc->AddObject(nullptr, added, 0);
    added->SetName(name);
    added->SetGroupName("Defined");
    added->SetColor(colour);
    added->SetDisplayMode(CQNLObject::kPolyline);
    added->SetPointSize(3);
    added->m_DisplayFlags |= 2 | 4;
    added->CalcBoundingBox();
    return added;
}

void CCastImportCrownDlg::OnPick(CQNLObject* object, int index, int code, float* hit, unsigned flags)
{
    auto* model = dynamic_cast<CObjTriMesh*>(object);
    // A pick on something other than a mesh is ignored, and so is one after the zone lines exist:
    // a second pass would add a second set of lines and overwrite the pointers to the first.
    if (!model || !hit || !m_pCrown || !m_pDoc || m_bZoneLinesDefined)
        return;
    CObjPtCloud margin;
    int aligned = -1;
    {
        SetStatus(kProcessing);
        if (m_pApp)
            m_pApp->SetStatusText("", 1);
        CQNLWaitCursor wait;
        aligned = AlignCrown(model, hit, &margin);
        // The alignment's iterations drive the bar themselves.
        QnlProgress().Empty();
    }
    if (aligned < 0) {
        // The user may pick again; the crown keeps what the alignment moved.
        SetStatus(kReady);
        UpdateViews();
        return;
    }
    if (m_pView)
        m_pView->EndInteractionState(true);
    // Without stored dimensions the four spacings start at 0, 0.025, 0.04 and 0.
    const bool stored = m_pApp && m_pApp->m_nStoreDimensions == 1;
    const float spacings[4] = {stored ? m_pApp->m_fDefLatSpacing : 0.0f, stored ? m_pApp->m_fDefTransSpacing : 0.025f,
                               stored ? m_pApp->m_fDefOccSpacing : 0.04f, stored ? m_pApp->m_fDefAddSpacing : 0.0f};
    for (int i = 0; i < 4; ++i)
        SetDlgItemText(kSpacingIds[i], StrFormat("%.3f", spacings[i]));

    CObjPtCloud line(margin), zone1, zone2;
    CObjTriMesh lower;
    float h = 0;
    m_UpperMesh.Clear();
    // Zero means success. The line starts as a copy of the margin, and h comes back as the
    // starting lateral limit.
    const int zones = m_TelCrown.CalcZoneLines(model, &line, &m_UpperMesh, &lower, &zone1, &zone2, &h);
    SetStatus(kReady);
    if (m_pView)
        m_pView->SetCursorKind(0);
    if (zones != 0) {
        // The flag stays false on this path, so Enter can still close with the crown kept and
        // Escape can still abort.
        for (const int id : std::initializer_list<int>{IDC_CROWN_LATERAL_SLIDER, IDC_CROWN_OCCLUSAL_SLIDER, IDC_CROWN_SPACING_LATERAL,
                       IDC_CROWN_SPACING_TRANSITIONAL, IDC_CROWN_SPACING_OCCLUSAL, IDC_CROWN_SPACING_ADDITIONAL,
                       IDC_CROWN_LATERAL_LIMIT, IDC_CROWN_OCCLUSAL_LIMIT, IDOK})
            EnableDlgItem(id, false);
    } else {
        // A copy of the first zone line in its starting course. Occlusal limits are measured from
        // it, so repeated changes do not add up: 0.2 followed by 0.3 gives 0.3, not 0.5.
        m_SavedOcclusalLine = zone1;
        m_fLateralLimit = h;
        // Twice the starting limit puts the slider in the middle: h = 1.5 gives a range of 0 to 3
        // and a position of half of kSliderSteps.
        m_fLateralMax = 2 * h;
        SetDlgItemText(IDC_CROWN_LATERAL_LIMIT, StrFormat("%.3f", h));
        SetRange(IDC_CROWN_LATERAL_SLIDER, 0, kSliderSteps);
        SetPos(IDC_CROWN_LATERAL_SLIDER, SliderPos(m_fLateralMax > 0 ? h / m_fLateralMax * kSliderSteps : 0));
        m_fOcclusalLimit = 0;
        SetDlgItemText(IDC_CROWN_OCCLUSAL_LIMIT, StrFormat("%.3f", 0.0f));
        SetRange(IDC_CROWN_OCCLUSAL_SLIDER, 0, kSliderSteps);
        // The range runs from -kOcclusalRange to +kOcclusalRange, so a limit of 0 also sits at
        // half of kSliderSteps.
        SetPos(IDC_CROWN_OCCLUSAL_SLIDER, SliderPos((kOcclusalRange + 0) * kSliderSteps / (2 * kOcclusalRange)));
        m_pMarginLine = AddLine(line, "PL", 0x000080);
        m_pZoneLine1 = AddLine(zone1, "ZoneLine1", 0x00FFFF);
        m_pZoneLine2 = AddLine(zone2, "ZoneLine2", 0x00FFFF);
        // The editors get the document's own lines, so hand edits change what OnOK later reads.
        // m_UpperMesh is a member because they need it long after this method returns.
        m_Editor1.Attach(m_pZoneLine1, &m_UpperMesh, true);
        m_Editor1.SetCurve(m_pZoneLine1, true);
        m_Editor2.Attach(m_pZoneLine2, &m_UpperMesh, true);
        m_Editor2.SetCurve(m_pZoneLine2, true);
        if (m_pView) {
            m_UpperMesh.CalcBoundingBox();
            float centre[3];
            m_UpperMesh.GetCenter(centre);
            m_pView->m_OpenGLFunc.SetRotationPoint(centre);
        }
        // Set last, once lines, limits and editors are all in place, since the mouse, limit and
        // drawing code relies on them as soon as it is true.
        m_bZoneLinesDefined = true;
    }
    ShowWindow(SW_SHOW);
    UpdateViews();
}

// ---- Area limits -----------------------------------------------------------------------------------

CCastImportCrownDlg::AreaLimit CCastImportCrownDlg::Limit(bool lateral)
{
    // Lateral moves the second zone line, measured from the margin line, within 0 to
    // m_fLateralMax. The struct points at the members, so writing through it changes the dialog's
    // state.
    if (lateral)
        return {IDC_CROWN_LATERAL_LIMIT, IDC_CROWN_LATERAL_SLIDER, &m_fLateralLimit, 0.0f, m_fLateralMax,
                m_pMarginLine, m_pZoneLine2, &m_Editor2};
    // Occlusal moves the first zone line, measured from its saved starting course rather than from
    // the line being moved.
    return {IDC_CROWN_OCCLUSAL_LIMIT, IDC_CROWN_OCCLUSAL_SLIDER, &m_fOcclusalLimit, -kOcclusalRange, kOcclusalRange,
            &m_SavedOcclusalLine, m_pZoneLine1, &m_Editor1};
}

int CCastImportCrownDlg::SliderPosition(bool lateral, float value) const
{
    // A zero lateral range would divide by zero, so the slider then rests at 0.
    if (lateral)
        return SliderPos(m_fLateralMax > 0 ? value / m_fLateralMax * kSliderSteps : 0);
    // Inverse of the mapping in OnSliderMoved: -kOcclusalRange gives 0, 0 gives half of
    // kSliderSteps, and +kOcclusalRange gives kSliderSteps.
    return SliderPos((kOcclusalRange + value) * kSliderSteps / (2 * kOcclusalRange));
}

bool CCastImportCrownDlg::LimitTakes(bool lateral, float value)
{
    const AreaLimit limit = Limit(lateral);
    if (!m_bZoneLinesDefined || !limit.line)
        return true;
    // The move is tried on a copy, so probing a value leaves the shown line and its editor
    // untouched.
    CObjPtCloud trial(*limit.line);
    return m_TelCrown.UpdateZoneLine(limit.reference, &m_UpperMesh, value, &trial) == 0;
}

// Shared by field and slider. True means the limit now has the value or had it already; false
// means line and limit are unchanged, and the caller must bring its own control back to the old
// limit.
bool CCastImportCrownDlg::SetLimit(bool lateral, float value, bool showText)
{
    const AreaLimit limit = Limit(lateral);
    if (value == *limit.value)
        return true;
    // The zone line moves first: a value it cannot be moved to is not taken, so that field,
    // slider and line keep showing one limit (the line keeps its course on failure).
    if (m_bZoneLinesDefined) {
        if (m_TelCrown.UpdateZoneLine(limit.reference, &m_UpperMesh, value, limit.line) != 0)
            return false;
        // The line's points have changed, so the editor has to take the curve over again before
        // the next edit or redraw.
        limit.editor->SetCurve(limit.line, true);
        UpdateViews();
    }
    *limit.value = value;
    // The control that did not cause the change is updated: a slider move passes true and
    // refreshes the field, a typed value passes false and refreshes the slider.
    if (showText)
        SetDlgItemText(limit.fieldId, StrFormat("%.3f", value));
    else
        SetPos(limit.sliderId, SliderPosition(lateral, value));
    return true;
}

void CCastImportCrownDlg::OnEditFocusLost(int id)
{
    if (id != IDC_CROWN_LATERAL_LIMIT && id != IDC_CROWN_OCCLUSAL_LIMIT)
        return;
    const bool lateral = id == IDC_CROWN_LATERAL_LIMIT;
    const AreaLimit limit = Limit(lateral);
    const float current = *limit.value;
    // Outside the slider's range, or no number: refused with the range, the limit stays.
    double typed = current;
    if (!TakeFieldInRange(id, limit.low, limit.high, false, "%.3f", current, false, typed))
        return;
    const float value = static_cast<float>(typed);
    // A value the zone line cannot be moved to on this crown: refused with the range the line
    // takes from its course now; field, slider and line keep the limit they have.
    if (!SetLimit(lateral, value, false)) {
        // The search starts from the limit in force and tests values through LimitTakes, so
        // nothing moves while the range for the message is worked out.
        const auto range =
            CastReachableRange(current, limit.low, limit.high, [&](float v) { return LimitTakes(lateral, v); });
        RefuseTypedEdit(id,
                        CastUnreachableValueMessage(
                            CastLineUnreachable(value), range),
                        StrFormat("%.3f", current));
    }
}

void CCastImportCrownDlg::OnSliderMoved(int id, int pos)
{
    const bool lateral = id == IDC_CROWN_LATERAL_SLIDER;
    if (lateral || id == IDC_CROWN_OCCLUSAL_SLIDER) {
        // Position 0 gives the low end and kSliderSteps the high end. For the occlusal slider,
        // half of kSliderSteps gives kOcclusalRange - kOcclusalRange = 0.
        const float value =
            lateral ? std::clamp(pos * m_fLateralMax / kSliderSteps, 0.0f, m_fLateralMax)
                    : std::clamp(2 * kOcclusalRange * pos / kSliderSteps - kOcclusalRange, -kOcclusalRange, kOcclusalRange);
        // A position the zone line cannot follow: the slider goes back to the limit the line
        // has, and the status bar says why.
        if (!SetLimit(lateral, value, true)) {
            // SetLimit left the stored limit alone, so reading it again gives the position the
            // slider had to return to.
            SetPos(id, SliderPosition(lateral, *Limit(lateral).value));
            SetStatus(CastLineUnreachable(value));
        }
    }
    CInteractionDlg::OnSliderMoved(id, pos);
}

// ---- Zone lines by hand ------------------------------------------------------------------------

void CCastImportCrownDlg::OnMouseMove(int x, int y, unsigned flags)
{
    // Each entry ties an editor to its highlight state and its line; the button and Delete
    // handlers must pass the same pairing. Before the zone lines exist the line pointers are not
    // ready for use.
    if (m_bZoneLinesDefined)
        CastEditorsMouseMove({{m_Editor1, m_nHighlight1, m_pZoneLine1}, {m_Editor2, m_nHighlight2, m_pZoneLine2}}, x, y,
                             flags);
}

void CCastImportCrownDlg::OnLButtonDown(int x, int y, unsigned flags)
{
    if (m_bZoneLinesDefined)
        CastEditorsButtonDown({{m_Editor1, m_nHighlight1, m_pZoneLine1}, {m_Editor2, m_nHighlight2, m_pZoneLine2}});
}

void CCastImportCrownDlg::OnLButtonUp(int x, int y, unsigned flags)
{
    if (m_bZoneLinesDefined)
        CastEditorsButtonUp({{m_Editor1, m_nHighlight1, m_pZoneLine1}, {m_Editor2, m_nHighlight2, m_pZoneLine2}});
}

void CCastImportCrownDlg::DrawOverlay()
{
    if (!m_bZoneLinesDefined)
        return;
    // The face and parameter are chosen before the enable, because enabling colour material at
    // once copies the current colour into whatever is selected. It is disabled again so later
    // drawing keeps its own materials.
    glColorMaterial(GL_FRONT, GL_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    m_Editor1.Draw();
    m_Editor2.Draw();
    glDisable(GL_COLOR_MATERIAL);
}

// ---- Keys ------------------------------------------------------------------------------------------

bool CCastImportCrownDlg::PreTranslateKey(unsigned key)
{
    if (key == VK_RETURN) {
        // Does nothing once zone lines exist, yet the key still counts as handled, so Enter cannot
        // trigger OK by accident.
        SkipAlignment();
        return true;
    }
    if (key == VK_ESCAPE) {
        // Escape drops the crown before the zone lines exist; afterwards the key is swallowed and
        // the work stays.
        if (!m_bZoneLinesDefined) {
            m_bKeepCrown = false;
            DestroyWindow();
        }
        return true;
    }
    if (key == VK_DELETE) {
        if (m_bZoneLinesDefined)
            CastEditorsDelete({{m_Editor1, m_nHighlight1, m_pZoneLine1}, {m_Editor2, m_nHighlight2, m_pZoneLine2}});
        return true;
    }
    return CInteractionDlg::PreTranslateKey(key);
}

void CCastImportCrownDlg::OnKeyDown(unsigned key, int repeat, unsigned flags)
{
    // Keys that arrive here take the same path as translated ones, and the base class sees those
    // left unhandled.
    if (!PreTranslateKey(key))
        CInteractionDlg::OnKeyDown(key, repeat, flags);
}

// ---- Ways out ----------------------------------------------------------------------------------

void CCastImportCrownDlg::OnCancel()
{
    // Cleared first because SkipAlignment returns at once while the flag is set. Cancel therefore
    // closes with the crown kept and a gap body made from its border ring, not from the zone
    // lines.
    m_bZoneLinesDefined = false;
    SkipAlignment();
}

void CCastImportCrownDlg::SkipAlignment()
{
    if (m_bZoneLinesDefined)
        return;
    {
        SetStatus(kProcessing);
        if (m_pApp)
            m_pApp->SetStatusText("", 1);
        CQNLWaitCursor wait;
        CObjTriMesh region;
        // The window closes whether or not a border ring is found; without one the crown simply
        // gets no gap body.
        if (m_pCrown && CHalvex_Main().DetectBorderRing(m_pCrown, &region) == 0)
            AddGapNoGo(&region);
    }
    DestroyWindow();
}

// Builds the gap body from source and adds it hidden to the document. False means nothing was
// added: the build failed or there is no document.
bool CCastImportCrownDlg::AddGapNoGo(CObjTriMesh* source)
{
    auto body = std::make_unique<CObjTriMesh>();
    if (m_TelCrown.CreateGapNoGo(nullptr, source, body.get()) != 0 || !m_pDoc)
        return false;
    // Ownership leaves the unique_ptr just before the document takes the body; the early return
    // above frees it automatically.
    CObjTriMesh* added = body.release();
    added->CalcNormals();
    m_pDoc->AddObject(nullptr, added, 0);
    m_pDoc->m_Undo.RecordCreatedId(static_cast<unsigned>(added->GetId()));
    added->SetName("GapNoGo");
    added->SetGroupName("Defined");
    added->SetVisible(0);
    // Crown and body receive the same new tag, which is what ties the two together.
    const std::string tag = NewLinkTag(m_pDoc->m_Objects);
    if (m_pCrown)
        m_pCrown->SetLinkTag(tag);
    added->SetLinkTag(tag);
    return true;
}

void CCastImportCrownDlg::OnOK()
{
    if (!m_bZoneLinesDefined)
        return;
    CQNLWaitCursor wait;
    if (m_pView)
        m_pView->SetCursorKind(2);
    SetStatus(kProcessing);
    float spacing[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i)
        GetDlgItemFloat(kSpacingIds[i], spacing[i]);
    CObjTriMesh inner, cap;
    // Here any result from zero up counts as success, unlike the zone line and gap calls, where
    // zero alone does. The cap is built but not used further.
    const bool built = m_TelCrown.CreateInnerCrown(&m_UpperMesh, m_pZoneLine1, m_pZoneLine2, spacing[0], spacing[1],
                                                   spacing[2], spacing[3], &inner, &cap) >= 0;
    // The gap body is tried after a successful build. Either failure leaves the dialog open with
    // its zone lines, so spacings or limits can be changed and OK pressed again.
    if (!built || !AddGapNoGo(&inner)) {
        AfxMessageBox(kInnerCrownError, MB_OK);
        SetStatus(kReady);
        if (m_pView)
            m_pView->SetCursorKind(0);
        return;
    }
    SetStatus(kReady);
    if (m_pView)
        m_pView->SetCursorKind(0);
    DestroyWindow();
}

void CCastImportCrownDlg::PostNcDestroy()
{
    if (m_pDoc) {
        // Enter, Cancel and OK leave m_bKeepCrown as it is; Escape before the zone lines clears it
        // and leads to the undo branch.
        if (m_bKeepCrown && m_pCrown) {
            m_pCrown->BuildReducedMesh(0.02f, false);
            m_pCrown->SetDisplayMode(CQNLObject::kGouraud);
            m_pCrown->SetGroupName("CastConst");
            m_pDoc->SetModifiedFlag(true);
        } else {
            m_pDoc->m_Undo.Undo();
            m_pDoc->m_Undo.Clear();
            // Dropped because the undo may have removed the crown from the document.
            m_pCrown = nullptr;
        }
        // The lines are working aids and go in both cases. An entry is null when no pick
        // succeeded, and each is reset so no pointer to a deleted object remains.
        for (CObjPtCloud** line : {&m_pMarginLine, &m_pZoneLine1, &m_pZoneLine2})
            if (*line) {
                m_pDoc->m_Objects.DeleteById((*line)->GetId());
                *line = nullptr;
            }
    }
    if (m_pView)
        m_pView->m_OpenGLFunc.SetRotationPoint(m_SavedRotationPoint);
    m_bZoneLinesDefined = false;
    if (m_pDoc) {
        // Runs after the helper lines are deleted, so the automatic save does not contain them.
        m_pDoc->ShowModelAndConstruction();
        m_pDoc->AutoSave();
    }
    CInteractionDlg::PostNcDestroy();
}
