// The 3-D modelling tool: opening, picks, the trackbars and edits, the wheel, the history
// buttons, OK and Cancel.
#include "tools/modelling/C3DModellingDlg.h"

#include <algorithm>
#include <cstdio>

#include "app/document/CQNLDoc.h"
#include "app/frame/CMainFrame.h"
#include "app/program/CQNLApp.h"
#include "objects/CObjTriMesh.h"
#include "platform/StrFormat.h"

namespace {
constexpr unsigned kControlKey = 8; // MK_CONTROL
constexpr int kSliderMax = 100;

// Converted values and wheel steps can land outside the trackbar, so both pass through here before
// they reach SetPos.
int ClampPosition(int position)
{
    return std::clamp(position, 0, kSliderMax);
}
} // namespace

// The trackbar handlers capture the id by value because the loop variable is gone by the time a
// handler runs. They share OnSliderChanged, which the mouse wheel calls as well.
C3DModellingDlg::C3DModellingDlg() : CInteractionDlg(IDD)
{
    m_nInteractionKind = 1;
    m_bWheelToView = true; // the wheel over the window acts as over the view
    for (int id : {int(IDC_M3_RADIUS_SLIDER), int(IDC_M3_MATERIAL_SLIDER), int(IDC_M3_TRANSITION_SLIDER)})
        OnSlider(id, [this, id](int pos) { OnSliderChanged(id, pos); });
    OnClicked(IDC_M3_SELECT, [this] { OnSelect(); });
    OnClicked(IDC_M3_UNDO, [this] { OnUndo(); });
    OnClicked(IDC_M3_REDO, [this] { OnRedo(); });
}

// ---- Trackbar scales ------------------------------------------------------------------------

int C3DModellingDlg::RadiusPosition(float radius) const
{
    // A zero maximum would divide by zero below. The bottom position stands for radius 0, the one
    // value such a range holds.
    if (m_fMaxRadius <= 0.0f)
        return kSliderMax;
    // With a maximum of 20, radius 2 gives 100 - 10 = position 90. The cast drops the fraction, so
    // a position is only an approximation of the value.
    return ClampPosition(static_cast<int>(100.0f - radius * 100.0f / m_fMaxRadius));
}

float C3DModellingDlg::RadiusAt(int position) const
{
    // Inverse of RadiusPosition: position 90 with a maximum of 20 gives 10 * 20 / 100 = 2. The
    // maximum must not be negative, since std::clamp needs ordered bounds.
    return std::clamp(static_cast<float>(100 - position) * m_fMaxRadius / 100.0f, 0.0f, m_fMaxRadius);
}

int C3DModellingDlg::MaterialPosition(float amount) const
{
    // Without a range the middle position is returned, the one that stands for amount 0.
    if (m_fMaxMaterial <= 0.0f)
        return kSliderMax / 2;
    // The range from -maximum to +maximum is spread over 100 steps, turned upside down. With a
    // maximum of 4, amount 1 gives 100 - 5 * 100 / 8 = 37.5, cut to 37.
    return ClampPosition(static_cast<int>(100.0f - (amount + m_fMaxMaterial) * 100.0f / (2.0f * m_fMaxMaterial)));
}

float C3DModellingDlg::MaterialAt(int position) const
{
    const float M = m_fMaxMaterial;
    // Position 0 gives +M, 50 gives 0 and 100 gives -M. Going through a position loses precision:
    // with M = 4, position 37 comes back as 1.04, not 1.
    return std::clamp(2.0f * M * static_cast<float>(100 - position) / 100.0f - M, -M, M);
}

// ---- Opening and closing ------------------------------------------------------------------

