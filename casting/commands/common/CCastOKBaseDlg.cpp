/*
 * Cuts the model surface inside a border line into a patch, shows it as a raised preview and
 * builds the finished plate from it on OK. Border edits and skeleton changes replace the patch and
 * rebuild the preview, while enhancement lines change just the weights and the extra thickness.
 * The patch, the preview and the three vectors share one vertex numbering, so a new patch must be
 * followed by RebuildPreview. Lines drawn in the curve dialog come back through OnLineChanged and
 * OnLineDefined, and the document's lines are looked up by name. PostNcDestroy removes the
 * skeleton line and the preview, whether the dialog ended by OK or Cancel.
 */
#include "casting/commands/common/CCastOKBaseDlg.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "app/view/CQNLView.h"
#include "casting/commands/construction/AreaElementTexts.h"
#include "casting/commands/common/CastDefinedLine.h"
#include "casting/commands/common/CastLineMinimum.h"
#include "casting/commands/common/CastProcessingScope.h"
#include "casting/construction/CCastOKBase.h"
#include "core/model/CQNLConstructionRecord.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "platform/CQNLStringTable.h"
#include "casting/commands/common/CastFailureMessage.h"
#include "platform/CQNLUserInterface.h"
#include "platform/CQNLViewHost.h"
#include "platform/QnlVirtualKeys.h"
#include "platform/StrFormat.h"
#include "tools/curves/CPreplineDlg.h"

namespace {

// These names are how the lines are found in the document: FindLine and DeleteLine search by them,
// so a line stored under another name would not be seen here.
const char kBorder[] = "OKBaseBorder";
const char kSkeleton[] = "OKBaseSkelBorder";
const char kEnhanceLine[] = "OKBaseEnhanceLine";
// The position in this list is the texture number that goes to BuildPlate and into the
// construction record. Reordering the entries would change the meaning of stored elements.
const char* const kTextures[] = {"Without Texture", "Base Fine", "Base Medium", "Base Rough"};
// A rebuilt preview vertex keeps the weights of an old one this close.
constexpr float kKeepWeights = 0.02f;

} // namespace

CCastOKBaseDlg::CCastOKBaseDlg() : CCastConstructionDlg(496) {}

CCastOKBaseDlg::~CCastOKBaseDlg() = default;

// ---- Opening ---------------------------------------------------------------------------------------

bool CCastOKBaseDlg::OnInitDialog()
{
    CInteractionDlg::OnInitDialog();
    // The list is filled before the element is initialised, because both initialisations select an
    // entry in it.
    ResetContent(IDC_OKBASE_TEXTURE);
    for (const char* item : kTextures)
        AddString(IDC_OKBASE_TEXTURE, item);
    // An edited object decides the path. Either path reports failure as a negative number, and the
    // dialog then closes itself.
    const int result = m_pEditedObject ? InitEditElement() : InitNewElement();
    if (result < 0) {
        AfxMessageBox(CastAreaTexts::kEditingNotPossible, MB_OK);
        DestroyWindow();
        return true;
    }
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
    return true;
}

// Stored defaults win over the peek setting. Without an application object the result is 0.6.
float CCastOKBaseDlg::StartThickness(const CQNLApp* app)
{
    if (app && app->m_nStoreDimensions == 1)
        return app->m_fDefUpperBaseThickness;
    return app && app->m_nPeekDefaults == 1 ? 2.0f : 0.6f;
}

// The limit grows with the thickness: a base of 0.6 mm needs 1.2 mm, one of 2.0 mm needs 4.0 mm.
// An empty string means the border is large enough.
std::string CCastOKBaseDlg::BorderRefusal(const std::vector<CQNLPt>& border, float thickness)
{
    return CastSmallBorderRefusal("Upper Base", border, 2 * thickness,
                                  StrFormat("twice the base's thickness of %.1f mm", static_cast<double>(thickness)));
}

