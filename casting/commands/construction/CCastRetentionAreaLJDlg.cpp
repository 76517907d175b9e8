/*
 * Runs the dialog that lays a chain of retention rings along a ridge line on the retention offset
 * and adds stops to it. Opening, for a new or a stored element, ends with m_OffsetSurface
 * prepared, because the line, the rings and the stop picking all work on it. From then on a change
 * of line or size comes through OnLineChanged, which rebuilds the preview element from m_Ridge and
 * the three half sizes. m_bLineDefined gates most input and drawing, and m_bStopMode decides
 * whether mouse, wheel and Delete act on stops or on the line. OnOK turns the preview, the stops
 * and the untouched offset body into the final pair of objects.
 */
#include "casting/commands/construction/CCastRetentionAreaLJDlg.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "app/view/CQNLView.h"
#include "casting/commands/construction/AreaElementTexts.h"
#include "casting/commands/common/CastDefinedLine.h"
#include "casting/commands/common/CastLineMinimum.h"
#include "casting/commands/common/CastLinkTag.h"
#include "core/model/CQNLConstructionRecord.h"
#include "core/math/CQNLMathCore.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "meshops/intersection/CQNLBoole.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"
#include "platform/CQNLViewHost.h"
#include "platform/QnlVirtualKeys.h"
#include "tools/curves/CPreplineDlg.h"
#include "tools/curves/CurveToolView.h"

namespace {

const char kContourLine[] = "ContourLine";
const char kOffsetIP[] = "RetentionOffsetIP";
constexpr int kOffsetColour = 0x10C2EF;
constexpr unsigned kKeyX = 88, kKeyY = 89, kKeyI = 73;
// A stop's top lies this far beyond the farthest hit of its outline's rays.
constexpr float kStopAbove = 0.1f;

// One static list serves both the opening of the dialog and the return from stop mode, so both
// show the same lines.
const std::vector<std::string>& LineHelp()
{
    static const std::vector<std::string> lines = {"Y + Wheel: Alter height", "X + Wheel: Alter width",
                                                   "SHIFT + Wheel: Zoom pattern"};
    return lines;
}

} // namespace

CCastRetentionAreaLJDlg::CCastRetentionAreaLJDlg() : CCastConstructionDlg(506)
{
    m_StopOutline.m_DisplayFlags = 2;
    m_StopOutline.SetDisplayMode(CQNLObject::kPolyline);
    m_StopOutline.SetPointSize(3);
}

CCastRetentionAreaLJDlg::~CCastRetentionAreaLJDlg() = default;

// The body is looked up by name at every call instead of being kept as a pointer. It is null
// without a document, and also once OnOK has renamed the body, so callers check the result.
CObjTriMesh* CCastRetentionAreaLJDlg::OffsetBody() const
{
    return m_pDoc ? dynamic_cast<CObjTriMesh*>(m_pDoc->m_Objects.FindByName(kOffsetIP, 0)) : nullptr;
}

// ---- Opening ---------------------------------------------------------------------------------------

bool CCastRetentionAreaLJDlg::OnInitDialog()
{
    CInteractionDlg::OnInitDialog();
    const int result = m_pEditedObject ? InitEditElement() : InitNewElement();
    // Both ways of opening report failure with a negative result. The step is undone before the
    // window goes, so whatever was added to the document up to that point does not stay behind.
    if (result < 0) {
        AfxMessageBox(CastAreaTexts::kEditingNotPossible, MB_OK);
        UndoStep();
        DestroyWindow();
        return true;
    }
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
    return true;
}

// The members hold half sizes while the fields show full ones: a half of 0.8 appears as 1.6.
// OnEditFocusLost converts back with the factor 0.5.
void CCastRetentionAreaLJDlg::ShowSizes()
{
    SetDlgItemFloat(IDC_RETLJ_X, 2 * m_fA);
    SetDlgItemFloat(IDC_RETLJ_Y, 2 * m_fB);
    SetDlgItemFloat(IDC_RETLJ_HOLE, 2 * m_fC);
}

void CCastRetentionAreaLJDlg::SetLineHelp()
{
    ShowDlgItem(IDC_RETLJ_FINISH, false);
    SetHelpLines(LineHelp());
    SetHint("");
}

