#pragma once
// Toolbox for point lists: polylines (curves drawn on models, detected or cut from meshes)
// and point clouds. Callers construct one on the stack (or keep one as a member), call a few
// operations and destroy it; no result of one call survives into the next.
//
// Polyline conventions shared by every operation:
// - A polyline is a CObjPtCloud whose point order is the curve order. Whether it is closed is
//   an argument (a byte, 1 = closed) or fixed by the operation; it is never stored in the
//   object. A closed polyline does not repeat its first point; its closing segment runs from
//   the last point back to the first.
// - Segment i runs from point i to point i + 1 (point 0 for the closing segment). Lengths are
//   Euclidean in 3-D unless an operation says "in x-y".
// - Points an operation creates (interpolated, averaged) carry the computed position, a
//   computed normal where the operation says so, colour 0xC0C0C0 and state 0 unless the
//   operation says otherwise; points copied from the input are copied whole.
// - An output cloud is cleared only where the operation says so; otherwise results are
//   appended. After an operation has changed an output's points it recomputes the output's
//   bounding box unless it says otherwise.
// - Rigid transforms are a rotation R of nine floats row by row and a translation t: a
//   position p maps to R p + t and a normal n to R n; the inverse maps p to R^T (p - t) and n
//   to R^T n.

#include <functional>
#include <string>
#include <vector>

#include "core/model/CQNLBase.h"
#include "core/model/CQNLPt.h"

class CObjPtCloud;
class CQNLObject;
class CQNLDoc;

class CQNLPtCloudFunc : public CQNLBase {
public:
    CQNLPtCloudFunc();
    ~CQNLPtCloudFunc() override;

    // ---- Rigid transforms (CQNLPtCloudFunc.cpp) -------------------------------------------

    // Writes R p + t and R n of the source into the destination and copies the state; the
    // destination's colour is not touched. Source and destination may be the same record.
    void TransformPoint(const CQNLPt* src, CQNLPt* dst, const float* R, const float* t);
    // As TransformPoint with R^T (p - t) and R^T n.
    void InverseTransformPoint(const CQNLPt* src, CQNLPt* dst, const float* R, const float* t);
    // Transforms a cloud in place (dst == src: the grid is dropped, the centre marked stale and
    // the box recomputed) or into another cloud, which is cleared and receives the transformed
    // points with their states and colours, the source's average point distance (computed
    // first when unknown) and scan id; the destination's other attributes stay.
    void TransformCloud(CObjPtCloud* src, CObjPtCloud* dst, const float* R, const float* t);
    // As TransformCloud with the inverse transform; into another cloud the destination keeps
    // its own scan id.
    void InverseTransformCloud(CObjPtCloud* src, CObjPtCloud* dst, const float* R, const float* t);

    // ---- Measures and queries (CQNLPtCloudFunc_Measure.cpp) ----------------------------------

    // Length of the polyline; the closing segment counts when closed is 1 and there are at
    // least 3 points. 0 for fewer than 2 points.
    float PolylineLength(const CObjPtCloud* pl, unsigned char closed);
    // The same for a polyline held as points in curve order (a line a dialog is drawing).
    static float PolylineLength(const std::vector<CQNLPt>& points, unsigned char closed);
    // Arc length from point 'from' to point 'to' along the open polyline: 'to' is clamped to
    // the last point, a negative 'from' to the first; 0 when to <= from.
    float PolylineLengthBetween(const CObjPtCloud* pl, int from, int to);
    // Nearest point on the polyline's segments (closing segment when closed is 1): its foot,
    // the arc length from point 0 to it and the segment index; the first segment wins ties.
    // One point: that point, length 0, segment 0. No points: segment -1, length -1, no foot.
    void ClosestPointOnPolyline(const float* pos, const CObjPtCloud* pl, float* foot,
                                float& arcLength, int& segment, unsigned char closed);
    // Distance from pos to the polyline's segments (closing segment when closed is 1 and there
    // are more than 2 points), the foot written to 'foot' when given; -1 without any segment.
    float DistanceToPolyline(const float* pos, const CObjPtCloud* pl, unsigned char closed,
                             float* foot = nullptr);
    // Whether the polyline, taken as closed, turns counter-clockwise in x-y (z ignored), by the
    // sum of its signed turning angles; zero-length segments do not turn. False for fewer than
    // 3 points.
    bool IsCounterClockwiseXY(const CObjPtCloud* pl);
    // Reverses a polyline of more than 2 points that turns clockwise in x-y.
    void MakeCounterClockwiseXY(CObjPtCloud* pl);
    // First crossing of the x-y ray from origin along dir with the polyline's segments (the
    // closing one when closed is nonzero): returns the ray parameter (in units of |dir|) and
    // writes the crossing, its z interpolated along the segment; -1 (nothing written) when the
    // ray crosses no segment.
    float NearestSegmentToLine(const float* origin, const float* dir, const CObjPtCloud* pl,
                               unsigned char closed, float* pos);
    // Appends to out, for every fraction f, the point at f x the closed length of the polyline
    // (normal interpolated and normalised) and stores its segment in segments[i] (the vector is
    // sized to the fractions). Returns the number of fractions.
    int PointsAtLengthFractions(const CObjPtCloud* pl, CObjPtCloud* out,
                                const std::vector<float>& fractions, std::vector<int>& segments);
    // Framework command 33322 "Reverse Order" (CQNLPtCloudFunc_Commands.cpp): after the
    // keep-old-data dialog, one undo step in which every selected polyline is replaced (or,
    // keeping old data, joined) by a reversed copy in group "Reversed".
    void ReverseOrderCommand(const std::vector<CQNLObject*>& selection);
    // The frame of the polyline commands: begins the undo step, shows the wait cursor while
    // work runs on every selected point list, in selection order (other objects are skipped).
    static void RunPolylineCommand(CQNLDoc* doc, std::string stepName,
                                   const std::vector<CQNLObject*>& selection,
                                   const std::function<void(CObjPtCloud*)>& work);

