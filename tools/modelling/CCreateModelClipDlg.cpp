// Unify Z-Level: the base plate, its mouse steps, the model creation and the end of the tool.
#include "tools/modelling/CCreateModelClipDlg.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDoc.h"
#include "app/program/CQNLApp.h"
#include "app/view/CQNLView.h"
#include "core/math/CQNLQTrafo.h"
#include "core/services/CQNLDisplaySwitches.h"
#include "meshing/CQNLMeshPolygon.h"
#include "meshops/modelling/CQNLCreateModelNew.h"
#include "meshops/remesh/CQNLRefineMesh.h"
#include "objects/CObjPtCloud.h"
#include "platform/CQNLStringTable.h"
#include "platform/CQNLUserInterface.h"
#include "resources/ModelCreationIds.h"

namespace {
constexpr unsigned kEnter = 13, kEscape = 27;
constexpr unsigned kShiftKey = 4; // MK_SHIFT
constexpr float kPi = 3.1415927f;
constexpr int kGouraud = 12;
} // namespace

// The tool runs in two ways. With selected objects it reads its settings from the controls and
// works on a copy of the first mesh. Without them it uses its members and owns m_pModel until
// DeliverModel hands that to the document.
CCreateModelClipDlg::CCreateModelClipDlg() : CInteractionDlg(kTemplateHidden)
{
    m_nInteractionKind = -1;
    if (m_pView)
        m_pView->SetInteractionState(CQNLView::kStateManipulation);
}

CCreateModelClipDlg::~CCreateModelClipDlg()
{
    // A model the tool never handed over (no window was made) goes with it.
    delete m_pModel;
}

// 0.7071 is the cosine of 45 degrees, so a unit direction tilted further than that from the z axis
// counts as a side view. (0, 1, 0) is a side view; (0, 0, -1) is not, and neither is its opposite,
// thanks to fabs. The answer decides whether mouse steps move the plate in z or in the x-y plane.
bool CCreateModelClipDlg::ComputeSideView() const
{
    if (!m_pView)
        return false;
    float d[3];
    m_pView->m_OpenGLFunc.GetViewDirection(d);
    return std::fabs(d[2]) < 0.7071f;
}

// Expects the box as x min, x max, y min, y max, z min, z max. The outline is laid centred under
// the object at the start height, meshed flat, then refined.
void CCreateModelClipDlg::BuildBase(const float* box)
{
    CObjPtCloud outline;
    float x0 = kQnlModelBaseOutline[0][0], x1 = x0, y0 = kQnlModelBaseOutline[0][1], y1 = y0;
    for (const auto& p : kQnlModelBaseOutline) {
        x0 = std::fmin(x0, p[0]);
        x1 = std::fmax(x1, p[0]);
        y0 = std::fmin(y0, p[1]);
        y1 = std::fmax(y1, p[1]);
    }
    // The centres of the two boxes are matched, so unevenly spaced outline points do not shift the
    // plate. An outline from 0 to 60 in x over an object from 10 to 50 keeps its place, as both
    // centres are 30.
    const float dx = (box[0] + box[1]) / 2 - (x0 + x1) / 2, dy = (box[2] + box[3]) / 2 - (y0 + y1) / 2;
    for (const auto& p : kQnlModelBaseOutline) {
        CQNLPt q;
        q.x = p[0] + dx;
        q.y = p[1] + dy;
        q.z = m_fStartHeight;
        outline.AddPoint(q);
    }
    outline.CalcBoundingBox();
    // Rotation and scaling use this centre, so whatever moves the plate has to move it too.
    outline.GetCenter(m_BaseCentre);
    CObjTriMesh flat;
    const float up[3] = {0, 0, 1};
    // Cleared first, so a failed meshing leaves an empty plate, which MoveBase and DrawOverlay
    // test for.
    m_Base.Clear();
    if (CQNLMeshPolygon().MeshPolygon(&outline, &flat, up) != 0)
        return;
    // If refining fails, the coarse mesh serves as the plate.
    if (CQNLRefineMesh().Subdivide(&flat, &m_Base, 0.5f * flat.GetAverageEdgeLength(), nullptr) < 0)
        m_Base = flat;
    m_Base.CalcBoundingBox();
}