// The program settings keep full diameters, so a stored 1.6 gives a half of 0.8. Without the
// application, or when storing dimensions is not switched on, the fixed 0.8 is used.
float CCastRetentionAreaLJDlg::StartHalfX(const CQNLApp* app)
{
    return app && app->m_nStoreDimensions == 1 ? 0.5f * app->m_fDefUkRetAreaDiameter : 0.8f;
}

namespace {

std::string RingNeed(float halfX)
{
    return StrFormat("room for one ring of the lattice, %.1f mm across", static_cast<double>(2 * halfX));
}

} // namespace

std::string CCastRetentionAreaLJDlg::BorderRefusal(const std::vector<CQNLPt>& border, float halfX)
{
    return CastSmallBorderRefusal("Retention Area (Lower Jaw)", border, 2 * halfX, RingNeed(halfX));
}

// The line must span at least one full ring: with halfX 0.8 the minimum handed on is 1.6, and the
// text speaks of 1.6 mm across. OnDefine installs this as the check of the curve tool.
std::string CCastRetentionAreaLJDlg::RidgeRefusal(const std::vector<CQNLPt>& ridge, float halfX)
{
    return CastShortLineRefusal("Retention Area (Lower Jaw)", ridge, false, 2 * halfX, RingNeed(halfX));
}

int CCastRetentionAreaLJDlg::InitNewElement()
{
    m_fA = StartHalfX(m_pApp);
    if (m_pApp && m_pApp->m_nStoreDimensions == 1) {
        m_fB = 0.5f * m_pApp->m_fDefUkRetAreaDiameterY;
        m_fC = 0.5f * m_pApp->m_fDefUkRetHoleDiameter;
    }
    m_fStopScale = m_fA;
    ShowSizes();
    FindRequestModel();
    CObjTriMesh* body = OffsetBody();
    // Without a model there is nothing to subtract in OnOK, and without the offset body there is
    // no surface to draw on, so the dialog gives up before it adds an element.
    if (!m_pModel || !body || !m_pDoc)
        return -1;
    if (m_pApp)
        m_fOffset = m_pApp->m_fDefUKRetAreaOffset;
    // The copy is taken before anything can cut into the body. OnOK works on copies of it, and the
    // construction record stores it for later editing.
    m_UntouchedOffset = *body;
    PrepareOffsetSurface();
    // The element joins the undo step the retention offset dialog began, so that Cancel also
    // takes the offset body away.
    auto* element = new CObjTriMesh;
    m_pDoc->AddObject(m_pModel, element, 1);
    element->SetName("RetentionArea");
    element->SetGroupName("CastConstIP");
    element->SetColor(kElementColour);
    element->SetDisplayMode(CQNLObject::kTransparent);
    element->m_DisplayFlags = 0;
    element->SetLinkTag("");
    m_pElement = element;
    m_bStepStarted = true;
    // OK and the stops stay locked until OnLineDefined accepts a line, since before that there are
    // no rings to finish or to support.
    EnableDlgItem(IDOK, false);
    EnableDlgItem(IDC_RETLJ_ADD_STOPS, false);
    SaveAntagonist();
    SetLineHelp();
    return 0;
}

