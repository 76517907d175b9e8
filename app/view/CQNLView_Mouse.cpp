// View input: mouse buttons, moves and wheel by mouse mode and interaction state, keys with the
// hidden key functions, the arrow-key camera steps and the timers. Every event goes to the
// active interaction element first where the element takes part in it.
#include "app/view/CQNLView.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>

#include "core/services/CQNLDisplaySwitches.h"
#include "app/view/CQNLInteractionElement.h"
#include "app/view/CQNLViewFrame.h"
#include "resources/QnlBitmaps.h"

namespace {

bool Shift(unsigned flags)
{
    return (flags & MK_SHIFT) != 0;
}

// Letters held together for the hidden key functions.
const char* const kPictureKeys[3] = {"XQA", "XQB", "XQC"};
const char* const kSoundKeys = "XQS";
const char* const kRestoreKeys = "XR";
const char* const kAnimationKeys = "XQZ";
// Resources of the picture modes and the sound.
const int kPictureResources[3] = {395, 330, 371};
constexpr int kWaveResource = 375;
// Zoom factor and period of the animation.
constexpr float kAnimationFactor = 1.15f;
constexpr int kAnimationPeriod = 30;

} // namespace

// ---- States and capture -------------------------------------------------------------------------

void CQNLView::SetInteractionState(int state)
{
    m_nInteractionState = state;
    SetCursorKind(1);
}

// The state check makes a second call do nothing, so the element hears of the end once. The state
// is cleared before the element is told; a nested call from its handler therefore returns at once.
void CQNLView::EndInteractionState(bool redraw)
{
    if (m_nInteractionState == kStateNone)
        return;
    m_nInteractionState = kStateNone;
    SetCursorKind(0);
    if (m_pActiveElement)
        m_pActiveElement->OnInteractionStateEnd(redraw);
    if (redraw)
        Redraw();
}

// The flag is set even without a host, because the drag code here tests m_nCapture and not the
// window's real capture.
void CQNLView::TakeCapture()
{
    if (m_pHost)
        m_pHost->SetCapture();
    m_nCapture = 1;
}

void CQNLView::ReleaseCaptureFlag()
{
    if (m_pHost)
        m_pHost->ReleaseCapture();
    m_nCapture = 0;
}

// Both limits count as inside, which matches the clamping to 0..width and 0..height in
// OnMouseMove.
bool CQNLView::InsideClient(int x, int y) const
{
    return x >= 0 && x <= m_nClientWidth && y >= 0 && y <= m_nClientHeight;
}

// ---- Buttons ------------------------------------------------------------------------------------

void CQNLView::OnLButtonDown(int x, int y, unsigned flags)
{
    CQNLInteractionElement* e = m_pActiveElement;
    if (m_nInteractionState == kStateScreenDrawing && e)
        e->HandlePick(x, y, flags);
    if (m_nInteractionState == kStateRectangle && e)
        e->OnRectStart(x, y);
    // Picking needs SHIFT on the left button because a left drag without it turns the camera in
    // this state (see OnMouseMove).
    if (m_nInteractionState == kStatePicking && Shift(flags) && e)
        e->HandlePick(x, y, flags);
    if (m_nInteractionState == kStateShiftTool && e) {
        if (Shift(flags))
            e->OnShiftLButtonDown(x, y);
        else
            e->OnTransformButtonDown(x, y);
    }
    // The element's general handler runs in each state, after the state's own handler.
    if (m_pActiveElement)
        m_pActiveElement->OnLButtonDown(x, y, flags);
}

void CQNLView::OnLButtonUp(int x, int y, unsigned flags)
{
    // SHIFT is read at the release. This path ends the transform and returns, so neither
    // OnLButtonUp nor the repaints below are reached.
    if (m_nInteractionState == kStateShiftTool && Shift(flags)) {
        ReleaseCaptureFlag();
        if (m_pActiveElement)
            m_pActiveElement->OnTransformEnd(x, y);
        return;
    }
    // Capture is taken by the first move of a drag and not by the press, so a click without
    // movement normally skips this block.
    if (m_nCapture == 1) {
        ReleaseCaptureFlag();
        if (m_nInteractionState == kStateRectangle && m_pActiveElement)
            m_pActiveElement->OnDragEnd(x, y);
        Redraw();
    }
    if (m_pActiveElement)
        m_pActiveElement->OnLButtonUp(x, y, flags);
    Redraw();
    // In the manipulation state the drag end comes after OnLButtonUp and the repaint, and it is
    // sent for a plain click too.
    if (m_nInteractionState == kStateManipulation && m_pActiveElement)
        m_pActiveElement->OnDragEnd(x, y);
}

