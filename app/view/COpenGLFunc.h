#pragma once
// The camera and OpenGL service of one 3-D view: an orthographic camera (right, up and view
// axes, look-at centre, rotation point, zoom, scene size, viewport size) that turns mouse and
// key steps into camera motions, fits itself to the document's objects and converts between
// window pixels and world points; and the frame drawing of the view (background gradient,
// axis tripod, overlay picture) in the view's current OpenGL context.
//
// The camera works without any OpenGL context: motions, fits and orientations only change its
// numbers, and Project / UnProject use the camera's own matrices. Once the view's context
// exists (AttachContext) every camera change also loads the matrices into that context, and
// Project / UnProject use the context's current matrices, which is what picking inside a
// selection render needs. Every call that issues OpenGL calls expects the view's context to be
// current.
//
// Sources: COpenGLFunc.cpp (state, projection), COpenGLFunc_Motion.cpp (motions, fits, fixed
// orientations), COpenGLFunc_Frame.cpp (context set-up and frame drawing),
// COpenGLFunc_Project.cpp (window and world), COpenGLFunc_CloudPick.cpp (cloud-point picking).

#include <cstdint>
#include <vector>

#include "core/services/CQNLCamera.h"
#include "core/services/COpenGLTextDraw.h"

class CStorableVP;
class CQNLDoc;
class CQNLInteractionElement;
class CQNLObject;

class COpenGLFunc : public CQNLCamera {
public:
    // Smallest and largest zoom a zoom step starts from.
    static constexpr float kMinZoom = 0.005f;
    static constexpr float kMaxZoom = 30.0f;

    // The default camera: top view, zoom 1, centre and rotation point at the origin, the scene
    // size of the box -10..10 that an empty fit gives.
    COpenGLFunc();
    ~COpenGLFunc() override = default;
    COpenGLFunc(const COpenGLFunc&) = delete;
    COpenGLFunc& operator=(const COpenGLFunc&) = delete;

    // ---- Context and frame (COpenGLFunc_Frame.cpp) --------------------------------------------

    // The view's context exists and is current (its pane built the bitmap fonts): sets
    // materials, light model, depth function and unpack alignment, loads the overlay picture
    // and from now on loads every camera change into the context.
    void AttachContext();
    // The context is going away: camera changes stop issuing OpenGL calls.
    void DetachContext() { m_bContext = false; }
    bool HasContext() const { return m_bContext; }
    // Clears the colour buffer (white with "Inverse" 1, else dark blue), the depth buffer when
    // asked, and draws the background gradient when "Modern" is 1 and "Inverse" 0.
    void BeginFrame(bool clearDepth);
    // The gradient of the background mode (0 two bands, 1 and 2 one band each, other none)
    // behind everything; clears the depth buffer afterwards.
    void DrawBackground();
    // The X, Y, Z tripod near the top-left corner at a constant screen size.
    void DrawAxes();
    // The overlay picture 20 pixels from the bottom-right corner, alpha blended.
    void DrawOverlayImage();
    // Finishes the OpenGL queue; the view's pane presents the frame after the paint.
    void FinishFrame();

    // ---- Projection (COpenGLFunc.cpp) -----------------------------------------------------------

    // Snaps a view direction along y to the exact axis (and the Front/Back frame), then loads
    // the orthographic projection, the look-at model-view and the head light.
    void ApplyProjection();
    // The snap of ApplyProjection, then multiplies the current matrix by the orthographic
    // volume (for a selection render after its pick matrix).
    void MultOrtho();

    // ---- Camera state (COpenGLFunc.cpp) ---------------------------------------------------------

    void GetRightAxis(float* v) const override;
    void GetUpAxis(float* v) const override;
    void GetViewDirection(float* v) const override;
    void GetRotationPoint(float& x, float& y, float& z) const;
    void GetCenter(float* c) const;
    float GetZoom() const { return m_fZoom; }
    float GetSceneSize() const { return m_fSceneSize; }
    int GetViewportWidth() const { return m_nViewportWidth; }
    int GetViewportHeight() const { return m_nViewportHeight; }
    // Copies the three axes unchanged (no normalisation), then ApplyProjection.
    void SetAxes(const float* right, const float* up, const float* view);
    // Stores the zoom; ApplyProjection when apply is true.
    void SetZoom(float zoom, bool apply);
    // Centre and rotation point; zoom = size / scene size, at least 0.005; ApplyProjection.
    void SetCenterAndRotationPoint(const float* center, const float* rotationPoint, float size);
    // Moves only the rotation point (the point the camera turns about).
    void SetRotationPoint(const float* point)
    {
        for (int k = 0; k < 3; ++k)
            m_RotPoint[k] = point[k];
    }
    // Scene size, viewport width and height (as floats), x and y scale, zoom.
    void GetProjection(float& sceneSize, float& width, float& height, float& xScale, float& yScale,
                       float& zoom) const;
    // New viewport (nothing for a height <= 0): the longer side gets the aspect scale;
    // ApplyProjection.
    void SetViewportSize(int width, int height);
    // Copies axes, zoom, scene size, centre and rotation point out of / into a stored camera
    // (its stored flag is neither read nor written); SetViewport ends with ApplyProjection.
    void GetViewport(CStorableVP& vp) const;
    void SetViewport(const CStorableVP& vp);

