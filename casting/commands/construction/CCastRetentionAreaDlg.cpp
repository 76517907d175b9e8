/*
 * Runs the dialog from opening to closing: the fields are filled from defaults or from the edited
 * element's record, the patch inside the border is cut from the model and aligned, and the hole
 * pattern is previewed on it. The order matters, because the preview needs the aligned patch and
 * start point that CutPatch leaves behind, and OnOK builds from the same patch, directions and
 * diameter. A failed opening or cut sets m_bCutFailed, which keeps OK without effect. Bodies enter
 * the document in OnOK after a successful build, and PostNcDestroy ends the border, the preview
 * and the edit lock of the offset body.
 */
#include "casting/commands/construction/CCastRetentionAreaDlg.h"

#include <algorithm>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "app/view/CQNLView.h"
#include "casting/commands/common/CastBorderSide.h"
#include "casting/commands/common/CastDefinedLine.h"
#include "casting/commands/common/CastLineMinimum.h"
#include "casting/commands/common/CastFieldRange.h"
#include "casting/commands/common/CastLinkTag.h"
#include "core/model/CQNLConstructionRecord.h"
#include "platform/CQNLStringTable.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"
#include "resources/RetentionAndRestIds.h"

namespace {

// The name under which a new element finds its drawn border, and which the border rebuilt from a
// record is given when editing.
const char kBorderName[] = "RetentionBorder";
const char kElementName[] = "RetentionArea";
const char kOffsetName[] = "RetentionOffset";
// Red is the low byte, as in the preview colour below: 0x1C is 28 / 255 = 0.11 red and 0x63 is 99
// / 255 = 0.39 blue. This one is therefore red 0xEF, green 0xC2, blue 0x10.
constexpr int kOffsetColour = 0x10C2EF;
constexpr int kPreviewColour = 0x63001C; // (0.11, 0, 0.39)

} // namespace

CCastRetentionAreaDlg::CCastRetentionAreaDlg() : CCastConstructionDlg(112)
{
    // State -1 means that no patch point is picked; the stop outline stays empty and a click
    // places no stop until PickPatch sets 1.
    m_Pick.state = -1;
    m_Preview.SetDisplayMode(CQNLObject::kFlat);
    m_Preview.SetColor(kPreviewColour);
    m_StopOutline.SetDisplayMode(CQNLObject::kPolyline);
    m_StopOutline.SetPointSize(3);
    m_StopOutline.m_DisplayFlags |= CObjPtCloud::kFlagLineClosed;
    m_StopOutline.SetColor(0x00FF00);
}

CCastRetentionAreaDlg::~CCastRetentionAreaDlg() = default;

bool CCastRetentionAreaDlg::OnInitDialog()
{
    CInteractionDlg::OnInitDialog();
    ResetContent(IDC_AREA_PATTERN);
    // The order must match kCircularHoles = 0 and kRectangularHoles = 1, because the combo's index
    // is used directly as m_nShape.
    AddString(IDC_AREA_PATTERN, "Circular Holes");
    AddString(IDC_AREA_PATTERN, "Rectangular Holes");
    // The window stays open after a failure. The flag is needed beside the disabled button, since
    // LeaveStopMode decides by it whether OK comes back on.
    if (m_pEditedObject ? InitEditElement() < 0 : InitNewElement() < 0) {
        EnableDlgItem(IDOK, false);
        m_bCutFailed = true;
    }
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
    return true;
}

// ---- Opening ---------------------------------------------------------------------------------------

float CCastRetentionAreaDlg::StartDiameter(const CQNLApp* app)
{
    // A stored diameter is clamped before use, so 6.0 starts as 5.0; without an application or
    // with storing off the start is 2.0.
    return app && app->m_nStoreDimensions == 1 ? std::clamp(app->m_fDefOkRetAreaDiameter, kMinDiameter, kMaxDiameter)
                                               : 2.0f;
}

std::string CCastRetentionAreaDlg::BorderRefusal(const std::vector<CQNLPt>& border, float diameter, float gap)
{
    // With the starting values 2.0 and 2.0 the border is measured against a width of 4.0 mm.
    return CastSmallBorderRefusal("Retention Area", border, diameter + gap,
                                  StrFormat("room for one hole of %.1f mm and its gap of %.1f mm",
                                            static_cast<double>(diameter), static_cast<double>(gap)));
}

