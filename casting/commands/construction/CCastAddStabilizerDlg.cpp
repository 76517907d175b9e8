/*
 * Runs the dialog that lays a cylinder through two picked points. A new element starts with
 * picking: OnPick fills m_Picked, and the second point brings the preview. An edited one reads its
 * radius and points from the construction record and starts with the preview at once. From then on
 * dragging, the wheel and the field change m_Picked or m_fRadius and call Rebuild, which makes the
 * whole mesh anew. OK cuts the model away from it and writes the radius and points to the record.
 */
#include "casting/commands/construction/CCastAddStabilizerDlg.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "app/view/CQNLView.h"
#include "casting/construction/CCastSweptFinish.h"
#include "core/model/CQNLConstructionRecord.h"
#include "core/math/CQNLMathCore.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "platform/CQNLUserInterface.h"
#include "platform/QnlVirtualKeys.h"
#include "platform/StrFormat.h"
#include "tools/curves/CurveToolView.h"

namespace {

const char kTitle[] = "Stabilizer";

} // namespace

CCastAddStabilizerDlg::CCastAddStabilizerDlg() : CCastConstructionDlg(504)
{
    m_nInteractionKind = 1;
    m_bWheelToView = true; // the wheel over the window acts as over the view
}

CCastAddStabilizerDlg::~CCastAddStabilizerDlg() = default;

bool CCastAddStabilizerDlg::OnInitDialog()
{
    CInteractionDlg::OnInitDialog();
    if (m_pEditedObject)
        InitEdit();
    else
        InitNew();
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
    return true;
}

void CCastAddStabilizerDlg::TakeObjects()
{
    // The model and elements are taken from the object list first, because SetObjects below
    // replaces that list with the merged surface.
    const std::vector<CObjTriMesh*> meshes = TakeModelAndMeshes(m_pEditedObject);
    m_PickSurface.Clear();
    CQNLMeshFunc().MergeMeshes(meshes, &m_PickSurface);
    m_PickSurface.CalcNormals();
    SetObjects({&m_PickSurface});
    // An empty merge has no edges to average, so it gets no search grid.
    if (!m_PickSurface.m_Triangles.empty())
        m_PickSurface.UpdateMeshGrid(m_PickSurface.GetAverageEdgeLength());
}

void CCastAddStabilizerDlg::ShowStage(bool barShown)
{
    if (barShown) {
        SetHelpLines({"Mouse: Transform view", "SHIFT + Wheel: Alter diameter", "LMB: Drag Points"});
        SetHint("LMB to drag, SHIFT + Wheel to alter diameter, Mouse to transform view");
    } else {
        SetHelpLines({"Mouse: Transform view", "SHIFT + Wheel: Alter diameter", "SHIFT + LMB: Pick Position"});
        SetHint("SHIFT + LMB to pick, SHIFT + Wheel to alter diameter, Mouse to transform view");
    }
}

void CCastAddStabilizerDlg::InitNew()
{
    const CQNLApp* app = m_pApp;
    // The application keeps a diameter, the dialog a radius. Unless storing is switched on, the
    // start is 1.25, shown as 2.50.
    m_fRadius = app && app->m_nStoreDimensions == 1 ? app->m_fDefStabilizerDiameter / 2 : 1.25f;
    SetDlgItemText(IDC_STABILIZER_DIAMETER, StrFormat("%.2f", 2 * m_fRadius));
    EnableDlgItem(IDOK, false);
    TakeObjects();
    ShowStage(false);
}

void CCastAddStabilizerDlg::InitEdit()
{
    m_pEditedObject->m_ConstructionRecord.GetStabilizer(&m_fRadius, &m_Picked);
    // Clamped before the field is filled, so that the field and the rebuilt bar show the same size
    // even for a record outside the limits.
    m_fRadius = std::clamp(m_fRadius, kMinRadius, kMaxRadius);
    SetDlgItemText(IDC_STABILIZER_DIAMETER, StrFormat("%.2f", 2 * m_fRadius));
    TakeObjects();
    // Both points are already known, so the picking state ends before the bar is shown.
    if (m_pView)
        m_pView->EndInteractionState(false);
    AddBar(m_pEditedObject);
    ShowStage(true);
    Rebuild();
}

void CCastAddStabilizerDlg::AddBar(CQNLObject* edited)
{
    if (!AddPreviewElement(kTitle, kTitle, kPreviewColour, edited, false))
        return;
    m_pElement->m_fTransparency = 0.5f;
}

