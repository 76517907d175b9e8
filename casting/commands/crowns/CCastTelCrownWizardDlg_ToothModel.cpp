// The wizard's outer-surface mode tab, the library and tooth lists that place "Library Crown",
// the answer of the curve-definition dialog after "Define Area", the mouse and keys of the view,
// the occlusion display switch and the hints of pages 2 and after.
#include <array>
#include <memory>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "app/view/CQNLView.h"
#include "casting/archive/CCastLibraryFiles.h"
#include "casting/commands/crowns/CCastTelCrownWizardDlg.h"
#include "casting/commands/common/CastCurveEditors.h"
#include "casting/commands/common/CastFailureMessage.h"
#include "platform/CQNLUserInterface.h"
#include "platform/CQNLViewHost.h"
#include "platform/QnlVirtualKeys.h"
#include "platform/StrFormat.h"

namespace {

// The turn (degrees, clockwise seen from +Z) of each tooth of the "Tooth:" list when it is put
// over the primary crown, in the list's order 11-17, 21-27, 31-37, 41-47.
constexpr std::array<int, 28> kToothAngles = {0,  0, -20, -40, -60, -60, -70, 0,  0, 20, 40, 60, 60, 70,
                                              0,  0, -20, -40, -60, -60, -70, 0,  0, 20, 40, 60, 60, 70};
// Turns degrees into radians: a band angle of 30 becomes about 0.5236 before OnMouseMove hands it
// to UpdateBandShape.
constexpr float kDegrees = 3.1415927f / 180.0f;
constexpr unsigned kKeyI = 73;

} // namespace

// ---- Hints ---------------------------------------------------------------------------------------

void CCastTelCrownWizardDlg::SetHint(int stringId)
{
    // A string id of 0 means no hint: an empty text is sent, which wipes the previous one.
    if (m_pApp)
        m_pApp->SetStatusText(stringId ? Text(stringId) : std::string(), 1);
}

void CCastTelCrownWizardDlg::SetOcclusionState(int state)
{
    if (m_pApp)
        m_pApp->m_nOcclusionPlot = state;
}

void CCastTelCrownWizardDlg::FocusView()
{
    // Called after a list choice, because the keyboard focus would otherwise stay in the list and
    // OnKeyDown would not get the next keys.
    if (m_pView && m_pView->GetHost())
        m_pView->GetHost()->SetFocus();
}

// Does nothing until a library tooth exists, so the hint, the help lines and the interaction state
// then stay as they were.
void CCastTelCrownWizardDlg::ShowToothHelp()
{
    if (!m_pLibraryCrown)
        return;
    SetHint(m_bOcclusionDisplay ? 247 : 197);
    m_HelpTexts.clear();
    if (m_bOcclusionDisplay)
        m_HelpTexts.push_back(Text(244));
    m_HelpTexts.push_back(Text(245));
    m_HelpTexts.push_back(Text(246));
    // The mouse now moves the tooth (OnDrag, OnRightDrag); SHIFT gives it back to the camera.
    if (m_pView)
        m_pView->SetInteractionState(CQNLView::kStateManipulation);
}

void CCastTelCrownWizardDlg::ShowAntagonistHelp()
{
    m_HelpTexts.clear();
    if (m_bOcclusionDisplay)
        m_HelpTexts.push_back(Text(244));
    SetHint(m_bOcclusionDisplay ? 251 : 0);
    // Counterpart of the SetInteractionState call in ShowToothHelp: without a tooth to move, the
    // mouse must not stay in the manipulation state.
    if (m_pView)
        m_pView->EndInteractionState(true);
}

// ---- Outer surface mode and tooth lists ------------------------------------------------------------