int CCastRetentionAreaDlg::InitNewElement()
{
    const CQNLApp* app = m_pApp;
    float offset = 0.5f, thickness = 0.6f;
    m_fDiameter = StartDiameter(app);
    if (app && app->m_nStoreDimensions == 1) {
        // Stored offset and thickness go into the fields unclamped; OnOK checks their range.
        offset = app->m_fDefOKRetAreaOffset;
        thickness = app->m_fDefOKRetAreaThickness;
    }
    m_nPeekDefaults = app ? app->m_nPeekDefaults : 0;
    m_fGap = kStartGap;
    SetDlgItemFloat(IDC_AREA_OFFSET, offset);
    SetDlgItemFloat(IDC_AREA_THICKNESS, thickness);
    SetDlgItemFloat(IDC_AREA_DIAMETER, m_fDiameter);
    // Half of a diameter within [1, 5] lies within [0.5, 2.5], the stop radius limits, so no clamp
    // is needed here.
    m_fStopRadius = 0.5f * m_fDiameter;

    FindRequestModel();
    m_pBorder = FindRequestBorder(kBorderName);
    m_Preview.SetDisplayMode(CQNLObject::kFlat);
    // Must come before the preview, which needs the aligned patch and the start point. On failure
    // the control points are not attached.
    if (!CutPatch())
        return -1;
    SetCurSel(IDC_AREA_PATTERN, kCircularHoles);
    m_nShape = kCircularHoles;
    RebuildPatternPreview();
    SetPatternHelp();
    if (m_pModel && m_pBorder) {
        m_ControlPoints.Attach(m_pBorder, m_pModel, true);
        m_ControlPoints.SetCurve(m_pBorder, true);
    }
    return 0;
}

int CCastRetentionAreaDlg::InitEditElement()
{
    CObjPtCloud border;
    CObjTriMesh patch, aligned;
    std::vector<CObjTriMesh> stops;
    float diameter = 2, gap = 2, offset = 0.5f, thickness = 0.6f, stopRadius = 1;
    float rowDir[3] = {1, 0, 0}, colDir[3] = {0, 1, 0};
    int peek = 0, shape = 0;
    // The record is read into locals and checked first, so a refused one leaves the members
    // untouched. Fewer than three border points enclose no area and count as unreadable.
    if (m_pEditedObject->m_ConstructionRecord.GetRetentionArea(&diameter, &gap, &peek, &offset, &thickness,
                                                               &stopRadius, rowDir, colDir, &shape, &border, &patch,
                                                               &aligned, &stops) != CQNLConstructionRecord::kRead ||
        border.GetNumPoints() < 3) {
        AfxMessageBox(CastConstructionTexts::kCannotEdit, MB_OK);
        return -1;
    }
    m_fDiameter = std::clamp(diameter, kMinDiameter, kMaxDiameter);
    // A gap of zero or less counts as not given and becomes 2.0; others are brought into [1, 3],
    // so 0.4 becomes 1.0.
    m_fGap = gap > 0 ? std::clamp(gap, 1.0f, 3.0f) : 2.0f;
    m_nPeekDefaults = peek;
    m_nShape = std::clamp(shape, 0, 1);
    // Two components are enough, because the pattern is laid out in the x-y plane of the aligned
    // patch.
    m_RowDir[0] = rowDir[0], m_RowDir[1] = rowDir[1];
    m_ColDir[0] = colDir[0], m_ColDir[1] = colDir[1];
    m_Stops = stops;
    SetDlgItemFloat(IDC_AREA_OFFSET, offset);
    SetDlgItemFloat(IDC_AREA_THICKNESS, thickness);
    SetDlgItemFloat(IDC_AREA_DIAMETER, m_fDiameter);
    m_fStopRadius = 0.5f * m_fDiameter;

    m_pModel = m_pDoc ? dynamic_cast<CObjTriMesh*>(m_pDoc->FindModelObject(true)) : nullptr;
    if (m_pDoc) {
        m_pBorder = AddDefinedLine(*m_pDoc, border.m_Points, kBorderName, true);
        m_pEditedOffset = m_pDoc->m_Objects.FindPartner(kOffsetName, m_pEditedObject);
    }
    // The patch is cut afresh from the present model; the patch and aligned copy read from the
    // record are not used.
    if (!CutPatch())
        return -1;
    SetCurSel(IDC_AREA_PATTERN, m_nShape);
    RebuildPatternPreview();
    SetPatternHelp();
    if (m_pModel) {
        m_ControlPoints.Attach(m_pBorder, m_pModel, true);
        m_ControlPoints.SetCurve(m_pBorder, true);
    }
    // Locking comes after the last early return, so a failed opening does not lock the element.
    m_pEditedObject->m_nEditLock = 1;
    if (m_pEditedOffset)
        m_pEditedOffset->m_nEditLock = 1;
    return 0;
}

