#pragma once
// Finishing a bar swept along a curve on the model (clasp, lower base, connector, finish
// line): the element is healed and the model, or a surface offset from it, is subtracted, so
// that only the part outside the model (or outside the gap) remains.
//
// Operations return 0 on success and -1 on failure and show no messages; the dialogs turn a
// failure into "Finalizing failed!". The model is not changed (its search grid may be built).
// Only the model's triangles near the bar (its box grown by 2 mm) go into the Boolean: they are
// all that can cut it, and a scan of a million triangles then costs no more than a small one.
// That patch is open, so the Boolean cannot tell on which side of the model a shell of the
// element lies that crosses it nowhere: such a shell is judged against the whole model
// instead (the side its nearest surface points face), kept outside and dropped inside.

#include <string>

#include "core/model/CQNLBase.h"

class CCastVolume;
class CObjPtCloud;
class CObjTriMesh;

class CCastSweptFinish : public CQNLBase {
public:
    CCastSweptFinish() = default;
    ~CCastSweptFinish() override = default;

    // SubtractAround's answer when nothing of the element lies outside the surface (it crosses
    // the surface nowhere and lies behind it): the difference is empty.
    static constexpr int kNothingOutside = 1;

    // The element minus the surface into result: the element's shells that cross the surface
    // minus the surface's triangles around them (10 tries), with the shells that lie wholly
    // outside it. With pastOpenEdge, an element that reaches past the surface's open edge (a
    // swept bar drawn up to the edge of a scan) is cut by the surface carried on 3 mm past that
    // edge, in the plane of its last triangles (smoothed along the edge). -1 when the
    // difference fails; kNothingOutside (result empty) when nothing is left.
    static int SubtractAround(CObjTriMesh* element, CObjTriMesh* surface, CObjTriMesh* result,
                              bool pastOpenEdge = false);
    // Whether the part crosses the surface nowhere and lies behind it (on the side its normals
    // turn away from), as most of its vertices' nearest surface points say.
    static bool LiesBehind(const CObjTriMesh& part, CObjTriMesh* surface);
    // Whether most of the part lies behind the surface, as most of its vertices' nearest
    // surface points say (whether it crosses the surface or not).
    static bool MostlyBehind(const CObjTriMesh& part, CObjTriMesh* surface);
    // Whether the (closed) part reaches past the surface's open border: a border vertex of the
    // surface lies inside it. The difference cannot cut the part there (its curves with the
    // surface do not close).
    static bool ReachesPastBorder(const CObjTriMesh& part, CObjTriMesh* surface);
    // A healed copy of the element minus the model (10 tries, carried past its open edge) into
    // result.
    int FinalizeOnModel(const CObjTriMesh& element, CObjTriMesh* model, CObjTriMesh* result);
    // The model offset by the distance at every vertex; the volume's control curve moved onto
    // that surface along the smoothed curve; the bar rebuilt there, healed, minus the offset
    // surface into result. The element then keeps a gap of the distance to the model. On
    // failure the volume's control curve and angles are as they were.
    int FinalizeOnOffset(CCastVolume& volume, const CObjPtCloud& smoothed, int smoothing, CObjTriMesh* model,
                         float distance, CObjTriMesh* result);
    // The smoothed curve moved onto the offset surface along its smoothed normals, freed of
    // loops, resampled to its point count, given the surface's normals and smoothed on it with
    // the level; -1 with fewer than two foot points.
    int ProjectCurveOnOffset(const CObjPtCloud& smoothed, CObjPtCloud* out, CObjTriMesh* offsetSurface, int smoothing);
    // What makes a finished bar unfit to cast, by the casting checks: "" when it passes them,
    // else its faults counted ("12 open edges, 3 crossing triangles"). A bar is checked before
    // it is put into the document: an open or self-crossing bar cannot be cast.
    static std::string Unsoundness(CObjTriMesh* bar);
    // Whether the model's own surface crosses itself where the bar lies on it, so that the bar
    // cut against it crosses itself too: the model's triangles around the bar cross each
    // other, and every crossing of the finished bar (unless null or empty: of the bar before
    // the difference) lies within 1 mm of one of those crossings.
    static bool ModelCrossesItselfUnder(const CObjTriMesh& bar, CObjTriMesh* model, CObjTriMesh* finished = nullptr);
    // The refusal of an unsound bar named element: the element, its faults (Unsoundness) and
    // what to change, as one sentence for a message or the list of elements not built. With
    // modelCrosses the cause named is the model's surface crossing itself under the line.
    static std::string RefusalOfUnsound(const std::string& element, const std::string& faults,
                                        bool modelCrosses = false);
    // The cause of a failed difference of the bar (before healing) with the model and what to
    // change, for its message: the model crossing itself under the line
    // (ModelCrossesItselfUnder), the healed bar reaching past the scan's open edge
    // (ReachesPastBorder), or "" when neither.
    static std::string FailureCause(const CObjTriMesh& bar, CObjTriMesh* model);
    // Appends to out the first hit on the surface of every point's ray along its normal,
    // started 0.1 mm behind the point; logs "#points = %d, #foot points = %d\n". Returns the
    // number of hits.
    static int ProjectAlongNormals(const CObjPtCloud& curve, CObjTriMesh* surface, CObjPtCloud* out);
};
