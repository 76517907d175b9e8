// The commands the view answers itself: mouse modes, fixed orientations, reset and centre,
// store and restore of the viewport, Draw Origin, Snap Screen and printing.
#include "app/view/CQNLView.h"

#include <GL/gl.h>

#include <new>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"

namespace {

// Command ids of the view.
enum : unsigned {
    // OnCommand searches the two tables below before its switch, so an id must stay unique: one
    // that is also in a table would never reach its case.
    kCmdRotateFree = 32786,
    kCmdMove = 32788,
    kCmdZoom = 32791,
    kCmdNothing = 32792,
    kCmdArrowUp = 32793,
    kCmdArrowDown = 32794,
    kCmdArrowLeft = 32795,
    kCmdArrowRight = 32796,
    kCmdResetView = 32797,
    kCmdXYProjection = 32799,
    kCmdXZProjection = 32801,
    kCmdYZProjection = 32802,
    kCmdCenterView = 32805,
    kCmdRestoreViewport = 32821,
    kCmdStoreViewport = 32828,
    kCmdSnapScreen = 33158,
    kCmdTopView = 33296,
    kCmdBottomView = 33297,
    kCmdLeftView = 33298,
    kCmdRightView = 33299,
    kCmdFrontView = 33300,
    kCmdBackView = 33301,
    kCmdIsometricView = 33302,
    kCmdRotateScreenX = 33308,
    kCmdRotateScreenY = 33309,
    kCmdRotateScreenZ = 33310,
    kCmdDrawOrigin = 33348,
    kCmdPrint = 57607,
    kCmdPrintDirect = 57608,
    kCmdPrintPreview = 57609,
};

// The mouse-mode commands and their modes.
const struct {
    unsigned id;
    int mode;
    // True for modes that cannot be chosen while InDrawingState() holds. The four rotations stay
    // available during drawing; move, zoom and the nothing mode do not.
    bool disabledInDrawing;
} kModeCommands[] = {
    {kCmdRotateFree, CQNLView::kModeRotateFree, false}, {kCmdMove, CQNLView::kModeMove, true},
    {kCmdZoom, CQNLView::kModeZoom, true},              {kCmdNothing, CQNLView::kModeNothing, true},
    {kCmdRotateScreenX, CQNLView::kModeRotateX, false}, {kCmdRotateScreenY, CQNLView::kModeRotateY, false},
    {kCmdRotateScreenZ, CQNLView::kModeRotateZ, false},
};

// The fixed orientations and their commands.
const struct {
    // Two ids may share one orientation: the XY projection is the top view, YZ the left view and
    // XZ the back view. The reverse, one id in two rows, would only ever use the first row.
    unsigned id;
    // Member function of the camera, called on this view's own m_OpenGLFunc by SetOrientation.
    void (COpenGLFunc::*orientation)();
} kOrientationCommands[] = {
    {kCmdTopView, &COpenGLFunc::SetTopView},           {kCmdXYProjection, &COpenGLFunc::SetTopView},
    {kCmdBottomView, &COpenGLFunc::SetBottomView},     {kCmdLeftView, &COpenGLFunc::SetLeftView},
    {kCmdYZProjection, &COpenGLFunc::SetLeftView},     {kCmdRightView, &COpenGLFunc::SetRightView},
    {kCmdFrontView, &COpenGLFunc::SetFrontView},       {kCmdBackView, &COpenGLFunc::SetBackView},
    {kCmdXZProjection, &COpenGLFunc::SetBackView},     {kCmdIsometricView, &COpenGLFunc::SetIsometricView},
};

// Commands of the view without conditions: Store Viewport, Snap Screen, Draw Origin, the
// arrow keys and printing.
const unsigned kAlwaysEnabledCommands[] = {kCmdStoreViewport, kCmdSnapScreen, kCmdDrawOrigin, kCmdArrowUp,
                                           kCmdArrowDown,     kCmdArrowLeft,  kCmdArrowRight, kCmdPrint,
                                           kCmdPrintDirect,   kCmdPrintPreview};

} // namespace