// Rebuilds the working state from the construction record: sizes, ridge, stops and the offset body
// as it was before any cut. It then does by hand what OnLineDefined does for a freshly drawn line.
// It returns -1 when the record, the document, the model or the preview element is not available.
int CCastRetentionAreaLJDlg::InitEditElement()
{
    CObjTriMesh storedBody;
    std::vector<CObjTriMesh> stops;
    CObjPtCloud ridge;
    const int read = m_pEditedObject->m_ConstructionRecord.GetLowerJawRetentionArea(
        &m_fA, &m_fB, &m_fC, &m_fStopScale, &ridge, &storedBody, &stops);
    // An empty body or a ridge of fewer than two points cannot carry rings, so such a record is
    // refused before the document is touched.
    if (read != CQNLConstructionRecord::kRead || storedBody.GetNumTriangles() == 0 || ridge.GetNumPoints() < 2 ||
        !m_pDoc)
        return -1;
    m_pModel = dynamic_cast<CObjTriMesh*>(m_pDoc->FindModelObject(true));
    if (!m_pModel)
        return -1;
    m_Stops = std::move(stops);
    ShowSizes();
    CQNLObject* partner = m_pDoc->m_Objects.FindPartner("RetentionOffset", m_pEditedObject);
    CObjTriMesh* element = AddPreviewElement(CastAreaTexts::kRetentionArea, "RetentionArea", kElementColour,
                                             m_pEditedObject, false);
    if (!element)
        return -1;
    auto* body = new CObjTriMesh(storedBody);
    m_pDoc->AddObject(partner, body, 0);
    // OffsetBody finds the body by this name, so it has to be set before PrepareOffsetSurface
    // runs; otherwise the surface would stay empty.
    body->SetName(kOffsetIP);
    body->SetGroupName("Calculated");
    body->SetColor(kOffsetColour);
    m_UntouchedOffset = storedBody;
    m_pModel->CalcBoundingBox();
    // The distance loop below searches this grid, so it is brought up to date first.
    m_pModel->UpdateMeshGrid(3 * m_pModel->GetAverageEdgeLength());
    PrepareOffsetSurface();
    // The stops of this element reach its own offset (the distance of its offset surface from
    // the model), whatever offset another element last used.
    double sum = 0;
    int count = 0;
    const CQNLMeshGrid* grid = m_pModel->GetMeshGrid();
    for (const CQNLPt& p : m_OffsetSurface.m_Points) {
        const float P[3] = {p.x, p.y, p.z};
        float s, t, d;
        int code;
        // Surface points with no model triangle found within 5.0 do not enter the average.
        // Distances of 0.4, 0.5 and 0.6 give an offset of 0.5. If no point finds a triangle,
        // m_fOffset keeps the value it had.
        if (grid && grid->FindClosestTriangle(P, 5.0f, s, t, d, code, 0)) {
            sum += std::abs(d);
            ++count;
        }
    }
    if (count > 0)
        m_fOffset = static_cast<float>(sum / count);
    SaveAntagonist();
    CObjPtCloud* line = AddDefinedLine(*m_pDoc, ridge.m_Points, kContourLine, false);
    EnableDlgItem(IDC_RETLJ_DEFINE, false);
    EnableDlgItem(IDC_RETLJ_ADD_STOPS, true);
    EnableDlgItem(IDOK, true);
    m_bLineDefined = true;
    SetOcclusionState(kOcclusionOff);
    SetLineHelp();
    // Builds the rings from the stored line. This needs both the preview element and the offset
    // surface, which is why it comes after the two are set up.
    OnLineChanged(line, -1);
    m_ControlPoints.Attach(&m_Ridge, &m_OffsetSurface, false);
    m_ControlPoints.SetCurve(&m_Ridge, true);
    m_bEditorActive = true;
    return 0;
}

void CCastRetentionAreaLJDlg::PrepareOffsetSurface()
{
    CObjTriMesh* body = OffsetBody();
    m_OffsetSurface.Clear();
    if (!body)
        return;
    // The scan id of the body serves here as the number of its upper triangles. With 500 triangles
    // and an id of 300, indices 0 to 299 get flag 0 and 300 to 499 get -1. The clamp keeps an id
    // outside the triangle range from giving an impossible count.
    const int upper = std::clamp(body->m_nScanId, 0, body->GetNumTriangles());
    // The flags are written to a copy, so the body in the document keeps its own.
    CObjTriMesh marked(*body);
    for (int i = 0; i < marked.GetNumTriangles(); ++i)
        marked.m_Triangles[static_cast<size_t>(i)].flag = i < upper ? 0 : -1;
    marked.CopyUnmarkedTo(&m_OffsetSurface);
    m_OffsetSurface.CalcBoundingBox();
    m_OffsetSurface.BuildEdges();
    m_OffsetSurface.CalcNormals();
    // The grid is built last, from the finished geometry. PickOffsetSurface and AddStop shoot
    // their rays through it.
    m_OffsetSurface.BuildMeshGrid(3 * m_OffsetSurface.GetAverageEdgeLength());
}

// ---- Curve protocol ---------------------------------------------------------------------------------