bool CCastRetentionAreaDlg::CutPatch()
{
    m_Patch.Clear();
    if (m_pModel) {
        m_pModel->CalcBoundingBox();
        m_pModel->UpdateMeshGrid(3 * m_pModel->GetAverageEdgeLength());
    }
    float side[3];
    // The side of the surface the border lies on guides the cut; when it cannot be determined,
    // null is passed instead of the unset array.
    const bool sided = m_pModel && m_pBorder && BorderSurfaceSide(*m_pModel, *m_pBorder, side);
    if (!m_pModel || !m_pBorder || m_Area.CutPatch(m_pModel, m_pBorder, &m_Patch, sided ? side : nullptr) != 0 ||
        m_Patch.GetNumTriangles() == 0) {
        AfxMessageBox(QnlLoadString(301), MB_OK);
        EnableDlgItem(IDOK, false);
        m_bCutFailed = true;
        return false;
    }
    m_Patch.BuildEdges();
    m_Patch.CalcBoundingBox();
    // The patch needs a grid of its own, because PickPatch casts its ray at the patch and not at
    // the model.
    m_Patch.UpdateMeshGrid(3 * m_Patch.GetAverageEdgeLength());
    m_Aligned.Clear();
    // With the mean normal along z the holes can be placed and shifted in two dimensions.
    m_Area.AlignMeanNormalToZ(&m_Patch, &m_Aligned);
    float centre[3];
    m_Aligned.GetCenter(centre);
    // The start point moves with the pattern, while the anchor stays at the centre as the point
    // from which ApplyPatternTransform measures the allowed shift.
    m_Start[0] = m_Anchor[0] = centre[0];
    m_Start[1] = m_Anchor[1] = centre[1];
    return true;
}

// ---- Pattern and fields --------------------------------------------------------------------------

float CCastRetentionAreaDlg::Spacing() const
{
    // For a diameter of 2.0 and a gap of 2.0 the two rules give 4.0 and 2.5.
    return m_nPeekDefaults == 1 ? m_fDiameter + m_fGap : 1.25f * m_fDiameter;
}

void CCastRetentionAreaDlg::RebuildPatternPreview()
{
    m_Preview.Clear();
    if (m_Aligned.GetNumTriangles() == 0)
        return;
    // The area object takes the pitch rule of this element, which may differ from the
    // application's when editing.
    m_Area.m_nPeekDefaults = m_nPeekDefaults;
    m_Area.CreateHolePattern(&m_Aligned, m_Start, kPreviewLift, m_RowDir, m_ColDir, m_fDiameter, Spacing(), m_nShape,
                             0, &m_Preview);
}