// Looks the id up in the mode table, then in the orientation table, then in the switch. True means
// the command was handled here; false tells the caller that the id is not one of the view's.
// Whether a command is currently allowed is not tested here but in OnUpdateCommand, so a new
// command needs an entry in both.
bool CQNLView::OnCommand(unsigned id)
{
    for (const auto& c : kModeCommands) {
        if (c.id == id) {
            SetMouseMode(c.mode);
            return true;
        }
    }
    for (const auto& c : kOrientationCommands) {
        if (c.id == id) {
            SetOrientation(c.orientation);
            return true;
        }
    }
    switch (id) {
    case kCmdResetView:
        OnResetView();
        return true;
    case kCmdCenterView:
        OnCenterView();
        return true;
    case kCmdStoreViewport:
        OnStoreViewport();
        return true;
    case kCmdRestoreViewport:
        OnRestoreViewport();
        return true;
    case kCmdSnapScreen:
        OnSnapScreen();
        return true;
    case kCmdDrawOrigin:
        DrawOrigin();
        return true;
    case kCmdArrowUp:
        OnArrowUp();
        return true;
    case kCmdArrowDown:
        OnArrowDown();
        return true;
    case kCmdArrowLeft:
        OnArrowLeft();
        return true;
    case kCmdArrowRight:
        OnArrowRight();
        return true;
    case kCmdPrint:
        OnPrint(CQNLPrintMode::kDialog);
        return true;
    case kCmdPrintDirect:
        OnPrint(CQNLPrintMode::kDirect);
        return true;
    case kCmdPrintPreview:
        OnPrint(CQNLPrintMode::kPreview);
        return true;
    default:
        return false;
    }
}

bool CQNLView::UpdateMouseMode(CQNLCmdUI& cmdUI, int mode, bool disabledInDrawing)
{
    // A disabled mode command still returns true, because the id belongs to the view even when it
    // cannot be chosen. The check mark is left as it came in.
    if (disabledInDrawing && InDrawingState()) {
        cmdUI.enabled = false;
        return true;
    }
    cmdUI.enabled = true;
    cmdUI.check = m_nMouseMode == mode ? 1 : 0;
    return true;
}

// Fills in the enabled state, and for mouse modes the check mark, of one command. The result says
// whether the view knows the id, not whether the command is enabled.
bool CQNLView::OnUpdateCommand(CQNLCmdUI& cmdUI)
{
    for (const auto& c : kModeCommands)
        if (c.id == cmdUI.id)
            return UpdateMouseMode(cmdUI, c.mode, c.disabledInDrawing);
    // Reset, centre and all fixed orientations share one condition: they are off while something
    // is being drawn, so the camera does not jump in the middle of it.
    bool viewCommand = cmdUI.id == kCmdResetView || cmdUI.id == kCmdCenterView;
    for (const auto& c : kOrientationCommands)
        viewCommand = viewCommand || c.id == cmdUI.id;
    if (viewCommand) {
        cmdUI.enabled = !InDrawingState();
        return true;
    }
    if (cmdUI.id == kCmdRestoreViewport) {
        // Needs both an idle view and a viewport stored earlier. OnRestoreViewport does not test
        // m_nStored itself and relies on this condition.
        cmdUI.enabled = m_nInteractionState == kStateNone && m_StoredViewport.m_nStored != 0;
        return true;
    }
    // The view's other commands can always be chosen.
    for (const unsigned id : kAlwaysEnabledCommands)
        if (id == cmdUI.id) {
            cmdUI.enabled = true;
            return true;
        }
    return false;
}

// ---- Camera commands ------------------------------------------------------------------------------

void CQNLView::SetOrientation(void (COpenGLFunc::*orientation)())
{
    // The context is made current before the camera is touched and the redraw comes last, the same
    // order as in OnResetView, OnRestoreViewport and SetCameraAxes.
    MakeCurrent();
    (m_OpenGLFunc.*orientation)();
    Redraw();
}