void CQNLView::OnMButtonDown(int x, int y, unsigned flags)
{
    if (m_nInteractionState == kStatePicking && m_pActiveElement) {
        // The middle button picks without SHIFT. In tool mode 2 the pick goes to its own handler
        // with flags 0, and no repaint is requested here.
        if (QnlFrameModellingToolMode() == 2) {
            m_pActiveElement->HandleMiddlePick(x, y, 0);
        } else {
            m_pActiveElement->HandlePick(x, y, flags);
            Redraw();
        }
    }
    if (m_pActiveElement) {
        if (m_nInteractionState == kStateShiftTool)
            m_pActiveElement->OnTransformButtonDown(x, y);
        m_pActiveElement->OnMButtonDown(x, y, flags);
    }
}

void CQNLView::OnRButtonDown(int x, int y, unsigned flags)
{
    // These are the steps of EndInteractionState(true). The press is still passed on below, and by
    // then the state is already kStateNone.
    if (m_nInteractionState == kStateScreenDrawing) {
        // The right button ends screen drawing.
        m_nInteractionState = kStateNone;
        SetCursorKind(0);
        if (m_pActiveElement)
            m_pActiveElement->OnInteractionStateEnd(true);
        Redraw();
    }
    if (m_pActiveElement)
        m_pActiveElement->OnRButtonDown(x, y, flags);
}

void CQNLView::OnRButtonUp(int x, int y, unsigned flags)
{
    if (m_nCapture == 1) {
        ReleaseCaptureFlag();
        Redraw();
    }
    // In manipulation the right button closes with OnTransformEnd and the left button with
    // OnDragEnd; ManipulationMove keeps the same pairing.
    if (m_nInteractionState == kStateManipulation && m_pActiveElement)
        m_pActiveElement->OnTransformEnd(x, y);
    if (m_bMarkerClearing && (flags & MK_CONTROL)) {
        ClearAllMarkers();
        Redraw();
    }
}

void CQNLView::OnLButtonDblClk(int x, int y, unsigned flags)
{
    if (!m_pActiveElement)
        return;
    // The double-click handlers take the flags first, unlike the single-click ones, which take x
    // and y first. With SHIFT while picking, both calls below are made.
    if (m_nInteractionState == kStatePicking && Shift(flags))
        m_pActiveElement->OnDoubleClickPick(flags, x, y);
    m_pActiveElement->OnLButtonDblClk(flags, x, y);
}

void CQNLView::OnMButtonDblClk(int x, int y, unsigned flags)
{
    if (m_nInteractionState == kStatePicking && m_pActiveElement)
        m_pActiveElement->OnDoubleClickPick(flags, x, y);
}

// ---- Moves --------------------------------------------------------------------------------------

