#pragma once
// Arc-length steps along a profile polyline, shared by the preparation-line detections.

#include <memory>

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

// The corner of a run of sharp profile points: where the line through A towards A2 meets the
// line through B towards B2 (in x, y). False when the lines are parallel within |cos| 0.999 or
// the crossing lies more than 1 from mid. Otherwise out is the section point nearest to the
// crossing (at z 0) within 1 (the first of equal distances), or the crossing itself, with the
// unit half difference of the two directions as its normal (z 0) and state 0. The section is
// searched point by point: it is small, and a radius of 1 spans very many cells of its grid.
bool PLRunCorner(const CQNLPt& A, const CQNLPt& A2, const CQNLPt& B, const CQNLPt& B2, const CQNLPt& mid,
                 const CObjPtCloud* section, CQNLPt& out);

// Scales (x, y) to unit length; a zero vector stays zero.
void PLUnit2D(float& x, float& y);

// Scales the directions u and w to unit length and makes the point's normal their unit bisector
// in the slice plane, with z 0 (zero when they cancel).
void PLBisectorNormal(float& ux, float& uy, float& wx, float& wy, CQNLPt& point);

// The profile of a section point list: thinned to the spacing (neighbourhoods averaged) and
// ordered along the curve (chain distance 7.5 a, skeleton spacing 5 a, a the model's average
// point distance), with the spacing as its average point distance.
std::unique_ptr<CObjPtCloud> PLSortedProfile(CObjPtCloud& section, float spacing, float a);