void CCastTelCrownWizardDlg::OnSelChangeToothModel()
{
    // While m_bLoading is set, the controls are being filled rather than changed by the user, so
    // later results are kept.
    if (!m_bLoading)
        InvalidateFrom(kOuterLevel);
    // Only tab 1 is the offset mode; any other answer, including -1 for no selection, counts as
    // anatomic.
    m_bAnatomic = m_tabOuterSurface.GetCurSel() != 1;
    ShowControls(GroupControls(kAnatomicControls), m_bAnatomic);
    ShowControls(GroupControls(kOffsetControls), !m_bAnatomic);
    ShowObject(m_pOffsetAreaLine, !m_bAnatomic);
    ShowObject(m_pInnerCrown, !m_bAnatomic);
    ShowObject(m_pLibraryCrown, m_bAnatomic);
    ShowObject(m_pMinWall, m_bAnatomic);
    if (m_bAnatomic) {
        // The anatomic mode can go on only with a loaded tooth, while the offset mode below needs
        // none and enables Next at once.
        EnableDlgItem(IDC_TCW_NEXT, m_pLibraryCrown != nullptr);
        ShowToothHelp();
        if (m_pLibraryCrown)
            m_PlotMeshes = {m_pLibraryCrown};
        if (m_bOcclusionDisplay)
            ShowPlotOnMeshes();
    } else {
        EnableDlgItem(IDC_TCW_NEXT, true);
        ShowAntagonistHelp();
    }
    m_btnNext.Invalidate();
    UpdateViews();
}

void CCastTelCrownWizardDlg::OnSelChangeLibrary()
{
    const int library = GetCurSel(IDC_TCW_LIBRARY);
    // Choosing the same entry again must stop here: going on would discard the later results and
    // reload the tooth, losing the user's scaling, turning and moving.
    if (library == m_nLibrary)
        return;
    if (!m_bLoading)
        InvalidateFrom(kOuterLevel);
    m_nLibrary = library;
    LoadLibraryCrown();
    FocusView();
}

void CCastTelCrownWizardDlg::OnSelChangeTooth()
{
    const int tooth = GetCurSel(IDC_TCW_TOOTH);
    if (tooth == m_nTooth)
        return;
    if (!m_bLoading)
        InvalidateFrom(kOuterLevel);
    // Must be stored before LoadLibraryCrown, which reads the member and not the list.
    m_nTooth = tooth;
    LoadLibraryCrown();
    FocusView();
}

// Loads the chosen tooth into one mesh object that is created on the first success and refilled on
// later choices. A failed load removes the object, so afterwards a non-null m_pLibraryCrown means
// a usable tooth.
void CCastTelCrownWizardDlg::LoadLibraryCrown()
{
    // Both lists need a selection, so a choice in one alone loads nothing and shows no message.
    // The tooth number also indexes kToothAngles, so that table and LibraryToothFiles must keep
    // the same length and order.
    if (m_nLibrary < 0 || m_nTooth < 0 || m_nTooth >= static_cast<int>(LibraryToothFiles.size()) || !m_pDoc)
        return;
    // Noted before the pointer is filled, because the help further down is set up only for a newly
    // created object.
    const bool created = m_pLibraryCrown == nullptr;
    if (created)
        m_pLibraryCrown = AddMeshObject(new CObjTriMesh, "Library Crown", "CastConstCrown", kCrownColour,
                                        CQNLObject::kGouraud);
    else
        m_pLibraryCrown->Clear();
    // For example, list index 2 is tooth 13 and gets -20 degrees; index 9 is tooth 23 and gets
    // +20.
    const size_t tooth = static_cast<size_t>(m_nTooth);
    // A negative result means failure, and the reason is then read from m_LibraryFault. The tests
    // of m_pLibraryCrown further down count on RemoveWorkObject setting the pointer to null.
    if (!m_pLibraryCrown ||
        m_TelCrown.LoadLibraryTooth(LibraryToothFiles[tooth], kToothAngles[tooth], &m_UpperPart, m_pLibraryCrown) < 0) {
        CastShowFailure(Text(340), m_TelCrown.m_LibraryFault);
        if (m_pLibraryCrown)
            RemoveWorkObject(m_pLibraryCrown);
    }
    EnableDlgItem(IDC_TCW_NEXT, m_pLibraryCrown != nullptr);
    if (created && m_pLibraryCrown)
        ShowToothHelp();
    // Only the value 0 is replaced, so an occlusion display that is already on survives a change
    // of tooth.
    if (m_pApp && m_pApp->m_nOcclusionPlot == 0)
        SetOcclusionState(kOcclusionOff);
    if (m_pLibraryCrown) {
        m_PlotMeshes = {m_pLibraryCrown};
        if (m_bOcclusionDisplay)
            ShowPlotOnMeshes();
    }
    UpdateViews();
}

