// The wizard's steps: Next and Back per page, the page layout and its work objects, the keys.
#include <initializer_list>
#include <memory>

#include "app/frame/CMainFrame.h"
#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "app/view/CQNLView.h"
#include "casting/commands/crowns/CCastTelCrownWizardDlg.h"
#include "core/services/CQNLMonitor.h"
#include "platform/CQNLUserInterface.h"
#include "platform/QnlVirtualKeys.h"
#include "platform/StrFormat.h"

namespace {

// A page machine over m_nPage drives the wizard: OnNext runs the handler of the current page and,
// on success, advances and calls ShowStep, which sets up controls and scene objects for the new
// page. The path forks at page 2: the offset crown goes 0, 1, 2, 3, the anatomic crown 0, 1, 2, 4,
// 5, 6, and pages 3 and 6 build the final crown. The handlers before that compute a result just
// when its member pointer is null, so going back and forth reuses finished work until the pointer
// is cleared. Calculation failures go through FailPage and leave the page unchanged.
constexpr float kDegrees = 3.1415927f / 180.0f;
const int kCaptions[CCastTelCrownWizardDlg::kPageCount] = {325, 326, 330, 334, 333, 348, 351};

// The value starts at 0, so a field that GetDlgItemFloat leaves unwritten counts as 0 instead of
// an undefined number.
float FieldValue(const CQNLDialog& dialog, int id)
{
    float value = 0;
    dialog.GetDlgItemFloat(id, value);
    return value;
}

// The virtual key of an accelerator without modifier keys ("F6", "T", "Up"), 0 for the others:
// the dialog sees the key alone.
unsigned PlainAcceleratorKey(const std::string& keys)
{
    if (keys.find('+') != std::string::npos)
        return 0;
    // For digits and capital letters the Windows virtual key code equals the character code, so
    // "T" gives 84.
    if (keys.size() == 1)
        return static_cast<unsigned char>(keys[0]);
    // "F6" gives VK_F1 + 6 - 1, that is 112 + 5 = 117, the code of VK_F6. The length limit admits
    // two digits, as in "F12".
    if (keys[0] == 'F' && keys.size() <= 3)
        return VK_F1 + static_cast<unsigned>(std::stoi(keys.substr(1))) - 1;
    if (keys == "Up")
        return VK_UP;
    if (keys == "Down")
        return VK_DOWN;
    if (keys == "Left")
        return VK_LEFT;
    if (keys == "Right")
        return VK_RIGHT;
    return 0;
}

} // namespace

// ---- Opening ----------------------------------------------------------------------------------------

bool CCastTelCrownWizardDlg::OnInitDialog()
{
    CInteractionDlg::OnInitDialog();
    DoDataExchange();
    if (m_pView)
        m_pView->m_OpenGLFunc.GetRotationPoint(m_SavedRotationPoint[0], m_SavedRotationPoint[1],
                                               m_SavedRotationPoint[2]);
    if (m_pApp)
        m_TelCrown.m_fAlignFactor = m_pApp->m_fAlignFactor;
    if (m_pDoc)
        m_pDoc->m_Undo.Begin(Text(342));
    const int result = m_pEditedObject ? InitEdit() : InitNew();
    // A negative result closes the wizard at once: the undo step begun above is cleared, and
    // neither the accelerators nor the first page are set up. The return value stays true on this
    // path as well.
    if (result < 0) {
        AfxMessageBox(Text(380), MB_OK);
        if (m_pDoc)
            m_pDoc->m_Undo.Clear();
        DestroyWindow();
        return true;
    }
    m_hAccel = &QnlAccelerators();
    ShowStep();
    return true;
}

// ---- Processing state ---------------------------------------------------------------------------------

void CCastTelCrownWizardDlg::BeginProcessing()
{
    if (m_pView)
        m_pView->SetCursorKind(2);
    if (m_pApp)
        m_pApp->SetStatusText(Text(204), 0);
}

// BeginProcessing and EndProcessing set fixed cursor kinds and texts and count nothing, so nested
// or repeated calls are allowed. NextReduction relies on this: it ends the state itself, and
// OnNext ends it again after success.
void CCastTelCrownWizardDlg::EndProcessing()
{
    if (m_pApp)
        m_pApp->SetStatusText(Text(201), 0);
    if (m_pView)
        m_pView->SetCursorKind(0);
}

