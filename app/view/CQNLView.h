#pragma once
// The program's 3-D view of the document. A view lives in a pane of the main window (its host,
// platform/CQNLViewHost.h) that owns the window and the OpenGL context; the view draws the
// document's objects in a fixed order of passes with its own camera (COpenGLFunc), hands every
// mouse, key, size and paint event to the active interaction element (the open tool) before or
// instead of its own camera handling, keeps the diagnostic markers that tools and algorithms
// leave in it, and answers the view commands (mouse modes, fixed orientations, store/restore
// viewport, Snap Screen, printing).
//
// Sources by topic: CQNLView.cpp (life, pane callbacks, members), CQNLView_Draw.cpp (passes,
// cached frame, labels, grid), CQNLView_Markers.cpp (markers and debug objects),
// CQNLView_Mouse.cpp (mouse, wheel, keys, timers), CQNLView_Commands.cpp (commands, Snap
// Screen, printing).

#include <cstdint>
#include <string>
#include <vector>

#include "app/view/COpenGLFunc.h"
#include "app/view/CQNLFrameView.h"
#include "core/model/CStorableVP.h"
#include "platform/CQNLPaintPacer.h"

class CQNLDoc;
class CQNLInteractionElement;
class CQNLObject;
class CObjPtCloud;
class CObjPointCloud;
class CObjTriMesh;
struct CQNLPt;

class CQNLView : public CQNLFrameView {
public:
    // Mouse modes: how a plain left drag and the arrow keys move the camera.
    enum MouseMode { kModeNothing = 1, kModeRotateFree = 2, kModeZoom = 3, kModeMove = 4, kModeRotateX = 5,
                     kModeRotateY = 6, kModeRotateZ = 7 };
    // Interaction states: which tool gesture the buttons start.
    enum InteractionState { kStateNone = 0, kStateScreenDrawing = 1, kStatePicking = 2, kStateRectangle = 3,
                            kStateShiftTool = 4, kStateManipulation = 5 };
    // Timer ids: the zoom animation, the one-shot full-quality redraw after a wheel step and the
    // paced frame that a computation's step left waiting (RedrawPaced).
    enum { kAnimationTimer = 1, kRedrawTimer = 2, kPacedFrameTimer = 3 };
    // The redraw after the last wheel step, in milliseconds.
    static constexpr int kRedrawDelay = 500;
    // The longest interval between two paced frames (RedrawPaced), in milliseconds.
    static constexpr int kLongestPacedFrameMs = 250;

    // A view of the document (null: the document of the installed application context); it
    // registers itself for the document's updates.
    explicit CQNLView(CQNLDoc* doc = nullptr);
    // Frees markers, the view's object lists and the cached frame with the view's context
    // current; the active element and the document's objects are not the view's.
    ~CQNLView() override;
    CQNLView(const CQNLView&) = delete;
    CQNLView& operator=(const CQNLView&) = delete;

    CQNLDoc* GetDocument() const { return m_pDocument; }
    CQNLViewHost* GetHost() const { return m_pHost; }
    // Client size in pixels (the last size the pane gave).
    int GetClientWidth() const { return m_nClientWidth; }
    int GetClientHeight() const { return m_nClientHeight; }

    // ---- Pane callbacks (CQNLView.cpp, CQNLView_Mouse.cpp) ------------------------------------
    void AttachHost(CQNLViewHost* host) override;
    // Sets the camera up in the new context and logs the OpenGL vendor, renderer and version.
    void OnInitGL() override;
    void OnDestroyGL() override;
    // New viewport; size changed; the element's OnViewResized.
    void OnResize(int width, int height) override;
    void OnPaint() override { OnDraw(); }
    // Mouse and key events, dispatched to the handlers below.
    void OnMouse(const CQNLMouseEvent& event) override;
    void OnKey(const CQNLKeyEvent& event) override;
    void OnTimer(int id) override;
    bool OnCommand(unsigned id) override;
    bool OnUpdateCommand(CQNLCmdUI& cmdUI) override;

