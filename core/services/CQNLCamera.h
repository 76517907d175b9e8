#pragma once
// The camera of a 3-D view as the algorithms read it: its unit right, up and view axes (the
// view axis points from the scene toward the viewer) and the projection of a world point to
// window pixels (x from the left, y from the top). The view's camera implements it; code below
// app/ reaches the camera of a view through QnlViewCamera, so it never includes the view's
// header, and tests hand an algorithm a camera of their own.

class CQNLView;

class CQNLCamera {
public:
    virtual ~CQNLCamera() = default;
    virtual void GetRightAxis(float* v) const = 0;
    virtual void GetUpAxis(float* v) const = 0;
    virtual void GetViewDirection(float* v) const = 0;
    // World point to window pixel (both truncated to int).
    virtual void Project(float x, float y, float z, int& wx, int& wy) const = 0;
};

// The camera of the view (null for a null view or while no view type installed its conversion).
const CQNLCamera* QnlViewCamera(CQNLView* view);
// Installed by the view type: turns its pointer into its camera.
using QnlViewCameraCast = const CQNLCamera* (*)(CQNLView*);
void SetQnlViewCameraCast(QnlViewCameraCast cast);