void CCastTelCrownWizardDlg::FailPage(int stringId, const std::string& cause)
{
    // "Ready" before the message: the work has ended while the technician reads it.
    EndProcessing();
    std::string text = cause.empty() ? Text(stringId) : Text(stringId) + "\n" + cause;
    // The offer is made for a new construction, not for an edited object, and only if the cause
    // contains the redraw advice. The flag outlives the message: ShowStep keeps Back enabled on
    // page 0 while it is set, and OnBack then calls RedrawMarginLine there. On a later page Back
    // still steps back as usual.
    if (!m_pEditedObject && cause.find(kDrawMarginLineAgain) != std::string::npos) {
        m_bRedrawOffered = true;
        text += std::string(" ") + kBackRedraws;
        EnableDlgItem(IDC_TCW_BACK, true);
    }
    AfxMessageBox(text, MB_OK);
}

// Serves NextAnatomicCrown and NextFreeforming, whose cause is read from m_nAnatomicStep instead
// of m_FailedStep. kAnatomicDone gives an empty string, and FailPage then shows its page message
// alone.
std::string CCastTelCrownWizardDlg::AnatomicFailureCause() const
{
    const int step = m_TelCrown.m_nAnatomicStep;
    if (step == CCastTelCrown::kAnatomicDone)
        return {};
    // Use kDrawMarginLineAgain itself here, not a reworded copy: FailPage searches the finished
    // text for it to decide on the redraw offer.
    const char* advice = CCastTelCrown::AnatomicStepNeedsMarginLine(step)
                             ? kDrawMarginLineAgain
                             : "Move or scale the library tooth so that it covers the primary crown and reaches "
                               "down over the margin line.";
    return StepFailureCause(CCastTelCrown::AnatomicStepName(step), advice);
}

std::string CCastTelCrownWizardDlg::StepFailureCause(const std::string& step, const std::string& advice)
{
    // An unnamed step yields no cause at all, advice included. A step A with the advice B reads:
    // The step "A" failed. B
    return step.empty() ? std::string() : StrFormat("The step \"%s\" failed. %s", step.c_str(), advice.c_str());
}

std::string CCastTelCrownWizardDlg::PageFailureCause() const
{
    // The fields the technician sets on the page, as their labels read.
    const char* fields = "";
    switch (m_nPage) {
    case 0:
        fields = "the spacing \"Occlusal Surface\", \"Transitional Area\", \"Lateral Surface\" or \"Additional "
                 "Spacing\"";
        break;
    case 1:
    case 2:
        fields = "the thickness \"General\" or \"Margin Line Area\" or the area limit \"Height\"";
        break;
    case 3:
        fields = "the band's \"Height\", \"Width\" or \"Angle\"";
        break;
    case 5:
        fields = m_bAreaReduction ? "the area (Define Area) or its \"Depth\""
                                  : "the reduction \"Occlusal\", \"Labial\", \"Lingual\", \"Mesial\" or \"Distal\"";
        break;
    default:
        break;
    }
    // The redraw advice is the default, and it also stays when the remedy is kRemedyPageValues on
    // a page without fields, such as page 4 or 6. The zone line remedy replaces it whatever the
    // page; a gap of 0.25 is named there as 0.250 mm, and a gap of 0 or less leaves the hint about
    // the limit out.
    std::string advice = kDrawMarginLineAgain;
    if (m_TelCrown.m_nFailedStepRemedy == CCastTelCrown::kRemedyPageValues && *fields)
        advice = StrFormat("Change %s on this page.", fields);
    else if (m_TelCrown.m_nFailedStepRemedy == CCastTelCrown::kRemedyZoneLines)
        advice = m_TelCrown.m_fZoneGap > 0
                     ? StrFormat("Move the zone lines with the area limits \"Occlusal\" and \"Lateral\" (a "
                                 "\"Lateral\" below %.3f mm keeps the lateral line off the occlusal line), or "
                                 "draw the margin line again, round the neck of the tooth.",
                                 m_TelCrown.m_fZoneGap)
                     : "Move the zone lines with the area limits \"Occlusal\" and \"Lateral\", or draw the margin "
                       "line again, round the neck of the tooth.";
    return StepFailureCause(m_TelCrown.m_FailedStep, advice);
}

// ---- Next per page -----------------------------------------------------------------------------------