int CCastOKBaseDlg::InitNewElement()
{
    const bool stored = m_pApp && m_pApp->m_nStoreDimensions == 1;
    SetDlgItemFloat(IDC_OKBASE_THICKNESS, StartThickness(m_pApp));
    SetDlgItemFloat(IDC_OKBASE_ENHANCE_THICKNESS, stored ? m_pApp->m_fDefUpperBaseEnhanceThickness : 0.3f);
    SetDlgItemFloat(IDC_OKBASE_ENHANCE_WIDTH, stored ? m_pApp->m_fDefUpperBaseEnhanceWidth : 10.0f);
    FindRequestModel();
    m_pBorder = FindLine(kBorder);
    if (!m_pModel || !m_pBorder)
        return -1;
    QnlUI().BeginWaitCursor();
    // The cut has to succeed before the preview is made, since InitPreview copies its vertices and
    // triangles from m_Patch.
    const int cut = CCastOKBase().CutBasePatch(m_pModel, m_pBorder, &m_Patch, 0);
    QnlUI().EndWaitCursor();
    if (cut != 0) {
        AfxMessageBox(CastOKBaseTexts::kDefineFailed, MB_OK);
        EnableDlgItem(IDOK, false);
        return -1;
    }
    InitPreview();
    AddPreviewToDocument();
    SetCurSel(IDC_OKBASE_TEXTURE, 0);
    EnableDlgItem(IDC_OKBASE_CLEAR_SKELETON, false);
    EnableDlgItem(IDC_OKBASE_CLEAR_ENHANCEMENT, false);
    m_pModel->CalcBoundingBox();
    m_pModel->UpdateMeshGrid(3 * m_pModel->GetAverageEdgeLength());
    AttachControlPoints(m_ControlPoints, m_pBorder, true);
    // Until this is set the mouse handlers and DrawOverlay do nothing, so the control points are
    // not used before they are attached to the border.
    m_bEditorActive = true;
    return 0;
}

int CCastOKBaseDlg::InitEditElement()
{
    float thickness = 0, enhanceThickness = 0, enhanceWidth = 0;
    int texture = 0;
    CObjPtCloud border, skeleton;
    // The mesh belongs to this method until it is handed to m_pPreview further down, so each
    // return before that point deletes it.
    auto* preview = new CObjTriMesh;
    const int read = m_pEditedObject->m_ConstructionRecord.GetUpperBase(
        &thickness, &enhanceThickness, &enhanceWidth, &texture, &border, &skeleton, &m_Patch, preview,
        &m_LineWeights, &m_AccumulatedWeights, &m_ExtraThickness);
    // The weights are later indexed by preview vertex without range checks. A record whose patch
    // or vectors differ in length from the preview is therefore refused as a whole, as is an empty
    // preview.
    const size_t n = preview->m_Points.size();
    if (read != CQNLConstructionRecord::kRead || n == 0 || m_Patch.m_Points.size() != n ||
        m_LineWeights.size() != n || m_AccumulatedWeights.size() != n || m_ExtraThickness.size() != n) {
        delete preview;
        return -1;
    }
    SetDlgItemFloat(IDC_OKBASE_THICKNESS, thickness);
    SetDlgItemFloat(IDC_OKBASE_ENHANCE_THICKNESS, enhanceThickness);
    SetDlgItemFloat(IDC_OKBASE_ENHANCE_WIDTH, enhanceWidth);
    if (!m_pDoc) {
        delete preview;
        return -1;
    }
    // The lines of the record are put back into the document under their usual names, so that
    // FindLine, RecutPatch and OnOK treat an edited element like a new one.
    AddDefinedLine(*m_pDoc, border.m_Points, kBorder, true);
    if (skeleton.GetNumPoints() > 0) {
        AddDefinedLine(*m_pDoc, skeleton.m_Points, kSkeleton, true);
        EnableDlgItem(IDC_OKBASE_SKELETONIZE, false);
    } else {
        EnableDlgItem(IDC_OKBASE_CLEAR_SKELETON, false);
    }
    m_pModel = m_pDoc ? dynamic_cast<CObjTriMesh*>(m_pDoc->FindModelObject(true)) : nullptr;
    m_pBorder = FindLine(kBorder);
    if (!m_pModel || !m_pBorder) {
        delete preview;
        return -1;
    }
    m_pModel->CalcBoundingBox();
    m_pModel->UpdateMeshGrid(3 * m_pModel->GetAverageEdgeLength());
    m_pPreview = preview;
    m_pPreview->CalcBoundingBox();
    AddPreviewToDocument();
    // A stored number outside the list is brought to the nearest entry, so 7 selects entry 3.
    SetCurSel(IDC_OKBASE_TEXTURE, std::clamp(texture, 0, 3));
    AttachControlPoints(m_ControlPoints, m_pBorder, true);
    m_bEditorActive = true;
    // The edited element stays out of name searches while the dialog is open.
    m_pEditedObject->m_nEditLock = 1;
    // The vertex states come from the stored preview. If all are zero there is no visible
    // enhancement to clear, and the button goes off.
    if (std::none_of(m_pPreview->m_Points.begin(), m_pPreview->m_Points.end(),
                     [](const CQNLPt& p) { return p.state != 0; }))
        EnableDlgItem(IDC_OKBASE_CLEAR_ENHANCEMENT, false);
    return 0;
}

