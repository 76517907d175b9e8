/*
 * Sweeps a profile along a contour on the model and keeps the resulting preview mesh in step with
 * the contour. A new element gets its contour from the curve dialog that OnDefine opens, an edited
 * one from its stored data, and ContourDefined then switches on the control points and OK.
 * OnLineChanged rebuilds everything in order: contour, smoothed copy, point sizes, volume, mesh.
 * The wheel alters the volume directly, so its changes last only until the next rebuild. OnOK
 * subtracts the model or an offset surface and takes the result over only if it passes the
 * soundness check.
 */
#include "casting/commands/common/CCastCurveElementDlg.h"

#include <GL/gl.h>

#include <cstdint>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "app/view/CQNLView.h"
#include "casting/autoconstruct/CCastAutoLineDetection.h"
#include "casting/commands/common/CastDefinedLine.h"
#include "casting/commands/common/CastFailureMessage.h"
#include "casting/construction/CCastSweptFinish.h"
#include "casting/finishing/CCastMeshChecks.h"
#include "casting/finishing/CCastMeshHealing.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"
#include "platform/CQNLViewHost.h"
#include "platform/QnlVirtualKeys.h"
#include "platform/StrFormat.h"
#include "tools/curves/CPreplineDlg.h"

namespace {

const char kContourLine[] = "ContourLine";

} // namespace

CCastCurveElementDlg::CCastCurveElementDlg(int templateId) : CCastConstructionDlg(templateId) {}

CCastCurveElementDlg::~CCastCurveElementDlg() = default;

bool CCastCurveElementDlg::OnInitDialog()
{
    CInteractionDlg::OnInitDialog();
    if (m_pEditedObject)
        InitEditElement();
    else
        InitNewElement();
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
    return true;
}

void CCastCurveElementDlg::OnButtonClicked(int id)
{
    if (id == IDC_CAST_DEFINE)
        OnDefine();
    else
        CCastConstructionDlg::OnButtonClicked(id);
}

void CCastCurveElementDlg::InitNewCommon(const std::string& title, const std::string& name)
{
    const std::vector<CQNLObject*>& objects = GetObjects();
    m_pModel = objects.empty() ? nullptr : dynamic_cast<CObjTriMesh*>(objects.front());
    AddPreviewElement(title, name, kElementColour, m_pModel, true);
    // There is no mesh to finish yet; ContourDefined enables OK once a contour is accepted.
    EnableDlgItem(IDOK, false);
    ShowDlgItem(IDC_CAST_ADJUST, false);
    ShowDlgItem(IDC_CAST_ADJUST_LABEL, false);
    SaveAntagonist();
}

// m_Contour must already hold the element's contour, because it is put into the document and
// handed to the control-point editor here.
void CCastCurveElementDlg::InitEditCommon(const CObjTriMesh& stored, const std::string& title, const std::string& name)
{
    const std::vector<CQNLObject*>& objects = GetObjects();
    m_pModel = objects.empty() ? nullptr : dynamic_cast<CObjTriMesh*>(objects.front());
    if (m_pModel) {
        m_pModel->CalcBoundingBox();
        m_pModel->UpdateMeshGrid(3 * m_pModel->GetAverageEdgeLength());
    }
    if (CObjTriMesh* element = AddPreviewElement(title, name, kElementColour, m_pEditedObject, false)) {
        *element = stored;
        // The stored mesh has just replaced the empty one, so what is computed from its points has
        // to be made again.
        element->CalcBoundingBox();
        element->CalcNormals();
        element->DropDerivedData();
    }
    SaveAntagonist();
    // The line goes in under the name by which ShowLineInDocument updates it during a drag and
    // PostNcDestroy deletes it.
    if (m_pDoc)
        AddDefinedLine(*m_pDoc, m_Contour.m_Points, kContourLine, false);
    ContourDefined();
}

void CCastCurveElementDlg::ContourDefined()
{
    EnableDlgItem(IDC_CAST_DEFINE, false);
    ShowDlgItem(IDC_CAST_DEFINE, false);
    for (const int id : {IDC_CAST_ADJUST, IDC_CAST_ADJUST_LABEL}) {
        EnableDlgItem(id, true);
        ShowDlgItem(id, true);
    }
    EnableDlgItem(IDOK, true);
    // InitEditCommon has already built this grid for an edited element, so it is made only when
    // missing. The cell is three average edge lengths: edges of 0.2 give cells of 0.6.
    if (m_pModel && !m_pModel->GetMeshGrid()) {
        m_pModel->CalcBoundingBox();
        m_pModel->UpdateMeshGrid(3 * m_pModel->GetAverageEdgeLength());
    }
    AttachControlPoints(m_ControlPoints, &m_Contour, false);
    m_bEditorActive = true;
    SetOcclusionState(kOcclusionOff);
}

