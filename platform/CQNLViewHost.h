#pragma once
// A 3-D view pane between the window system and the framework's view. The back end owns the
// window and its OpenGL context (the Qt back end: a QOpenGLWidget with a compatibility-profile
// 2.1 context whose objects - display lists, textures - are shared by all panes); the
// framework's view is a CQNLViewClient that the pane drives with events, and it calls the pane
// back through CQNLViewHost. Nothing here depends on a toolkit.
//
// Coordinates are client pixels of the pane, origin at the top-left corner, y downwards; sizes
// are device pixels (the OpenGL viewport size). Key codes and mouse flags are those of
// platform/QnlVirtualKeys.h.
//
// Drawing rules for clients: every OpenGL call is made with the pane's context current (inside
// OnInitGL, OnResize, OnPaint, OnDestroyGL it is; elsewhere call MakeCurrent first). The pane
// renders into a colour buffer that the host presents after OnPaint returns: a client never
// selects GL_FRONT or GL_BACK as draw or read buffer and never binds framebuffer object 0
// (bind GetDefaultFramebuffer() instead); glReadPixels after a paint reads the last frame.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/CQNLCommandTarget.h"
#include "platform/QnlVirtualKeys.h"

// One mouse event of a pane.
struct CQNLMouseEvent {
    enum Kind { kMove, kButtonDown, kButtonUp, kDoubleClick, kWheel };
    Kind kind = kMove;
    // The button that changed (MK_LBUTTON, MK_RBUTTON or MK_MBUTTON); 0 for moves and wheel.
    unsigned button = 0;
    // Buttons and modifier keys down during the event (MK_* flags), as after the change.
    unsigned flags = 0;
    int x = 0;
    int y = 0;
    // Pointer position in screen pixels (the wheel message's point).
    int screenX = 0;
    int screenY = 0;
    // Wheel turn in 1/120 notches, positive away from the user.
    int wheelDelta = 0;
};

// One key event of a pane (the pane has the keyboard focus).
struct CQNLKeyEvent {
    bool down = true;
    unsigned key = 0;    // virtual-key code
    int repeat = 1;      // repeat count
    unsigned flags = 0;  // bit 14 (0x4000) set for an auto-repeated key down
};

// An image of a pane as a 24-bit device-independent bitmap: rows bottom first, BGR bytes,
// each row padded to a multiple of four bytes (rowBytes = (3 * width + 3) & ~3).
struct CQNLViewImage {
    int width = 0;
    int height = 0;
    int rowBytes = 0;
    std::vector<uint8_t> pixels;
};

// How a view's image is printed: after the print dialog, straight to the default printer, or
// in a print preview.
enum class CQNLPrintMode { kDialog, kDirect, kPreview };

// What a pane offers the view it hosts.
class CQNLViewHost {
public:
    virtual ~CQNLViewHost() = default;

    // Makes the pane's OpenGL context current (and its colour buffer the draw target).
    virtual void MakeCurrent() = 0;
    // The framebuffer object the pane draws into (0 when the window's own buffer is used).
    virtual unsigned GetDefaultFramebuffer() const = 0;
    // Invalidates the whole pane and paints it at once (OnPaint runs before this returns when
    // the pane is visible).
    virtual void Redraw() = 0;
    // Invalidates the pane; it is painted when the event loop runs next.
    virtual void Invalidate() = 0;
    // Client size in device pixels.
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    // Whether the pane is shown on the screen (the right column of the frame may be hidden).
    virtual bool IsVisible() const = 0;
    // The pane's client rectangle in screen pixels (tool dialogs place themselves beside it).
    virtual void GetScreenRect(int& left, int& top, int& right, int& bottom) const = 0;

    // Cursor over the pane: 0 the default arrow, 1 the tool cursor, 2 the wait cursor.
    virtual void SetCursorKind(int kind) = 0;
    // Mouse capture: while captured, moves outside the pane keep coming to it.
    virtual void SetCapture() = 0;
    virtual void ReleaseCapture() = 0;
    // Keyboard focus to the pane.
    virtual void SetFocus() = 0;
    // Puts the mouse cursor on the client pixel (device pixels). Default: nothing.
    virtual void SetCursorPos(int x, int y) {}
    // Whether the key is held down now (letters 'A'..'Z', digits, VK_* codes): the whole
    // keyboard state as far as the program has seen it.
    virtual bool IsKeyDown(unsigned key) const = 0;

    // Timers: StartTimer (re)starts timer id with the period; OnTimer(id) comes on every
    // period until KillTimer. Ticks do not queue up: a slow handler misses ticks.
    virtual void StartTimer(int id, int milliseconds) = 0;
    virtual void KillTimer(int id) = 0;

    // Builds the three bitmap fonts of this context as display lists (characters 0 to 254 at
    // bases 1000, 1256 and 1512); the host has done so before OnInitGL, calling it again is
    // harmless. False when the context has no fonts.
    virtual bool CreateFonts() = 0;

    // Puts the image on the clipboard as a bitmap; false when it could not.
    virtual bool PutImageOnClipboard(const CQNLViewImage& image) = 0;
    // Prints the image fitted to the page (QnlFitImageToPage), in the given mode. False when
    // cancelled, when there is no printer or when printing failed.
    virtual bool PrintImage(const CQNLViewImage& image, CQNLPrintMode mode) = 0;
    // Plays a wave resource of the program asynchronously; silently nothing where no sound
    // can be played.
    virtual void PlayWaveResource(int resourceId) = 0;
};

// The framework's view as a pane drives it. All calls come on the user-interface thread.
class CQNLViewClient : public CQNLCommandTarget {
public:
    // The pane the client lives in (null when the pane goes away). Called before OnInitGL.
    virtual void AttachHost(CQNLViewHost* host) = 0;
    // The context exists and is current, the fonts are built.
    virtual void OnInitGL() = 0;
    // The context is about to be destroyed; it is current.
    virtual void OnDestroyGL() = 0;
    // New client size in device pixels; context current.
    virtual void OnResize(int width, int height) = 0;
    // Paint the whole pane; context current. The host presents the frame afterwards.
    virtual void OnPaint() = 0;
    virtual void OnMouse(const CQNLMouseEvent& event) = 0;
    virtual void OnKey(const CQNLKeyEvent& event) = 0;
    virtual void OnTimer(int id) = 0;

    // Commands of the menus, tool bars and accelerators come to the active view first through
    // CQNLCommandTarget::OnCommand and OnUpdateCommand.
};

// Where an image of imageWidth x imageHeight is printed on a page of pageWidth x pageHeight
// pixels: as large as the page allows, aspect kept, centred (whole pixels). A wide image fills
// the page width and is centred vertically.
void QnlFitImageToPage(int pageWidth, int pageHeight, int imageWidth, int imageHeight,
                       int& x, int& y, int& width, int& height);