// An edited element brings its preview along. One is created here only when none exists yet.
void CCastOKBaseDlg::AddPreviewToDocument()
{
    if (!m_pPreview)
        m_pPreview = new CObjTriMesh;
    m_pPreview->SetDisplayMode(CQNLObject::kTransparent);
    m_pPreview->SetColor(kPreviewColour);
    m_pPreview->m_DisplayFlags = 8;
    if (m_pDoc)
        m_pDoc->AddObject(nullptr, m_pPreview, 0);
}

CObjPtCloud* CCastOKBaseDlg::FindLine(const char* name) const
{
    return m_pDoc ? dynamic_cast<CObjPtCloud*>(m_pDoc->m_Objects.FindByName(name, 0)) : nullptr;
}

// A missing line is ignored. m_pBorder is a plain pointer into the document, so it is reset before
// the object it points to is deleted.
void CCastOKBaseDlg::DeleteLine(const char* name)
{
    if (CObjPtCloud* line = FindLine(name)) {
        if (line == m_pBorder)
            m_pBorder = nullptr;
        m_pDoc->m_Objects.DeleteById(line->GetId());
        m_pDoc->MarkOrderChanged();
    }
}

// ---- Preview ----------------------------------------------------------------------------------------

void CCastOKBaseDlg::InitPreview()
{
    if (!m_pPreview)
        m_pPreview = new CObjTriMesh;
    m_pPreview->Clear();
    for (const CQNLPt& p : m_Patch.m_Points) {
        CQNLPt q = p;
        q.x += kPreviewLift * p.nx;
        q.y += kPreviewLift * p.ny;
        q.z += kPreviewLift * p.nz;
        q.state = 0;
        m_pPreview->AddPoint(q);
    }
    m_pPreview->m_Triangles = m_Patch.m_Triangles;
    m_pPreview->CalcBoundingBox();
    m_pPreview->DropDerivedData();
    const size_t n = m_pPreview->m_Points.size();
    m_LineWeights.assign(n, 0.0f);
    m_AccumulatedWeights.assign(n, 0.0f);
    m_ExtraThickness.assign(n, 0.0f);
}

void CCastOKBaseDlg::RebuildPreview()
{
    // InitPreview zeroes the states and the vectors, so the old points and weights are copied
    // first and matched to the new vertices by position.
    CObjPtCloud old;
    old.m_Points = m_pPreview->m_Points;
    const std::vector<float> line = m_LineWeights, accumulated = m_AccumulatedWeights, extra = m_ExtraThickness;
    InitPreview();
    // With no old vertices nothing can be carried over, and the zeros from InitPreview stand.
    if (old.m_Points.empty())
        return;
    old.CalcBoundingBox();
    old.BuildGrid(3.0f * old.GetAvgPointDistance());
    const CQNLCloudGrid* grid = old.GetGrid();
    if (!grid)
        return;
    for (size_t i = 0; i < m_pPreview->m_Points.size(); ++i) {
        CQNLPt& p = m_pPreview->m_Points[i];
        // Both point sets are lifted the same way, so an unchanged patch vertex finds itself. A
        // vertex with no old one within 0.02 keeps zero weights, as along a border that has moved.
        const CQNLPt* q = grid->FindNearestPoint(p.x, p.y, p.z, kKeepWeights);
        if (!q)
            continue;
        // The found pointer is turned into an index by its distance from the start of
        // old.m_Points, so that array must not be changed while the loop runs.
        const size_t j = static_cast<size_t>(q - old.m_Points.data());
        p.state = q->state;
        m_LineWeights[i] = line[j];
        m_AccumulatedWeights[i] = accumulated[j];
        m_ExtraThickness[i] = extra[j];
    }
    m_pPreview->DropDerivedData();
}