// ---- Curve protocol ------------------------------------------------------------------------------

void CCastCurveElementDlg::OnDefine()
{
    if (!m_pModel)
        return;
    ShowWindow(SW_HIDE);
    m_pCurveDialog = QnlOpenCurveDefinition(7, m_pModel, this, true);
    // Without a curve dialog nothing would call OnLineDefined to show this window again, so it is
    // shown here.
    if (!m_pCurveDialog) {
        ShowWindow(SW_SHOW);
        return;
    }
    // ContourRefusal gives the reason as text, empty for a usable contour. OnOK asks it again,
    // because control points can change the contour after it was drawn.
    m_pCurveDialog->m_LineCheck = [this](const CObjPtCloud& line, bool) { return ContourRefusal(line.m_Points); };
}

void CCastCurveElementDlg::OnLineDefined(int mode, bool accepted)
{
    // Cleared so that PostNcDestroy does not write to a curve dialog that has ended.
    m_pCurveDialog = nullptr;
    RegisterAgain();
    // After a cancelled drawing only the preview mesh is emptied; the Define button stays, so the
    // contour can be drawn again.
    if (accepted)
        ContourDefined();
    else if (m_pElement)
        m_pElement->Clear();
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
    PlaceBesideView();
    ShowWindow(SW_SHOW);
    if (m_pView && m_pView->GetHost())
        m_pView->GetHost()->SetFocus();
}

void CCastCurveElementDlg::OnLineChanged(CObjPtCloud* curve, int index)
{
    // Null means that m_Contour was changed in place, by a drag, or that only the smoothing
    // changed.
    if (curve) {
        m_Contour.m_Points = curve->m_Points;
        m_Contour.CalcBoundingBox();
    }
    if (!m_pElement)
        return;
    // One point gives nothing to sweep along. The mesh is emptied and the views redrawn once;
    // further calls find it empty and skip the redraw.
    if (m_Contour.GetNumPoints() < 2) {
        if (!m_pElement->m_Points.empty()) {
            m_pElement->Clear();
            if (m_pDoc)
                m_pDoc->UpdateAllViews(1);
        }
        return;
    }
    // Smoothing starts from the contour and not from the last smoothed curve, so steps do not add
    // up: going from 3 back to 2 gives the same curve as going from 1 to 2.
    m_Smoothed.m_Points = m_Contour.m_Points;
    if (m_nSmoothing > 0 && m_pModel)
        CCastAutoLineDetection().SmoothCurveOnModel(&m_Smoothed, m_pModel, m_nSmoothing);
    m_Smoothed.CalcBoundingBox();
    CalcPointSizes(index);
    // The curve carries the profile kind in its m_nScanId, so this is set before CreateVolume
    // takes the curve.
    m_Smoothed.m_nScanId = ProfileKind();
    m_Volume.CreateVolume(&m_Smoothed, SourceAngles(), m_pElement, nullptr);
    // The volume is new and holds no wheel adjustments any more, so there is nothing left to ask
    // about.
    m_bWheelChanged = false;
    ElementChanged();
}

// ---- Keys and smoothing --------------------------------------------------------------------------

bool CCastCurveElementDlg::StepSmoothing(bool up)
{
    // Up means less smoothing. The value stays within 0 and kMaxSmoothing: at 0 a step up is
    // refused, and from kMaxSmoothing - 1 one step down is still allowed. A refused step rebuilds
    // nothing.
    if (up ? m_nSmoothing <= 0 : m_nSmoothing > kMaxSmoothing - 1)
        return false;
    m_nSmoothing += up ? -1 : 1;
    OnLineChanged(nullptr, 0);
    return true;
}

bool CCastCurveElementDlg::PreTranslateKey(unsigned key)
{
    switch (key) {
    case VK_RETURN: CycleAntagonist(); return true;
    // The key counts as handled even when the step is refused at the end of the range.
    case VK_PRIOR: StepSmoothing(true); return true;
    case VK_NEXT: StepSmoothing(false); return true;
    case VK_DELETE:
        if (m_bEditorActive)
            m_ControlPoints.DeleteControlPoint();
        return true;
    default: return false;
    }
}