// ---- Reduction area --------------------------------------------------------------------------------

void CCastTelCrownWizardDlg::OnLineDefined(int mode, bool accepted)
{
    // This step and the display state, placement and ShowWindow at the end also run after a
    // cancelled definition, so the dialog comes back either way.
    RegisterAgain();
    if (accepted && m_pDoc) {
        // The cast gives null both when no object has this name and when it is not a point cloud;
        // the test below treats both as a failure.
        m_pReductionLine = dynamic_cast<CObjPtCloud*>(m_pDoc->m_Objects.FindByName("TelCrownRedArea"));
        // Held by a unique_ptr so that a failed cut frees the mesh; release() gives it up only
        // when it becomes a work object.
        auto shown = std::make_unique<CObjTriMesh>();
        // The null test comes first, so CutUpperPart never gets a missing line. Here every result
        // other than 0 is a failure, unlike LoadLibraryTooth, where only negative ones are.
        if (!m_pReductionLine ||
            m_TelCrown.CutUpperPart(&m_ReductionSurface, m_pReductionLine, &m_ReductionRegion, shown.get()) != 0) {
            AfxMessageBox(Text(347), MB_OK);
            if (m_pReductionLine)
                RemoveWorkObject(m_pReductionLine);
        } else {
            m_pRedArea = AddMeshObject(shown.release(), "DrawRedArea", "", kRedAreaColour, CQNLObject::kGouraud);
        }
    }
    if (m_bOcclusionDisplay) {
        SetOcclusionState(kOcclusionOn);
        SetHint(251);
        m_HelpTexts = {Text(244)};
    } else {
        SetOcclusionState(kOcclusionOff);
    }
    UpdateViews();
    PlaceBesideView();
    ShowWindow(SW_SHOW);
}

// ---- Occlusion display switch ---------------------------------------------------------------------

void CCastTelCrownWizardDlg::RestoreAntagonistState()
{
    if (!m_pAntagonist)
        return;
    m_pAntagonist->SetVisible(m_nAntagonistVisible);
    m_pAntagonist->m_fTransparency = m_fAntagonistTransparency;
    m_pAntagonist->SetDisplayMode(m_nAntagonistDisplayMode);
}

void CCastTelCrownWizardDlg::ToggleAntagonist()
{
    // The "Occlusion Plot" command comes only while the document holds an antagonist.
    if (!m_pAntagonist)
        return;
    // Hint and help differ only where a library tooth can be moved. With the display on, that page
    // shows texts 244, 245 and 246; with it off, only the last two.
    const bool toothPage = m_nPage == 2 && m_bAnatomic;
    m_bOcclusionDisplay = !m_bOcclusionDisplay;
    m_HelpTexts.clear();
    if (m_bOcclusionDisplay) {
        SetOcclusionState(kOcclusionOn);
        ShowPlotOnMeshes();
        // The cycle restarts at 0 together with the hidden antagonist, so that the RETURN key
        // steps on from a known state.
        m_nAntagonistCycle = 0;
        m_pAntagonist->SetVisible(0);
        SetHint(toothPage ? 247 : 251);
        m_HelpTexts.push_back(Text(244));
    } else {
        SetOcclusionState(kOcclusionOff);
        ClearPlotFlags();
        RestoreAntagonistState();
        SetHint(toothPage ? 197 : 0);
    }
    if (toothPage) {
        m_HelpTexts.push_back(Text(245));
        m_HelpTexts.push_back(Text(246));
    }
    // OnMouseMove refreshes the label only while the display is on, so an old value would
    // otherwise stay drawn in the scene.
    m_strLabel.clear();
    UpdateViews();
}

// ---- Mouse and keys in the view ---------------------------------------------------------------------