// Takes the larger weight, not the sum: a line weight of 0.25 over an accumulated 0.5 shows as
// state 500. The fraction is cut off, so weights below 0.001 show as 0. The vector passed needs an
// entry for each preview vertex.
void CCastOKBaseDlg::ShowWeights(const std::vector<float>& line)
{
    for (size_t i = 0; i < m_pPreview->m_Points.size(); ++i)
        m_pPreview->m_Points[i].state = static_cast<int>(1000.0f * std::max(line[i], m_AccumulatedWeights[i]));
    m_pPreview->DropDerivedData();
}

bool CCastOKBaseDlg::RecutPatch()
{
    QnlUI().BeginWaitCursor();
    CCastOKBase base;
    m_Patch.Clear();
    // The patch is always cut afresh from the model, because a border moved outwards needs surface
    // that the old patch does not contain.
    const bool cut = m_pBorder && base.CutBasePatch(m_pModel, m_pBorder, &m_Patch, 0) == 0;
    QnlUI().EndWaitCursor();
    if (!cut) {
        AfxMessageBox(CastOKBaseTexts::kDefineFailed, MB_OK);
        EnableDlgItem(IDOK, false);
        return false;
    }
    if (CObjPtCloud* skeleton = FindLine(kSkeleton)) {
        // The skeleton is cut out of the patch just made, so it comes after the border cut. The
        // result goes into a separate mesh because m_Patch is the source.
        CObjTriMesh ring;
        if (base.CutBasePatch(&m_Patch, skeleton, &ring, 1) != 0) {
            AfxMessageBox(CastOKBaseTexts::kSkeletonFailed, MB_OK);
            return false;
        }
        m_Patch.Swap(&ring);
    }
    RebuildPreview();
    return true;
}

// ---- Buttons ----------------------------------------------------------------------------------------

void CCastOKBaseDlg::OnButtonClicked(int id)
{
    switch (id) {
    case IDC_OKBASE_SKELETONIZE: OnSkeletonize(); break;
    case IDC_OKBASE_START_ENHANCEMENT: OnStartEnhancement(); break;
    case IDC_OKBASE_CLEAR_SKELETON: OnClearSkeleton(); break;
    case IDC_OKBASE_CLEAR_ENHANCEMENT: OnClearEnhancement(); break;
    default: CCastConstructionDlg::OnButtonClicked(id); break;
    }
}

void CCastOKBaseDlg::OnSkeletonize()
{
    ShowWindow(SW_HIDE);
    // Mode 5 comes back in OnLineDefined, which shows this dialog again. If the curve dialog does
    // not open, that call will not come, so the window is shown at once.
    m_pCurveDialog = QnlOpenCurveDefinition(5, &m_Patch, this, false);
    if (!m_pCurveDialog)
        ShowWindow(SW_SHOW);
}

void CCastOKBaseDlg::OnStartEnhancement()
{
    ShowWindow(SW_HIDE);
    // Mode 6 marks an enhancement line. While it is drawn, OnLineChanged previews its weights.
    m_pCurveDialog = QnlOpenCurveDefinition(6, &m_Patch, this, true);
    if (!m_pCurveDialog)
        ShowWindow(SW_SHOW);
}