bool CCreateModelClipDlg::OnInitDialog()
{
    CInteractionDlg::OnInitDialog();
    float box[6] = {0, 0, 0, 0, 0, 0};
    if (HasSelectedObjects()) {
        CQNLObject* first = GetObjects().front();
        first->GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
        // The plate starts at the lowest point of the mesh and may move between 10 units below it
        // and its top. For z from 2 to 14 that is -8 to 14.
        m_fStartHeight = box[4];
        m_fUpperLimit = box[5];
        m_fLowerLimit = m_fStartHeight - 10.0f;
        CheckRadioButton(IDC_MB_NONE, IDC_MB_RP, IDC_MB_NONE);
        SetDlgItemText(IDC_MB_THICKNESS, "0.5");
        CheckDlgButton(IDC_MB_KEEP_OLD_DATA, QnlDisplaySwitches().keepOldData == 1 ? 1 : 0);
        CheckDlgButton(IDC_MB_APPLY_BASE, 0);
    } else if (m_pModel) {
        // Here only the box is taken from the model; the start height and the limits keep the
        // values they already have.
        m_pModel->CalcBoundingBox();
        m_pModel->GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    }
    BuildBase(box);
    m_bSideView = ComputeSideView() ? 1 : 0;
    if (m_pView)
        m_pView->SetInteractionState(CQNLView::kStateManipulation);
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
    return true;
}

// ---- Keys -----------------------------------------------------------------------------------

bool CCreateModelClipDlg::PreTranslateKey(unsigned key)
{
    // Enter counts as handled even when CreateModel fails; the window then stays open for another
    // try.
    if (key == kEnter) {
        CreateModel();
        return true;
    }
    if (key == kEscape) {
        // Without selected objects this still delivers the model as it is, through PostNcDestroy.
        DestroyWindow();
        return true;
    }
    return false;
}

void CCreateModelClipDlg::OnKeyDown(unsigned key, int, unsigned)
{
    PreTranslateKey(key);
}

void CCreateModelClipDlg::OnOK()
{
    CreateModel();
}

// ---- The model --------------------------------------------------------------------------------

bool CCreateModelClipDlg::CreateModel()
{
    // All work is done on a copy, so a failure leaves both the selected mesh and m_pModel as they
    // were.
    std::unique_ptr<CObjTriMesh> work;
    CQNLObject* source = m_pSource;
    int type = m_nManufacturingType, keep = m_nKeepOldData, applyBase = m_nApplyBase;
    float thickness = m_fThickness;
    if (HasSelectedObjects()) {
        auto* mesh = dynamic_cast<CObjTriMesh*>(GetObjects().front());
        if (!mesh)
            return false;
        const int checked = GetCheckedRadioButton(IDC_MB_NONE, IDC_MB_RP);
        // The first button gives -1, the next one 0, and so on. No checked button also gives -1.
        type = checked ? checked - IDC_MB_NONE - 1 : -1;
        keep = IsDlgButtonChecked(IDC_MB_KEEP_OLD_DATA);
        applyBase = IsDlgButtonChecked(IDC_MB_APPLY_BASE);
        // Text that is not a number leaves the thickness at the value of m_fThickness.
        std::sscanf(GetDlgItemText(IDC_MB_THICKNESS).c_str(), "%f", &thickness);
        source = mesh;
        work = std::make_unique<CObjTriMesh>(*mesh);
    } else {
        if (!m_pModel)
            return false;
        work = std::make_unique<CObjTriMesh>(*m_pModel);
    }
    QnlUI().SetStatusText("Creating Model...", 0);
    const int rc = CQNLCreateModelNew().CreateModel(work.get(), type, thickness, applyBase, &m_Base);
    QnlUI().SetStatusText("Ready", 0);
    // Returns before the document is touched; the copy is freed by its unique_ptr.
    if (rc < 0) {
        QnlUI().MessageBox("Error unifying Z-Level!", 0);
        return false;
    }
    if (HasSelectedObjects()) {
        if (m_pDoc) {
            // The undo step must be open before AddObject, so that adding the result belongs to
            // it.
            m_pDoc->m_Undo.Begin("Unify Z-Level");
            // Released only when there is a document to take the mesh; otherwise the unique_ptr
            // deletes it.
            CObjTriMesh* result = work.release();
            m_pDoc->AddObject(source, result, keep);
            result->SetDisplayMode(kGouraud);
            result->SetGroupName("ModelJaw");
        }
    } else {
        // The result goes into the model the tool already owns, and the old contents leave with
        // the copy.
        m_pModel->Swap(work.get());
        DeliverModel();
    }
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
    // Set before the window goes, because PostNcDestroy reads it to tell a confirmed end from a
    // cancelled one.
    m_bDone = 1;
    DestroyWindow();
    return true;
}

