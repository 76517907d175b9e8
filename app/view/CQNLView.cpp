// The view's life, its pane callbacks, document updates and the members the frame sets.
#include "app/view/CQNLView.h"

#include <GL/gl.h>

#include "app/document/CQNLDoc.h"
#include "app/view/CQNLInteractionElement.h"
#include "app/view/CQNLViewFrame.h"
#include "core/services/CQNLMonitor.h"
#include "core/model/CQNLObject.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLAppContext.h"
#include "platform/CQNLStringTable.h"
#include "platform/StrFormat.h"

namespace {

// Text of nothing but blanks gives an empty string. For "  ab " first is 2 and last is 3, so 3 - 2
// + 1 = 2 characters remain.
std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

} // namespace

CQNLView::CQNLView(CQNLDoc* doc) : m_pDocument(doc)
{
    // The lambda captures nothing, so each new view installs the same conversion. The pointer it
    // returns lies inside the view and is valid only as long as the view is.
    SetQnlViewCameraCast([](CQNLView* view) -> const CQNLCamera* { return &view->m_OpenGLFunc; });
    // The application context may be missing too; the view then has no document, and later uses
    // test for that.
    if (!m_pDocument && QnlAppContext())
        m_pDocument = QnlAppContext()->GetDocument();
    if (m_pDocument)
        m_pDocument->AddView(this);
}

CQNLView::~CQNLView()
{
    // Unregisters first, so that no document update reaches a view already being torn down.
    if (m_pDocument)
        m_pDocument->RemoveView(this);
    MakeCurrent();
    ClearAllMarkers();
    delete m_pMarkerMesh;
    delete m_pMarkerLines;
    delete m_pMarkerPoints;
    // A texture can be deleted only in a live context. If the pane's context went earlier,
    // OnDestroyGL has already made this call.
    if (m_pHost && m_OpenGLFunc.HasContext())
        DeletePictureTexture();
}

// ---- Pane callbacks ------------------------------------------------------------------------------

void CQNLView::AttachHost(CQNLViewHost* host)
{
    m_pHost = host;
    // Losing the pane also means losing its context, so the camera must not go on using it.
    if (!host)
        m_OpenGLFunc.DetachContext();
}

void CQNLView::OnInitGL()
{
    m_OpenGLFunc.AttachContext();
    CQNLMonitor* monitor = CQNLMonitor::GetInstance();
    const struct {
        GLenum name;
        const char* format;
    } lines[] = {{GL_VENDOR, "Vendor: %s\n"}, {GL_RENDERER, "Renderer: %s\n"}, {GL_VERSION, "Version: %s\n"}};
    for (const auto& line : lines)
        if (const GLubyte* text = glGetString(line.name))
            monitor->LogFormat(line.format, reinterpret_cast<const char*>(text));
}

void CQNLView::OnDestroyGL()
{
    // The texture belongs to the context, so it goes before the detach. This method does not make
    // the context current itself; the caller must have done so.
    DeletePictureTexture();
    m_CachedFrame.clear();
    m_OpenGLFunc.DetachContext();
}

void CQNLView::OnResize(int width, int height)
{
    MakeCurrent();
    m_bSizeChanged = true;
    m_nClientWidth = width;
    m_nClientHeight = height;
    // The new size is stored and passed to the camera before the element is told, so the element's
    // handler already sees it.
    m_OpenGLFunc.SetViewportSize(width, height);
    if (m_pActiveElement)
        m_pActiveElement->OnViewResized();
}

void CQNLView::OnMouse(const CQNLMouseEvent& event)
{
    const int x = event.x, y = event.y;
    const unsigned flags = event.flags;
    // Combinations without a branch, such as releasing the middle button or double-clicking the
    // right one, are ignored.
    switch (event.kind) {
    case CQNLMouseEvent::kMove:
        OnMouseMove(x, y, flags);
        break;
    case CQNLMouseEvent::kButtonDown:
        if (event.button == MK_LBUTTON)
            OnLButtonDown(x, y, flags);
        else if (event.button == MK_RBUTTON)
            OnRButtonDown(x, y, flags);
        else if (event.button == MK_MBUTTON)
            OnMButtonDown(x, y, flags);
        break;
    case CQNLMouseEvent::kButtonUp:
        if (event.button == MK_LBUTTON)
            OnLButtonUp(x, y, flags);
        else if (event.button == MK_RBUTTON)
            OnRButtonUp(x, y, flags);
        break;
    case CQNLMouseEvent::kDoubleClick:
        if (event.button == MK_LBUTTON)
            OnLButtonDblClk(x, y, flags);
        else if (event.button == MK_MBUTTON)
            OnMButtonDblClk(x, y, flags);
        break;
    case CQNLMouseEvent::kWheel:
        // The wheel passes screen coordinates, while the other handlers get the event's x and y.
        OnMouseWheel(flags, event.wheelDelta, event.screenX, event.screenY);
        break;
    }
}