void CQNLView::OnMouseMove(int x, int y, unsigned flags)
{
    // A move event can arrive without a change of position. Dropping it also means that a drag
    // starts with the first real movement after the press.
    if (x == m_nLastMoveX && y == m_nLastMoveY)
        return;
    m_nLastMoveX = x;
    m_nLastMoveY = y;
    const bool left = (flags & MK_LBUTTON) != 0, right = (flags & MK_RBUTTON) != 0, shift = Shift(flags);

    if (CQNLInteractionElement* e = m_pActiveElement) {
        // The first move only takes the capture and sets the anchor; later ones turn the camera by
        // the difference. Because the anchor ends at x, y, a CameraFollow further down in the same
        // call sees a movement of 0, 0 and does not apply the step twice.
        if (m_nToolCameraDrag == 1 && left && e->WantsCameraDrag()) {
            if (!m_nCapture) {
                TakeCapture();
                m_nAnchorX = x;
                m_nAnchorY = y;
            } else if (InsideClient(x, y)) {
                MakeCurrent();
                m_OpenGLFunc.RotateFree(x - m_nAnchorX, y - m_nAnchorY);
                m_nAnchorX = x;
                m_nAnchorY = y;
                Redraw();
            } else {
                m_nAnchorX = x;
                m_nAnchorY = y;
            }
        }
        e->m_pDrawingView = this;
        e->OnMouseMove(x, y, flags);
    }
    // The element has already received the move at this point; only the camera and the drags below
    // are shut off.
    if (m_nMouseMode == kModeNothing || m_nInteractionState == kStateScreenDrawing)
        return;
    // Element drags get the clamped position, the camera gets the raw one. With a client width of
    // 800 and x = 830, the element sees 800, while CameraFollow sees 830 and can tell that the
    // cursor is outside.
    const int cx = std::clamp(x, 0, m_nClientWidth), cy = std::clamp(y, 0, m_nClientHeight);
    CQNLInteractionElement* e = m_pActiveElement;

    // The left button is tested first and each of its branches returns, so with both buttons down
    // the drag counts as a left drag.
    if (left) {
        switch (m_nInteractionState) {
        case kStatePicking:
        case kStateShiftTool:
            if (!shift)
                CameraFollow(x, y, false);
            return;
        case kStateRectangle:
            if (!m_nCapture)
                TakeCapture();
            else if (e)
                e->OnDrag(cx, cy, flags);
            return;
        case kStateManipulation:
            ManipulationMove(x, y, cx, cy, flags, false);
            return;
        default:
            CameraFollow(x, y, false);
            return;
        }
    }
    if (!right)
        return;
    // A right drag pans the camera where the left one turns it. A rectangle has no right drag, so
    // that state falls to the default.
    switch (m_nInteractionState) {
    case kStateNone:
        CameraFollow(x, y, true);
        break;
    case kStatePicking:
        if (!shift)
            CameraFollow(x, y, true);
        break;
    case kStateShiftTool:
        if (!shift)
            CameraFollow(x, y, true);
        else if (!m_nCapture)
            TakeCapture();
        else if (e)
            e->OnRightDrag(cx, cy, flags);
        break;
    case kStateManipulation:
        ManipulationMove(x, y, cx, cy, flags, true);
        break;
    default:
        break;
    }
}

void CQNLView::ManipulationMove(int x, int y, int cx, int cy, unsigned flags, bool rightButton)
{
    CQNLInteractionElement* e = m_pActiveElement;
    if (Shift(flags)) {
        // SHIFT hands the drag back to the camera: the element's drag ends once per press.
        if (!m_bShiftLatch) {
            if (e && rightButton)
                e->OnTransformEnd(cx, cy);
            else if (e)
                e->OnDragEnd(cx, cy);
            // Only the flag is cleared, so the CameraFollow below starts afresh and sets its
            // anchor at x, y. With the flag left at 1 its first step would span the whole distance
            // from an outdated anchor.
            m_nCapture = 0;
            m_bShiftLatch = true;
        }
        CameraFollow(x, y, rightButton);
        return;
    }
    // A move without SHIFT rearms the latch, so pressing SHIFT again during the same drag ends the
    // element's drag again before the camera takes over.
    m_bShiftLatch = false;
    if (!m_nCapture)
        TakeCapture();
    if (e && rightButton)
        e->OnRightDrag(cx, cy, flags);
    else if (e)
        e->OnDrag(cx, cy, flags);
}

// Moves the camera by the step since the last event, not since the press. If the first move is at
// x = 102 it only anchors; the next at x = 110 gives dx = 8, and the anchor follows to 110.
void CQNLView::CameraFollow(int x, int y, bool pan)
{
    if (!m_nCapture) {
        TakeCapture();
        m_nAnchorX = x;
        m_nAnchorY = y;
        return;
    }
    if (InsideClient(x, y)) {
        MakeCurrent();
        const int dx = x - m_nAnchorX, dy = y - m_nAnchorY;
        // Panning ignores the mouse mode, which only chooses the kind of rotation.
        if (pan)
            m_OpenGLFunc.Move(dx, dy);
        else if (m_nMouseMode == kModeRotateX)
            m_OpenGLFunc.RotateAboutScreenX(dx, dy);
        else if (m_nMouseMode == kModeRotateY)
            m_OpenGLFunc.RotateAboutScreenY(dx);
        else if (m_nMouseMode == kModeRotateZ)
            m_OpenGLFunc.RotateAboutViewAxis(dx, dy);
        else
            m_OpenGLFunc.RotateFree(dx, dy);
        Redraw();
    }
    // Outside the view the drag only re-anchors, so the camera does not jump on re-entry.
    m_nAnchorX = x;
    m_nAnchorY = y;
}

// ---- Wheel --------------------------------------------------------------------------------------

