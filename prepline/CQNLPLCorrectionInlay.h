#pragma once
// The geometric engine behind every line a user draws or corrects on a model. The owning
// dialog turns mouse input into pick rays and stroke points in the view plane; the tool picks
// on the curve, the model cloud and the model mesh, computes start and end tangents, turns the
// raw stroke into a smooth preview (CQNLPLCorrectionInlay.cpp), carries finished strokes onto
// the model and splices them into the curve (CQNLPLCorrectionInlay_Merge.cpp).
//
// Conventions:
// - A curve is a CObjPtCloud taken in order; it is closed unless an operation says otherwise.
//   A point's state is -1 for an ordinary point and 0, 1, 2 ... for a control point.
// - The pick direction is the last pick ray's direction (unit, into the scene). The view plane
//   through Q is the plane through Q with that normal; "projected into the view plane" means
//   the orthogonal foot on it.
// - Two modes, set by the initialisation that ran: stump (model mesh) and inlay (model cloud).
// - Nothing is reported but the bool or int results; no operation shows a message or throws.
// - The tool owns only its vertex cloud; curve, model cloud and mesh belong to the dialog.

#include "core/model/CQNLBase.h"
#include "objects/CObjPtCloud.h"

class CObjTriMesh;
class CQNLObject;

class CQNLPLCorrectionInlay : public CQNLBase {
public:
    CQNLPLCorrectionInlay() = default;
    ~CQNLPLCorrectionInlay() override = default;

    // ---- Initialisation (one of them each time a dialog opens) ------------------------------
    // Stump mode: spacing 0.1, squared pick radius 0.0225; the mesh's search grid (cell 3 x
    // its average edge length); with 2 or more curve points the spacing becomes the curve's
    // closed length / its point count.
    void InitStump(CObjPtCloud* curve, CObjTriMesh* mesh);
    // Inlay mode: the model as a cloud (a mesh's vertices copied into the tool's own cloud),
    // a = its average point distance, grid cell 3a, spacing 3a, pick radius 3.5a, squared pick
    // radius (3a)^2; the curve's own spacing as in InitStump.
    void InitInlay(CQNLObject* model, CObjPtCloud* curve);

    // ---- Picking (each stores the ray direction first) --------------------------------------
    // Segment of the current curve nearest to the ray within the squared radius: its first
    // index and the picked position in the view plane through the origin; false, index -1.
    bool PickCurvePoint(const float* origin, const float* dir, float radius2, int& index, float* point);
    // As PickCurvePoint, refused when the picked position lies more than 0.5 mm behind the
    // first mesh hit along the ray.
    bool PickVisibleCurvePoint(const float* origin, const float* dir, float radius2, int& index, float* point);
    // Ray hit on the model cloud's surface.
    bool PickCloudPoint(const float* origin, const float* dir, float* point);
    // Ray hit on the model mesh.
    bool PickModel(const float* origin, const float* dir, float* point);
    // Whether the ray passes within the squared radius of P; the found position in the view
    // plane through the origin.
    bool PickPoint(const float* origin, const float* dir, float radius2, float* point, const float* P);
    void SetViewDirection(const float* dir);

    // ---- Tangents in the view plane ----------------------------------------------------------
    // Unit direction from the 4th-last to the last point (start: 1st to 4th) of the curve,
    // projected into the view plane through Q; -1 when shorter than 0.01.
    int CurveEndTangent(const CObjPtCloud* curve, const float* Q, float* t);
    int CurveStartTangent(const CObjPtCloud* curve, const float* Q, float* t);
    // Unit vector from current-curve point i (falling back to i - 1), resp. i + 1 (falling
    // back to i + 2), projected into the view plane through P, to P.
    void TangentFromPoint(const float* P, int i, float* t);
    void TangentFromNextPoint(const float* P, int i, float* t);
    // +1 when the stroke's segment k runs with the curve's segment i, else -1.
    int StrokeFollowsCurve(const CObjPtCloud* stroke, int k, int i);
    // StrokeFollowsCurve, stored as the direction flag.
    int UpdateStrokeDirection(const CObjPtCloud* polyline, int k, int i);