bool C3DModellingDlg::OnInitDialog()
{
    // The result may be null. The window still opens then, with an empty object list and an
    // averaging radius of 0.
    CObjTriMesh* working = m_Engine.PrepareModelling(m_pSourceMesh, m_BoundaryMeshes, m_fMaxMaterial);
    CInteractionDlg::OnInitDialog();
    m_Objects.clear();
    if (working)
        m_Objects.push_back(working);
    // The working mesh is drawn by the tool itself; its name label would sit over the patch.
    if (CMainFrame* frame = QnlMainFrame()) {
        frame->SetToolModeMiddlePick();
        frame->SetViewsExcludedLabel(working ? working->GetId() : -1);
    }
    m_nState = kNoPatch;

    for (int id : {int(IDC_M3_RADIUS_SLIDER), int(IDC_M3_MATERIAL_SLIDER), int(IDC_M3_TRANSITION_SLIDER)})
        SetRange(id, 0, kSliderMax);
    // The patch starts at a tenth of the maximum: 2 for a maximum of 20, which puts the trackbar
    // at 90.
    m_fRadius = m_fMaxRadius / 10.0f;
    m_fAmount = 0.0f;
    m_nTransition = 90;
    // Three average edge lengths; each start of modelling passes this to CalcDirection, so the
    // direction is tied to the mesh's resolution.
    m_fAveragingRadius = working ? 3.0f * working->GetAverageEdgeLength() : 0.0f;
    // The full range holds until a pick hands both limits to CalcCentreLimits.
    m_fLower = -m_fMaxMaterial;
    m_fUpper = m_fMaxMaterial;
    SetDlgItemText(IDC_M3_RADIUS, StrFormat("%.2f", m_fRadius));
    SetDlgItemText(IDC_M3_MATERIAL, StrFormat("%.2f", m_fAmount));
    SetDlgItemText(IDC_M3_TRANSITION, StrFormat("%d", m_nTransition));
    SetPos(IDC_M3_RADIUS_SLIDER, RadiusPosition(m_fRadius));
    SetPos(IDC_M3_MATERIAL_SLIDER, MaterialPosition(m_fAmount));
    SetPos(IDC_M3_TRANSITION_SLIDER, 100 - m_nTransition);

    // Select is left out of this list, since without a patch there is no value to change, nothing
    // to confirm and no step to go back to.
    EnableControls({IDOK, IDC_M3_SELECTION_GROUP, IDC_M3_MODELLING_GROUP, IDC_M3_MATERIAL_LABEL,
                    IDC_M3_TRANSITION_LABEL, IDC_M3_RADIUS_SLIDER, IDC_M3_MATERIAL_SLIDER, IDC_M3_TRANSITION_SLIDER,
                    IDC_M3_RADIUS, IDC_M3_MATERIAL, IDC_M3_TRANSITION, IDC_M3_UNDO, IDC_M3_REDO},
                   false);
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
    return true;
}

void C3DModellingDlg::OnOK()
{
    // The engine has to finish before DestroyWindow, because the dialog goes with its window and
    // must not be used afterwards.
    m_Engine.Finish("3D Modelling");
    DestroyWindow();
}

void C3DModellingDlg::OnCancel()
{
    m_Engine.Cancel();
    DestroyWindow();
}

// Runs after OK and Cancel alike and gives the frame back its normal mode. The base call stays
// last, as no member may be touched once the dialog has ended itself.
void C3DModellingDlg::PostNcDestroy()
{
    // Set before the views are updated: DrawOverlay draws nothing in this state and the wheel
    // handler returns 0.
    m_nState = kClosing;
    if (CMainFrame* frame = QnlMainFrame()) {
        frame->ClearToolMode();
        frame->SetViewsExcludedLabel(-1);
    }
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
    CInteractionDlg::PostNcDestroy();
}

void C3DModellingDlg::EnableControls(const std::vector<int>& ids, bool enable)
{
    for (int id : ids)
        EnableDlgItem(id, enable);
}

// ---- Picks ----------------------------------------------------------------------------------

void C3DModellingDlg::OnBeforePick(int, int, unsigned)
{
    // Only kMovePending stands for a patch that is really moved, so picking again without a move
    // adds no step to the history. The commit must come first because OnPick selects a new region
    // and sets the amount to 0.
    if (m_nState == kMovePending)
        m_Engine.Commit();
}