    // ---- Document and frame ------------------------------------------------------------------
    // Hint 0 fits the camera to the visible unlocked objects and the tool's extents; every hint
    // refreshes the main window title and redraws.
    void OnUpdate(int hint) override;
    void SetActiveElement(CQNLInteractionElement* element) override { m_pActiveElement = element; }
    CQNLInteractionElement* GetActiveElement() const override { return m_pActiveElement; }
    void SetHiddenObjectId(int id) override { m_nHiddenObjectId = id; }
    int GetHiddenObjectId() const { return m_nHiddenObjectId; }
    void SetExcludedLabelId(int id) override { m_nExcludedLabelId = id; }
    int GetExcludedLabelId() const { return m_nExcludedLabelId; }
    void SetHighlightList(const std::vector<unsigned>& ids) override;
    const std::vector<unsigned>& GetHighlightList() const { return m_HighlightList; }
    void SetLabelsOn(int on) override { m_nLabelsOn = on; }
    void SetOverlayImageOn(bool on) override { m_bOverlayImageOn = on; }
    void SetPaneRole(int role) override { m_nPaneRole = role; }
    int GetPaneRole() const { return m_nPaneRole; }
    void SetBackgroundMode(int mode) override { m_OpenGLFunc.m_nBackgroundMode = mode; }
    void SetMouseMode(int mode) override { m_nMouseMode = mode; }
    int GetMouseMode() const { return m_nMouseMode; }
    // 0 default cursor, 1 the tool cursor, 2 the wait cursor (long operations set 2 and 0).
    void SetCursorKind(int kind) override;
    int GetCursorKind() const { return m_nCursorKind; }
    void CameraToTopView() override;
    void CameraToFrontView() override;
    void CameraToLeftView() override;
    // Invalidates the whole view and paints it at once (a paced frame left waiting is then
    // drawn with it).
    void Redraw() override;
    // The frame a running computation asks for after each step (the matchers' samples): drawn at
    // once when the pacer allows it (platform/CQNLPaintPacer.h, at most kLongestPacedFrameMs apart), otherwise left waiting; the waiting frame
    // is drawn by the next paced request after the interval, by any Redraw, or by a timer once
    // the event loop runs again, so the last state is always drawn.
    void RedrawPaced();
    // Draws the paced frame now and notes its cost for the next interval.
    void DrawPacedFrame();
    void OnFrameMoved() override;
    // The title of the main window for the document's order: patient (or "Untitled"), the
    // Job-ID in brackets when there is one, then " - Merovan CAD".
    std::string MakeTitle() const;

    // ---- Context and drawing (CQNLView_Draw.cpp) -----------------------------------------------
    // Makes the view's context current (nothing before the view has a pane).
    void MakeCurrent() override;
    // One paint: the full scene, or the cached frame with the tool overlay; no nested paint.
    void OnDraw();
    // The full scene in screen order (context current).
    void Render();
    // The scene for an image taken by another operation: no background, no picture, markers,
    // view lists, highlights or DrawInScene, no swap.
    void RenderScene();
    // Keeps / drops / draws the pixels of the whole client area (the last rendered frame).
    void CacheFrame();
    void DropCachedFrame();
    void DrawCachedFrame();
    bool HasCachedFrame() const { return !m_CachedFrame.empty(); }
    // Windows colour value (red in the low byte) of palette index i (i mod 16; negative
    // remainders white).
    static int ColorFromIndex(int index);
    // A callout label up and to the right of the point.
    void DrawLabelAt(const float* point, std::string text);
    // A sphere of 8 x 8 segments; lit switches lighting and the depth test on for it.
    void DrawSphere(const float* point, float radius, bool lit);
    // The screen-aligned millimetre grid through the viewport centre.
    void DrawGrid();
    // World length of n pixels on the screen plane.
    float PixelsToWorldLength(int pixels);