bool CCastTelCrownWizardDlg::NextInnerSurface()
{
    // The two halves of this handler are guarded separately: if OffsetZoneLine fails, the inner
    // crown stays in the scene and the next attempt computes just the line. The meshes stay in
    // unique_ptr until the calculation succeeds, so a failure frees them.
    if (!m_pInnerCrown) {
        auto inner = std::make_unique<CObjTriMesh>();
        auto cap = std::make_unique<CObjTriMesh>();
        if (m_TelCrown.CreateInnerCrown(&m_UpperPart, m_pZoneLine1, m_pZoneLine2,
                                        FieldValue(*this, IDC_CROWN_SPACING_LATERAL),
                                        FieldValue(*this, IDC_CROWN_SPACING_TRANSITIONAL),
                                        FieldValue(*this, IDC_CROWN_SPACING_OCCLUSAL),
                                        FieldValue(*this, IDC_CROWN_SPACING_ADDITIONAL), inner.get(), cap.get()) != 0) {
            FailPage(329, PageFailureCause());
            return false;
        }
        m_pInnerCrown = AddMeshObject(inner.release(), "InnerCrown", "Defined", kInnerColour, CQNLObject::kTransparent);
        m_pDrawCap = AddMeshObject(cap.release(), "DrawCap", "Calculated", m_pModel ? m_pModel->GetColor() : kInnerColour,
                                   m_pModel ? m_pModel->GetDisplayMode() : -1);
        m_InnerCrownCopy = *m_pInnerCrown;
        GridAtEdgeLength(*m_pInnerCrown);
    }
    if (!m_pWallAreaLine) {
        CObjPtCloud line;
        if (m_TelCrown.OffsetZoneLine(m_pInnerCrown, m_pMarginLine, FieldValue(*this, IDC_TCW_WALL_HEIGHT), &line) != 0) {
            FailPage(329, PageFailureCause());
            return false;
        }
        m_pWallAreaLine = AddLineObject(line, "", "", kLineColour);
        m_cpcWallAreaLimit.Attach(m_pWallAreaLine, m_pInnerCrown, true);
        m_cpcWallAreaLimit.SetCurve(m_pWallAreaLine, true);
    }
    return true;
}

bool CCastTelCrownWizardDlg::NextMinimumWall()
{
    // m_CrownBorder goes on from here to both variants of the outer crown, m_MinWallDistances to
    // the offset one, so this step has to precede page 2. The offset area line is made here
    // although page 2 shows it, because OffsetCrown needs it as input when that page is left.
    if (!m_pMinWall) {
        auto wall = std::make_unique<CObjTriMesh>();
        if (m_TelCrown.MinimumWallThickness(m_pInnerCrown, m_pWallAreaLine, FieldValue(*this, IDC_TCW_WALL_GENERAL),
                                           FieldValue(*this, IDC_TCW_WALL_MARGIN), m_MinWallDistances, &m_CrownBorder,
                                           wall.get()) != 0) {
            FailPage(331, PageFailureCause());
            return false;
        }
        AddMinimumWall(wall.release());
    }
    if (!m_pOffsetAreaLine) {
        CObjPtCloud line;
        if (m_TelCrown.OffsetZoneLine(m_pInnerCrown, m_pMarginLine, FieldValue(*this, IDC_TCW_OFFSET_HEIGHT), &line) !=
            0) {
            FailPage(331, PageFailureCause());
            return false;
        }
        m_pOffsetAreaLine = AddLineObject(line, "", "", kLineColour);
        m_cpcOffsetAreaLimit.Attach(m_pOffsetAreaLine, m_pInnerCrown, true);
        m_cpcOffsetAreaLimit.SetCurve(m_pOffsetAreaLine, true);
    }
    return true;
}

bool CCastTelCrownWizardDlg::NextAnatomicCrown()
{
    if (!m_pOuterCrown) {
        auto crown = std::make_unique<CObjTriMesh>();
        // A missing library crown fails like a calculation error; the short circuit keeps the null
        // pointer out of CreateAnatomicCrown.
        if (!m_pLibraryCrown ||
            m_TelCrown.CreateAnatomicCrown(m_pInnerCrown, m_pLibraryCrown, &m_CrownBorder, crown.get()) != 0) {
            FailPage(341, AnatomicFailureCause());
            return false;
        }
        GridAtEdgeLength(*crown);
        CObjPtCloud& margin = m_TelCrown.m_OffsetMarginCurve;
        // A mean point distance needs at least two points, so shorter curves get no grid. A mean
        // distance of 0.2 gives a grid size of 0.6.
        if (margin.GetNumPoints() > 1) {
            margin.CalcBoundingBox();
            margin.UpdateGrid(3.0f * margin.GetAvgPointDistance());
        }
        // The untouched crown is the first history entry, and the position becomes 1, one past the
        // entry in use. The copy has to be taken before release() hands the mesh over. With
        // nothing before or after this entry, both buttons start disabled.
        m_FreeformHistory.assign(1, *crown);
        m_nHistoryPos = static_cast<int>(m_FreeformHistory.size());
        EnableDlgItem(IDC_TCW_UNDO, false);
        EnableDlgItem(IDC_TCW_REDO, false);
        m_pOuterCrown = AddMeshObject(crown.release(), "Outer Crown", "CastConstCrown", kCrownColour, -1);
    }
    ShowAntagonistHelp();
    ++m_nPage; // and once more by the common ending: page 4
    return true;
}