void CCastOKBaseDlg::OnClearSkeleton()
{
    // The skeleton cut removed surface from m_Patch, so clearing it means cutting again from the
    // model. Enhancement weights survive through RebuildPreview, and vertices that fill the former
    // hole start at zero.
    DeleteLine(kSkeleton);
    QnlUI().BeginWaitCursor();
    m_Patch.Clear();
    const bool cut = m_pBorder && CCastOKBase().CutBasePatch(m_pModel, m_pBorder, &m_Patch, 0) == 0;
    QnlUI().EndWaitCursor();
    if (!cut) {
        AfxMessageBox(CastOKBaseTexts::kDefineFailed, MB_OK);
        EnableDlgItem(IDOK, false);
        return;
    }
    RebuildPreview();
    EnableDlgItem(IDC_OKBASE_SKELETONIZE, true);
    EnableDlgItem(IDC_OKBASE_CLEAR_SKELETON, false);
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void CCastOKBaseDlg::OnClearEnhancement()
{
    std::fill(m_LineWeights.begin(), m_LineWeights.end(), 0.0f);
    std::fill(m_AccumulatedWeights.begin(), m_AccumulatedWeights.end(), 0.0f);
    // The extra thickness must go too: OnOK builds the plate from it, not from the weights, so the
    // plate would otherwise stay thicker where the preview shows nothing.
    std::fill(m_ExtraThickness.begin(), m_ExtraThickness.end(), 0.0f);
    ShowWeights(m_LineWeights);
    EnableDlgItem(IDC_OKBASE_CLEAR_ENHANCEMENT, false);
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

// ---- Curve protocol -------------------------------------------------------------------------------

void CCastOKBaseDlg::OnLineChanged(CObjPtCloud* curve, int index)
{
    if (!m_pPreview)
        return;
    // Only the line being drawn starts again from zero. Accumulated weights of earlier accepted
    // lines stay and are merged in by ShowWeights.
    std::fill(m_LineWeights.begin(), m_LineWeights.end(), 0.0f);
    if (curve && curve->GetNumPoints() >= 2) {
        float width = 0;
        GetDlgItemFloat(IDC_OKBASE_ENHANCE_WIDTH, width);
        const float half = 0.5f * width;
        CQNLPtCloudFunc cloudFunc;
        CObjPtCloud line;
        // The point count is the line's length cut to a whole number, about one point per
        // millimetre: a 25.7 mm line gives 25.
        cloudFunc.ResampleOpenPolyline(curve, &line, static_cast<int>(cloudFunc.PolylineLength(curve, 0)), 1);
        for (size_t i = 0; i < m_pPreview->m_Points.size(); ++i) {
            const CQNLPt& p = m_pPreview->m_Points[i];
            const float at[3] = {p.x, p.y, p.z};
            const float d = cloudFunc.DistanceToPolyline(at, &line, 0);
            float w = 0.0f;
            // A distance of exactly -1 gives no weight and is tested first, since the next branch
            // gives other negative distances full weight.
            if (d == -1.0f)
                w = 0.0f;
            else if (d < 0.0f)
                w = 1.0f;
            else if (d < half) {
                // With a width of 10, half is 5. A vertex at distance 2.5 has f = 0.5 and weight
                // 0.75 - 0.25 = 0.5; at distance 4, f = 0.2 gives 0.104. A width of 0 never
                // reaches this division, because no distance from 0 up is below half.
                const float f = (half - d) / half;
                w = 3 * f * f - 2 * f * f * f;
            }
            m_LineWeights[i] = w;
        }
        ShowWeights(m_LineWeights);
    }
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void CCastOKBaseDlg::OnLineDefined(int mode, bool accepted)
{
    // The curve dialog is finished with this one, so the pointer is dropped and PostNcDestroy will
    // not write through it.
    m_pCurveDialog = nullptr;
    RegisterAgain();
    QnlUI().BeginWaitCursor();
    float te = 0;
    GetDlgItemFloat(IDC_OKBASE_ENHANCE_THICKNESS, te);
    if (!accepted) {
        // A rejected line takes just its own weights away. Lines accepted earlier keep theirs.
        std::fill(m_LineWeights.begin(), m_LineWeights.end(), 0.0f);
        ShowWeights(m_LineWeights);
    } else if (mode == 5) {
        CObjTriMesh ring;
        CObjPtCloud* skeleton = FindLine(kSkeleton);
        // The ring is cut into its own mesh, so a failed cut leaves m_Patch and the preview as
        // they were and only the line is removed.
        if (!skeleton || CCastOKBase().CutBasePatch(&m_Patch, skeleton, &ring, 1) != 0) {
            QnlUI().EndWaitCursor();
            AfxMessageBox(CastOKBaseTexts::kSkeletonFailed, MB_OK);
            QnlUI().BeginWaitCursor();
            DeleteLine(kSkeleton);
        } else {
            // The skeleton line stays in the document after this, because RecutPatch cuts with it
            // again and OnOK stores it in the record.
            m_Patch.Swap(&ring);
            EnableDlgItem(IDC_OKBASE_SKELETONIZE, false);
            EnableDlgItem(IDC_OKBASE_CLEAR_SKELETON, true);
            RebuildPreview();
        }
    } else if (mode == 6) {
        for (size_t i = 0; i < m_LineWeights.size(); ++i) {
            // Overlapping lines do not add up; the larger value counts. With 0.3 already reached,
            // a later line of thickness 0.5 and weight 0.5 offers 0.25 and changes nothing. The
            // thickness is kept apart from the weight because the field may be changed between two
            // lines.
            m_ExtraThickness[i] = std::max(m_ExtraThickness[i], te * m_LineWeights[i]);
            m_AccumulatedWeights[i] = std::max(m_AccumulatedWeights[i], m_LineWeights[i]);
            m_LineWeights[i] = 0.0f;
        }
        ShowWeights(m_LineWeights);
        // The vectors now hold the line's effect, so the line itself is no longer needed.
        DeleteLine(kEnhanceLine);
        EnableDlgItem(IDC_OKBASE_CLEAR_ENHANCEMENT, true);
    }
    QnlUI().EndWaitCursor();
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
    PlaceBesideView();
    ShowWindow(SW_SHOW);
}

// ---- Border editing ------------------------------------------------------------------------------

void CCastOKBaseDlg::OnMouseMove(int x, int y, unsigned flags)
{
    if (m_bEditorActive)
        MoveOverControlPoints(m_ControlPoints, x, y, flags);
}

void CCastOKBaseDlg::OnLButtonDown(int x, int y, unsigned flags)
{
    if (m_bEditorActive)
        PressOnControlPoint(m_ControlPoints);
}

void CCastOKBaseDlg::OnLButtonUp(int x, int y, unsigned flags)
{
    // Moving a point does not cut anything. The patch follows once a release reports a change of
    // the border.
    if (!m_bEditorActive || !ReleaseControlPoint(m_ControlPoints, m_pBorder))
        return;
    RecutPatch();
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

bool CCastOKBaseDlg::PreTranslateKey(unsigned key)
{
    if (key == VK_DELETE && m_bEditorActive)
        m_ControlPoints.DeleteControlPoint();
    return false;
}

void CCastOKBaseDlg::OnKeyDown(unsigned key, int repeat, unsigned flags)
{
    if (key == VK_DELETE && m_bEditorActive)
        m_ControlPoints.DeleteControlPoint();
    else
        CCastConstructionDlg::OnKeyDown(key, repeat, flags);
}

void CCastOKBaseDlg::DrawOverlay()
{
    if (!m_bEditorActive)
        return;
    // The material mode is chosen before it is enabled, otherwise the current colour could go into
    // material properties other than the diffuse one. It is disabled afterwards so that later
    // colours do not alter the material.
    glColorMaterial(GL_FRONT, GL_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    m_ControlPoints.Draw();
    glDisable(GL_COLOR_MATERIAL);
}

// ---- OK, Cancel and closing ------------------------------------------------------------------------

void CCastOKBaseDlg::OnOK()
{
    if (!m_pDoc || !m_pPreview)
        return;
    float t = 0, te = 0, tw = 0;
    // Written as a negated comparison so that a value that is not a number is refused along with
    // zero and negative ones.
    if (!GetDlgItemFloat(IDC_OKBASE_THICKNESS, t) || !(t > 0.0f)) {
        AfxMessageBox(CastAreaTexts::kPositiveValue, MB_OK);
        return;
    }
    // The thickness typed or the control points may have left the border too small for the base.
    const std::string small = m_pBorder ? BorderRefusal(m_pBorder->m_Points, t) : std::string();
    if (!small.empty()) {
        CastShowFailure(CastConstructionTexts::kFinalizingFailed, small);
        return;
    }
    GetDlgItemFloat(IDC_OKBASE_ENHANCE_THICKNESS, te);
    GetDlgItemFloat(IDC_OKBASE_ENHANCE_WIDTH, tw);
    // The patch and the extra thickness are copied before the build, which gets m_Patch by
    // pointer, so the record receives them as they were edited.
    const CObjTriMesh patch(m_Patch);
    const std::vector<float> extra = m_ExtraThickness;
    std::vector<float> thickness(extra);
    // Each vertex gets the base thickness plus its extra: 0.6 with an extra of 0.15 gives 0.75.
    for (float& v : thickness)
        v += t;
    const int texture = GetCurSel(IDC_OKBASE_TEXTURE);
    CObjPtCloud* skeleton = FindLine(kSkeleton);

    CObjTriMesh plate;
    int built = -1;
    CCastOKBase base;
    {
        const CCastProcessingScope processing(m_pView, m_pApp);
        built = base.BuildPlate(&m_Patch, thickness, skeleton ? 0 : 1, texture, &plate);
    }
    // A failed plate leaves the dialog open with its border, and adds nothing.
    if (built != 0) {
        CastShowFailure(CastConstructionTexts::kFinalizingFailed, base.m_LibraryFault);
        return;
    }
    if (m_pApp) {
        // Defaults are written only after the plate was built, so a failed attempt does not change
        // what the next new base starts with.
        m_pApp->m_fDefUpperBaseThickness = t;
        m_pApp->m_fDefUpperBaseEnhanceThickness = te;
        m_pApp->m_fDefUpperBaseEnhanceWidth = tw;
    }
    // The undo step begins after the last check that can refuse the base, so a refused OK leaves
    // no step behind.
    m_pDoc->m_Undo.Begin(CastOKBaseTexts::kTitle);
    auto* element = new CObjTriMesh;
    element->Swap(&plate);
    AddFinishedElement(element, m_pEditedObject);
    element->SetName(CastOKBaseTexts::kTitle);
    element->CalcBoundingBox();
    element->CalcNormals();
    // The record takes what InitEditElement reads back: patch, preview and vectors of matching
    // length. It is filled while the preview and the lines still exist, since closing the dialog
    // removes them.
    element->m_ConstructionRecord.SetUpperBase(t, te, tw, texture, m_pBorder, skeleton, &patch, m_pPreview,
                                               &m_LineWeights, &m_AccumulatedWeights, &extra);
    m_pElement = element;
    FinishElement(kElementColour);
}

void CCastOKBaseDlg::OnCancel()
{
    DestroyWindow();
}

void CCastOKBaseDlg::PostNcDestroy()
{
    // A curve dialog may still be open. Its pointer back is cleared so that it does not report to
    // a dialog that is gone.
    if (m_pCurveDialog)
        m_pCurveDialog->m_pOpener = nullptr;
    m_bEditorActive = false;
    // A cancelled edit gives the element back to the searches.
    CloseBorderAndEdit(m_pBorder);
    if (m_pDoc) {
        DeleteLine(kSkeleton);
        // A preview added to the document belongs to it and is removed there by id. Without a
        // document this dialog is the owner and deletes it directly.
        if (m_pPreview)
            m_pDoc->m_Objects.DeleteById(m_pPreview->GetId());
        m_pPreview = nullptr;
        m_pDoc->UpdateAllViews(1);
    } else {
        delete m_pPreview;
        m_pPreview = nullptr;
    }
    CCastConstructionDlg::PostNcDestroy();
}