int CCastAddStabilizerDlg::BuildStabilizer(const CObjPtCloud& picked, float radius, CObjTriMesh* mesh)
{
    mesh->Clear();
    // Anything but exactly two points leaves the mesh empty, which also covers a record without
    // usable points.
    if (picked.GetNumPoints() != 2)
        return -1;
    const CQNLPt &a = picked.m_Points[0], &b = picked.m_Points[1];
    float u[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
    if (CQNLMathCore().Normalize(u[0], u[1], u[2]) != 0 || (u[0] == 0 && u[1] == 0 && u[2] == 0))
        return -1;
    // u has length 1, so each end moves out by 1 mm: points at x = 0 and x = 10 give a tube from
    // -1 to 11, 12 mm long.
    const float start[3] = {a.x - u[0], a.y - u[1], a.z - u[2]};
    const float end[3] = {b.x + u[0], b.y + u[1], b.z + u[2]};
    return CQNLMeshFunc().MakeTubeMesh(start, end, radius, mesh);
}

void CCastAddStabilizerDlg::Rebuild()
{
    // During picking there is no preview yet. The wheel and the field may still call this; they
    // then change just the radius, which the first build uses.
    if (!m_bStepStarted || !m_pElement)
        return;
    BuildStabilizer(m_Picked, m_fRadius, m_pElement);
    // The triangles were replaced, so data derived from the old ones no longer fits.
    m_pElement->DropDerivedData();
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

// ---- Picking and dragging ------------------------------------------------------------------------

void CCastAddStabilizerDlg::OnPick(CQNLObject* object, int index, int code, float* hit, unsigned flags)
{
    // Two points define the bar; further picks and picks without a hit position are ignored.
    if (m_Picked.GetNumPoints() >= 2 || !hit)
        return;
    CQNLPt p;
    p.x = hit[0], p.y = hit[1], p.z = hit[2];
    p.colour = 0xC0C0C0;
    p.state = 0;
    m_Picked.AddPoint(p);
    if (m_Picked.GetNumPoints() == 2) {
        if (m_pView)
            m_pView->EndInteractionState(false);
        SetHint("");
        // AddBar comes before Rebuild, which does nothing without an element. OK is enabled last,
        // once there is a bar to finish.
        AddBar(nullptr);
        ShowStage(true);
        Rebuild();
        EnableDlgItem(IDOK, true);
        return;
    }
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

bool CCastAddStabilizerDlg::PickOnSurface(int x, int y, float* hit, float& tolerance2)
{
    float P[3], Q[3], D[3];
    if (!QnlCursorRay(m_pView, x, y, P, D))
        return false;
    QnlCursorRay(m_pView, x + 10, y + 10, Q, D);
    // The second cursor position is offset by 10 pixels in x and in y. The distance stays squared,
    // and it is set even when no triangle is hit below.
    tolerance2 = QnlDistance2(P, Q);
    int triangle = -1;
    return QnlPickFrontTriangle(m_pView, m_PickSurface, x, y, triangle, hit);
}

void CCastAddStabilizerDlg::UpdateHover(int x, int y)
{
    float hit[3], tolerance2 = 0;
    const bool onSurface = PickOnSurface(x, y, hit, tolerance2);
    // hit holds a position only after a successful pick, so null is passed on when the cursor is
    // off the surface.
    HoverPoint(m_Picked, onSurface ? hit : nullptr, tolerance2, m_nHovered);
}

void CCastAddStabilizerDlg::OnLButtonDown(int x, int y, unsigned flags)
{
    if (m_nHovered < 0 || m_bDragging || !m_pView)
        return;
    m_bDragging = true;
    // The view's mouse mode is kept for the duration of the drag, and OnLButtonUp puts it back.
    m_nSavedMouseMode = m_pView->GetMouseMode();
    m_pView->SetMouseMode(1);
}

void CCastAddStabilizerDlg::OnLButtonUp(int x, int y, unsigned flags)
{
    // A release without a drag must not restore a mode that was never saved.
    if (!m_bDragging)
        return;
    m_bDragging = false;
    if (m_pView)
        m_pView->SetMouseMode(m_nSavedMouseMode);
}

void CCastAddStabilizerDlg::OnMouseMove(int x, int y, unsigned flags)
{
    float hit[3], tolerance2 = 0;
    // Off the pick surface the point keeps its last position, and the drag goes on when the cursor
    // returns.
    if (m_bDragging && m_nHovered >= 0 && m_nHovered < m_Picked.GetNumPoints() && PickOnSurface(x, y, hit, tolerance2)) {
        CQNLPt& p = m_Picked.m_Points[static_cast<size_t>(m_nHovered)];
        p.x = hit[0], p.y = hit[1], p.z = hit[2];
        if (m_bStepStarted)
            Rebuild();
        else if (m_pDoc)
            m_pDoc->UpdateAllViews(1);
    }
    // No hover search runs while a button is held, so m_nHovered keeps naming the dragged point.
    if (m_Picked.GetNumPoints() == 2 && !(flags & (MK_LBUTTON | MK_RBUTTON)))
        UpdateHover(x, y);
}

// ---- Diameter --------------------------------------------------------------------------------------

int CCastAddStabilizerDlg::OnMouseWheel(unsigned flags, int delta, int screenX, int screenY)
{
    if (!(flags & MK_SHIFT))
        return 0;
    // The cast reads the low 16 bits as signed, so 65416 counts as -120. A wheel notch of 120
    // changes the radius by 0.05 mm and the shown diameter by 0.10.
    const float radius =
        std::clamp(m_fRadius + static_cast<float>(static_cast<int16_t>(delta)) / 2400.0f, kMinRadius, kMaxRadius);
    // At a limit the clamped radius equals the old one and the rebuild is skipped, yet the wheel
    // still counts as consumed.
    if (radius != m_fRadius) {
        m_fRadius = radius;
        SetDlgItemText(IDC_STABILIZER_DIAMETER, StrFormat("%.2f", 2 * m_fRadius));
        Rebuild();
    }
    return 1;
}

void CCastAddStabilizerDlg::OnEditFocusLost(int id)
{
    if (id != IDC_STABILIZER_DIAMETER)
        return;
    float diameter = 0;
    const bool read = GetDlgItemFloat(id, diameter);
    const float radius = diameter / 2;
    // The limits apply to the radius: a typed 12 gives 6, above 5, and the field returns to the
    // diameter in use.
    if (!read || radius < kMinRadius || radius > kMaxRadius) {
        SetDlgItemText(id, StrFormat("%.3f", 2 * m_fRadius));
        return;
    }
    if (radius != m_fRadius) {
        m_fRadius = radius;
        Rebuild();
    }
}

// ---- Keys and drawing --------------------------------------------------------------------------

bool CCastAddStabilizerDlg::PreTranslateKey(unsigned key)
{
    if (key == 'I' || key == 'i') {
        ToggleHelpText();
        return true;
    }
    return false;
}

void CCastAddStabilizerDlg::OnKeyDown(unsigned key, int repeat, unsigned flags)
{
    // A key handled as the help toggle is not passed on to the base class.
    if (!PreTranslateKey(key))
        CCastConstructionDlg::OnKeyDown(key, repeat, flags);
}

void CCastAddStabilizerDlg::DrawOverlay()
{
    if (m_pDrawingView == m_pView && m_bHelpShown)
        DrawHelpText();
    if (!m_pView || m_Picked.m_Points.empty())
        return;
    // With colour material enabled, the glColor3f calls below set the front faces' diffuse colour.
    // The tracked property is chosen first, so enabling does not overwrite a different one.
    glColorMaterial(GL_FRONT, GL_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    if (m_Picked.GetNumPoints() == 2) {
        const CQNLPt &a = m_Picked.m_Points[0], &b = m_Picked.m_Points[1];
        glDisable(GL_LIGHTING);
        glColor3f(1.0f, 0.8f, 0.2f);
        glBegin(GL_LINES);
        glVertex3f(a.x, a.y, a.z);
        glVertex3f(b.x, b.y, b.z);
        glEnd();
    }
    // Six pixels converted to world length keep the point markers about equally large on screen at
    // any zoom.
    const float radius = m_pView->PixelsToWorldLength(6);
    for (int i = 0; i < m_Picked.GetNumPoints(); ++i) {
        const CQNLPt& p = m_Picked.m_Points[static_cast<size_t>(i)];
        if (i == m_nHovered)
            glColor3f(0.0f, 1.0f, 0.1f);
        else
            glColor3f(0.0f, 0.1f, 1.0f);
        const float at[3] = {p.x, p.y, p.z};
        m_pView->DrawSphere(at, radius, true);
    }
    glDisable(GL_COLOR_MATERIAL);
}

// ---- OK, Cancel and closing --------------------------------------------------------------------

void CCastAddStabilizerDlg::OnOK()
{
    if (!m_bStepStarted || !m_pElement || !m_pModel)
        return;
    BeginFinalizing();
    // The cut goes into a mesh of its own, so after a failure the preview is unchanged and the
    // dialog stays open for another try.
    CObjTriMesh result;
    const int code = CCastSweptFinish::SubtractAround(m_pElement, m_pModel, &result);
    EndFinalizing();
    if (code != 0 || result.m_Triangles.empty()) {
        AfxMessageBox(CastConstructionTexts::kFinalizingFailed, MB_OK);
        return;
    }
    // Kept only after a successful cut; InitNew offers it for the next stabilizer when storing is
    // on.
    if (m_pApp)
        m_pApp->m_fDefStabilizerDiameter = 2 * m_fRadius;
    *m_pElement = result;
    m_pElement->CalcBoundingBox();
    m_pElement->CalcNormals();
    m_pElement->m_fTransparency = 0.5f;
    // The record holds the radius and points, not the cut shape, so a later edit starts again from
    // the full cylinder.
    m_pElement->m_ConstructionRecord.SetStabilizer(m_fRadius, &m_Picked);
    FinishElement(kElementColour);
}

void CCastAddStabilizerDlg::OnCancel()
{
    // The step is undone before the window goes, since PostNcDestroy clears m_bStepStarted.
    UndoStep();
    DestroyWindow();
}

void CCastAddStabilizerDlg::PostNcDestroy()
{
    if (m_pDoc) {
        m_pDoc->SetCastConstDisplayMode(CQNLObject::kGouraud);
        m_pDoc->UpdateAllViews(1);
    }
    m_bStepStarted = false;
    CCastConstructionDlg::PostNcDestroy();
}