// m_RawOffset links the two halves: OffsetCrown receives it along with the crown, the band is
// built from it, and the control points of the band line attach to it, not to the outer crown.
// MergeLingualBand gets it again on page 3, so it has to stay unchanged as long as the band is in
// use.
bool CCastTelCrownWizardDlg::NextOffsetCrown()
{
    if (!m_pOuterCrown) {
        auto crown = std::make_unique<CObjTriMesh>();
        if (m_TelCrown.OffsetCrown(m_pInnerCrown, m_pOffsetAreaLine, FieldValue(*this, IDC_TCW_OFFSET_GENERAL),
                                   FieldValue(*this, IDC_TCW_OFFSET_MARGIN), m_MinWallDistances, &m_CrownBorder,
                                   &m_RawOffset, crown.get()) != 0) {
            FailPage(332, PageFailureCause());
            return false;
        }
        m_pOuterCrown = AddMeshObject(crown.release(), "Outer Crown", "CastConstCrown", kCrownColour, -1);
    }
    if (!m_pLingualBand) {
        CObjPtCloud top;
        auto band = std::make_unique<CObjTriMesh>();
        // The band angle is entered in degrees and passed in radians: 45 becomes about 0.785.
        if (m_TelCrown.CreateLingualBand(&m_RawOffset, &m_CrownBorder, FieldValue(*this, IDC_TCW_BAND_WIDTH),
                                         FieldValue(*this, IDC_TCW_BAND_ANGLE) * kDegrees,
                                         FieldValue(*this, IDC_TCW_BAND_HEIGHT), &top, band.get()) != 0) {
            FailPage(335, PageFailureCause());
            return false;
        }
        m_pBandLine = AddLineObject(top, "", "", kLineColour);
        GridAtEdgeLength(m_RawOffset);
        m_cpcBandLine.Attach(m_pBandLine, &m_RawOffset, true);
        m_cpcBandLine.SetCurve(m_pBandLine, true);
        m_pLingualBand = AddMeshObject(band.release(), "Lingual Band", "CastConstCrown", kCrownColour, -1);
    }
    if (m_pApp && m_pApp->m_nOcclusionPlot == 0)
        SetOcclusionState(kOcclusionOff);
    return true;
}

bool CCastTelCrownWizardDlg::NextFreeforming()
{
    if (m_pFreeFormedCrown)
        return true;
    // Works on a copy, so the crown of page 4 keeps its shape when the user comes back.
    auto crown = std::make_unique<CObjTriMesh>(*m_pOuterCrown);
    if (m_TelCrown.EnsureWallThickness(crown.get(), &m_TelCrown.m_WallMesh) != 0) {
        FailPage(345, AnatomicFailureCause());
        return false;
    }
    // The labels have to be set before KeepLabelledTriangles reads the crown. Its output,
    // m_ReductionSurface, is the mesh that both kinds of reduction on page 5 start from.
    m_TelCrown.LabelCrownVertices(crown.get(), &m_TelCrown.m_JoinVertices, &m_TelCrown.m_OffsetMarginCurve,
                                  m_pOuterCrown);
    KeepLabelledTriangles(crown.get(), &m_ReductionSurface);
    m_pFreeFormedCrown = AddMeshObject(crown.release(), "FreeFormedCrown", "CastConstCrown", kCrownColour, -1);
    return true;
}

bool CCastTelCrownWizardDlg::NextReduction()
{
    if (m_pReducedCrown)
        return true;
    auto reduced = std::make_unique<CObjTriMesh>();
    BeginProcessing();
    int result = 0;
    bool computed = true;
    if (m_bAreaReduction) {
        // A depth of -1 stands for the checked maximum depth box; the entered value is then
        // ignored.
        const float depth = IsDlgButtonChecked(IDC_TCW_MAX_DEPTH) ? -1.0f : FieldValue(*this, IDC_TCW_DEPTH);
        if (m_pRedArea) {
            result = m_TelCrown.PartialReduction(&m_ReductionSurface, reduced.get(), &m_ReductionRegion, depth);
        } else {
            *reduced = *m_pFreeFormedCrown;
            // Without a defined area the free-formed crown passes through unreduced. The result
            // stays 0, so the step succeeds, but no TranspaHull is added below.
            computed = false;
        }
    } else {
        // FullReduction takes labial last, after occlusal, lingual, mesial and distal, whereas the
        // control list has it second. The values are all floats, so a swapped pair would compile
        // unnoticed.
        result = m_TelCrown.FullReduction(
            &m_ReductionSurface, reduced.get(), FieldValue(*this, IDC_TCW_RED_OCCLUSAL),
            FieldValue(*this, IDC_TCW_RED_LINGUAL), FieldValue(*this, IDC_TCW_RED_MESIAL),
            FieldValue(*this, IDC_TCW_RED_DISTAL), FieldValue(*this, IDC_TCW_RED_LABIAL));
    }
    EndProcessing();
    if (result != 0) {
        FailPage(347, PageFailureCause());
        return false;
    }
    m_pReducedCrown = AddMeshObject(reduced.release(), "ReducedCrown", "CastConstCrown", kCrownColour, -1);
    if (computed)
        m_pTranspaHull = AddMeshObject(new CObjTriMesh(m_ReductionSurface), "TranspaHull", "CastConstCrown",
                                       kCrownColour, CQNLObject::kTransparent);
    return true;
}