    // ---- Stroke preview (the stroke itself is never changed) --------------------------------
    // Freehand piece continuing 'curve' (the line drawn so far); closing: the stroke already
    // ends at the snapped start point.
    void AddFreehandPoint(const CObjPtCloud* stroke, const float* position, const CObjPtCloud* curve, bool closing,
                          CObjPtCloud* out);
    // Correction leaving the current curve at 'first' and (last >= 0) rejoining it at 'last'.
    void AddCorrectionPoint(const CObjPtCloud* stroke, const float* position, int first, int last, CObjPtCloud* out);
    // AddCorrectionPoint continuing the pieces of a correction drawn so far ('curve').
    void AddCorrectionPointTo(const CObjPtCloud* stroke, const float* position, int first, int last,
                              const CObjPtCloud* curve, CObjPtCloud* out);

    // ---- Projection and merging (CQNLPLCorrectionInlay_Merge.cpp) ---------------------------
    // Segment of the current curve (closed) nearest to X: its first index and the foot; true
    // when within the squared radius.
    bool FindNearestCurvePoint(const float* X, float radius2, int& index, float* point);
    // Stump mode: the stroke along the pick direction onto front faces of the mesh, densified
    // at the spacing (unless negative) and snapped.
    void ProjectStrokeOntoModel(const CObjPtCloud* stroke, CObjPtCloud* out);
    // ProjectStrokeOntoModel, appended to curve (box left to the caller).
    void AppendProjectedStroke(const CObjPtCloud* stroke, CObjPtCloud* curve);
    // Lifts points below the mesh onto it; every point found near it takes its triangle's normal.
    void SnapCurveToModel(CObjPtCloud* curve);
    // Inlay mode: the curve along the pick direction onto the model cloud, densified, with
    // normals pointing away from the viewer; appended to out.
    void ProjectCurveOntoCloud(const CObjPtCloud* curve, CObjPtCloud* out);
    // Closed curve, stump mode: the (projected) stroke replaces the arc between first and last
    // it lies nearer to; near-duplicates removed, control points renumbered 0, 1, 2 ...
    void MergeStrokeIntoCurve(const CObjPtCloud* stroke, int first, int last);
    // The splices: the stroke replaces points first + 1 .. last (In arc) or, reversed, points
    // last + 1 .. first (Out arc). The caller recomputes the box.
    void ReplaceInArc(const CObjPtCloud* stroke, int first, int last);
    void ReplaceOutArc(const CObjPtCloud* stroke, int first, int last);
    // Open curve: the stroke replaces the points from min(first, last) to max(first, last).
    void ReplaceCurvePart(const CObjPtCloud* stroke, int first, int last);
    // Closed curve, inlay mode: the view-plane stroke is projected onto the cloud and replaces
    // the shorter side between first and last.
    void MergeStrokeInlay(const CObjPtCloud* stroke, int first, int last);
    // Resamples the curve, taken as closed, at the spacing, in place.
    void ResampleCurve(CObjPtCloud* curve);
    // Makes the curve counter-clockwise in x-y and copies it into the current curve.
    void OrientAndSetCurve(CObjPtCloud* curve);

    // Members (the dialogs read and set the pointers and the spacing).
    CObjPtCloud* m_pModelCloud = nullptr;
    CObjTriMesh* m_pModelMesh = nullptr;
    CObjPtCloud m_VertexCloud;
    CObjPtCloud* m_pCurve = nullptr;
    float m_PickDir[3] = {0, 0, 0};
    float m_fSpacing = 0.1f;
    int m_nDirection = 1;
    float m_fPickRadius = 0.0f;
    float m_fPickRadius2 = 0.0f;

private:
    // The curve segment picked by the ray (stored as the pick direction): its first index and
    // the picked position on the curve; false with index -1.
    bool PickCurveSegment(const float* origin, const float* dir, float radius2, int& index, float* hit);
    // Foot of P in the view plane through Q.
    void ViewPlaneFoot(const float* P, const float* Q, float* foot) const;
    // Spacing from the curve's closed length and point count (2 points or more).
    void SpacingFromCurve(CObjPtCloud* curve);
    // out = the stroke's points, the position appended unless too near the last one.
    void CopyStrokeWithPosition(const CObjPtCloud* stroke, const float* position, bool append, CObjPtCloud* out);
    // Spline through out's points with optional end tangents, resampled at the spacing.
    void SmoothPreview(CObjPtCloud* out, const float* start, const float* end);
    // The end of a correction preview: end tangent from the stroke's last segment, smoothing.
    void FinishCorrection(CObjPtCloud* out, const float* start, int last);
    // The start tangent of a correction from the direction flag.
    void CorrectionStartTangent(CObjPtCloud* out, int first, float* start);
};
