#pragma once
// Arc-length steps along a profile polyline, shared by the preparation-line detections.

class CObjPtCloud;

// Walks from a + 1 towards the end adding segment lengths; at the first point k where the sum
// exceeds the length, answers max(a + 1, k - 1): the last point still within the length but
// at least one step from a. The last index when the end comes first (a itself at the end).
int PLProfileStepForward(const CObjPtCloud& profile, int a, float length);
// The mirror: walks from a - 1 towards the start; min(a - 1, k + 1), or 0 at the start.
int PLProfileStepBackward(const CObjPtCloud& profile, int a, float length);

struct CQNLPt;

// The corner angle in degrees between the backward direction u and the forward direction w of
// a profile point in its slice plane (x, y): acos of their unit dot product, plus 180 when
// w.y u.x - w.x u.y is not positive (straight gives 180, a sharp bend a small angle). The
// point's normal becomes the unit bisector of the two unit directions, with z 0 (zero when they
// cancel).
float PLCornerAngle(float ux, float uy, float wx, float wy, CQNLPt& point);