void CQNLView::OnKey(const CQNLKeyEvent& event)
{
    if (event.down)
        OnKeyDown(event.key, event.repeat, event.flags);
    else
        OnKeyUp(event.key, event.repeat, event.flags);
}

// ---- Document and frame -----------------------------------------------------------------------

void CQNLView::OnUpdate(int hint)
{
    // The fit comes before the redraw below, so the frame already shows the new camera. Other
    // hints leave the camera as it is.
    if (hint == 0) {
        MakeCurrent();
        m_OpenGLFunc.FitToObjects(m_pDocument, m_pActiveElement);
    }
    QnlSetMainWindowTitle(MakeTitle());
    Redraw();
}

std::string CQNLView::MakeTitle() const
{
    // Patient "A12" with job "77" gives "A12 [77]" before the program name. Without a patient the
    // loaded string takes its place, and the job is still added.
    std::string title;
    if (m_pDocument)
        title = m_pDocument->m_Order.m_Patient;
    if (title.empty())
        title = QnlLoadString(169);
    if (m_pDocument && !m_pDocument->m_Order.m_JobId.empty())
        title += StrFormat(" [%s]", m_pDocument->m_Order.m_JobId.c_str());
    return Trim(title) + " - " + "Merovan CAD";
}

void CQNLView::SetHighlightList(const std::vector<unsigned>& ids)
{
    MakeCurrent();
    m_HighlightList = ids;
}

void CQNLView::SetCursorKind(int kind)
{
    // Kept even without a pane, so GetCursorKind answers with the last kind requested.
    m_nCursorKind = kind;
    if (m_pHost)
        m_pHost->SetCursorKind(kind);
}

void CQNLView::CameraToTopView()
{
    // The three orientation methods only turn the camera; they ask for no redraw themselves.
    MakeCurrent();
    m_OpenGLFunc.SetTopView();
}

void CQNLView::CameraToFrontView()
{
    MakeCurrent();
    m_OpenGLFunc.SetFrontView();
}

void CQNLView::CameraToLeftView()
{
    MakeCurrent();
    m_OpenGLFunc.SetLeftView();
}

void CQNLView::Redraw()
{
    if (!m_pHost)
        return;
    // This paint shows the latest state, so the waiting frame is no longer needed. Its timer is
    // stopped, or the same picture would be drawn twice.
    if (m_bPacedFrameWaits) {
        m_bPacedFrameWaits = false;
        m_pHost->KillTimer(kPacedFrameTimer);
    }
    m_pHost->Redraw();
}

void CQNLView::RedrawPaced()
{
    if (!m_pHost)
        return;
    const int wait = m_FramePacer.WaitMs(CQNLPaintPacer::Clock::now());
    if (wait > 0) {
        // Timers do not tick while a computation pumps events: the frame waits for the next
        // request or for the end of the computation.
        if (!m_bPacedFrameWaits) {
            // Only the first early request starts the timer. Later ones leave it running, so a
            // steady stream of requests cannot keep pushing the frame back.
            m_bPacedFrameWaits = true;
            m_pHost->StartTimer(kPacedFrameTimer, wait);
        }
        return;
    }
    DrawPacedFrame();
}

void CQNLView::DrawPacedFrame()
{
    // The start is taken before Redraw, which paints at once, so the difference is the cost of the
    // whole frame: from 1000 ms to 1040 ms, the pacer is told 40 ms. Going through Redraw also
    // clears a waiting frame.
    const CQNLPaintPacer::Clock::time_point start = CQNLPaintPacer::Clock::now();
    Redraw();
    m_FramePacer.Drawn(start, CQNLPaintPacer::Clock::now() - start);
}

void CQNLView::OnFrameMoved()
{
    // The element gets the same call as for a new size, but the stored size and the viewport stay
    // as they are.
    if (m_pActiveElement)
        m_pActiveElement->OnViewResized();
}

void CQNLView::MakeCurrent()
{
    // Does nothing without a pane, so callers need no check of their own.
    if (m_pHost)
        m_pHost->MakeCurrent();
}