void CCastRetentionAreaLJDlg::OnDefine()
{
    ShowWindow(SW_HIDE);
    m_pCurveDialog = QnlOpenCurveDefinition(7, &m_OffsetSurface, this, true);
    if (!m_pCurveDialog) {
        ShowWindow(SW_SHOW);
        return;
    }
    // The check reads m_fA when it runs, not when it is installed, so it goes by the ring size in
    // force at that moment.
    m_pCurveDialog->m_LineCheck = [this](const CObjPtCloud& line, bool) { return RidgeRefusal(line.m_Points, m_fA); };
}

// A curve replaces the ridge points; null means that the ridge was changed in place or only a size
// changed, and the rings are rebuilt from what m_Ridge already holds. With fewer than two points
// the element is emptied, and an element that is already empty causes no further update.
void CCastRetentionAreaLJDlg::OnLineChanged(CObjPtCloud* curve, int index)
{
    if (curve) {
        m_Ridge.m_Points = curve->m_Points;
        m_Ridge.CalcBoundingBox();
    }
    if (!m_pElement)
        return;
    if (m_Ridge.GetNumPoints() >= 2) {
        m_Lattice.Create(&m_OffsetSurface, &m_Ridge, m_pElement, m_fA, m_fB, m_fC);
        ElementChanged();
        return;
    }
    if (m_pElement->m_Points.empty())
        return;
    m_pElement->Clear();
    ElementChanged();
}

void CCastRetentionAreaLJDlg::OnLineDefined(int mode, bool accepted)
{
    // The curve tool is finished with this dialog, so the pointer is dropped first; PostNcDestroy
    // would otherwise still write to the tool through it.
    m_pCurveDialog = nullptr;
    RegisterAgain();
    if (accepted) {
        EnableDlgItem(IDC_RETLJ_DEFINE, false);
        EnableDlgItem(IDC_RETLJ_ADD_STOPS, true);
        EnableDlgItem(IDOK, true);
        m_ControlPoints.Attach(&m_Ridge, &m_OffsetSurface, false);
        m_ControlPoints.SetCurve(&m_Ridge, true);
        m_bEditorActive = true;
        m_bLineDefined = true;
        SetOcclusionState(kOcclusionOff);
        SetHint(CastRetentionLJTexts::kLineHint);
    } else if (m_pElement) {
        // A rejected line takes its preview rings away. The buttons are left alone, so the line
        // can be defined again.
        m_pElement->Clear();
    }
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
    PlaceBesideView();
    ShowWindow(SW_SHOW);
    if (m_pView && m_pView->GetHost())
        m_pView->GetHost()->SetFocus();
}

// ---- Sizes --------------------------------------------------------------------------------------------

void CCastRetentionAreaLJDlg::OnEditFocusLost(int id)
{
    float* half = id == IDC_RETLJ_X ? &m_fA : id == IDC_RETLJ_Y ? &m_fB : id == IDC_RETLJ_HOLE ? &m_fC : nullptr;
    if (!half || !m_bLineDefined)
        return;
    float value = 0;
    // Written as a negated range test so that a value that is not a number is refused as well,
    // since it fails both comparisons. A typed 0.1 has a half of 0.05, below kMinHalf, and the
    // field returns to the old size.
    if (!GetDlgItemFloat(id, value) || !(0.5f * value >= kMinHalf && 0.5f * value <= kMaxHalf)) {
        SetDlgItemFloat(id, 2 * *half);
        return;
    }
    // Leaving a field without changing it must not trigger a rebuild of the rings.
    if (0.5f * value == *half)
        return;
    *half = 0.5f * value;
    OnLineChanged(nullptr, -1);
}

// The wheel range is narrower than that of the fields. A typed size of 10 has a half of 5, and the
// next wheel step brings it to 2.5, shown as 5.
void CCastRetentionAreaLJDlg::StepSize(float& half, float s, int id)
{
    half = std::clamp(half + s, kMinWheelHalf, kMaxWheelHalf);
    SetDlgItemFloat(id, 2 * half);
}