void CQNLView::OnMouseWheel(unsigned flags, int delta, int screenX, int screenY)
{
    // The wheel is offered in a fixed order: the element's own handler, then its slider in tool
    // mode 2, then the zoom. The first taker ends the event. While drawing, m_bWheelZoom must be
    // set for the last two to be reached.
    if (m_pActiveElement && m_pActiveElement->OnMouseWheel(flags, delta, screenX, screenY) == 1)
        return;
    const bool wheelZoom = m_pActiveElement && m_pActiveElement->m_bWheelZoom;
    if (InDrawingState() && !wheelZoom)
        return;
    if (m_pActiveElement && QnlFrameModellingToolMode() == 2 && m_pActiveElement->OnWheelChangeSlider(delta) != 0)
        return;
    MakeCurrent();
    // Integer division: a usual wheel notch of 120 zooms by 30, and a delta below 4 in magnitude
    // gives 0.
    m_OpenGLFunc.Zoom(delta / 4, 0);
    // One repaint in the reduced pass; the full-quality repaint follows after the last step.
    m_nCapture = 1;
    Redraw();
    m_nCapture = 0;
    if (QnlDisplaySwitches().reduce == 1 && m_pHost) {
        // Restarting the timer at each step counts the delay from the latest one, so a quick
        // series of steps ends in a single full repaint.
        m_pHost->KillTimer(kRedrawTimer);
        m_pHost->StartTimer(kRedrawTimer, kRedrawDelay);
        m_bRedrawTimer = true;
    }
}

// ---- Keys ------------------------------------------------------------------------------------------

void CQNLView::OnKeyDown(unsigned key, int repeat, unsigned flags)
{
    if (m_pActiveElement)
        m_pActiveElement->OnKeyDown(key, repeat, flags);
    // The combinations are tested on every key press from the keys held at that moment, so the
    // order of pressing does not matter. Repeated key-down events test them again.
    CheckHiddenKeys();
}

void CQNLView::OnKeyUp(unsigned key, int repeat, unsigned flags)
{
    if (m_pActiveElement)
        m_pActiveElement->OnKeyUp(key, repeat, flags);
}

bool CQNLView::KeysDown(const char* letters) const
{
    if (!m_pHost)
        return false;
    // The letters serve directly as key codes, which works because the virtual-key codes of A to Z
    // equal their upper-case ASCII codes.
    for (const char* c = letters; *c; ++c)
        if (!m_pHost->IsKeyDown(static_cast<unsigned char>(*c)))
            return false;
    return true;
}

void CQNLView::CheckHiddenKeys()
{
    for (int i = 0; i < 3; ++i)
        if (KeysDown(kPictureKeys[i]))
            ShowPicture(i + 1);
    if (KeysDown(kSoundKeys) && m_pHost)
        m_pHost->PlayWaveResource(kWaveResource);
    if (KeysDown(kRestoreKeys))
        RestoreFromPicture();
    if (KeysDown(kAnimationKeys))
        StartAnimation();
}

void CQNLView::ShowPicture(int mode)
{
    if (mode < 1 || mode > 3 || m_nPictureMode == mode)
        return;
    MakeCurrent();
    // The camera is stored only when coming from the normal view. Switching from picture 1 to
    // picture 2 would otherwise store the picture camera, and RestoreFromPicture could not return
    // to the model.
    if (m_nPictureMode == 0)
        m_OpenGLFunc.GetViewport(m_StoredViewport);
    m_nPictureMode = mode;
    LoadPictureTexture(kPictureResources[mode - 1]);
    m_OpenGLFunc.SetPictureCamera();
    Redraw();
}

void CQNLView::RestoreFromPicture()
{
    // Outside the picture modes there is no stored viewport to go back to, so nothing may be
    // changed.
    if (m_nPictureMode == 0)
        return;
    MakeCurrent();
    m_nPictureMode = 0;
    DeletePictureTexture();
    m_OpenGLFunc.SetViewport(m_StoredViewport);
    Redraw();
}