void CCastCurveElementDlg::OnKeyDown(unsigned key, int repeat, unsigned flags)
{
    // These are the same four keys as in the switch of PreTranslateKey; a key added there has to
    // be added here to work by this path too.
    if (key == VK_RETURN || key == VK_PRIOR || key == VK_NEXT || key == VK_DELETE)
        PreTranslateKey(key);
    else
        CCastConstructionDlg::OnKeyDown(key, repeat, flags);
}

bool CCastCurveElementDlg::ConfirmLosingWheelChanges()
{
    // The question appears only after a wheel change; without one the answer is true at once.
    return !m_bWheelChanged ||
           AfxMessageBox("All changes will be lost.\nDo you really want to continue?", MB_YESNO) == IDYES;
}

// ---- Control points, wheel and drawing ----------------------------------------------------------

void CCastCurveElementDlg::OnLButtonDown(int x, int y, unsigned flags)
{
    if (m_bEditorActive)
        PressOnControlPoint(m_ControlPoints);
}

void CCastCurveElementDlg::OnLButtonUp(int x, int y, unsigned flags)
{
    if (m_bEditorActive)
        ReleaseControlPoint(m_ControlPoints, &m_Contour);
}

void CCastCurveElementDlg::OnMouseMove(int x, int y, unsigned flags)
{
    // The editor works on m_Contour itself, so after a drag only the document's copy and the mesh
    // have to follow.
    if (m_bEditorActive && MoveOverControlPoints(m_ControlPoints, x, y, flags, &m_nHighlight, true)) {
        ShowLineInDocument(kContourLine, m_Contour);
        OnLineChanged(nullptr, 0);
    }
}

int CCastCurveElementDlg::OnMouseWheel(unsigned flags, int delta, int screenX, int screenY)
{
    // The highlighted index comes from the last mouse move and is used on the smoothed curve
    // below, so it is checked against that curve's count. Returning 0 reports the wheel as not
    // handled.
    if ((flags & (MK_SHIFT | MK_LBUTTON)) || !m_bEditorActive || m_nHighlight < 0 ||
        m_nHighlight >= m_Smoothed.GetNumPoints() || !m_pElement)
        return 0;
    // The cast to 16 bits restores the sign of a delta passed as an unsigned word: 65416 becomes
    // -120 and gives -0.05, while 120 gives 0.05.
    const float x = static_cast<float>(static_cast<int16_t>(delta)) / 2400.0f;
    float width = 0, height = 0, angle = 0;
    WheelDeltas(x, width, height, angle);
    // The position is read from the smoothed curve because the volume was swept along that one,
    // not along the contour.
    const CQNLPt& p = m_Smoothed.m_Points[static_cast<size_t>(m_nHighlight)];
    const float point[3] = {p.x, p.y, p.z};
    m_Volume.AdjustSizesAtPoint(point, width, height, angle, m_pElement, nullptr);
    m_bWheelChanged = true;
    ElementChanged();
    return 1;
}