void CQNLView::OnResetView()
{
    MakeCurrent();
    m_OpenGLFunc.ResetView(m_pDocument, m_pActiveElement);
    Redraw();
}

void CQNLView::OnCenterView()
{
    // Moves no camera here: the request goes through the document to all its views, so this is not
    // limited to the view that got the command. Without a document nothing happens.
    if (m_pDocument)
        m_pDocument->UpdateAllViews(0);
}

void CQNLView::OnStoreViewport()
{
    MakeCurrent();
    m_OpenGLFunc.GetViewport(m_StoredViewport);
    // Set after GetViewport has filled the record; from here on OnUpdateCommand can enable Restore
    // Viewport.
    m_StoredViewport.m_nStored = 1;
}

void CQNLView::OnRestoreViewport()
{
    MakeCurrent();
    m_OpenGLFunc.SetViewport(m_StoredViewport);
    Redraw();
}

// Writes to the same record as the Store Viewport command, so it replaces what the user stored
// there. Unlike the command, it does not set m_nStored itself.
void CQNLView::StoreViewport()
{
    MakeCurrent();
    m_OpenGLFunc.GetViewport(m_StoredViewport);
}

void CQNLView::SetCameraAxes(const float* right, const float* up, const float* view)
{
    MakeCurrent();
    m_OpenGLFunc.SetAxes(right, up, view);
    Redraw();
}

// ---- Images: Snap Screen and printing ---------------------------------------------------------------

bool CQNLView::RenderImage(CQNLViewImage& image, bool forPrinting)
{
    const int width = m_nClientWidth, height = m_nClientHeight;
    // The test of m_pHost also serves OnSnapScreen and OnPrint, which use the host without a check
    // of their own once this function has returned true.
    if (!m_pHost || width <= 0 || height <= 0)
        return false;
    // Three bytes per pixel, rounded up to a multiple of four: a width of 5 gives 15 bytes of
    // colour and rows of 16. This must agree with the pack alignment set before glReadPixels, or
    // the read would not fit the buffer.
    const int rowBytes = (3 * width + 3) & ~3;
    try {
        image.pixels.assign(static_cast<size_t>(rowBytes) * height, 0);
    } catch (const std::bad_alloc&) {
        // Too little memory for the image counts as no image; the size fields have not been set at
        // this point.
        return false;
    }
    image.width = width;
    image.height = height;
    image.rowBytes = rowBytes;

    // Printing draws on white: "Inverse" for this render only.
    CQNLApp* app = QnlGetApp();
    // The switch belongs to the application, not to this view, so the old value is kept and put
    // back straight after the drawing.
    const int savedInverse = app ? app->m_nInverse : 0;
    if (forPrinting && app && savedInverse == 0)
        app->m_nInverse = 1;
    MakeCurrent();
    // Tells OnDraw to leave out FinishFrame, so that the frame just drawn can still be read back
    // below.
    m_bOffscreenRender = true;
    OnDraw();
    m_bOffscreenRender = false;
    if (app)
        app->m_nInverse = savedInverse;

    glFinish();
    // The pack alignment is client state and glPushAttrib would not cover it; the push and pop
    // keep the change from reaching other pixel reads.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // OpenGL delivers the bottom row first, in blue, green, red order.
    glReadPixels(0, 0, width, height, GL_BGR, GL_UNSIGNED_BYTE, image.pixels.data());
    glPopClientAttrib();
    return true;
}

void CQNLView::OnSnapScreen()
{
    CQNLViewImage image;
    if (RenderImage(image, false))
        m_pHost->PutImageOnClipboard(image);
}

void CQNLView::OnPrint(CQNLPrintMode mode)
{
    CQNLViewImage image;
    if (RenderImage(image, true))
        m_pHost->PrintImage(image, mode);
    // Printing may have drawn the view in inverse colours, so it is painted again with the
    // restored switch. This also runs when no image could be made.
    Redraw();
}