bool CCastTelCrownWizardDlg::NextFinalCrown()
{
    auto final = std::make_unique<CObjTriMesh>();
    // Starts as a failure, so a missing inner crown, band or reduced crown ends in FailPage
    // without a separate test. Unlike in the other handlers, only negative results count as
    // failures here.
    int result = -1;
    if (m_nPage == 3) {
        if (m_bBandSkipped) {
            result = m_TelCrown.SubtractMesh(&m_LowerPart, m_pOuterCrown, final.get());
        } else if (m_pInnerCrown && m_pLingualBand) {
            // MergeLingualBand receives a copy, so the inner crown in the scene stays unchanged
            // whatever the merge does to its argument.
            CObjTriMesh innerCopy(*m_pInnerCrown);
            result = m_TelCrown.MergeLingualBand(&m_LowerPart, &innerCopy, &m_RawOffset, m_pLingualBand, final.get());
        }
    } else if (m_pReducedCrown) {
        result = m_TelCrown.SubtractMesh(&m_LowerPart, m_pReducedCrown, final.get());
    }
    if (result < 0) {
        FailPage(m_nPage == 3 ? 332 : 341, PageFailureCause());
        return false;
    }
    // The result leaves the unique_ptr for m_pFinalCrown. Page -1 is set before Finish so that
    // OnNext, OnBack and ShowStep return at once if anything calls them while the wizard closes.
    m_pFinalCrown = final.release();
    m_nPage = -1;
    EndProcessing();
    Finish();
    return true;
}

void CCastTelCrownWizardDlg::OnNext()
{
    if (m_nPage < 0)
        return;
    CQNLWaitCursor wait;
    BeginProcessing();
    bool done = false;
    switch (m_nPage) {
    case 0:
        done = m_bZonesValid && NextInnerSurface();
        break;
    case 1:
        done = NextMinimumWall();
        break;
    case 2:
        done = m_bAnatomic ? NextAnatomicCrown() : NextOffsetCrown();
        break;
    case 3:
    case 6:
        NextFinalCrown(); // Finish closes the wizard; a failure stays on the page
        return;
    case 4:
        done = NextFreeforming();
        break;
    case 5:
        done = NextReduction();
        break;
    default:
        break;
    }
    if (!done)
        return;
    EndProcessing();
    ++m_nPage;
    ShowStep();
}

void CCastTelCrownWizardDlg::OnBack()
{
    if (m_nPage == 0 && m_bRedrawOffered) {
        RedrawMarginLine();
        return;
    }
    if (m_nPage <= 0)
        return;
    if (m_nPage == 2 && m_bAnatomic)
        ShowAntagonistHelp();
    // Page 4 follows page 2 in the anatomic path, so Back skips page 3, the mirror of the extra
    // increment in NextAnatomicCrown. The others go back by one: 6 to 5, 5 to 4, 3 to 2.
    // Calculated objects are not deleted here, which lets Next reuse them.
    m_nPage = m_nPage == 4 ? 2 : m_nPage - 1;
    ShowStep();
}

void CCastTelCrownWizardDlg::StepBack()
{
    // Page Up comes this way, so the key obeys the disabled state of the Back button, which OnBack
    // itself does not look at.
    if (IsDlgItemEnabled(IDC_TCW_BACK))
        OnBack();
}

// ---- Page layout -------------------------------------------------------------------------------------

