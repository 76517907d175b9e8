#pragma once
// Smoothing of polylines: window filters of positions and normals (arithmetic mean with an
// optional movement limit, or component-wise median), the same filter kept from sinking into
// a mesh, resampling through interpolating splines, and normals turned perpendicular to the
// curve; and the umbrella smoothing of mesh vertices that keeps them on the surface.
// Callers construct one on the stack, call an operation or two and destroy it.
//
// Polylines are CObjPtCloud objects in curve order; whether one is closed is an argument of
// every call. The window filters read and write positions and normals only: colour and state
// of every point stay. Filter parameters shared by the three filters:
// - filter type: 1 arithmetic mean, any other value component-wise median;
// - half window b: a window holds the 2b + 1 points centred on the filtered one; closed
//   polylines wrap round, open ones shrink the window symmetrically at their ends, so the
//   first and last points of an open polyline never move;
// - iterations n: passes (0 or less: none); each pass sees only the positions at its start;
// - limit (mm): negative is unlimited; otherwise the mean moves a point by at most limit / n
//   per pass; the median ignores it.

#include <functional>
#include <vector>

#include "core/model/CQNLBase.h"
#include "objects/primitives/CObjSplineCurve.h"

class CObjPtCloud;
class CObjPointCloud;
class CObjTriangCloud;
class CQNLObject;
class CObjTriMesh;
struct CQNLMeshTri;
struct CQNLPt;

class CQNLSmoother : public CQNLBase {
public:
    CQNLSmoother();
    ~CQNLSmoother() override;

    // ---- Window filters (CQNLSmoother.cpp) -------------------------------------------------

    // Filters the positions and, while all normals have a squared length within 0.9 .. 1.1,
    // the normals (renormalised) of the polyline; the result is assigned to dst (which may be
    // src), whose grid is dropped and box recomputed. Fewer than 2b + 1 points: dst is not
    // written. With stopOnEsc (a count the user typed) the bar moves over the passes and ESC
    // stops them: dst is then not written and kQnlStopped comes back; 0 otherwise.
    int SmoothPolyline(CObjPtCloud* src, int filterType, int b, int closed, CObjPtCloud* dst,
                       int iterations, float limit, bool stopOnEsc = false);
    // As SmoothPolyline, but a point takes its filtered position only where that lies no
    // deeper below the mesh surface (signed distance within 1 mm, positive on the normals'
    // side) than its old one; a point with no surface within 1 mm of either stays. The mesh's
    // search grid must exist.
    void SmoothPolylineOnMesh(CObjPtCloud* src, CObjTriMesh* mesh, int filterType, int b,
                              int closed, CObjPtCloud* dst, int iterations, float limit);
    // Filters only the normals (passes whose normals are not all of unit length change
    // nothing); dst (which may be src) receives the result, positions, grid and box as they
    // were.
    void SmoothPolylineNormals(CObjPtCloud* src, int filterType, int b, int closed,
                               CObjPtCloud* dst, int iterations, float limit);
    // Fills wx, wy, wz (emptied first) with the window of point i from the value lists: the
    // 2b + 1 values around i (closed, wrapping), or i - h .. i + h with h the smallest of b, i
    // and N - 1 - i (open). The middle element is point i's own value.
    void GatherWindow(int i, int closed, int b, const std::vector<float>& x,
                      const std::vector<float>& y, const std::vector<float>& z,
                      std::vector<float>& wx, std::vector<float>& wy, std::vector<float>& wz);
    // Mean of the window; with a limit of 0 or more, a mean farther than the limit from the
    // middle element is pulled back onto the sphere of that radius around it.
    void WindowMean(const std::vector<float>& wx, const std::vector<float>& wy,
                    const std::vector<float>& wz, float limit, float* out);

    // Framework command 33136 "Smooth Polyline" (CQNLSmoother_Commands.cpp): after the
    // "Smooth Polyline" dialog (filter, mask size = half window, closed, iterations, limit), one
    // undo step in which every selected polyline gets a smoothed copy in group "Smoothed" with
    // the source's display mode and the closed display flag of the "Closed" choice; the source
    // stays only with "Keep old data".
    void SmoothPolylineCommand(const std::vector<CQNLObject*>& selection);