void C3DModellingDlg::OnMiddlePick(CQNLObject* object, int index, int code, float* hit, unsigned flags)
{
    OnPick(object, index, code, hit, flags);
}

void C3DModellingDlg::OnPick(CQNLObject*, int, int code, float* hit, unsigned flags)
{
    m_nPickedTriangle = code;
    // Without a hit position the previous centre stays in use.
    if (hit)
        std::copy(hit, hit + 3, m_Centre);
    // Set directly, not through NewAmount, which would deform the region of the previous pick.
    // Position 50 is amount 0.
    m_fAmount = 0.0f;
    SetDlgItemText(IDC_M3_MATERIAL, "0.00");
    SetPos(IDC_M3_MATERIAL_SLIDER, kSliderMax / 2);
    // The region must be selected before StartModellingAtPoint, because Deform is given neither
    // the centre nor the triangle.
    if (m_nPickedTriangle != -1)
        m_Engine.SelectRegion(m_fRadius, m_nPickedTriangle, m_Centre);
    // Select acts for one pick only; the flag is cleared once area mode is entered. CTRL does the
    // same without the button.
    if ((flags & kControlKey) || m_bSelectPending) {
        EnableControls({IDC_M3_SELECTION_GROUP, IDC_M3_RADIUS_SLIDER, IDC_M3_RADIUS, IDC_M3_SELECT}, true);
        EnableControls({IDC_M3_MODELLING_GROUP, IDC_M3_MATERIAL_LABEL, IDC_M3_TRANSITION_LABEL, IDC_M3_MATERIAL_SLIDER,
                        IDC_M3_TRANSITION_SLIDER, IDC_M3_MATERIAL, IDC_M3_TRANSITION},
                       false);
        m_nState = kArea;
        m_bSelectPending = false;
        if (m_pApp)
            m_pApp->SetStatusText("Use slider or mousewheel to change area", 0);
    } else {
        // Remodel sets the state too, but it is skipped when no triangle was hit, so the state is
        // set here for both cases.
        StartModellingAtPoint();
        m_nState = kModelling;
        if (m_pApp)
            m_pApp->SetStatusText("Use slider or mousewheel to model", 0);
    }
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void C3DModellingDlg::StartModellingAtPoint()
{
    // The direction comes first, as the limits and the boundaries are both worked out along it.
    m_Engine.CalcDirection(m_Centre, m_fAveragingRadius, m_Direction);
    m_Engine.CalcCentreLimits(m_Centre, m_fLower, m_fUpper, m_Direction);
    m_Engine.CalcBoundaries(m_Direction);
    if (m_nPickedTriangle != -1)
        Remodel();
    // The radius is locked while the patch is being moved, and Redo is switched off because a new
    // move starts from here.
    EnableControls({IDC_M3_SELECTION_GROUP, IDC_M3_RADIUS_SLIDER, IDC_M3_RADIUS, IDC_M3_REDO}, false);
    EnableControls({IDC_M3_MODELLING_GROUP, IDC_M3_MATERIAL_LABEL, IDC_M3_TRANSITION_LABEL, IDC_M3_MATERIAL_SLIDER,
                    IDC_M3_TRANSITION_SLIDER, IDC_M3_MATERIAL, IDC_M3_TRANSITION, IDOK, IDC_M3_UNDO},
                   true);
}

void C3DModellingDlg::Remodel()
{
    // Pulling the amount back to 0 returns to kModelling, so the next pick, Select or Undo commits
    // nothing.
    m_nState = (m_fAmount != 0.0f && m_fRadius != 0.0f) ? kMovePending : kModelling;
    // The amount is the whole distance since the pick, not the change since the last call.
    m_Engine.Deform(m_fAmount, m_fRadius, m_nTransition, m_Direction);
}

// ---- Values -----------------------------------------------------------------------------------

void C3DModellingDlg::NewRadius(float radius)
{
    // Leaving a field without changing its value therefore causes no new selection.
    if (radius == m_fRadius)
        return;
    m_fRadius = radius;
    // No Remodel is needed, since the radius controls are enabled in area mode, where the amount
    // is still 0.
    if (m_nPickedTriangle != -1)
        m_Engine.SelectRegion(m_fRadius, m_nPickedTriangle, m_Centre);
}

void C3DModellingDlg::NewAmount(float amount)
{
    if (amount == m_fAmount)
        return;
    m_fAmount = amount;
    // Without a picked triangle the value is just stored.
    if (m_nPickedTriangle != -1)
        Remodel();
}

void C3DModellingDlg::NewTransition(int transition)
{
    if (transition == m_nTransition)
        return;
    m_nTransition = transition;
    if (m_nPickedTriangle != -1)
        Remodel();
}

void C3DModellingDlg::OnSliderChanged(int id, int pos)
{
    // The field is written before the value is taken over, so the number shown and the one used
    // come from the same position.
    if (id == IDC_M3_RADIUS_SLIDER) {
        const float radius = RadiusAt(pos);
        SetDlgItemText(IDC_M3_RADIUS, StrFormat("%.2f", radius));
        NewRadius(radius);
    } else if (id == IDC_M3_MATERIAL_SLIDER) {
        const float amount = MaterialAt(pos);
        SetDlgItemText(IDC_M3_MATERIAL, StrFormat("%.2f", amount));
        NewAmount(amount);
    } else if (id == IDC_M3_TRANSITION_SLIDER) {
        // Position 0 is the largest value here too: position 10 means transition 90.
        const int transition = std::clamp(100 - pos, 0, 100);
        SetDlgItemText(IDC_M3_TRANSITION, StrFormat("%d", transition));
        NewTransition(transition);
    }
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void C3DModellingDlg::OnEditFocusLost(int id)
{
    if (id == IDC_M3_RADIUS)
        OnKillFocusRadius();
    else if (id == IDC_M3_MATERIAL)
        OnKillFocusMaterial();
    else if (id == IDC_M3_TRANSITION)
        OnKillFocusTransition();
}

// A value outside the track bar's range takes its nearest end (the field and the status bar
// show it); text that is not a number is refused and keeps the value the control had.
void C3DModellingDlg::OnKillFocusRadius()
{
    double taken = m_fRadius;
    if (!TakeFieldInRange(IDC_M3_RADIUS, 0.0, m_fMaxRadius, false, "%.2f", m_fRadius, true, taken))
        return;
    const float value = static_cast<float>(taken);
    // The trackbar gets the nearest position below, while NewRadius gets the typed value. With a
    // maximum of 20, typing 3.33 sets position 83, which alone would mean 3.4, yet the patch uses
    // 3.33.
    SetPos(IDC_M3_RADIUS_SLIDER, RadiusPosition(value));
    NewRadius(value);
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void C3DModellingDlg::OnKillFocusMaterial()
{
    double taken = m_fAmount;
    if (!TakeFieldInRange(IDC_M3_MATERIAL, -m_fMaxMaterial, m_fMaxMaterial, false, "%.2f", m_fAmount, true, taken))
        return;
    const float value = static_cast<float>(taken);
    // As with the radius, only the trackbar is rounded; the typed amount goes on unchanged.
    SetPos(IDC_M3_MATERIAL_SLIDER, MaterialPosition(value));
    NewAmount(value);
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void C3DModellingDlg::OnKillFocusTransition()
{
    double taken = m_nTransition;
    if (!TakeFieldInRange(IDC_M3_TRANSITION, 0, 100, true, "%d", m_nTransition, true, taken))
        return;
    const int value = static_cast<int>(taken);
    // One position is one unit here, so nothing is lost: 25 sets position 75, which reads back as
    // 25.
    SetPos(IDC_M3_TRANSITION_SLIDER, 100 - value);
    NewTransition(value);
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

int C3DModellingDlg::OnWheelChangeSlider(int delta)
{
    int slider = 0;
    if (m_nState == kArea)
        slider = IDC_M3_RADIUS_SLIDER;
    else if (m_nState == kModelling || m_nState == kMovePending)
        slider = IDC_M3_MATERIAL_SLIDER;
    else
        return 0;
    // The cast to short restores the sign when the delta arrives as an unsigned word: 65416
    // becomes -120. A notch of 120 gives 2 steps; less than 60 gives 0, but the wheel still counts
    // as used.
    const int step = static_cast<int>(static_cast<short>(delta) / 60.0);
    // Subtracted because smaller positions mean larger values. With a maximum of 20, one notch up
    // goes from 90 to 88, and the radius from 2 to 2.4.
    const int position = ClampPosition(GetPos(slider) - step);
    // At either end the clamped position stays the same, so the patch is not computed again.
    if (position != GetPos(slider)) {
        SetPos(slider, position);
        OnSliderChanged(slider, position);
    }
    return 1;
}

// ---- Buttons ----------------------------------------------------------------------------------

void C3DModellingDlg::OnSelect()
{
    // Makes the next pick enter area mode, whatever keys are held. The button stays disabled until
    // that pick enables it again.
    m_bSelectPending = true;
    EnableControls({IDC_M3_SELECT, IDC_M3_MODELLING_GROUP, IDC_M3_MATERIAL_LABEL, IDC_M3_TRANSITION_LABEL,
                    IDC_M3_MATERIAL_SLIDER, IDC_M3_TRANSITION_SLIDER, IDC_M3_MATERIAL, IDC_M3_TRANSITION},
                   false);
    // Must happen before the state changes, since OnBeforePick would no longer recognise the move
    // as pending.
    if (m_nState == kMovePending)
        m_Engine.Commit();
    m_nState = kNoPatch;
    if (m_pApp)
        m_pApp->SetStatusText("LMB to rotate, RMB to pick point for selection", 0);
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void C3DModellingDlg::OnUndo()
{
    // The current move becomes a step of its own first, so Undo takes back exactly that move and
    // Redo can bring it back.
    if (m_nState == kMovePending)
        m_Engine.Commit();
    const bool more = m_Engine.Undo();
    EnableControls({IDC_M3_SELECTION_GROUP, IDC_M3_MODELLING_GROUP, IDC_M3_MATERIAL_LABEL, IDC_M3_TRANSITION_LABEL,
                    IDC_M3_RADIUS_SLIDER, IDC_M3_MATERIAL_SLIDER, IDC_M3_TRANSITION_SLIDER, IDC_M3_RADIUS,
                    IDC_M3_MATERIAL, IDC_M3_TRANSITION},
                   false);
    EnableDlgItem(IDC_M3_UNDO, more);
    EnableDlgItem(IDC_M3_REDO, true);
    // The patch is given up after a step through the history; a new pick is needed before values
    // can be changed again.
    m_nState = kNoPatch;
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void C3DModellingDlg::OnRedo()
{
    // No commit is needed here, because StartModellingAtPoint disables Redo before a move can
    // become pending.
    const bool more = m_Engine.Redo();
    EnableControls({IDC_M3_SELECTION_GROUP, IDC_M3_MODELLING_GROUP, IDC_M3_MATERIAL_LABEL, IDC_M3_TRANSITION_LABEL,
                    IDC_M3_RADIUS_SLIDER, IDC_M3_MATERIAL_SLIDER, IDC_M3_TRANSITION_SLIDER, IDC_M3_RADIUS,
                    IDC_M3_MATERIAL, IDC_M3_TRANSITION},
                   false);
    EnableDlgItem(IDC_M3_REDO, more);
    EnableDlgItem(IDC_M3_UNDO, true);
    m_nState = kNoPatch;
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}