const std::vector<int>& CCastTelCrownWizardDlg::GroupControls(ControlGroup group)
{
    static const std::vector<int> anatomic = {IDC_TCW_TOOTH_GROUP,  IDC_TCW_LIBRARY_LABEL, IDC_TCW_LIBRARY,
                                              IDC_TCW_TOOTH_LABEL,  IDC_TCW_TOOTH,         IDC_TCW_ADJUST_GROUP,
                                              IDC_TCW_AXIS_BUCCAL,  IDC_TCW_AXIS_MESIAL,   IDC_TCW_AXIS_OCCLUSAL,
                                              IDC_TCW_AXIS_FREE};
    static const std::vector<int> offset = {
        IDC_TCW_OFFSET_GROUP,      IDC_TCW_OFFSET_GENERAL_LABEL, IDC_TCW_OFFSET_GENERAL,       IDC_TCW_OFFSET_MM1,
        IDC_TCW_OFFSET_MARGIN_LABEL, IDC_TCW_OFFSET_MARGIN,      IDC_TCW_OFFSET_MM2,           IDC_TCW_OFFSET_AREA_GROUP,
        IDC_TCW_OFFSET_HEIGHT_LABEL, IDC_TCW_OFFSET_HEIGHT_SLIDER, IDC_TCW_OFFSET_HEIGHT,      IDC_TCW_OFFSET_HEIGHT_MM};
    static const std::vector<int> partial = {IDC_TCW_PARTIAL_GROUP, IDC_TCW_DEPTH_LABEL,     IDC_TCW_DEPTH_MM,
                                             IDC_TCW_MAX_DEPTH_LABEL, IDC_TCW_DEFINE_AREA,   IDC_TCW_DEPTH,
                                             IDC_TCW_MAX_DEPTH};
    static const std::vector<int> full = {
        IDC_TCW_FULL_GROUP,     IDC_TCW_RED_OCCLUSAL_LABEL, IDC_TCW_RED_OCCLUSAL_MM,  IDC_TCW_RED_LABIAL_LABEL,
        IDC_TCW_RED_LABIAL_MM,  IDC_TCW_RED_LINGUAL_LABEL,  IDC_TCW_RED_LINGUAL_MM,   IDC_TCW_RED_MESIAL_LABEL,
        IDC_TCW_RED_MESIAL_MM,  IDC_TCW_RED_DISTAL_LABEL,   IDC_TCW_RED_DISTAL_MM,    IDC_TCW_RED_OCCLUSAL,
        IDC_TCW_RED_LABIAL,     IDC_TCW_RED_LINGUAL,        IDC_TCW_RED_MESIAL,       IDC_TCW_RED_DISTAL};
    switch (group) {
    case kAnatomicControls:
        return anatomic;
    case kOffsetControls:
        return offset;
    case kPartialControls:
        return partial;
    default:
        return full;
    }
}

// Pages 2 and 5 list their tab plus both alternative groups. That suits hiding a whole page, but
// showing one needs a choice between the groups, so ShowStep handles these two pages separately. A
// page outside 0 to kPageCount - 1 gives the empty list.
const std::vector<int>& CCastTelCrownWizardDlg::PageControls(int page)
{
    static const std::vector<std::vector<int>> pages = [] {
        std::vector<std::vector<int>> p(kPageCount);
        p[0] = {IDC_TCW_SPACING_GROUP,        IDC_TCW_OCCLUSAL_LABEL,      IDC_CROWN_SPACING_OCCLUSAL,
                IDC_TCW_SPACING_MM1,          IDC_TCW_TRANSITIONAL_LABEL,  IDC_CROWN_SPACING_TRANSITIONAL,
                IDC_TCW_SPACING_MM2,          IDC_TCW_LATERAL_LABEL,       IDC_CROWN_SPACING_LATERAL,
                IDC_TCW_SPACING_MM3,          IDC_TCW_ADDITIONAL_LABEL,    IDC_CROWN_SPACING_ADDITIONAL,
                IDC_TCW_SPACING_MM4,          IDC_TCW_LIMITS_GROUP,        IDC_TCW_OCCLUSAL_LIMIT_LABEL,
                IDC_CROWN_OCCLUSAL_SLIDER,    IDC_CROWN_OCCLUSAL_LIMIT,    IDC_TCW_LIMIT_MM1,
                IDC_TCW_LATERAL_LIMIT_LABEL,  IDC_CROWN_LATERAL_SLIDER,    IDC_CROWN_LATERAL_LIMIT,
                IDC_TCW_LIMIT_MM2};
        p[1] = {IDC_TCW_WALL_GROUP,      IDC_TCW_WALL_GENERAL_LABEL, IDC_TCW_WALL_GENERAL, IDC_TCW_WALL_MM1,
                IDC_TCW_WALL_MARGIN_LABEL, IDC_TCW_WALL_MARGIN,      IDC_TCW_WALL_MM2,     IDC_TCW_WALL_AREA_GROUP,
                IDC_TCW_WALL_HEIGHT_LABEL, IDC_TCW_WALL_HEIGHT_SLIDER, IDC_TCW_WALL_HEIGHT, IDC_TCW_WALL_HEIGHT_MM};
        p[2] = {IDC_TCW_OUTER_TAB};
        for (const ControlGroup g : {kAnatomicControls, kOffsetControls})
            p[2].insert(p[2].end(), GroupControls(g).begin(), GroupControls(g).end());
        p[3] = BandControls();
        p[4] = {IDC_TCW_REGION_GROUP, IDC_TCW_REGION_CUSPS, IDC_TCW_REGION_PARTS, IDC_TCW_REGION_COMPLETE,
                IDC_TCW_UNDO,         IDC_TCW_REDO};
        p[5] = {IDC_TCW_REDUCTION_TAB};
        for (const ControlGroup g : {kPartialControls, kFullControls})
            p[5].insert(p[5].end(), GroupControls(g).begin(), GroupControls(g).end());
        return p;
    }();
    static const std::vector<int> none;
    return page >= 0 && page < kPageCount ? pages[page] : none;
}

