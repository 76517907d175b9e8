/*
 * Carries the shared life cycle of tools that show a merged mesh coloured by one value per vertex.
 * A derived tool calls BeginProcessing, fills m_Mesh and m_Values, hides the source objects and
 * then calls EndProcessing, which builds the colours and activates the tool. From then on drawing,
 * mouse moves and extents all work from the same mesh, and RestoreScene undoes the hiding and the
 * camera changes on closing.
 */
#include "casting/analysis/CCastValueMeshTool.h"

#include <GL/gl.h>

#include "app/document/CQNLDoc.h"
#include "app/frame/CMainFrame.h"
#include "app/view/CQNLView.h"
#include "core/services/CQNLProgress.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "platform/CQNLUserInterface.h"
#include "platform/QnlVirtualKeys.h"
#include "platform/StrFormat.h"

CCastValueMeshTool::CCastValueMeshTool() : CInteractionDlg(357) {}

// Must run before EndProcessing, whose view update refits the cameras saved here. It also begins
// the wait cursor that EndProcessing ends, so the two calls belong together.
void CCastValueMeshTool::BeginProcessing()
{
    m_SavedCameras.clear();
    if (const CMainFrame* frame = QnlMainFrame())
        for (CQNLFrameView* pane : {frame->GetLeftView(), frame->GetRightTopView(), frame->GetRightBottomView()})
            if (auto* view = dynamic_cast<CQNLView*>(pane)) {
                CStorableVP camera;
                view->m_OpenGLFunc.GetViewport(camera);
                m_SavedCameras.emplace_back(view, camera);
            }
    QnlUI().BeginWaitCursor();
    if (m_pView)
        m_pView->SetCursorKind(2);
    QnlProgress().SetStatusText("Processing...", 0);
}

void CCastValueMeshTool::EndProcessing(const std::string& hint)
{
    m_Colours.assign(3 * m_Mesh.m_Points.size(), 0.0f);
    // Each vertex owns three consecutive floats: vertex 2 writes elements 6 to 8.
    for (size_t v = 0; v < m_Mesh.m_Points.size(); ++v)
        VertexColour(v, &m_Colours[3 * v]);
    QnlProgress().SetStatusText(hint, 1);
    if (m_pView)
        m_pView->SetCursorKind(1);
    // Set before the update below, because DrawOverlay and GetExtents give nothing while the tool
    // is inactive.
    m_nActive = 1;
    if (m_pDoc)
        m_pDoc->UpdateAllViews(0);
    QnlProgress().SetStatusText("Ready", 0);
    QnlUI().EndWaitCursor();
}

void CCastValueMeshTool::HideObjects(const std::vector<CQNLObject*>& objects)
{
    for (CQNLObject* o : objects) {
        // The two lists grow in step; RestoreScene pairs them by index.
        m_Hidden.push_back(o);
        m_SavedVisibility.push_back(o->IsVisible());
        o->SetVisible(0);
    }
}

void CCastValueMeshTool::RestoreScene()
{
    for (size_t i = 0; i < m_Hidden.size(); ++i)
        m_Hidden[i]->SetVisible(m_SavedVisibility[i]);
    m_Hidden.clear();
    m_SavedVisibility.clear();
    for (auto& [view, camera] : m_SavedCameras) {
        view->MakeCurrent();
        view->m_OpenGLFunc.SetViewport(camera);
    }
    m_SavedCameras.clear();
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void CCastValueMeshTool::DrawOverlay()
{
    if (m_nActive != 1)
        return;
    glEnable(GL_DEPTH_TEST);
    // The tracked material is chosen before tracking is enabled, so that the current colour does
    // not spill into OpenGL's default material parameters.
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    // Lights back faces too, so the inside of an open mesh shows its colours; it is switched off
    // again after drawing.
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    m_Mesh.DrawShadedColours(m_Colours);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_LIGHTING);
    const float back[4] = {0.3f, 0.3f, 0.3f, 1.0f};
    glMaterialfv(GL_BACK, GL_DIFFUSE, back);
    CQNLView* view = m_pDrawingView ? m_pDrawingView : m_pView;
    if (!m_Label.empty() && view)
        view->DrawLabelAt(m_LabelPoint, m_Label);
    if (m_bHelpShown)
        DrawHelpText();
}

void CCastValueMeshTool::UpdateLabel(const float* origin, const float* direction)
{
    // Emptied first, so that every early return below leaves no label behind.
    m_Label.clear();
    const CQNLMeshGrid* grid = m_Mesh.GetMeshGrid();
    // Without a value for each vertex the triangle's indices could read past the end of m_Values.
    if (!grid || m_Values.size() < m_Mesh.m_Points.size())
        return;
    int triangle = -1;
    float hit[3];
    grid->FirstHitOnRay(origin, direction, triangle, hit);
    if (triangle < 0)
        return;
    const int* v = m_Mesh.m_Triangles[static_cast<size_t>(triangle)].v;
    // Fallback values count like measured ones: 0.4, 0.4 and an unmeasured 5.0 in the thickness
    // tool give the label "1.933".
    const float mean = (m_Values[v[0]] + m_Values[v[1]] + m_Values[v[2]]) / 3.0f;
    for (int k = 0; k < 3; ++k)
        m_LabelPoint[k] = hit[k];
    m_Label = StrFormat("%.3f", mean);
}

void CCastValueMeshTool::OnMouseMove(int x, int y, unsigned flags)
{
    // While a button is held the camera turns: the label stays.
    if (m_nActive != 1 || (flags & (MK_LBUTTON | MK_RBUTTON)) != 0)
        return;
    CQNLView* view = m_pDrawingView ? m_pDrawingView : m_pView;
    if (!view)
        return;
    view->MakeCurrent();
    const COpenGLFunc& camera = view->m_OpenGLFunc;
    float origin[3], toEye[3];
    camera.UnProject(x, y, 0.1, origin[0], origin[1], origin[2]);
    camera.GetViewDirection(toEye);
    // The camera reports the direction towards the eye, so it is reversed to send the ray into the
    // scene.
    const float direction[3] = {-toEye[0], -toEye[1], -toEye[2]};
    UpdateLabel(origin, direction);
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

bool CCastValueMeshTool::GetExtents(float& xmin, float& xmax, float& ymin, float& ymax, float& zmin, float& zmax)
{
    if (m_nActive != 1)
        return false;
    // Lets the view fit itself to the merged mesh while the objects it was made from are hidden.
    m_Mesh.GetBoundingBox(xmin, xmax, ymin, ymax, zmin, zmax);
    return true;
}

void CCastValueMeshTool::OnKeyDown(unsigned key, int repeat, unsigned flags)
{
    if (key == 'I' || key == 'i')
        ToggleHelpText();
    else
        CQNLInteractionElement::OnKeyDown(key, repeat, flags);
}