    // ---- Markers and debug objects (CQNLView_Markers.cpp) ---------------------------------------
    void AddMarkerPoint(const float* point, float size, int colorIndex);
    void AddMarkerPointOfPt(const CQNLPt& point, float size, int colorIndex);
    // Colour given as channels 0..255.
    void AddMarkerPointXYZ(float x, float y, float z, float size, int r, int g, int b);
    void AddMarkerLine(const float* start, const float* end, float width, int colorIndex);
    void AddMarkerLineOfPts(const CQNLPt& start, const CQNLPt& end, float width, int colorIndex);
    // A circle of the palette colour in list C.
    void AddMarkerCircle(const float* center, const float* normal, float radius, int colorIndex);
    // A point list with the points of an indexed point cloud, its display mode, its point size
    // (size -1) or size, its colour (index -1) or the palette colour.
    void AddDebugPointsOfCloud(const CObjPointCloud* cloud, float size, int colorIndex);
    // A copy of the point list, with its point size (-1: the list's own) and palette colour
    // (-1: the list's own), as points (kind < 1), a polyline (1) or a closed polyline (2).
    void AddDebugCloud(const CObjPtCloud* cloud, float size, int colorIndex, int kind);
    void ClearMarkerPoints();
    void ClearMarkerLines();
    void ClearMarkerMesh();
    void ClearDebugObjects();
    void DeleteTemporaryObjects();
    void ClearAllMarkers();
    void EnableMarkerClearing(bool allowed) { m_bMarkerClearing = allowed; }
    bool IsMarkerClearingAllowed() const { return m_bMarkerClearing; }
    // Three marker lines from the origin along X (red), Y (green), Z (blue), 0.2 x scene size.
    void DrawOrigin();
    // The view's object lists (owned by the view): temporary objects (drawn in passes 1 and 2)
    // and coloured temporary objects, which tools fill directly.
    std::vector<CQNLObject*> m_TemporaryObjects;
    std::vector<CQNLObject*> m_ColoredObjects;
    // The marker containers, null until the first marker of their kind.
    CObjTriMesh* GetMarkerMesh() const { return m_pMarkerMesh; }
    CObjPtCloud* GetMarkerLines() const { return m_pMarkerLines; }
    CObjPtCloud* GetMarkerPoints() const { return m_pMarkerPoints; }
    const std::vector<CQNLObject*>& GetDebugObjects() const { return m_DebugObjects; }
    // The marker mesh, created on first use (triangles carry their colour in the flag).
    CObjTriMesh* MarkerMesh();

    // ---- Mouse, keys and timers (CQNLView_Mouse.cpp) -----------------------------------------
    void SetInteractionState(int state);
    int GetInteractionState() const { return m_nInteractionState; }
    // Leaves the interaction state (nothing in state 0): the element's OnInteractionStateEnd,
    // then a redraw when asked.
    void EndInteractionState(bool redraw);
    void OnLButtonDown(int x, int y, unsigned flags);
    void OnLButtonUp(int x, int y, unsigned flags);
    void OnMButtonDown(int x, int y, unsigned flags);
    void OnRButtonDown(int x, int y, unsigned flags);
    void OnRButtonUp(int x, int y, unsigned flags);
    void OnLButtonDblClk(int x, int y, unsigned flags);
    void OnMButtonDblClk(int x, int y, unsigned flags);
    void OnMouseMove(int x, int y, unsigned flags);
    void OnMouseWheel(unsigned flags, int delta, int screenX, int screenY);
    void OnKeyDown(unsigned key, int repeat, unsigned flags);
    void OnKeyUp(unsigned key, int repeat, unsigned flags);
    // The arrow-key camera steps (commands 32793 to 32796) by mouse mode.
    void OnArrowUp();
    void OnArrowDown();
    void OnArrowLeft();
    void OnArrowRight();
    bool HasCapture() const { return m_nCapture != 0; }
    // The hidden picture modes: picture 1 to 3 instead of the scene, and back.
    void ShowPicture(int mode);
    void RestoreFromPicture();
    int GetPictureMode() const { return m_nPictureMode; }
    // Starts the zoom animation (nothing unless it is idle).
    void StartAnimation();

    // ---- Commands (CQNLView_Commands.cpp) ---------------------------------------------------------
    void OnResetView();
    // The document updates all views with hint 0.
    void OnCenterView();
    void OnStoreViewport();
    void OnRestoreViewport();
    // Copies the camera into the stored viewport without changing its flag.
    void StoreViewport();
    const CStorableVP& GetStoredViewport() const { return m_StoredViewport; }
    // Looks along a computed direction: SetAxes, redraw.
    void SetCameraAxes(const float* right, const float* up, const float* view);
    // The view's image (24-bit, rows bottom first, padded to four bytes) to the clipboard;
    // nothing changes on the clipboard when the image cannot be made.
    void OnSnapScreen();
    // Renders the view off-screen into image (with the white background of "Inverse" when
    // printing). False when there is no pane or no memory for the image.
    bool RenderImage(CQNLViewImage& image, bool forPrinting);
    // Prints the view's image on white: after the print dialog, without it, or as a preview.
    void OnPrint(CQNLPrintMode mode);