void CCastRetentionAreaDlg::OnEditFocusLost(int id)
{
    if (id != IDC_AREA_DIAMETER)
        return;
    float typed = 0;
    // Leaving the field with an unchanged value must not rebuild the pattern.
    if (GetDlgItemFloat(id, typed) && typed == m_fDiameter)
        return;
    float diameter = m_fDiameter;
    if (!ReadFieldInRange(*this, id, kMinDiameter, kMaxDiameter, diameter)) {
        SetDlgItemFloat(id, m_fDiameter);
        return;
    }
    m_fDiameter = diameter;
    RebuildPatternPreview();
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void CCastRetentionAreaDlg::OnSelectionChanged(int id)
{
    if (id != IDC_AREA_PATTERN) {
        CCastConstructionDlg::OnSelectionChanged(id);
        return;
    }
    const int selection = GetCurSel(id);
    // No selection, or the present shape again, needs no rebuild.
    if (selection < 0 || selection == m_nShape)
        return;
    m_nShape = selection;
    RebuildPatternPreview();
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void CCastRetentionAreaDlg::OnButtonClicked(int id)
{
    if (id == IDC_AREA_ADD_STOPS)
        EnterStopMode();
    else if (id == IDC_AREA_FINISH)
        LeaveStopMode();
    else
        CCastConstructionDlg::OnButtonClicked(id);
}

bool CCastRetentionAreaDlg::PreTranslateKey(unsigned key)
{
    // True means the key is used up. ESC is swallowed outside the stop mode too, and Delete takes
    // back the newest stop there but a control point otherwise.
    switch (key) {
    case VK_ESCAPE: OnEscape(key, 1, 0); return true;
    case VK_PRIOR: StepGap(true); return true;
    case VK_NEXT: StepGap(false); return true;
    case VK_DELETE:
        if (m_bStopMode) {
            if (!m_Stops.empty())
                m_Stops.pop_back();
            if (m_pDoc)
                m_pDoc->UpdateAllViews(1);
        } else {
            m_ControlPoints.DeleteControlPoint();
        }
        return true;
    case 'I': ToggleHelpText(); return true;
    default: return false;
    }
}

// ---- OK, Cancel and closing ----------------------------------------------------------------------

void CCastRetentionAreaDlg::OnOK()
{
    if (m_bCutFailed || m_bStopMode || !m_pDoc || !m_pModel)
        return;
    float offset = 0, thickness = 0;
    // A refused offset ends the check before the thickness is read. The diameter is not read here;
    // m_fDiameter already holds the last accepted value.
    if (!ReadFieldInRange(*this, IDC_AREA_OFFSET, kMinOffset, kMaxOffset, offset) ||
        !ReadFieldInRange(*this, IDC_AREA_THICKNESS, kMinThickness, kMaxThickness, thickness))
        return;
    // The build gets copies through non-const pointers, so m_Stops keeps its shapes for another
    // attempt and for the record. The vector must not grow once the pointers are taken.
    std::vector<CObjTriMesh> stops = m_Stops;
    std::vector<CObjTriMesh*> stopList;
    for (CObjTriMesh& s : stops)
        stopList.push_back(&s);
    // Both bodies belong to this method until AddFinishedElement; the failure branch has to delete
    // them.
    auto* element = new CObjTriMesh;
    auto* offsetBody = new CObjTriMesh;
    BeginFinalizing();
    if (m_pApp)
        m_pApp->SetStatusText(QnlLoadString(204), 0);
    // The pattern of the preview fixes the hole centres the grid is cut at.
    RebuildPatternPreview();
    const int result = m_Area.Create(m_pModel, &m_Patch, offset, thickness, m_RowDir, m_ColDir, m_fDiameter, m_nShape,
                                     kResolution, stopList, element, offsetBody);
    EndFinalizing();
    QnlUI().ShowProgress(0);
    if (result != 0 || element->GetNumTriangles() == 0 || offsetBody->GetNumTriangles() == 0) {
        delete element;
        delete offsetBody;
        AfxMessageBox(CastConstructionTexts::kFinalizingFailed, MB_OK);
        return;
    }

    // Stored after a successful build, so a failed attempt does not change the defaults of the
    // next new area.
    if (m_pApp) {
        m_pApp->m_fDefOKRetAreaOffset = offset;
        m_pApp->m_fDefOKRetAreaThickness = thickness;
        m_pApp->m_fDefOkRetAreaDiameter = m_fDiameter;
    }
    // Opened before the first body is added, so that the element and its offset body fall into one
    // undo step.
    m_pDoc->m_Undo.Begin(QnlLoadString(241));
    const std::string tag = NewLinkTag(m_pDoc->m_Objects);
    AddFinishedElement(element, m_pEditedObject);
    element->SetName(kElementName);
    // m_pEditedOffset is null for a new element or a missing partner; the body is then added
    // without one to replace.
    AddFinishedElement(offsetBody, m_pEditedOffset);
    offsetBody->SetName(kOffsetName);
    offsetBody->SetGroupName("Calculated");
    offsetBody->SetColor(kOffsetColour);
    element->SetLinkTag(tag);
    offsetBody->SetLinkTag(tag);

    const float rowDir[3] = {m_RowDir[0], m_RowDir[1], 0}, colDir[3] = {m_ColDir[0], m_ColDir[1], 0};
    // The record takes what InitEditElement reads back, with m_Stops rather than the copies handed
    // to the build.
    element->m_ConstructionRecord.SetRetentionArea(m_fDiameter, m_fGap, m_nPeekDefaults, offset, thickness,
                                                   m_fStopRadius, rowDir, colDir, m_nShape, m_pBorder, &m_Patch,
                                                   &m_Aligned, &m_Stops);
    m_pElement = element;
    FinishElement(kElementColour);
}

void CCastRetentionAreaDlg::OnCancel()
{
    DestroyWindow();
}

void CCastRetentionAreaDlg::PostNcDestroy()
{
    CloseBorderAndEdit(m_pBorder);
    // DrawOverlay returns at once from here on, so nothing of the pattern is drawn while the
    // dialog goes away.
    m_bPreviewShown = false;
    m_Preview.Clear();
    if (m_pEditedOffset)
        m_pEditedOffset->m_nEditLock = 0;
    if (m_pView)
        m_pView->EndInteractionState(true);
    CCastConstructionDlg::PostNcDestroy();
}