int CCastRetentionAreaLJDlg::OnMouseWheel(unsigned flags, int delta, int screenX, int screenY)
{
    // The cast takes the low 16 bits as a signed number, so turning back gives a negative step.
    // One notch of 120 gives 0.05, which changes a half size by 0.05 and the field by 0.1.
    const float s = static_cast<float>(static_cast<int16_t>(delta)) / 2400.0f;
    const bool shift = (flags & MK_SHIFT) != 0;
    if (m_bStopMode) {
        if (shift)
            return 0;
        m_fStopScale = std::clamp(m_fStopScale + s, kMinStopScale, kMaxStopScale);
        PlaceStopOutline();
        if (m_pDoc)
            m_pDoc->UpdateAllViews(1);
        return 1;
    }
    // Returning 0 reports the wheel as unused. That is the case without a defined line or when
    // none of SHIFT, X and Y is held.
    if (!(shift || m_bXHeld || m_bYHeld) || !m_bLineDefined)
        return 0;
    if (shift) {
        StepSize(m_fA, s, IDC_RETLJ_X);
        StepSize(m_fB, s, IDC_RETLJ_Y);
        StepSize(m_fC, s, IDC_RETLJ_HOLE);
    } else if (m_bXHeld) {
        // The width and the hole change together by the same step, so the hole follows the ring
        // until one of them reaches its limit.
        StepSize(m_fA, s, IDC_RETLJ_X);
        StepSize(m_fC, s, IDC_RETLJ_HOLE);
    } else {
        StepSize(m_fB, s, IDC_RETLJ_Y);
    }
    OnLineChanged(nullptr, -1);
    return 1;
}

// ---- Keys ---------------------------------------------------------------------------------------------

bool CCastRetentionAreaLJDlg::PreTranslateKey(unsigned key)
{
    switch (key) {
    case VK_RETURN: CycleAntagonist(); return true;
    // ESC counts as handled outside stop mode too, where OnEscape returns without doing anything.
    case VK_ESCAPE: OnEscape(key, 0, 0); return true;
    case VK_DELETE: DeleteOperation(); return true;
    case kKeyI: ToggleHelpText(); return true;
    case kKeyX: m_bXHeld = true; return true;
    case kKeyY: m_bYHeld = true; return true;
    default: return false;
    }
}

void CCastRetentionAreaLJDlg::OnKeyDown(unsigned key, int repeat, unsigned flags)
{
    if (!PreTranslateKey(key))
        CCastConstructionDlg::OnKeyDown(key, repeat, flags);
}

void CCastRetentionAreaLJDlg::OnKeyUp(unsigned key, int repeat, unsigned flags)
{
    if (key == kKeyX)
        m_bXHeld = false;
    else if (key == kKeyY)
        m_bYHeld = false;
}

void CCastRetentionAreaLJDlg::DeleteOperation()
{
    if (!m_bLineDefined)
        return;
    if (m_bStopMode) {
        // Stops go in reverse order of placing: the newest one is removed, wherever the cursor is.
        if (!m_Stops.empty())
            m_Stops.pop_back();
        if (m_pDoc)
            m_pDoc->UpdateAllViews(1);
    } else if (m_bEditorActive) {
        m_ControlPoints.DeleteControlPoint();
    }
}

// ---- Stop mode ----------------------------------------------------------------------------------------

void CCastRetentionAreaLJDlg::OnButtonClicked(int id)
{
    switch (id) {
    case IDC_RETLJ_DEFINE: OnDefine(); break;
    case IDC_RETLJ_ADD_STOPS: EnterStopMode(); break;
    case IDC_RETLJ_FINISH: OnEscape(VK_ESCAPE, 0, 0); break;
    default: CCastConstructionDlg::OnButtonClicked(id); break;
    }
}