    // ---- Splines and curve normals (CQNLSmoother_Spline.cpp) --------------------------------

    // Resamples the polyline at the spacing through an interpolating cubic spline (optional
    // end tangents fix its directions at the ends); the samples include both end points, the
    // samples at the input points carry state 1, the others 0. pts and dst may be one object.
    // When no spline can be built (fewer than two distinct points) dst receives the points.
    void SmoothPolylineBySpline(CObjPtCloud* pts, const float* startTangent,
                                const float* endTangent, float spacing, CObjPtCloud* dst);
    // As SmoothPolylineBySpline with about count samples.
    void SmoothPolylineBySplineCount(CObjPtCloud* pts, const float* startTangent,
                                     const float* endTangent, int count, CObjPtCloud* dst);
    // One spline segment per pair of neighbouring points (and from the last to the first when
    // closed is 1), sampled at the spacing and joined so every source point appears once (a
    // closed result ends with a copy of its first point). A point of state 1 gives its normal
    // as the curve's tangent there. Source points have state 1 in dst, inner samples 0.
    void InterpolatePolylineSegments(CObjPtCloud* src, float spacing, CObjPtCloud* dst,
                                     unsigned char closed);
    // Turns every normal perpendicular to the curve's local direction (central differences,
    // wrapping when closed is 1) and renormalises it; positions stay. dst may be src.
    void OrthogonalizePolylineNormals(CObjPtCloud* src, int closed, CObjPtCloud* dst);

    // The spline the spline operations clear, build and sample on every call.
    CObjSplineCurve m_WorkSpline;

    // ---- Smoothing of mesh vertices on the surface (CQNLSmoother_Surface.cpp) ---------------

    // Umbrella smoothing that keeps vertices on the surface: in every pass each free vertex
    // moves to the mean of its one-ring (start-of-pass positions) projected onto the nearest
    // triangle of its own fan. With a vertex list (pointers into src's points) only the listed
    // vertices move, border or not; without one every vertex except the border corners moves.
    // The result is assigned to dst (may be src) with box, normals and caches renewed.
    void SmoothMeshOnSurface(CObjTriMesh* src, CObjTriMesh* dst, int passes,
                             const std::vector<CQNLPt*>* vertices);
    // Replaces point (3 floats) by its closest point on the triangles around vertex i, whose
    // corners below i are read from current (moved in this pass) and the others from start
    // (3 floats per vertex each); the earlier of equally near triangles wins. 0, or -1 (point
    // unchanged) for a vertex without triangles. Needs the mesh's edge topology.
    int ProjectToVertexRing(CObjTriMesh* mesh, int i, float* point, const float* start,
                            const float* current);

    // Plain umbrella smoothing: every free vertex (as in SmoothMeshOnSurface) moves to the
    // mean of its one-ring's start-of-pass positions. Passes below 1 only copy src into dst
    // and renew its box, normals and caches. dst may be src.
    void SmoothMeshLaplacian(CObjTriMesh* src, CObjTriMesh* dst, int passes,
                             const std::vector<CQNLPt*>* vertices);
    // As SmoothMeshLaplacian, but a mean behind the vertex (against its normal as src had it
    // at the call) is projected onto the vertex's tangent plane: no vertex moves inward.
    // Returns 0.
    int SmoothMeshOutwardOnly(CObjTriMesh* src, CObjTriMesh* dst, int passes,
                              const std::vector<CQNLPt*>* vertices);

    // Scratch list of ProjectToVertexRing and the move checks: the triangles around the vertex.
    std::vector<CQNLMeshTri*> m_RingTriangles;

    // ---- Further mesh smoothers (CQNLSmoother_Implicit / _Limited / _Pyramid / _Normals) ------