// Hands the owned model to the document. Without a document nothing happens, and the destructor
// deletes the model later.
void CCreateModelClipDlg::DeliverModel()
{
    if (!m_pModel || !m_pDoc)
        return;
    CObjTriMesh* model = m_pModel;
    // Cleared so that the destructor does not delete a mesh the document now holds, and a second
    // call finds nothing to deliver.
    m_pModel = nullptr;
    model->CalcBoundingBox();
    m_pDoc->AddObject(m_pSource, model, m_nKeepOldData);
    model->SetDisplayMode(kGouraud);
    model->SetGroupName("ModelJaw");
}

void CCreateModelClipDlg::PostNcDestroy()
{
    // The Create Model path always delivers its jaw model, also when nothing was confirmed.
    if (!HasSelectedObjects() && !m_bDone) {
        DeliverModel();
        if (m_pDoc)
            m_pDoc->UpdateAllViews(1);
    }
    if (m_pView)
        m_pView->EndInteractionState(true);
    CInteractionDlg::PostNcDestroy();
}

// ---- The plate's steps ------------------------------------------------------------------------

void CCreateModelClipDlg::TransformBase(const CQNLQTrafo& trafo)
{
    // Moves the points only. Turning about m_BaseCentre leaves that centre where it is; MoveBase
    // shifts it itself.
    m_Base.Transform(trafo);
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

// Turns the plate about the vertical line through its centre, and only when seen from above or
// below. The caller must store the new mouse position afterwards, since the angle is measured from
// the last one.
void CCreateModelClipDlg::RotateBase(int x, int y)
{
    if (!m_pView || m_bSideView)
        return;
    const int dx = x - m_LastPosition[0], dy = y - m_LastPosition[1];
    // At least 1, so a client area without size does not divide by zero.
    const float w = static_cast<float>(std::max(1, m_pView->GetClientWidth()));
    const float h = static_cast<float>(std::max(1, m_pView->GetClientHeight()));
    // Dragging over the full height or width means half a turn: 150 pixels of 600 give 45 degrees.
    const float a = static_cast<float>(dy) * kPi / h, b = static_cast<float>(-dx) * kPi / w;
    // The stronger of the two directions wins with its sign; they are not added up.
    const float angle = std::fabs(a) > std::fabs(b) ? a : b;
    CQNLQTrafo trafo;
    trafo.SetRotationAboutAxis(m_BaseCentre[0], m_BaseCentre[1], m_BaseCentre[2], 0, 0, 1, angle);
    TransformBase(trafo);
}

void CCreateModelClipDlg::MoveBase(int x, int y)
{
    if (!m_pView || m_Base.m_Points.empty())
        return;
    float P[3];
    // The same depth of 0.1 as at the start of the drag, so the difference of the two points is a
    // pure mouse movement.
    m_pView->m_OpenGLFunc.UnProject(x, y, 0.1, P[0], P[1], P[2]);
    float t[3] = {0, 0, 0};
    if (m_bSideView) {
        // The plate is flat and stays so when turned or scaled, so its first point gives the
        // height of the whole plate.
        const float height = m_Base.m_Points.front().z;
        float dz = P[2] - m_LastPoint[2];
        // The step is shortened to end at the limit: at height 13 with a limit of 14, a step of 3
        // becomes 1.
        if (height + dz > m_fUpperLimit)
            dz = m_fUpperLimit - height;
        if (height + dz < m_fLowerLimit)
            dz = m_fLowerLimit - height;
        t[2] = dz;
    } else {
        t[0] = P[0] - m_LastPoint[0];
        t[1] = P[1] - m_LastPoint[1];
    }
    CQNLQTrafo trafo;
    trafo.MakeTrafoFromAngles(0, 0, 0, t[0], t[1], t[2]);
    TransformBase(trafo);
    if (m_bSideView && !m_Base.m_Points.empty()) {
        // Exactly at a limit, whatever the rounding of the translation.
        const float height = m_Base.m_Points.front().z;
        const float clamped = std::fmin(std::fmax(height, m_fLowerLimit), m_fUpperLimit);
        if (clamped != height)
            for (CQNLPt& p : m_Base.m_Points)
                p.z += clamped - height;
    }
    // The centre follows the step really made, while m_LastPoint takes the full mouse point. After
    // pulling past a limit, the plate therefore moves back as soon as the mouse turns round.
    for (int i = 0; i < 3; ++i) {
        m_BaseCentre[i] += t[i];
        m_LastPoint[i] = P[i];
    }
    m_LastPosition[0] = x;
    m_LastPosition[1] = y;
}

void CCreateModelClipDlg::OnDrag(int x, int y, unsigned)
{
    // The first call only records where the drag begins, so no jump comes from an older position.
    if (m_nDragState != kRotating) {
        m_nDragState = kRotating;
        m_LastPosition[0] = x;
        m_LastPosition[1] = y;
        return;
    }
    if (x == m_LastPosition[0] && y == m_LastPosition[1])
        return;
    RotateBase(x, y);
    // RotateBase does not store the position, unlike MoveBase, so it is done here.
    m_LastPosition[0] = x;
    m_LastPosition[1] = y;
}

void CCreateModelClipDlg::OnDragEnd(int x, int y)
{
    if (m_nDragState != kRotating)
        return;
    // Applies whatever movement came after the last drag call.
    if (x != m_LastPosition[0] || y != m_LastPosition[1])
        RotateBase(x, y);
    // The box is brought up to date once per drag, not at each step.
    m_Base.CalcBoundingBox();
    m_nDragState = kIdle;
}

void CCreateModelClipDlg::OnRightDrag(int x, int y, unsigned)
{
    if (m_nDragState != kMoving) {
        m_nDragState = kMoving;
        m_LastPosition[0] = x;
        m_LastPosition[1] = y;
        // MoveBase measures from this point, so it has to be set before the first step.
        if (m_pView)
            m_pView->m_OpenGLFunc.UnProject(x, y, 0.1, m_LastPoint[0], m_LastPoint[1], m_LastPoint[2]);
        return;
    }
    if (x == m_LastPosition[0] && y == m_LastPosition[1])
        return;
    MoveBase(x, y);
}

void CCreateModelClipDlg::OnTransformEnd(int x, int y)
{
    if (m_nDragState != kMoving)
        return;
    if (x != m_LastPosition[0] || y != m_LastPosition[1])
        MoveBase(x, y);
    m_Base.CalcBoundingBox();
    // The plate has moved, so a centre the mesh worked out earlier must not be used again.
    m_Base.m_bCenterValid = false;
    m_nDragState = kIdle;
}

void CCreateModelClipDlg::ScaleBase(float factor)
{
    if (m_fBaseScale < 0.5f || m_fBaseScale > 2.0f)
        return;
    m_fBaseScale *= factor;
    // Scaled about the plate's centre, which therefore stays in place; the height does not change
    // either, as the centre lies in the plate.
    for (CQNLPt& p : m_Base.m_Points) {
        p.x = (p.x - m_BaseCentre[0]) * factor + m_BaseCentre[0];
        p.y = (p.y - m_BaseCentre[1]) * factor + m_BaseCentre[1];
        p.z = (p.z - m_BaseCentre[2]) * factor + m_BaseCentre[2];
    }
    m_Base.CalcBoundingBox();
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

int CCreateModelClipDlg::OnMouseWheel(unsigned flags, int delta, int, int)
{
    // With SHIFT the wheel is reported as unused.
    if (flags & kShiftKey)
        return 0;
    // A notch of 120 gives a factor of 1.0333, one of -120 gives 0.9667; the 16-bit cast restores
    // the sign. In a side view the wheel is used up without effect.
    if (!m_bSideView)
        ScaleBase(static_cast<float>(static_cast<int16_t>(delta)) / 3600.0f + 1.0f);
    return 1;
}

// ---- Drawing ------------------------------------------------------------------------------------

void CCreateModelClipDlg::DrawOverlay()
{
    if (m_pApp)
        m_pApp->SetStatusText(QnlLoadString(HasSelectedObjects() ? 133 : 132), 1);
    if (m_Base.m_Points.empty())
        return;
    // Worked out anew at each drawing, so the mouse steps follow the view after it has been
    // turned.
    m_bSideView = ComputeSideView() ? 1 : 0;
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Orange tells the user that dragging changes the height, violet that it shifts the plate
    // sideways.
    if (m_bSideView)
        glColor4f(1.0f, 0.5f, 0.0f, 0.3f);
    else
        glColor4f(0.6666f, 0.0f, 0.6666f, 0.3f);
    glBegin(GL_TRIANGLES);
    for (int t = 0; t < m_Base.GetNumTriangles(); ++t)
        DrawTriangle(&m_Base, t);
    glEnd();
    glDisable(GL_BLEND);
    glDisable(GL_COLOR_MATERIAL);
    const float back[4] = {0.3f, 0.3f, 0.3f, 1.0f};
    glMaterialfv(GL_BACK, GL_DIFFUSE, back);
    glBegin(GL_LINE_LOOP);
    // Joins the first points of the mesh, 100 at most, to a closed line; the bound by the point
    // count covers smaller plates.
    for (int i = 0; i < 100 && i < m_Base.GetNumPoints(); ++i) {
        const CQNLPt& p = m_Base.m_Points[static_cast<size_t>(i)];
        glVertex3f(p.x, p.y, p.z);
    }
    glEnd();
    glLineWidth(1.0f);
}

// ---- Command 33462 ------------------------------------------------------------------------------

static void RegisterModelBaseRow(CQNLCommandRows& rows)
{
    // The objects are set before Create because OnInitDialog already reads them. If Create fails
    // there is no window whose end could clean up, so the tool is deleted here.
    rows.Register(33462, QnlOfferedOn({CQNLObject::kTriMesh},
                                      QnlToolRow({"CCreateModelClipDlg", {EQnlRowArg::kStage1},
                                                  [](CQNLDoc&, const CQNLRowArgs& args) {
                                                      auto* tool = new CCreateModelClipDlg;
                                                      tool->SetObjects(args.Objects(0));
                                                      if (!tool->Create(CCreateModelClipDlg::kTemplateShown))
                                                          delete tool;
                                                      else
                                                          tool->ShowWindow(SW_SHOW);
                                                  }})));
}

// Constructed during static initialisation, which is how the row gets known without a call from
// elsewhere in this code.
static const CQNLCommandSource kModelBaseRow(RegisterModelBaseRow);