void CCastTelCrownWizardDlg::ShowControls(const std::vector<int>& ids, bool show)
{
    for (const int id : ids)
        ShowDlgItem(id, show);
}

void CCastTelCrownWizardDlg::ShowStep()
{
    if (m_nPage < 0 || m_nPage >= kPageCount)
        return;
    SetWindowText(Text(kCaptions[m_nPage]));
    EnableDlgItem(IDC_TCW_BACK, m_nPage != 0 || m_bRedrawOffered);
    // Next is locked in two cases: page 0 without valid zones, and page 2 in anatomic mode without
    // a library crown. PreTranslateKey reads this state for Page Down.
    EnableDlgItem(IDC_TCW_NEXT, !(m_nPage == 0 && !m_bZonesValid) && !(m_nPage == 2 && m_bAnatomic && !m_pLibraryCrown));
    // Pages 0, 1 and 4 leave the caption and icons as they are. This works because Back leads from
    // page 3 to 2 and from page 6 to 5, where the look of a last page is replaced before any of
    // those three is reached.
    if (m_nPage == 2 || m_nPage == 5 || m_nPage == 3 || m_nPage == 6) {
        const bool last = m_nPage == 3 || m_nPage == 6;
        SetDlgItemText(IDC_TCW_NEXT, Text(last ? 336 : 337));
        m_btnNext.m_nIconId = last ? 560 : 545;
        m_btnNext.m_nDisabledIconId = last ? 561 : 547;
        m_btnNext.m_nIconWidth = m_btnNext.m_nIconHeight = 16;
        m_btnNext.Invalidate();
    }
    // The other pages are hidden first, so that a control listed for two pages would still end up
    // visible.
    for (int page = 0; page < kPageCount; ++page)
        if (page != m_nPage)
            ShowControls(PageControls(page), false);
    switch (m_nPage) {
    case 0:
        ShowControls(PageControls(0), true);
        GotoDlgCtrl(IDC_CROWN_SPACING_OCCLUSAL);
        break;
    case 1:
        ShowControls(PageControls(1), true);
        break;
    case 2:
        ShowDlgItem(IDC_TCW_OUTER_TAB, true);
        // One group is shown and the other hidden explicitly, because the loop above spares the
        // current page and would leave the group of the other mode visible after a change.
        ShowControls(GroupControls(kAnatomicControls), m_bAnatomic);
        ShowControls(GroupControls(kOffsetControls), !m_bAnatomic);
        if (m_bAnatomic)
            ShowToothHelp();
        break;
    case 3:
        ShowControls(PageControls(3), true);
        for (const int id : BandControls())
            EnableDlgItem(id, !m_bBandSkipped);
        GotoDlgCtrl(IDC_TCW_SKIP);
        break;
    case 4:
        ShowControls(PageControls(4), true);
        break;
    case 5:
        ShowDlgItem(IDC_TCW_REDUCTION_TAB, true);
        ShowReductionMode();
        if (m_bAreaReduction) {
            SetTimer(kPageTimer, 100);
            m_nTimer = kPageTimer;
        }
        GotoDlgCtrl(IDC_TCW_DEFINE_AREA);
        break;
    default:
        break;
    }
    ShowStepObjects();
    for (CIconButton* button : {&m_btnBack, &m_btnNext, &m_btnSkip, &m_btnUndo, &m_btnRedo, &m_btnDefineArea})
        button->Invalidate();
    UpdateViews();
}