    // ---- Resampling, densifying and thinning (CQNLPtCloudFunc_Resample.cpp) ------------------
    // If source and destination are one object, the source is read from a copy.

    // Appends n points s apart along the polyline taken as closed, from point 0 on; targets
    // past the closed length lie on the extension of the closing segment. No box update.
    void ResamplePolyline(const CObjPtCloud* pl, CObjPtCloud* out, int n, float s);
    // Appends n points evenly spaced around the polyline taken as closed, from point 0 on.
    void ResampleByCount(const CObjPtCloud* pl, CObjPtCloud* out, int n);
    // Appends points exactly s apart around the polyline taken as closed, from point 0 on; at
    // least minCount points (evenly spaced) when the curve is too short for that.
    void ResampleBySpacing(const CObjPtCloud* pl, CObjPtCloud* out, float s, int minCount);
    // Appends n - 1 points at steps of L / (n - 1) along the open polyline from point 0 on and,
    // with keepEnd 1, a copy of the last point (so n points that end on the curve's end).
    void ResampleOpenPolyline(const CObjPtCloud* pl, CObjPtCloud* out, int n, int keepEnd);
    // Replaces out by the first point, at most one point per segment wherever the accumulated
    // length reaches the step, and the last point. A step <= 0 or fewer than 2 points copy.
    void ResampleByStep(const CObjPtCloud* pl, CObjPtCloud* out, float x);
    // Replaces out by the polyline's positions with points inserted at multiples of x into
    // every segment at least x long. Output points carry positions only. A step of 0 or
    // fewer than 2 points copy.
    void Densify(const CObjPtCloud* pl, CObjPtCloud* out, float x);
    // Appends one point per run of consecutive points whose squared distance from the run's
    // first point is below limitSq: the run's mean (average 1) or its first position, state 1
    // when any run point has state 1, else -1.
    void ThinSequence(const CObjPtCloud* pts, CObjPtCloud* out, float limitSq, int average);

    // ---- Projection onto a cloud (CQNLPtCloudFunc_Project.cpp) ----------------------------

    // Intersects every point's line along dir with the target cloud's surface
    // (CObjPtCloud::IntersectRay with the squared search radius and the plane radius; the
    // target's grid must exist); the hits replace out, densified at the given length unless it
    // is negative. Points without a hit are dropped. The box of out is recomputed.
    void ProjectPolylineOntoCloud(const CObjPtCloud* pl, CObjPtCloud* target, const float* dir, float searchRadius2,
                                  float radius, float densify, CObjPtCloud* out);

    // ---- Self-intersections and enclosed area (CQNLPtCloudFunc_Intersect.cpp) ----------------

    // Cuts loops out of a 3-D polyline wherever two non-neighbouring segments come within the
    // tolerance (a negative tolerance: a tenth of the longest segment). Returns the number of
    // points removed; out (which may be pl) receives the kept points, or a copy when none was
    // removed.
    int RemoveSelfIntersections(const CObjPtCloud* pl, CObjPtCloud* out, float tolerance,
                                unsigned char closed);
    // Cuts loops out of the polyline, taken as closed, wherever two segments cross in x-y.
    // Returns the number of crossings; out (which may be pl) as for RemoveSelfIntersections.
    int FindSelfIntersection2D(const CObjPtCloud* pl, CObjPtCloud* out);
    // Whether the polyline, taken as closed and flattened to x-y, has a positive signed area
    // once its loops are cut away. The polyline is not changed.
    bool HasPositiveAreaXY(const CObjPtCloud* pl);
    // Area enclosed by a closed 3-D polyline: its points are laid into their least-squares
    // plane and the area is estimated from 1000 reproducible random samples of their box.
    // 0 when no plane can be fitted.
    float AreaOfClosedPolyline(const CObjPtCloud* pl);

