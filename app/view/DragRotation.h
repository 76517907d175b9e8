#pragma once
// The rotation of one mouse-drag step of the tools that turn objects with the mouse: the axis
// and the angle (radians) for a cursor movement of dx, dy pixels in the view, scaled by the
// "AlignFactor" setting f.
//   free (trackball): axis in the screen plane perpendicular to the drag, angle
//     pi * |(dx, dy)| / min(w, h) * f, so a drag across the shorter side turns by pi * f;
//   about the screen X axis: the camera's right axis, dy * pi / h * f;
//   about the screen Y axis: the camera's up axis, dx * pi / w * f;
//   about the view axis: the view direction, the larger in magnitude of dy * pi / h and
//     -dx * pi / w (the second on a tie), times f.

class CQNLView;

struct CQNLDragRotation {
    float axis[3] = {0, 0, 0};
    float angle = 0;
};

// The free rotation of the step.
CQNLDragRotation QnlFreeDragRotation(CQNLView& view, int dx, int dy, float factor);
// The rotation by the view's mouse mode (2 free, 5 screen X, 6 screen Y, 7 view axis); CTRL
// turns about the view axis in every mode. False for the modes that turn nothing.
bool QnlDragRotation(CQNLView& view, bool control, int dx, int dy, float factor, CQNLDragRotation& rotation);