void CCastTelCrownWizardDlg::ShowStepObjects()
{
    if (m_pMonitor)
        m_pMonitor->LogFormat("SH-Cnt: %d\n", m_nPage);
    const auto hide = [](std::initializer_list<CQNLObject*> objects) {
        for (CQNLObject* o : objects)
            ShowObject(o, false);
    };
    const auto show = [](std::initializer_list<CQNLObject*> objects) {
        for (CQNLObject* o : objects)
            ShowObject(o, true);
    };
    const auto plot = [this](std::initializer_list<CObjTriMesh*> meshes) {
        m_PlotMeshes.clear();
        // Null meshes are dropped because ShowPlotOnMeshes and ClearPlotFlags dereference each
        // entry.
        for (CObjTriMesh* m : meshes)
            if (m)
                m_PlotMeshes.push_back(m);
    };
    // The cases name what to hide as well as what to show, because a page can be reached from
    // either side: page 4 hides the library crown of page 2 and also the free-formed crown of page
    // 5.
    switch (m_nPage) {
    case 0:
        hide({m_pInnerCrown, m_pDrawCap, m_pMinWall, m_pWallAreaLine});
        if (m_bZonesValid)
            show({m_pZoneLine1, m_pZoneLine2});
        return;
    case 1:
        if (m_bZonesValid)
            hide({m_pZoneLine1, m_pZoneLine2});
        hide({m_pMinWall, m_pOffsetAreaLine, m_pLibraryCrown});
        show({m_pInnerCrown, m_pDrawCap, m_pWallAreaLine});
        return;
    case 2:
        hide({m_pWallAreaLine, m_pOuterCrown, m_pBandLine, m_pLingualBand, m_pFreeFormedCrown});
        show({m_pDrawCap});
        if (m_bAnatomic) {
            hide({m_pOffsetAreaLine, m_pInnerCrown});
            show({m_pLibraryCrown, m_pMinWall});
            plot({m_pLibraryCrown});
        } else {
            hide({m_pLibraryCrown, m_pMinWall});
            show({m_pOffsetAreaLine, m_pInnerCrown});
            // The offset variant of page 2 names no meshes to plot and returns before the
            // colouring at the end, as pages 0 and 1 do.
            return;
        }
        break;
    case 3:
        hide({m_pInnerCrown, m_pOffsetAreaLine, m_pLibraryCrown, m_pMinWall, m_pDrawCap});
        show({m_pOuterCrown});
        if (!m_bBandSkipped)
            show({m_pBandLine, m_pLingualBand});
        plot({m_pOuterCrown, m_pLingualBand});
        break;
    case 4:
        hide({m_pInnerCrown, m_pOffsetAreaLine, m_pLibraryCrown, m_pFreeFormedCrown, m_pRedArea, m_pReductionLine});
        show({m_pOuterCrown, m_pMinWall, m_pDrawCap});
        plot({m_pOuterCrown});
        break;
    case 5:
        hide({m_pOuterCrown, m_pMinWall, m_pReducedCrown, m_pTranspaHull});
        show({m_pFreeFormedCrown});
        if (m_bAreaReduction)
            show({m_pRedArea, m_pReductionLine});
        plot({m_pFreeFormedCrown});
        break;
    case 6:
        hide({m_pFreeFormedCrown, m_pRedArea, m_pReductionLine});
        show({m_pReducedCrown, m_pTranspaHull});
        plot({m_pReducedCrown});
        break;
    default:
        return;
    }
    if (m_bOcclusionDisplay)
        ShowPlotOnMeshes();
    else
        ClearPlotFlags();
}

// ---- Keys -------------------------------------------------------------------------------------------

bool CCastTelCrownWizardDlg::PreTranslateKey(unsigned key)
{
    // The program's accelerators work while the wizard has the focus.
    if (m_hAccel)
        for (const CQNLAccelerator& accelerator : *m_hAccel)
            if (PlainAcceleratorKey(accelerator.keys) == key) {
                // Accelerators come first, so one bound to a plain key such as "I" would take it
                // from the cases below. A match is consumed even if there is no main frame to
                // receive the command.
                if (CMainFrame* frame = QnlMainFrame())
                    frame->OnCommand(accelerator.id);
                return true;
            }
    switch (key) {
    // Enter is consumed even when CycleAntagonist has nothing to step, so it does not reach the
    // base class.
    case VK_RETURN:
        CycleAntagonist();
        return true;
    case VK_PRIOR:
        StepBack();
        return true;
    case VK_NEXT:
        // Page Down makes the check that StepBack makes for Page Up, since OnNext does not test
        // the button.
        if (IsDlgItemEnabled(IDC_TCW_NEXT))
            OnNext();
        return true;
    case VK_ESCAPE:
        // As the close box: the abort question, and on Yes the construction undone.
        OnCancel();
        return true;
    case VK_DELETE:
        DeleteHotControlPoint();
        return true;
    case 'I':
        ToggleHelpText();
        return true;
    default:
        return CInteractionDlg::PreTranslateKey(key);
    }
}