    // ---- Cloud normals and plane selection (CQNLPtCloudFunc_Normals.cpp) -----------------------

    // Appends to out (another object; not cleared), in index order, every point of the cloud
    // that has at least 5 neighbours within the radius, with its position, colour and state and
    // the normal of the least-squares plane through those neighbours (sign as the fit gives it);
    // points with fewer neighbours are left out. The cloud's grid is made with cube edge 3 x its
    // average point distance. With orient set, the normals are made to agree along a minimum
    // spanning tree of the neighbour graph (radius 2.8 x the output's average point distance)
    // and then turned outward by CheckCloudOrientation. The fits run on all threads; the
    // output is the same on any thread count.
    void ComputeCloudNormals(CObjPtCloud* cloud, CObjPtCloud* out, float radius, unsigned char orient);
    // Appends to out (not cleared) a copy of every point strictly on the positive side of the
    // plane through planePoint with the unit normal, in cloud order. Returns 0.
    int PointsAbovePlane(const CObjPtCloud* cloud, CObjPtCloud* out, const float* planePoint,
                         const float* planeNormal);

    // ---- Orientation test (CQNLPtCloudFunc_Orientation.cpp) ------------------------------------

    // Whether the cloud's normals point outward, judged by 50 rays from outside its stored
    // bounding box towards its centre (the directions are the same on every call: the
    // process-wide generator is reseeded with 1): each ray's first surface point (the point
    // nearest to the box entry within 3 x the average point distance of the ray) counts as
    // outward when its normal faces against the ray. When fewer than half of the rays that
    // found a point count as outward every normal is negated and false is returned; otherwise
    // (also for an empty cloud or when no ray found a point) nothing changes and true is
    // returned.
    bool CheckCloudOrientation(CObjPtCloud* cloud);

    // ---- Space and grid sampling (CQNLPtCloudFunc_Sampling.cpp) -------------------------------
    // The source's neighbour grid is (re)built with a cube edge of 3 x its average point
    // distance; the output is appended to. Every output record takes the state the source point
    // it stands for had before the call.

    // Visits the points in index order and keeps every point not yet covered; the points within
    // the spacing of a kept point are covered. The record is the point itself, or with average
    // 1 the neighbourhood mean (grey, zero normal). Normal mode 1: least-squares plane normal,
    // 2: horizontal perpendicular (-d.y, d.x, 0) of the fitted line direction d, 3: the
    // normalised sum of the neighbours' normals; a fit with too few points (plane < 3, line < 2)
    // leaves the normal of the point. The source's states are restored.
    void SpaceSample(CObjPtCloud* src, CObjPtCloud* out, float spacing, int average, int normalMode);
    // As SpaceSample, but a neighbour counts only when its normal . the point's normal >= minDot;
    // the record's normal is the normalised sum of the neighbours' normals and its colour grey.
    // Afterwards the source's states are 0 for covered points and 1 for the rest.
    void SpaceSampleWithNormals(CObjPtCloud* src, CObjPtCloud* out, float spacing, int average, float minDot);
    // SpaceSampleWithNormals on all threads. The points are sorted into cells four spacings
    // wide and the cells run in eight colour rounds (cells of one colour are more than the
    // spacing apart, so they cannot cover each other); inside a cell the points go in index
    // order. The kept set and the output order therefore do not depend on the thread count.
    // progress 1 drives the progress bar; ESC or a failure inside the loop gives -1 (the
    // output keeps the cells finished so far), otherwise 0.
    int SpaceSampleParallel(CObjPtCloud* src, CObjPtCloud* out, float spacing, int average, float minDot,
                            unsigned char progress);
    // Grid sampling: a copy of the point nearest to the centre of every occupied cube of the
    // source's grid with the given cube edge, in the grid's cube order. -1 when there is no cube.
    int ExtractFilteredPoints(CObjPtCloud* src, float cubeSize, CObjPtCloud* out);
    // Framework command 33124 "Space Sampling" (CQNLPtCloudFunc_Commands.cpp).
    void SpaceSamplingCommand(const std::vector<CQNLObject*>& selection);