void CCastCurveElementDlg::DrawOverlay()
{
    if (!m_bEditorActive)
        return;
    // The mode is chosen before GL_COLOR_MATERIAL is enabled, because enabling it at once copies
    // the current colour into whichever material property is then tracked.
    glColorMaterial(GL_FRONT, GL_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    m_ControlPoints.Draw();
    glDisable(GL_COLOR_MATERIAL);
}

void CCastCurveElementDlg::DrawInScene()
{
    DrawLabelAndHelp(m_bEditorActive);
}

// ---- OK, Cancel and closing ----------------------------------------------------------------------

void CCastCurveElementDlg::OnOK()
{
    if (!m_pElement)
        return;
    // A contour made too short by its control points is refused as the drawn one is.
    const std::string shortContour = ContourRefusal(m_Contour.m_Points);
    if (!shortContour.empty()) {
        CastShowFailure(CastConstructionTexts::kFinalizingFailed, shortContour);
        return;
    }
    // The bar as swept is kept, since the failure texts, the test for a crossing model and
    // StoreDimensions need it from before the subtraction.
    const CObjTriMesh unsubtracted(*m_pElement);
    float offset = 0;
    if (!GetDlgItemFloat(IDC_CAST_OFFSET, offset) || offset < 0 || offset > 5) {
        AfxMessageBox("Offset must be between 0 and 5 mm!", MB_OK);
        return;
    }
    BeginFinalizing();
    CCastSweptFinish finish;
    CObjTriMesh result;
    // Kept so that the refusal of an unsound result can put the volume's curve and angles back.
    const CObjPtCloud controlCurve(m_Volume.m_ControlCurve);
    const std::vector<float> angles(m_Volume.m_Angles);
    // Offset 0 subtracts the model itself; 0.05 builds the bar on a surface 0.05 mm off the model.
    const int code = offset <= 0 ? finish.FinalizeOnModel(*m_pElement, m_pModel, &result)
                                 : finish.FinalizeOnOffset(m_Volume, m_Smoothed, m_nSmoothing, m_pModel, offset, &result);
    EndFinalizing();
    if (code != 0) {
        CastShowFailure(CastConstructionTexts::kFinalizingFailed, FinalizingFailure(unsubtracted, offset, m_pModel));
        return;
    }
    // An open or self-crossing bar cannot be cast: refused, the preview and its curve kept.
    const std::string faults = CCastSweptFinish::Unsoundness(&result);
    if (!faults.empty()) {
        m_Volume.m_ControlCurve = controlCurve;
        m_Volume.m_Angles = angles;
        // Asked only at offset 0, where the model itself was subtracted.
        const bool modelCrosses = offset <= 0 && CCastSweptFinish::ModelCrossesItselfUnder(unsubtracted, m_pModel, &result);
        CastShowFailure(CastConstructionTexts::kFinalizingFailed,
                        CCastSweptFinish::RefusalOfUnsound(m_pElement->GetName(), faults, modelCrosses));
        return;
    }
    *m_pElement = result;
    m_pElement->CalcNormals();
    m_fOffset = offset;
    // Has to come before FinishElement, which autosaves the order and destroys the window.
    StoreDimensions(unsubtracted, offset);
    FinishElement(kElementColour);
}

std::string CCastCurveElementDlg::FinalizingFailure(const CObjTriMesh& bar, float offset, CObjTriMesh* model)
{
    // A bar that still crosses itself once healed (a small or tightly curved contour folds it)
    // has no inside for the Boolean difference.
    CObjTriMesh healed(bar);
    // Healing changes the mesh, so it runs on a copy and the bar stays as it was swept.
    CCastMeshHealing().HealMesh(&healed, 0, 1, -1);
    if (CheckCastingMesh(&healed).selfIntersections > 0)
        return "The bar swept along the contour crosses itself: the contour is too small or too tightly curved for "
               "the bar's width. Draw a larger contour or make the bar narrower.";
    // Comes before FailureCause, which examines the bar against the model itself and so fits only
    // offset 0. An offset of 0.1 appears in the text as 0.100 mm.
    if (offset > 0)
        return StrFormat("The bar could not be built on the surface %.3f mm off the model, or that surface could not "
                         "be subtracted from it.",
                         static_cast<double>(offset));
    const std::string cause = CCastSweptFinish::FailureCause(bar, model);
    if (!cause.empty())
        return "The model could not be subtracted from the bar swept along the contour: " + cause + ".";
    return "The model could not be subtracted from the bar swept along the contour (the Boolean difference failed).";
}

void CCastCurveElementDlg::OnCancel()
{
    // The step is undone while the dialog still holds its document and the noted ids.
    UndoStep();
    DestroyWindow();
}

void CCastCurveElementDlg::PostNcDestroy()
{
    // A curve dialog still open would keep a pointer to this dialog, which is about to delete
    // itself.
    if (m_pCurveDialog)
        m_pCurveDialog->m_pOpener = nullptr;
    m_bEditorActive = false;
    if (m_pDoc) {
        if (CQNLObject* line = m_pDoc->m_Objects.FindByName(kContourLine, 0)) {
            m_pDoc->m_Objects.DeleteById(line->GetId());
            m_pDoc->MarkOrderChanged();
        }
        m_pDoc->SetCastConstDisplayMode(CQNLObject::kGouraud);
    }
    // Both OK and Cancel end here, so the antagonist gets its saved state back in either case.
    RestoreAntagonist();
    SetOcclusionState(0);
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
    // Must stay last: it puts the order-modified flag of an unfinished dialog back after the
    // line's removal marked the order changed, and the dialog deletes itself in it.
    CCastConstructionDlg::PostNcDestroy();
}
