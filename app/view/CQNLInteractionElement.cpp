// Interaction element: life, ending, help text, banner and the small drawing helpers.
#include "app/view/CQNLInteractionElement.h"

#include <GL/gl.h>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "app/view/CQNLView.h"
#include "app/view/CQNLViewFrame.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/QnlVirtualKeys.h"

namespace {

// Pushes both matrices and sets an orthographic projection of the view's client area (y from
// the bottom) with an identity model-view; the destructor restores matrices and enable state.
class ClientAreaScope {
public:
    explicit ClientAreaScope(const CQNLView* view)
    {
        // These groups include the blend function, the depth mask, the colour and the raster
        // position, so drawing code inside the scope can change them without restoring them.
        glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glOrtho(0, view->GetClientWidth(), 0, view->GetClientHeight(), -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
    }
    // Each pop acts on the stack of the selected matrix mode, hence the switches. The mode itself
    // is not among the saved attributes; the scope leaves model-view selected.
    ~ClientAreaScope()
    {
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glPopAttrib();
    }
};

} // namespace

CQNLInteractionElement::CQNLInteractionElement() = default;

// An override that does not call this version has to pass ESC on itself, or OnEscape is not
// reached.
void CQNLInteractionElement::OnKeyDown(unsigned key, int repeat, unsigned flags)
{
    if (key == VK_ESCAPE)
        OnEscape(key, repeat, flags);
}

void CQNLInteractionElement::SetObjects(const std::vector<CQNLObject*>& objects)
{
    m_Objects = objects;
    // Cleared before the early return, so ids of the former list cannot remain. Without a document
    // the objects are kept but have no ids, and ForgetRemovedObjects leaves them alone.
    m_DocumentIds.clear();
    if (!m_pDoc)
        return;
    for (CQNLObject* o : objects)
        if (o && m_pDoc->m_Objects.FindById(o->GetId()) == o)
            m_DocumentIds.emplace_back(o, o->GetId());
}

void CQNLInteractionElement::ForgetRemovedObjects()
{
    if (!m_pDoc)
        return;
    // Only the stored id is looked up: the pointer of an object that has gone is compared,
    // never followed.
    std::erase_if(m_DocumentIds, [this](const std::pair<const CQNLObject*, int>& entry) {
        // An id that now leads to a different object counts as removed too, because the pointers
        // differ.
        if (m_pDoc->m_Objects.FindById(entry.second) == entry.first)
            return false;
        // Changes another vector than the one being filtered, so the running erase is not
        // disturbed.
        std::erase(m_Objects, entry.first);
        if (m_pPickObject == entry.first)
            m_pPickObject = nullptr;
        if (m_pEditedObject == entry.first)
            m_pEditedObject = nullptr;
        return true;
    });
}

// Releases the views but neither deletes the element nor empties its object list.
void CQNLInteractionElement::EndInteraction()
{
    QnlSetFrameInteractionElement(m_pView, nullptr);
    if (m_pView)
        m_pView->EnableMarkerClearing(true);
    if (m_pDoc)
        m_pDoc->m_nToolActive = 0;
    if (m_pView) {
        m_pView->DropCachedFrame();
        m_pView->m_nToolCameraDrag = 0;
    }
    if (m_pApp)
        m_pApp->SetStatusText("", 1);
    // Kind -1 means that the tool entered no interaction state, so there is none for the view to
    // leave.
    if (m_nInteractionKind != -1 && m_pView)
        m_pView->EndInteractionState(true);
    m_bRegistered = false;
}

void CQNLInteractionElement::ToggleHelpText()
{
    m_bHelpShown = !m_bHelpShown;
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void CQNLInteractionElement::DrawHelpText()
{
    if (m_HelpTexts.empty() || !m_pDrawingView)
        return;
    ClientAreaScope scope(m_pDrawingView);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    // The colour must be set before glRasterPos, which captures the current colour for the text
    // that follows.
    glColor3f(0.13f, 0.14f, 0.19f);
    for (size_t i = 0; i < m_HelpTexts.size(); ++i) {
        // Later lines stand higher: three lines have their baselines at 50, 65 and 80.
        glRasterPos2i(10, 50 + 15 * static_cast<int>(i));
        COpenGLTextDraw::DrawString(m_HelpTexts[i], 2);
    }
}

void CQNLInteractionElement::DrawHintBanner(std::string text)
{
    if (!m_pDrawingView)
        return;
    ClientAreaScope scope(m_pDrawingView);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
    // The banner is tested against the scene's depth but does not write its own, so it leaves the
    // depth buffer as it was.
    glDepthMask(GL_FALSE);
    glColor4f(1.0f, 0.2f, 0.1f, 0.5f);
    const float width = static_cast<float>(m_pDrawingView->GetClientWidth());
    glBegin(GL_QUADS);
    glVertex2f(0, 0);
    glVertex2f(width, 0);
    glVertex2f(width, 36);
    glVertex2f(0, 36);
    glEnd();
    // Depth testing ends before the text so that the scene cannot hide it, and blending ends so
    // that the letters are opaque.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    // An empty text still leaves the banner drawn; the scope restores the state on this return as
    // well.
    if (text.empty())
        return;
    const CQNLApp* app = m_pApp;
    // Dark text when m_nInverse is 1, light text otherwise, also without an application.
    if (app && app->m_nInverse == 1)
        glColor3f(0.13f, 0.14f, 0.19f);
    else
        glColor3f(0.87f, 0.86f, 0.81f);
    glRasterPos2i(36, 12);
    COpenGLTextDraw::DrawString(text, 2);
}

void CQNLInteractionElement::DrawTriangle(const CObjTriMesh* mesh, int triangle)
{
    const CQNLMeshTri& t = mesh->m_Triangles[triangle];
    // The normal comes first because OpenGL attaches the current normal to each vertex as it is
    // emitted; all three corners share it. The triangle index and its corner indices must be valid
    // for the mesh.
    glNormal3f(t.nx, t.ny, t.nz);
    for (int k = 0; k < 3; ++k) {
        const CQNLPt& p = mesh->m_Points[t.v[k]];
        glVertex3f(p.x, p.y, p.z);
    }
}

void CQNLInteractionElement::DrawCloudVertex(const CObjPtCloud* cloud, int point)
{
    // The index must lie within the cloud's points. No normal is sent, so the current one stays in
    // effect.
    const CQNLPt& p = cloud->m_Points[point];
    glVertex3f(p.x, p.y, p.z);
}

void DrawTextInView(const CQNLBase* object, std::string text, int font)
{
    // Every view's context shares the three font ranges, so the object's view draws them as
    // the current context does.
    COpenGLTextDraw::DrawString(text, font);
}