    // ---- LOP filter, equal spacing and 2-D hulls (CQNLPtCloudFunc_Lop / _Spacing / _Hull.cpp) --

    // Locally optimal projection: out becomes the space sample of the source at the sample
    // radius (neighbourhood means with their mean normals), projected onto the source by
    // theta-weighted means, theta(r) = exp(-r^2 / (h/4)^2), and then iterations - 1 times
    // moved to A + mu R (attraction to the source with weights theta(r) / r, repulsion from the
    // other samples with weights theta(r) / r^5), every neighbour within h and, when the
    // source has normals, within 60 degrees of the sample's normal. Runs on the OpenMP maximum
    // thread count; the result does not depend on it. The iterations show as progress. 0,
    // kLopTooFewNeighbours (out emptied) when fewer than half of the samples found two source
    // points within h, or -1 (out emptied) when a step failed or when ESC stopped it.
    static constexpr int kLopTooFewNeighbours = -2;
    int LopFilter(CObjPtCloud* src, float sampleRadius, float h, float mu, int iterations, CObjPtCloud* out);
    // Framework command 33456 "LOP filter" (CQNLPtCloudFunc_FilterCommands.cpp).
    void LopFilterCommand(const std::vector<CQNLObject*>& selection);
    // out becomes a copy of the polyline whose inner points of the stretch a .. b (indices
    // modulo the count; a >= b wraps round, a = b is the whole closed loop) lie at the arc
    // lengths k w L / f + (1 - w) c(k) along it (new records: interpolated normal, grey, the
    // old state). Fewer than two segments or a stretch of length 0: a plain copy. 0, or -1
    // (out untouched) for an empty polyline.
    int EqualizeSpacing(const CObjPtCloud* pl, int a, int b, float w, CObjPtCloud* out);
    // Framework command 33401 "Curvature Sampling": equal spacing (w = 1) of whole polylines.
    void CurvatureSamplingCommand(const std::vector<CQNLObject*>& selection);
    // Graham scan of a cloud in the x-y plane around its lowest (then leftmost, then first)
    // point; the hull is appended to O counter-clockwise from that point, collinear hull points
    // kept. K's states and normals are used as scratch. 0, or -1 for fewer than two points.
    int ConvexHull2D(CObjPtCloud* K, CObjPtCloud* O);
    // The hull of the cloud seen along the direction, in the plane through its centre
    // perpendicular to it, appended to out in the cloud's coordinates. 0, or -1 when the
    // outline has fewer than three distinct points or the direction is zero.
    int ConvexHull2DInViewPlane(CObjPtCloud* cloud, const float* direction, CObjPtCloud* out);
    // Framework command 33547 "Convex Hull 2D" on point lists and meshes, seen along the
    // active view's direction.
    void ConvexHull2DCommand(const std::vector<CQNLObject*>& selection);

    // ---- Connected parts and outliers (CQNLPtCloudFunc_Parts.cpp) ------------------------------
    // Two points belong to one part when a chain of points no farther apart than the radius
    // joins them. The growth needs the cloud's grid (3 x average point distance).

    // Gives the cloud its grid with cube edge 3 x the average point distance (the box first
    // when the grid has to be built).
    static void PrepareGrid(CObjPtCloud* cloud);

    // Grows a part from the stack: pops a point, appends a copy to the part and pushes every
    // neighbour within the radius whose state is 1 (setting it to 0). The caller sets every
    // state to 1 and each seed's state to 0 before pushing it.
    void GrowRegion(CObjPtCloud* cloud, CObjPtCloud* part, std::vector<CQNLPt*>& stack, float radius);
    // As GrowRegion; each copy takes its point's saved state (by index in the cloud).
    void GrowRegionRestoringStates(CObjPtCloud* cloud, CObjPtCloud* part, const std::vector<int>& saved,
                                   std::vector<CQNLPt*>& stack, float radius);
    // Appends one new cloud per part (owned by the caller), in the order of the parts' lowest
    // point index; the parts carry the states the cloud had, which are restored afterwards.
    void SplitCloudIntoParts(CObjPtCloud* cloud, std::vector<CObjPtCloud*>& parts, float radius);
    // The cluster split of the noise filter, the tooth analysis and the preparation line: one
    // new cloud per part appended to the list (owned by the caller), in the order of each part's
    // first point; every point is copied into exactly one cluster, the copies and the cloud's
    // points all end with state 0. Gives the cloud its grid (3 x average point distance).
    void SplitIntoClusters(CObjPtCloud* cloud, std::vector<CObjPtCloud*>& clusters, float radius);
    // Gives every point on the stack and every unlabelled (-1) point reached from it the label.
    void GrowLabel(CObjPtCloud* cloud, int label, std::vector<CQNLPt*>& stack, float radius);
    // Labels the parts 0, 1, 2 ... in the order of their lowest point index (the labels stay in
    // the states) and writes the point count of every label to sizes. Runs on all threads with
    // the same labels on any thread count.
    void LabelParts(CObjPtCloud* cloud, float radius, std::vector<int>& sizes);
    // Appends to out, in index order, the points of the parts with at least minSize points (a
    // negative minimum: the size of the largest part) and logs "%d/%d parts >= %d points\n".
    // The cloud's states are restored.
    void RemoveOutliers(CObjPtCloud* cloud, CObjPtCloud* out, float radius, int minSize);
    // Framework command 33097 "Remove Outliers" for clouds and meshes
    // (CQNLPtCloudFunc_Commands.cpp).
    void RemoveOutliersCommand(const std::vector<CQNLObject*>& selection);

