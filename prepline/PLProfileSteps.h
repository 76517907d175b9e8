#pragma once
// Arc-length steps along a profile polyline, shared by the preparation-line detections.

class CObjPtCloud;

// Walks from a + 1 towards the end adding segment lengths; at the first point k where the sum
// exceeds the length, answers max(a + 1, k - 1): the last point still within the length but
// at least one step from a. The last index when the end comes first (a itself at the end).
int PLProfileStepForward(const CObjPtCloud& profile, int a, float length);
// The mirror: walks from a - 1 towards the start; min(a - 1, k + 1), or 0 at the start.
int PLProfileStepBackward(const CObjPtCloud& profile, int a, float length);