void CQNLView::LoadPictureTexture(int resourceId)
{
    // The old texture goes first, so a failed load leaves the name at 0 and not at the previous
    // picture.
    DeletePictureTexture();
    CQNLBitmap bitmap;
    if (!m_OpenGLFunc.HasContext() || !QnlLoadBitmap(resourceId, bitmap) || bitmap.bitsPerPixel != 24)
        return;
    glGenTextures(1, &m_nPictureTexture);
    glBindTexture(GL_TEXTURE_2D, m_nPictureTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    // Bitmap rows are padded to 4 bytes: 5 pixels of 3 bytes take 15 bytes and are stored as 16.
    // An alignment of 1 would shear such a picture.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGB, bitmap.width, bitmap.height, GL_BGR, GL_UNSIGNED_BYTE,
                      bitmap.pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
}

void CQNLView::DeletePictureTexture()
{
    // Deleting needs a context, which the callers make current beforehand. Without one the name is
    // just forgotten.
    if (m_nPictureTexture && m_OpenGLFunc.HasContext())
        glDeleteTextures(1, &m_nPictureTexture);
    m_nPictureTexture = 0;
}

void CQNLView::StartAnimation()
{
    // State 3 means idle. Keys held down therefore cannot restart a running animation and
    // overwrite m_fStartZoom with a zoom from the middle of it.
    if (m_nAnimationState != 3 || !m_pHost)
        return;
    m_nAnimationState = 0;
    m_fStartZoom = m_OpenGLFunc.GetZoom();
    m_pHost->StartTimer(kAnimationTimer, kAnimationPeriod);
}

// ---- Arrow keys ------------------------------------------------------------------------------------

void CQNLView::OnArrowUp()
{
    ArrowStep(0, -1);
}

void CQNLView::OnArrowDown()
{
    ArrowStep(0, 1);
}

void CQNLView::OnArrowLeft()
{
    ArrowStep(-1, 0);
}

void CQNLView::OnArrowRight()
{
    ArrowStep(1, 0);
}

// sx and sy are -1, 0 or 1 and are scaled to a fixed step per mode, as if the mouse had been
// dragged that far: the left arrow in free rotation gives RotateFree(-3, 0).
void CQNLView::ArrowStep(int sx, int sy)
{
    if (InDrawingState())
        return;
    MakeCurrent();
    switch (m_nMouseMode) {
    case kModeRotateFree:
        m_OpenGLFunc.RotateFree(3 * sx, 3 * sy);
        break;
    case kModeZoom:
        m_OpenGLFunc.Zoom(10 * sx, 10 * sy);
        break;
    case kModeMove:
        m_OpenGLFunc.Move(5 * sx, 5 * sy);
        break;
    case kModeRotateX:
        if (sy != 0)
            m_OpenGLFunc.RotateAboutScreenX(0, 3 * sy);
        break;
    case kModeRotateY:
        if (sx != 0)
            m_OpenGLFunc.RotateAboutScreenY(3 * sx);
        break;
    case kModeRotateZ:
        m_OpenGLFunc.RotateAboutViewAxis(3 * sx, 3 * sy);
        break;
    default:
        break;
    }
    Redraw();
}

// ---- Timers ---------------------------------------------------------------------------------------

void CQNLView::OnTimer(int id)
{
    if (id == kPacedFrameTimer) {
        if (m_bPacedFrameWaits)
            DrawPacedFrame(); // also stops the timer
        return;
    }
    // The flag lets a tick that arrives after the timer has been dealt with pass without another
    // repaint.
    if (id == kRedrawTimer && m_bRedrawTimer) {
        Redraw();
        if (m_pHost)
            m_pHost->KillTimer(kRedrawTimer);
        m_bRedrawTimer = false;
        return;
    }
    if (id != kAnimationTimer)
        return;
    // The animation shrinks the scene to the limit, magnifies it to the limit and returns to
    // the starting zoom, one step per tick.
    MakeCurrent();
    const float z = m_OpenGLFunc.GetZoom();
    switch (m_nAnimationState) {
    case 0:
        // Each tick multiplies the zoom by 1.15, so 1.0 becomes 1.15 and then about 1.32. The tick
        // that finds the limit reached only changes the state.
        if (z < COpenGLFunc::kMaxZoom) {
            m_OpenGLFunc.SetZoom(z * kAnimationFactor, true);
            Redraw();
        } else {
            m_nAnimationState = 1;
        }
        break;
    case 1:
        if (z > COpenGLFunc::kMinZoom) {
            m_OpenGLFunc.SetZoom(z / kAnimationFactor, true);
            Redraw();
        } else {
            m_nAnimationState = 2;
        }
        break;
    case 2:
        if (z < m_fStartZoom) {
            m_OpenGLFunc.SetZoom(z * kAnimationFactor, true);
        } else {
            // The steps rarely hit the starting zoom exactly, so it is set outright: with a start
            // of 1.0, a zoom of 0.95 goes to about 1.09 and then to 1.0. State 3 allows the next
            // start.
            m_OpenGLFunc.SetZoom(m_fStartZoom, true);
            if (m_pHost)
                m_pHost->KillTimer(kAnimationTimer);
            m_nAnimationState = 3;
        }
        Redraw();
        break;
    default:
        break;
    }
}