    // ---- Plane sections of clouds (CQNLPtCloudFunc_Section.cpp) -------------------------------

    // Appends to out the crossings of the plane (point P0, unit normal n) with the segments that
    // join each point within h of the plane to its nearest partner across it (within 2h); a
    // point used as a partner starts no pair of its own. A positive reach keeps only the slab
    // points within the reach of the slab point nearest to P0. All states must be 0 and are 0
    // again afterwards. 1 when the slab was not empty and out holds points, else 0.
    int CloudPlaneSection(CObjPtCloud* cloud, CObjPtCloud* out, const float* P0, const float* n, float h,
                          float reach);
    // The slab point nearest to the plane point; the states of the slab points farther than the
    // reach from it are set to 0. Null for an empty slab.
    CQNLPt* LimitSlabToReach(std::vector<CQNLPt*>& slab, const float* P0, float reach);
    // The nearest point within the radius on the other side of the plane (state of the opposite
    // sign) of a side-marked point (state +1 or -1): its position in out, its state set to +2 or
    // -2, result 1; -1 when there is none or p is not side-marked.
    int FindSectionPartner(CObjPtCloud* cloud, CQNLPt* p, float radius, float* out);

private:
    // Saves every state of the source in m_SavedStates and sets it to 1; makes the grid for the
    // sampling; reserves the output.
    void BeginSampling(CObjPtCloud* src, CObjPtCloud* out);
    // Grows one part from every point whose state is 1, in index order, into new clouds
    // appended to parts (the caller has set the states and made the grid).
    void GrowPartsFromSeeds(CObjPtCloud* cloud, std::vector<CObjPtCloud*>& parts, const std::vector<int>* saved,
                            float radius);
    // The growth of GrowRegion; with saved states each copy takes its point's saved state.
    void GrowRegionImpl(CObjPtCloud* cloud, CObjPtCloud* part, const std::vector<int>* saved,
                        std::vector<CQNLPt*>& stack, float radius);
    // The record of a kept point under the normal-weighted rules.
    CQNLPt NormalSampleRecord(const CQNLPt& p, const std::vector<CQNLPt*>& nb, int average, int priorState) const;

    // Scratch lists of the sampling operations (one operation at a time per toolbox).
    std::vector<int> m_SavedStates;
    std::vector<CQNLPt*> m_Neighbours;

    void TransformCloudImpl(CObjPtCloud* src, CObjPtCloud* dst, const float* R, const float* t,
                            bool inverse);
    // Length of the segment from A to B.
    static float SegmentLength(const CQNLPt& A, const CQNLPt& B);
    // The point A + w (B - A): position, normal interpolated the same way and normalised
    // (a zero normal stays zero), default colour, state 0.
    CQNLPt InterpolatePoint(const CQNLPt& A, const CQNLPt& B, float w) const;
    // pl itself, or a copy of its points in 'copy' when pl is the output object.
    static const CObjPtCloud* SourceApartFrom(const CObjPtCloud* pl, const CObjPtCloud* out,
                                              CObjPtCloud& copy);
    // Result of the loop cutters: out (which may be pl) is cleared and receives the points
    // whose keep mark is set, or becomes a copy of pl when every point is kept.
    static void WriteKeptPoints(const CObjPtCloud* pl, CObjPtCloud* out,
                                const std::vector<char>& keep);
    // Calls onCrossing(s, k) for every pair of segments s < k of the closed polyline that do
    // not share a point (k >= s + 2, the closing segment not against segment 0) and cross in
    // x-y, in the order s, then k.
    void ForEachCrossing2D(const std::vector<CQNLPt>& P,
                           const std::function<void(int, int)>& onCrossing);
};