void CCastRetentionAreaLJDlg::EnterStopMode()
{
    for (const int id : {static_cast<int>(IDOK), IDC_RETLJ_ADD_STOPS, IDC_RETLJ_X, IDC_RETLJ_HOLE})
        EnableDlgItem(id, false);
    ShowDlgItem(IDC_RETLJ_FINISH, true);
    ShowDlgItem(IDCANCEL, false);
    SetHelpLines({"ESC to Finish", "SHIFT + Mouse: Transform view", "Wheel: Zoom stop", "LMB: Pick Stop"});
    SetHint(CastRetentionLJTexts::kStopHint);
    if (CObjTriMesh* body = OffsetBody()) {
        // The mode is saved before it is overwritten. OnEscape restores it, and so does
        // PostNcDestroy when the window closes while stop mode is still on.
        m_nSavedOffsetDisplayMode = body->GetDisplayMode();
        body->SetDisplayMode(CQNLObject::kTransparent);
    }
    m_bStopMode = true;
    if (m_pView) {
        m_pView->SetInteractionState(5);
        if (m_pView->GetHost())
            m_pView->GetHost()->SetFocus();
    }
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

// Undoes EnterStopMode step by step: the same controls, the help lines, the hint and the display
// mode of the offset body. Outside stop mode it must do nothing, because m_nSavedOffsetDisplayMode
// is only meaningful after EnterStopMode.
void CCastRetentionAreaLJDlg::OnEscape(unsigned key, int repeat, unsigned flags)
{
    if (!m_bStopMode)
        return;
    for (const int id : {static_cast<int>(IDOK), IDC_RETLJ_ADD_STOPS, IDC_RETLJ_X, IDC_RETLJ_HOLE})
        EnableDlgItem(id, true);
    ShowDlgItem(IDC_RETLJ_FINISH, false);
    ShowDlgItem(IDCANCEL, true);
    SetHelpLines(LineHelp());
    SetHint(CastRetentionLJTexts::kLineHint);
    if (CObjTriMesh* body = OffsetBody())
        body->SetDisplayMode(m_nSavedOffsetDisplayMode);
    m_bStopMode = false;
    if (m_pView)
        m_pView->EndInteractionState(true);
}

bool CCastRetentionAreaLJDlg::PickOffsetSurface(int x, int y)
{
    // Marked as a miss first, so that each early return leaves DrawOverlay without an outline to
    // draw. The pose itself keeps its last good values.
    m_nStopPickState = -1;
    float C[3], D[3];
    const CQNLMeshGrid* grid = m_OffsetSurface.GetMeshGrid();
    if (!grid || !QnlCursorRay(m_pView, x, y, C, D))
        return false;
    int triangle = -1;
    float hit[3];
    grid->FirstHitOnRay(C, D, triangle, hit);
    if (triangle < 0)
        return false;
    const CQNLMeshTri& t = m_OffsetSurface.m_Triangles[static_cast<size_t>(triangle)];
    // A positive product means that the facet faces away from the viewer. For a ray along (0, 0,
    // -1), a facet normal of (0, 0, 1) gives -1 and is accepted, while (0, 0, -1) gives 1 and is
    // refused.
    if (t.nx * D[0] + t.ny * D[1] + t.nz * D[2] > 0.0f)
        return false;
    m_StopPose.x = hit[0], m_StopPose.y = hit[1], m_StopPose.z = hit[2];
    m_StopPose.nx = t.nx, m_StopPose.ny = t.ny, m_StopPose.nz = t.nz;
    m_StopPose.state = 1;
    m_nStopPickState = 1;
    return true;
}

void CCastRetentionAreaLJDlg::PlaceStopOutline()
{
    m_StopOutline.Clear();
    CObjPtCloud circle;
    for (const CQNLPt& p : m_Lattice.m_StopOutline.m_Points) {
        CQNLPt q = p;
        q.x *= m_fStopScale;
        q.y *= m_fStopScale;
        q.z *= m_fStopScale;
        circle.AddPoint(q);
    }
    const float z[3] = {0, 0, 1}, n[3] = {m_StopPose.nx, m_StopPose.ny, m_StopPose.nz};
    const float t[3] = {m_StopPose.x, m_StopPose.y, m_StopPose.z};
    float R[9];
    // The outline is scaled around its origin, then turned so that its z axis falls on the surface
    // normal, and finally moved to the picked point.
    m_pMath->RotationFromTo(z, n, R);
    CQNLPtCloudFunc().TransformCloud(&circle, &m_StopOutline, R, t);
    m_StopOutline.CalcBoundingBox();
}

void CCastRetentionAreaLJDlg::AddStop()
{
    // Before the cursor ever met the offset surface there is no outline: the click is ignored.
    if (m_StopOutline.GetNumPoints() < 3)
        return;
    const float n[3] = {m_StopPose.nx, m_StopPose.ny, m_StopPose.nz};
    // On a curved surface some outline points lie below it. Each sends a ray along the normal, and
    // the farthest hit sets the lift: hits at 0.3 and 0.5 give 0.5, plus kStopAbove makes 0.6.
    // Rays without a hit do not count.
    float h = 0.0f;
    if (const CQNLMeshGrid* grid = m_OffsetSurface.GetMeshGrid())
        for (const CQNLPt& p : m_StopOutline.m_Points) {
            const float O[3] = {p.x, p.y, p.z};
            int triangle = -1;
            float hit[3];
            const float distance = grid->FirstHitOnRay(O, n, triangle, hit);
            if (triangle >= 0)
                h = std::max(h, distance);
        }
    h += kStopAbove;
    CObjPtCloud top;
    for (CQNLPt p : m_StopOutline.m_Points) {
        p.x += h * n[0];
        p.y += h * n[1];
        p.z += h * n[2];
        top.AddPoint(p);
    }
    m_Stops.emplace_back();
    // The depth grows with the offset, so that the stop gets past the gap to the model: an offset
    // of 0.5 gives 1.5.
    CCastRetentionAreaLJ::BuildStopPrism(top, n, m_fOffset + 1.0f, &m_Stops.back());
    m_Stops.back().SetDisplayMode(CQNLObject::kGouraud);
}

// ---- Mouse and drawing ---------------------------------------------------------------------------------

void CCastRetentionAreaLJDlg::OnMouseMove(int x, int y, unsigned flags)
{
    m_nHighlight = -1;
    if (!m_bLineDefined)
        return;
    if (m_bStopMode) {
        // With a button held the mouse is moving the view, so the outline stays where it is.
        if (flags & (MK_LBUTTON | MK_RBUTTON))
            return;
        const bool picked = PickOffsetSurface(x, y);
        if (!picked && m_StopOutline.GetNumPoints() == 0)
            return;
        PlaceStopOutline();
        if (m_pDoc)
            m_pDoc->UpdateAllViews(1);
        return;
    }
    if (m_bEditorActive && MoveOverControlPoints(m_ControlPoints, x, y, flags, &m_nHighlight, true)) {
        // The correction has already moved points in m_Ridge. The line shown in the document is
        // brought in step first, then the rings are rebuilt with a null curve.
        ShowLineInDocument(kContourLine, m_Ridge);
        OnLineChanged(nullptr, -1);
    }
}

void CCastRetentionAreaLJDlg::OnLButtonDown(int x, int y, unsigned flags)
{
    if (!m_bLineDefined)
        return;
    if (m_bStopMode) {
        // SHIFT with the mouse transforms the view in stop mode, so such a click must not place a
        // stop.
        if (flags & MK_SHIFT)
            return;
        AddStop();
        if (m_pDoc)
            m_pDoc->UpdateAllViews(1);
        return;
    }
    if (m_bEditorActive)
        PressOnControlPoint(m_ControlPoints);
}

void CCastRetentionAreaLJDlg::OnLButtonUp(int x, int y, unsigned flags)
{
    if (!m_bStopMode && m_bEditorActive)
        ReleaseControlPoint(m_ControlPoints, &m_Ridge);
}

void CCastRetentionAreaLJDlg::DrawOverlay()
{
    if (!m_bLineDefined)
        return;
    // The colour is tied to the diffuse material before the tracking is enabled, so that enabling
    // it does not alter other material properties. From here glColor3f sets the colour under
    // lighting.
    glColorMaterial(GL_FRONT, GL_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    if (!m_bStopMode && m_bEditorActive) {
        m_ControlPoints.Draw();
    } else if (m_bStopMode && m_nStopPickState > 0) {
        glColor3f(0, 1, 0);
        glBegin(GL_LINE_LOOP);
        for (const CQNLPt& p : m_StopOutline.m_Points)
            glVertex3f(p.x, p.y, p.z);
        glEnd();
    }
    // The stops live only in m_Stops until OK, not as document objects, so they are drawn here by
    // hand, in stop mode and outside it.
    glColor3f(0, 1, 0);
    glBegin(GL_TRIANGLES);
    for (const CObjTriMesh& stop : m_Stops)
        for (const CQNLMeshTri& t : stop.m_Triangles) {
            glNormal3f(t.nx, t.ny, t.nz);
            for (const int v : t.v) {
                const CQNLPt& p = stop.m_Points[static_cast<size_t>(v)];
                glVertex3f(p.x, p.y, p.z);
            }
        }
    glEnd();
    glDisable(GL_COLOR_MATERIAL);
}

void CCastRetentionAreaLJDlg::DrawInScene()
{
    DrawLabelAndHelp(m_bEditorActive);
}

// ---- OK, Cancel and closing ---------------------------------------------------------------------------

void CCastRetentionAreaLJDlg::OnOK()
{
    CObjTriMesh* body = OffsetBody();
    if (!m_pElement || !m_pDoc || !body || !m_pModel)
        return;
    // Assemble receives m_Stops itself, while the record gets this copy, so it holds the stops as
    // they were placed.
    const std::vector<CObjTriMesh> stops = m_Stops;
    // Every attempt starts from the body as it was: a failed one leaves no cut-outs behind.
    CObjTriMesh work(m_UntouchedOffset);
    work.SetName(kOffsetIP);
    BeginFinalizing();
    CObjTriMesh lattice, result;
    bool done = m_Lattice.Assemble(&lattice, m_Stops, &work) == 0;
    // Failed stops are reported but do not end the attempt: as long as Assemble returns 0, the
    // subtraction still goes ahead.
    const bool stopsFailed = done && m_Lattice.m_nStopsResult != 0;
    if (done) {
        CQNLBoole boole;
        boole.m_nTries = 10;
        // An empty difference counts as a failure too, since it would leave an element without
        // triangles.
        done = boole.Difference(&lattice, m_pModel, &result) == 0 && result.GetNumTriangles() > 0;
    }
    EndFinalizing();
    if (stopsFailed)
        AfxMessageBox(CastAreaTexts::kStopsFailed, MB_OK);
    if (!done) {
        // After a failure the preview shows the assembled lattice and the dialog stays open. The
        // body in the document has not been touched, because the cuts were made in work.
        m_pElement->Swap(&lattice);
        m_pElement->CalcNormals();
        ElementChanged();
        AfxMessageBox(CastConstructionTexts::kFinalizingFailed, MB_OK);
        return;
    }
    m_pElement->Swap(&result);
    m_pElement->CalcBoundingBox();
    m_pElement->CalcNormals();
    body->Swap(&work);
    body->CalcBoundingBox();
    body->CalcNormals();
    body->DropDerivedData();
    body->SetName("RetentionOffset");
    // The same tag on both objects makes them partners; when the element is edited later, its
    // offset body is looked up as its partner.
    const std::string tag = NewLinkTag(m_pDoc->m_Objects);
    m_pElement->SetLinkTag(tag);
    body->SetLinkTag(tag);
    if (m_pApp) {
        m_pApp->m_fDefUkRetAreaDiameter = 2 * m_fA;
        m_pApp->m_fDefUkRetAreaDiameterY = 2 * m_fB;
        m_pApp->m_fDefUkRetHoleDiameter = 2 * m_fC;
    }
    m_pElement->m_ConstructionRecord.SetLowerJawRetentionArea(m_fA, m_fB, m_fC, m_fStopScale, &m_Ridge,
                                                             &m_UntouchedOffset, &stops);
    FinishElement(kElementColour);
}

void CCastRetentionAreaLJDlg::OnCancel()
{
    // Cleared first, so that the mouse, wheel and drawing handlers return early while the step is
    // being undone.
    m_bLineDefined = false;
    UndoStep();
    DestroyWindow();
}

void CCastRetentionAreaLJDlg::PostNcDestroy()
{
    // A curve tool that is still open must not call back into a dialog that is going away.
    if (m_pCurveDialog)
        m_pCurveDialog->m_pOpener = nullptr;
    m_bEditorActive = false;
    if (m_pDoc) {
        if (m_bStopMode)
            if (CObjTriMesh* body = OffsetBody())
                body->SetDisplayMode(m_nSavedOffsetDisplayMode);
        // The contour line is only a drawing aid of the open dialog, so it is removed on every way
        // of closing.
        if (CQNLObject* line = m_pDoc->m_Objects.FindByName(kContourLine, 0)) {
            m_pDoc->m_Objects.DeleteById(line->GetId());
            m_pDoc->MarkOrderChanged();
        }
        m_pDoc->SetCastConstDisplayMode(CQNLObject::kGouraud);
    }
    RestoreAntagonist();
    SetOcclusionState(0);
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
    CCastConstructionDlg::PostNcDestroy();
}