    // Fairs the listed vertices (indices into mesh) in one sparse solve so that the umbrella
    // operator applied twice vanishes there (edge weights 1 / max(length, 0.01)); unlisted
    // vertices stay as boundary. Each listed vertex then moves intensity x the way to its
    // solution, and the triangle and listed vertex normals are renewed. Returns 0, or -1 with
    // the mesh unchanged when the solver fails (logged).
    int SmoothMeshImplicit(CObjTriMesh* mesh, const std::vector<int>& vertices, float intensity);
    // Multi-threaded umbrella smoothing of dst (src assigned to it; dst must not be src): inner
    // vertices move halfway to their one-ring mean, or with nonShrinking 1 by the two-pass
    // volume-keeping correction; with limit > 0 no vertex ends farther than limit from src's
    // triangles around it. Border vertices stay. Stops early when no vertex moved more than
    // 0.001 x the average edge length. Returns 0, or -1 when the user pressed ESC.
    int SmoothMeshLimited(CObjTriMesh* src, CObjTriMesh* dst, int maxIterations, float limit,
                          unsigned char nonShrinking);
    // Smooths (SmoothMeshOnSurface, 10 passes) the vertices standing at least height off the
    // plane of their one-ring mean, in groups of adjacent such vertices of at most maxGroup.
    // src's vertex states hold 0, or the group id of a feature vertex, afterwards. dst may be
    // src. Returns 0.
    int PyramidFilter(CObjTriMesh* src, float height, int maxGroup, CObjTriMesh* dst);
    // Gives group id g to every vertex of state -1 reachable over edges from the vertices on
    // the stack (which empties); returns the number of vertices taken from the stack.
    int GrowFeatureGroup(CObjTriMesh* mesh, int g, std::vector<CQNLPt*>& stack);
    // Each vertex normal becomes the normalised sum of its one-ring's normals, iterations
    // times (a vertex without neighbours keeps its normal). Positions never change. dst may be
    // src.
    void SmoothMeshNormals(CObjTriMesh* src, CObjTriMesh* dst, int iterations);

    // Moves every vertex whose |curvature| (one-ring measure) reaches the threshold towards the
    // mean of the vertices within the radius of its initial position, iterations times, each
    // move refused when CheckFoldOver or CheckAngleCollapse says so. Such vertices are marked
    // in the view at the start (colour 0) and the end (colour 2). dst may be src; its box,
    // normals and caches are renewed. The bar moves over the iterations and ESC is looked for
    // after each: the destination is then left as it was (the caller's watch sees the ESC).
    void SmoothMeshAverageRadius(CObjTriMesh* src, CObjTriMesh* dst, int iterations, float radius, float threshold);

    // Move checks of vertex v to the candidate position p (CQNLSmoother_MoveChecks.cpp); other
    // vertices are read from newPos when their index is below v (already treated in this
    // iteration), else from oldPos (3 floats per vertex each). The mesh's edge list must
    // exist. CheckFoldOver: -1 when the move turns a fan triangle more than 2.0 rad against
    // its neighbour across the edge starting at v, else 0. CheckAngleCollapse: -1 when the
    // move leaves the angle at the second corner of a fan triangle below 0.1 rad and not
    // larger than before, else 0.
    int CheckFoldOver(CObjTriMesh* mesh, int v, const float* p, const float* oldPos, const float* newPos);
    int CheckAngleCollapse(CObjTriMesh* mesh, int v, const float* p, const float* oldPos, const float* newPos);

    // Framework commands on the selected meshes (CQNLSmoother_MeshCommands.cpp): 33316 "Average
    // Smoothing" (umbrella smoothing after the "Smooth Laplace" dialog) and 33441 "Pyramid
    // filter". Each adds one result per mesh in one undo step; a selection without a mesh is
    // refused.
    void LaplacianMeshSmoothingCommand(const std::vector<CQNLObject*>& selection);
    void PyramidFilterCommand(const std::vector<CQNLObject*>& selection);
    // 33395 "Average Smoothing": SmoothMeshAverageRadius with the dialog's iterations, a radius
    // of the dialog's factor (3 at start) x the mesh's average edge length and threshold 0.2.
    void AverageSmoothingCommand(const std::vector<CQNLObject*>& selection);

    // ---- Smoothing of scanned clouds (CQNLSmoother_CloudNormals.cpp, _General.cpp) -------------