    // The camera and OpenGL service.
    COpenGLFunc m_OpenGLFunc;
    // Tools set it to 1 to let their element start camera rotations (WantsCameraDrag).
    int m_nToolCameraDrag = 0;

private:
    // Draw helpers (CQNLView_Draw.cpp).
    void DrawObjectPasses(int pass);
    void DrawOtherObjects(int pass);
    void DrawShadedObjects(int pass);
    void DrawTransparentPass();
    void DrawLabels();
    void DrawViewLists();
    void DrawMarkers();
    void DrawHighlighted();
    void DrawPicture();
    // Whether the object is drawn in the object passes of this view.
    bool IsDrawnObject(const CQNLObject* object) const;
    // Current colour (and front diffuse material) of an object; whiteToBlack applies the
    // "Inverse" rule of the non-shaded pass.
    void SetObjectColor(const CQNLObject* object, bool material, bool whiteToBlack, bool inverse) const;
    void ElementDrawOverlay();
    void ElementDrawInScene();
    // Mouse helpers (CQNLView_Mouse.cpp).
    void TakeCapture();
    void ReleaseCaptureFlag();
    bool InsideClient(int x, int y) const;
    // One step of a camera drag: rotation by mouse mode, or a pan; the first step takes the
    // capture and anchors.
    void CameraFollow(int x, int y, bool pan);
    // A move in the manipulation state with the left (drag) or right button.
    void ManipulationMove(int x, int y, int cx, int cy, unsigned flags, bool rightButton);
    // One arrow-key camera step in direction (sx, sy) by mouse mode.
    void ArrowStep(int sx, int sy);
    void CheckHiddenKeys();
    bool KeysDown(const char* letters) const;
    void LoadPictureTexture(int resourceId);
    void DeletePictureTexture();
    // Command helpers (CQNLView_Commands.cpp).
    void SetOrientation(void (COpenGLFunc::*orientation)());
    bool InDrawingState() const { return m_nInteractionState == 1 || m_nInteractionState == 3; }
    bool UpdateMouseMode(CQNLCmdUI& cmdUI, int mode, bool disabledInDrawing);

    CStorableVP m_StoredViewport;
    std::vector<unsigned> m_HighlightList;
    int m_nAnchorX = 0;
    int m_nAnchorY = 0;
    int m_nPainting = 0;
    int m_nHiddenObjectId = -1;
    int m_nExcludedLabelId = -1;
    int m_nCapture = 0;
    int m_nMouseMode = kModeRotateFree;
    int m_nInteractionState = kStateNone;
    bool m_bMarkerClearing = true;
    int m_nLabelsOn = 0;
    CQNLViewHost* m_pHost = nullptr;
    CQNLInteractionElement* m_pActiveElement = nullptr;
    int m_nPictureMode = 0;
    unsigned m_nPictureTexture = 0;
    std::vector<uint8_t> m_CachedFrame;
    int m_nCachedWidth = 0;
    int m_nCachedHeight = 0;
    bool m_bSizeChanged = false;
    int m_nLastMoveX = -1;
    int m_nLastMoveY = -1;
    bool m_bShiftLatch = false;
    bool m_bOffscreenRender = false;
    int m_nPaneRole = 0;
    bool m_bOverlayImageOn = true;
    std::vector<CQNLObject*> m_DebugObjects;
    std::vector<CQNLObject*> m_MarkerCircles;
    CObjTriMesh* m_pMarkerMesh = nullptr;
    CObjPtCloud* m_pMarkerLines = nullptr;
    CObjPtCloud* m_pMarkerPoints = nullptr;
    int m_nAnimationState = 3;
    float m_fStartZoom = 1.0f;
    bool m_bRedrawTimer = false;
    CQNLPaintPacer m_FramePacer{kLongestPacedFrameMs};
    bool m_bPacedFrameWaits = false;
    int m_nCursorKind = 0;
    CQNLDoc* m_pDocument = nullptr;
    int m_nClientWidth = 0;
    int m_nClientHeight = 0;
};