    // ---- Motions, fits and orientations (COpenGLFunc_Motion.cpp) ------------------------------
    // Steps dx, dy are pixels, x to the right, y downwards. A camera without a viewport size
    // does not move.

    // Trackball: a drag across the shorter viewport side turns by 180 degrees, first about the
    // up axis, then about the new right axis, the scene turning about the rotation point.
    void RotateFree(int dx, int dy);
    // Rotation about the screen x axis through the rotation point (dy only).
    void RotateAboutScreenX(int dx, int dy);
    // Rotation about the screen y axis through the rotation point.
    void RotateAboutScreenY(int dx);
    // Rotation about the view axis by the larger of the two steps.
    void RotateAboutViewAxis(int dx, int dy);
    // Pans so that the scene follows the pointer exactly; the rotation point stays.
    void Move(int dx, int dy);
    // Zoom step c = sqrt(dx^2 + dy^2) / 500 + 1, inverted when dy - dx > 0; zoom /= c unless
    // the zoom already passed 0.005 (magnifying) or 30 (shrinking).
    void Zoom(int dx, int dy);
    // Zoom 1, centre and rotation point at the centre of the union of the tool's extents and
    // the boxes of the visible unlocked objects (-10..10 without any), scene size its diagonal.
    void FitToObjects(CQNLDoc* doc, CQNLInteractionElement* element);
    // Top-view axes, then FitToObjects.
    void ResetView(CQNLDoc* doc, CQNLInteractionElement* element);
    // The seven fixed orientations (centre and zoom unchanged).
    void SetTopView();
    void SetBottomView();
    void SetLeftView();
    void SetRightView();
    void SetFrontView();
    void SetBackView();
    void SetIsometricView();
    // Top view, zoom 1, centre 0, scene size 100 sqrt 2: a 100 x 100 quad at the origin fills
    // the shorter side of the view.
    void SetPictureCamera();

    // ---- Window and world (COpenGLFunc_Project.cpp) --------------------------------------------
    // Window coordinates are pixels from the top-left corner of the view, y downwards.

    // World point to window pixel (both truncated to int).
    void Project(float x, float y, float z, int& wx, int& wy) const override;
    // Window pixel at window depth 0..1 to a world point (0.1 is the near side of the scene).
    void UnProject(int wx, int wy, double depth, float& x, float& y, float& z) const;
    // The world point under the pixel in the plane parallel to the screen through (x, y, z).
    void UnProjectAtDepthOf(float x, float y, float z, int wx, int wy, float& ox, float& oy, float& oz) const;

    // ---- Cloud-point picking (COpenGLFunc_CloudPick.cpp) ----------------------------------------

    // The point of an indexed point cloud (type 17) or a triangulated cloud (type 15) nearest to
    // the ray through P along the view direction (the first of equal distances): its
    // coordinates, index and distance from the ray. False for any other object and for a cloud
    // without points.
    bool NearestCloudPointToRay(CQNLObject* object, const float* rayPoint, float* point, int& index,
                                float& distance) const;
    // The nearest such point over the visible objects of the document in list order (an object
    // replaces the earlier best only when strictly nearer). Object null when none.
    void PickNearestCloudPoint(CQNLDoc* doc, CQNLObject*& object, int& index, float* point, float rayX,
                               float rayY, float rayZ) const;

    // The view's bitmap fonts.
    COpenGLTextDraw m_TextDraw;
    // Background gradient: 0, 1 or 2 (the frame gives the two right-hand panes 1 and 2).
    int m_nBackgroundMode = 0;

private:
    // The view-direction snap of ApplyProjection.
    void SnapViewDirection();
    // Turns the axes a and b by angle (radians) about the axis through the rotation point;
    // ApplyProjection.
    void RotateAbout(const float* axis, double angle, float* a, float* b);
    // Recomputes the camera's own projection and model-view matrices (column-major).
    void ComputeMatrices();
    // The current matrices and viewport: the context's when attached, else the camera's.
    void CurrentMatrices(double* modelView, double* projection, int* viewport) const;

    float m_fYScale = 1.0f;
    float m_fXScale = 1.0f;
    float m_fZoom = 1.0f;
    float m_fSceneSize;
    float m_Center[3] = {0, 0, 0};
    float m_RotPoint[3] = {0, 0, 0};
    float m_Right[3] = {1, 0, 0};
    float m_Up[3] = {0, 1, 0};
    float m_View[3] = {0, 0, 1};
    int m_nViewportWidth = 0;
    int m_nViewportHeight = 0;
    // The overlay picture (32 bits per pixel, BGRA, bottom row first); empty when none.
    int m_nOverlayWidth = 0;
    int m_nOverlayHeight = 0;
    std::vector<uint8_t> m_OverlayPixels;

    bool m_bContext = false;
    double m_Projection[16];
    double m_ModelView[16];
};