    // Non-shrinking Laplacian smoothing over the radius neighbourhoods (found once on the start
    // positions, the point itself included); after every iteration each point is put back on
    // the line through its start position o along its normal n, at o + t n with t clamped to
    // +-limit. Normals flag 1 uses the source's normals; any other value estimates them first
    // (radius 3.5 x average point distance; points without a normal are left out). dst (not
    // src) receives the work cloud with the smoothed positions. The bar moves over the
    // iterations and ESC is looked for after each. Returns 0, or kQnlStopped after ESC (dst is
    // then to be dropped).
    int SmoothCloudWithNormals(CObjPtCloud* src, CObjPtCloud* dst, float radius, int iterations, float limit,
                               unsigned char normals);
    // General smoothing of a cloud: neighbours within the radius whose normal . the point's is
    // at least threshold; per iteration the mean (or with median 1 the component-wise median)
    // of the neighbours, minus the mean of their differences when nonShrinking, and with
    // alongNormals its foot on the line through the source position along the source normal.
    // At the end no point lies farther than a limit >= 0 from its source position. The bar
    // moves over the iterations and ESC is looked for after each. Returns 0, or kQnlStopped
    // after ESC (dst is then to be dropped).
    int SmoothGeneralCloud(CObjPtCloud* src, CObjPtCloud* dst, float radius, int iterations, float limit,
                           float threshold, int alongNormals, int nonShrinking, unsigned char median);
    // The same for a mesh, with edge neighbours (the one-ring, current positions) or radius
    // neighbours (source positions); non-shrinking subtracts 0.5 of the own and 0.5 of the
    // neighbours' mean difference; along normals projects onto the line through the current
    // position along the vertex normal; with topologyCheck a move is refused when
    // CheckFoldOver or CheckAngleCollapse object. dst's vertex states hold their indices
    // afterwards; its normals are recomputed. Returns 0, or kQnlStopped after ESC as the cloud's.
    int SmoothGeneralMesh(CObjTriMesh* src, CObjTriMesh* dst, float radius, int iterations, float limit,
                          float threshold, int alongNormals, int nonShrinking, unsigned char median,
                          unsigned char edgeNeighbours, int topologyCheck);
    // Framework commands 33278 "Laplacian Smoothing" (SmoothCloudWithNormals on the selected
    // point lists) and 33452 "Smooth General" (clouds and meshes) (CQNLSmoother_CloudCommands.cpp).
    void LaplacianCloudSmoothingCommand(const std::vector<CQNLObject*>& selection);
    void SmoothGeneralCommand(const std::vector<CQNLObject*>& selection);

    // ---- Smoothers of the editing commands (CQNLSmoother_Editing.cpp) -----------------------
    // The corrected umbrella step: m = mean of the neighbours, d = m - q, new position
    // m - (0.5 d + 0.5 x the neighbours' mean d); both sweeps read the pass-start positions and
    // a point without neighbours stays. "Until stable" stops after the pass whose mean move is
    // at most a thousandth of the average point distance (edge length), or after pass k = n:
    // at most n + 1 passes.

    // On the one-rings of a triangulated cloud, until stable; dst (empty) receives the copy.
    void SmoothTriangCloud(CObjTriangCloud* src, CObjTriangCloud* dst, int n);
    // On the one-rings of a mesh (border vertices too), until stable; dst's vertex states
    // hold their indices, its normals are recomputed.
    void SmoothMeshUntilStable(CObjTriMesh* src, CObjTriMesh* dst, int n);
    // On the radius lists of an indexed cloud, until stable; a point moves only along the
    // normal of the plane through its start neighbourhood (at least 5 points, else it stays).
    void SmoothPointCloudInRadius(CObjPointCloud* src, CObjPointCloud* dst, float radius, int n);
    // On the radius lists of a point list (point included), exactly n passes; each point stays
    // on the line through its source position along its fitted plane normal (which becomes its
    // normal, state 1), or at the source position where the fit fails (state -1). With
    // stopOnEsc (a count the user typed) the bar moves over the passes and ESC is looked for
    // after each: kQnlStopped, dst then to be dropped; 0 otherwise.
    int SmoothCloudByLocalPlanes(CObjPtCloud* src, CObjPtCloud* dst, float radius, int n, unsigned char quiet,
                                 bool stopOnEsc = false);
    // n passes of two sweeps p += scale x (mean of the radius neighbours - p), with lambda and
    // then mu (0.33 and -0.34: the second sweep inflates what the first shrank). The bar moves
    // over the passes and ESC is looked for after each: kQnlStopped, dst then to be dropped;
    // 0 otherwise.
    int SmoothPointCloudTwoFactor(CObjPointCloud* src, float radius, float lambda, float mu, int n,
                                  CObjPointCloud* dst);