void CCastTelCrownWizardDlg::OnMouseMove(int x, int y, unsigned flags)
{
    if (m_bOcclusionDisplay) {
        // With a button held the mouse is dragging, so the value is taken away instead of trailing
        // behind the cursor.
        if (flags & (MK_LBUTTON | MK_RBUTTON)) {
            m_strLabel.clear();
        } else {
            // A negative value means there is nothing to show at the cursor; 0.25 is shown as
            // "0.250".
            const float value = PickPlotValue(x, y);
            m_strLabel = value < 0 ? std::string() : StrFormat("%.3f", value);
            UpdateViews();
        }
    }
    switch (m_nPage) {
    case 0:
        if (m_bZonesValid)
            CastEditorsMouseMove({{m_cpcOcclusalLimit, m_nHotPoint, m_pZoneLine1},
                                  {m_cpcLateralLimit, m_nHotPoint2, m_pZoneLine2}},
                                 x, y, flags);
        break;
    case 1: CastEditorsMouseMove({{m_cpcWallAreaLimit, m_nHotPoint, m_pWallAreaLine}}, x, y, flags); break;
    case 2:
        if (!m_bAnatomic)
            CastEditorsMouseMove({{m_cpcOffsetAreaLimit, m_nHotPoint, m_pOffsetAreaLine}}, x, y, flags);
        break;
    case 3:
        if (m_bBandSkipped)
            break;
        // While the band line is corrected the band follows it at once.
        if (CastEditorsMouseMove({{m_cpcBandLine, m_nHotPoint, m_pBandLine}}, x, y, flags) && m_pBandLine &&
            m_pLingualBand) {
            m_TelCrown.UpdateBandShape(m_pBandLine, m_fBandWidth, m_fBandAngle * kDegrees, m_pLingualBand, true);
            if (m_bOcclusionDisplay)
                CalcAntagonistDistances(m_pLingualBand);
            UpdateViews();
        }
        break;
    case 4: FreeformMouseMove(x, y, flags); break;
    default: break;
    }
}

void CCastTelCrownWizardDlg::OnLButtonDown(int x, int y, unsigned flags)
{
    // r stays -1 when no editor is asked, for example on page 2 in anatomic mode, and then nothing
    // is invalidated.
    int level = -1, r = -1;
    switch (m_nPage) {
    case 0:
        if (m_bZonesValid)
            r = CastEditorsButtonDown({{m_cpcOcclusalLimit, m_nHotPoint, m_pZoneLine1},
                                       {m_cpcLateralLimit, m_nHotPoint2, m_pZoneLine2}});
        level = kInnerLevel;
        break;
    case 1:
        r = CastEditorsButtonDown({{m_cpcWallAreaLimit, m_nHotPoint, m_pWallAreaLine}});
        level = kWallLevel;
        break;
    case 2:
        if (!m_bAnatomic)
            r = CastEditorsButtonDown({{m_cpcOffsetAreaLimit, m_nHotPoint, m_pOffsetAreaLine}});
        level = kOuterLevel;
        break;
    case 3:
        if (!m_bBandSkipped)
            r = CastEditorsButtonDown({{m_cpcBandLine, m_nHotPoint, m_pBandLine}});
        level = kFreeformLevel;
        break;
    // Returns directly, since a freeform drag has no line whose correction would make later
    // results out of date.
    case 4: BeginFreeformDrag(flags); return;
    default: return;
    }
    // A correction begins: the results built on the line are out of date.
    if (r >= 0 && !m_bLoading)
        InvalidateFrom(level);
}

void CCastTelCrownWizardDlg::OnKeyDown(unsigned key, int repeat, unsigned flags)
{
    switch (key) {
    case VK_RETURN: CycleAntagonist(); break;
    case VK_PRIOR: StepBack(); break;
    case VK_NEXT:
        // PAGE DOWN obeys the state of the Next button, so the keyboard cannot pass a page whose
        // tooth has not been loaded.
        if (IsDlgItemEnabled(IDC_TCW_NEXT))
            OnNext();
        break;
    case VK_DELETE: DeleteHotControlPoint(); break;
    case kKeyI: ToggleHelpText(); break;
    case VK_ESCAPE: OnCancel(); break; // the abort question, as the close box asks it
    default: break;
    }
}