    // ---- Noise reduction of scan clouds (CQNLSmoother_ReduceNoise.cpp); a point's state is
    // its confidence ----------------------------------------------------------------------------

    // Artifact filter, cylinder sampling, smooth sampling and smoothing along the normals, each
    // skipped when its parameters say so, into dest (overwritten). 0, or -1 when the artifact
    // filter failed, or kQnlStopped when ESC stopped the smoothing (dest then to be dropped).
    int ReduceNoise(CObjPtCloud* cloud, float sampleRadius, float maxDistance, int keepConfidence, int keepNormals,
                    float cylinderRadius, float cylinderLength, float smoothSampling, float searchRadius,
                    int iterations, float limit, float minDot, CObjPtCloud* dest);
    // Keeps the points within maxDistance of a rough mesh of the cloud thinned to sampleRadius
    // (appended to out; normal from the mesh unless keepNormals, state 1000 unless
    // keepConfidence). 0, or -1 when the rough mesh could not be made.
    int FilterArtifacts(CObjPtCloud* cloud, float sampleRadius, float maxDistance, int keepConfidence, int keepNormals,
                        CObjPtCloud* out);
    // One confidence-weighted mean point per cylinder of points along a point's normal.
    int CylinderSampling(CObjPtCloud* cloud, float radius, float length, float minDot, CObjPtCloud* out);
    // One mean point per radius neighbourhood of points with similar normals.
    int SmoothSampling(CObjPtCloud* cloud, float radius, float minDot, CObjPtCloud* out);
    // Non-shrinking smoothing along the normals (each point stays on the line along its start
    // normal, at most limit away when limit >= 0), then smoothing of normals and confidence.
    // The bar moves over the iterations and ESC is looked for after each: kQnlStopped; 0.
    int SmoothCloudByNormals(CObjPtCloud* cloud, float radius, int iterations, float limit, float minDot,
                             CObjPtCloud* dest);
    // "Reduce Noise" (33450) on the selected clouds; defined beside the other smoothing commands.
    void ReduceNoiseCommand(const std::vector<CQNLObject*>& selection);

private:
    // Whether a point may move from its pass-start position to its filtered one.
    using MoveCheck = std::function<bool(const float* from, const float* to)>;
    // The filter of SmoothPolyline and SmoothPolylineOnMesh; allowMove, when given, vetoes
    // single moves.
    int SmoothPolylineImpl(CObjPtCloud* src, const MoveCheck& allowMove, int filterType, int b,
                           int closed, CObjPtCloud* dst, int iterations, float limit, bool stopOnEsc);
    // One pass of the filter over the normals of work; false (nothing changed) when a normal
    // is not of unit length.
    bool FilterNormalsPass(CObjPtCloud& work, int filterType, int b, int closed, float limit);
    // Filters every point's value triple (x, y, z lists, values at pass start) into out.
    void FilterPass(const std::vector<float>& x, const std::vector<float>& y,
                    const std::vector<float>& z, int filterType, int b, int closed, float limit,
                    std::vector<float>& out);
    // Median of each window list, component by component.
    static void WindowMedian(std::vector<float>& wx, std::vector<float>& wy,
                             std::vector<float>& wz, float* out);
    // The spline samples (or the points themselves when no spline could be built) into dst.
    void SampleWorkSpline(CObjPtCloud* pts, const float* startTangent, const float* endTangent,
                          float spacing, int count, CObjPtCloud* dst);

    // The frame of the three umbrella smoothers; variant 0 plain, 1 on the surface, 2 outward.
    void SmoothMeshUmbrella(CObjTriMesh* src, CObjTriMesh* dst, int passes,
                            const std::vector<CQNLPt*>* vertices, int variant);

    // Scratch lists of the filters, sized once per call.
    std::vector<float> m_X, m_Y, m_Z, m_Wx, m_Wy, m_Wz, m_Out;
};
