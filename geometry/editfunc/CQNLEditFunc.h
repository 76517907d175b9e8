#pragma once
// Editing toolbox of the framework: created on the caller's stack, it plays two roles.
// - Utilities (CQNLEditFunc.cpp, CQNLEditFunc_Sample.cpp, CQNLEditFunc_PlaneSection.cpp,
//   CQNLEditFunc_Split.cpp, CQNLEditFunc_TestData.cpp here; the random moves and the spline
//   resampling, which stand on the mesh operations, in meshops/editfunc/): copying, merging,
//   thinning, sampling, flipping, splitting, noise and sectioning of point sets. They show
//   nothing, touch neither the document nor the undo step, and work on objects the caller owns.
//   Outputs are appended to and never cleared unless a routine says otherwise; fresh point
//   records carry normal (0, 0, 0), colour 0xC0C0C0 and mark 0.
// - Commands (tools/editing/CQNLEditFunc_*.cpp): the commands the
//   dispatcher runs on the chosen objects, each with its dialog, undo step and results.
// The state is the index vector the random sampling refills on every call and the camera of the
// view that was active at construction, which the fence cuts project through.

#include <functional>
#include <vector>

#include "core/model/CQNLBase.h"
#include "core/model/CQNLPt.h"

class CQNLCamera;
class CObjLine;
class CObjPointCloud;
class CObjPointCloudGrid;
class CObjPointCloudHashGrid;
class CQNLPoint;
class CObjPtCloud;
class CObjTriangCloud;
class CObjTriMesh;
class CQNLObject;

class CQNLEditFunc : public CQNLBase {
public:
    // Captures the camera of the active view (none without a view).
    CQNLEditFunc();
    ~CQNLEditFunc() override = default;

    // The camera the fence cuts and the visibility test read (not owned; null: no camera).
    void SetCamera(const CQNLCamera* camera) { m_pCamera = camera; }
    const CQNLCamera* GetCamera() const { return m_pCamera; }

    // ---- Copying between the object kinds (CQNLEditFunc_Copy.cpp) ----------------------------

    // Appends copies of the mesh's vertices (position, normal, colour, state) to the cloud's
    // points, marks the cloud as having normals and recomputes its bounding box.
    void CopyMeshVerticesToPtCloud(const CObjTriMesh* mesh, CObjPtCloud* cloud);
    // Appends one fresh record per point of the indexed cloud, copies its stored box into the
    // list and caches its average point distance (computed when unknown) as the list's; returns
    // that distance.
    float CopyPointCloudToPtCloud(CObjPointCloud* source, CObjPtCloud* cloud);
    // Appends one new owned point per record (position only) and copies the list's stored box.
    void CopyPtCloudToPointCloud(const CObjPtCloud* cloud, CObjPointCloud* destination);
    // Appends one fresh record per point node of the triangle cloud and recomputes the box.
    void CopyTriangCloudVerticesToPtCloud(const CObjTriangCloud* source, CObjPtCloud* cloud);
    // Appends the triangle cloud to the (empty) mesh: a fresh vertex per point node, whose flag
    // becomes its index (the cloud's flags are overwritten), and a triangle per triangle node;
    // copies the stored box, builds the edges and computes the normals.
    void CopyTriangCloudToTriMesh(CObjTriangCloud* source, CObjTriMesh* mesh);
    // Appends the mesh to the triangle cloud: a point node per vertex, then per triangle a node
    // with the triangle's normal linked to its three corners both ways; copies the mesh's stored
    // box and the cloud's shortest side. Every vertex index must be below the vertex count.
    void CopyTriMeshToTriangCloud(const CObjTriMesh* mesh, CObjTriangCloud* destination);
    // Appends every record of every list in order; has-normals 1 when every input has normals
    // (also for an empty list), else 0; recomputes the box.
    void MergePtClouds(const std::vector<CObjPtCloud*>& clouds, CObjPtCloud* output);
    // Appends a new point per point of every input in order; the output's box becomes the union
    // of the inputs' stored boxes (zeros for an empty list).
    void MergePointClouds(CObjPointCloud* output, const std::vector<CObjPointCloud*>& clouds);
    // Appends a new point for every source point whose index is a multiple of step (>= 1) and
    // sets the output's box to the extent of those points (zeros for an empty source).
    void ThinPointCloud(const CObjPointCloud* source, CObjPointCloud* output, int step);

    // ---- Sampling and flipping (CQNLEditFunc_Sample.cpp) --------------------------------------

    // Copies the has-normals flag, appends count distinct records drawn with the 15-bit
    // generator seeded with the source's point count (equal sizes draw equal sequences) and
    // recomputes the box. A count of 2^30 or more appends every record in order.
    void RandomSample(const CObjPtCloud* source, CObjPtCloud* output, int count);
    // As RandomSample for a plain vector of records; the has-normals flag is not touched.
    void RandomSamplePoints(const std::vector<CQNLPt>& points, CObjPtCloud* output, int count);
    // Appends count points of the indexed cloud drawn at random (srand seeded with the point
    // count; with repeat a point may come more than once) and recomputes the box; a count of n
    // or more copies every point in order. The source is not changed.
    void RandomSamplePointCloud(const CObjPointCloud* source, CObjPointCloud* output, int count, bool repeat);
    // Negates x, y or z of every record where the flag is 1; normal, colour and mark are copied
    // as they are. Into another list the records are appended; with the same list they change
    // in place. The output's centre is marked stale and its box recomputed.
    void FlipPtCloud(CObjPtCloud* source, CObjPtCloud* output, int flipX, int flipY, int flipZ);
    // Writes both points of the first line, the chosen coordinates negated, into the second.
    void FlipLine(const CObjLine* source, CObjLine* output, int flipX, int flipY, int flipZ);
    // Mirrors the source into the destination (may be the source): the chosen coordinates of
    // every position and normal are negated. An odd number of mirrored axes would turn the
    // triangles inside out, so their corners 1 and 2 are swapped and normals and edges are
    // rebuilt; the destination's box is recomputed.
    void FlipTriMesh(CObjTriMesh* source, CObjTriMesh* destination, bool negateX, bool negateY, bool negateZ);

    // ---- Test data (CQNLEditFunc_TestData.cpp, meshops/editfunc/CQNLEditFunc_Moves.cpp) ------
    // Noise is uniform in [-amplitude, amplitude] per coordinate whose flag is 1, drawn in x, y,
    // z order from the 15-bit generator seeded with the time.

    // The output becomes a copy of the mesh with noisy fresh vertices; edges and normals rebuilt.
    void AddNoiseToTriMesh(const CObjTriMesh* mesh, CObjTriMesh* output, float amplitude, int x, int y, int z);
    // The output is emptied and gets every record with a noisy position; returns the count. The
    // box is the caller's.
    int AddNoiseToPtCloud(const CObjPtCloud* cloud, CObjPtCloud* output, float amplitude, int x, int y, int z);
    // A rigid random move (the caller seeds the generator): a shift of up to the translation
    // per axis, then a turn by -0.5 to 1 times the angle (degrees) about an axis through the
    // centroid and a random point near it. Seven draws in the order shift x, y, z, angle, axis
    // x, y, z. Nothing happens for a mesh without triangles or an empty cloud. The mesh output
    // is replaced; the point-list output gets fresh records; the indexed output gets new points.
    void RandomMoveTriMesh(CObjTriMesh* mesh, CObjTriMesh* output, float translation, float angle);
    void RandomMovePtCloud(const CObjPtCloud* cloud, CObjPtCloud* output, float translation, float angle);
    void RandomMovePointCloud(const CObjPointCloud* cloud, CObjPointCloud* output, float translation, float angle);
    // A closed spline through the polyline's points, each with the direction between its
    // neighbours as tangent, sampled every 0.1 mm into the output. Returns 0.
    int ResampleClosedPolylineBySpline(const CObjPtCloud* polyline, CObjPtCloud* output);
    // A mesh from the triangles' corner positions: corners at exactly the same place share one
    // fresh vertex (unused vertices of the source drop out); edges, normals and box built, the
    // steps timed in the log. Returns 0.
    int RebuildMeshWelded(const CObjTriMesh* mesh, CObjTriMesh* output);

    // ---- Grid sampling and split of indexed clouds (CQNLEditFunc_Split.cpp) -------------------

    // One new point per occupied cell of the source's hash grid at the cell's centroid, in
    // bucket order; the output's box follows. An existing hash grid is used whatever its size;
    // without one the same centroids are computed for the cell size and no grid is kept.
    void GridSamplePointCloud(CObjPointCloud* source, CObjPointCloud* output, float cellSize);
    // Region growing from the seeds (popped last first): every popped point is copied into the
    // output and its neighbours within the radius whose mark is 1 get mark 0 and are pushed.
    // The output's box follows. The source is not read.
    void CollectConnectedPoints(CObjPointCloud* source, CObjPointCloud* output, std::vector<CQNLPoint*>& seeds,
                                CObjPointCloudHashGrid* grid, float radius);
    // The cloud's parts connected by steps within the radius, as new owning clouds appended to
    // parts in the order of their first point, each with its points in the cloud's order; logs
    // "Result: %d parts". Every mark ends at 0; no grid is built.
    void SplitPointCloudByRadius(CObjPointCloud* cloud, std::vector<CObjPointCloud*>& parts, float radius);

    // ---- Plane sections of point sets (CQNLEditFunc_PlaneSection.cpp) -------------------------
    // The plane is a point P and a normal n (unit length for s to be a distance); a point x has
    // the signed value s(x) = (P - x) . n. The outputs are appended to; the result is 1 when the
    // output holds points afterwards, else 0.

    // Points with s = 0 are added as they are; the others with |s| < d are paired with the
    // nearest point of the other side within 2d, and the line between the pair meets the plane
    // in one output point. A point taken as a partner loses its own turn as a candidate.
    int PlaneSection(const CObjPtCloud* source, CObjPtCloud* output, const float* planePoint,
                     const float* planeNormal, float distance);
    // The same for indexed clouds; output points are new owned points.
    int PlaneSectionPointCloud(const CObjPointCloud* source, CObjPointCloud* output, const float* planePoint,
                               const float* planeNormal, float distance);
    // One point for every triangle edge whose ends lie strictly on opposite sides, edges in the
    // order A-B, C-A, C-B; corners on the plane add nothing and a shared edge is cut once per
    // triangle.
    int PlaneSectionTriangCloud(const CObjTriangCloud* source, CObjPointCloud* output, const float* planePoint,
                                const float* planeNormal);
    // Pairing steps of the two sections above, on their marked temporary clouds: the nearest
    // point of the other side within the radius (the first of equal distances), marked as taken,
    // and its position; -1 when the candidate was already taken or has no partner.
    int FindCrossingPartner(CObjPtCloud* marked, int candidate, float radius, float* position);
    int FindCrossingPartnerRef(CObjPointCloud* marked, CObjPointCloudGrid* grid, int candidate, float radius,
                               float* position);

    // ---- Fence and cylinder cuts (CQNLEditFunc_Cuts.cpp, CQNLEditFunc_Visibility.cpp) ---------
    // Mode 0 keeps what lies outside, in the first output; mode 1 keeps what lies inside, in the
    // first output; mode 2 puts the inside into the first output and the rest into the second.
    // The fence is a polygon of world points, closed implicitly; fewer than three points have no
    // inside. The result is the emptiness code: bit 0 set when the first output holds no points,
    // bit 1 when the second holds none (an empty source gives 3). The outputs are the caller's.

    // Screen-space test: fence and points projected to window pixels by the camera.
    int CutPointCloudByFence(const CObjPointCloud* source, CObjPointCloud* first, CObjPointCloud* second, int mode,
                             const CObjPtCloud* fence);
    // Camera-frame test (right and up coordinates, model units); whole records are copied and
    // the has-normals flag goes to both outputs.
    int CutPtCloudByFence(const CObjPtCloud* source, CObjPtCloud* first, CObjPtCloud* second, int mode,
                          const CObjPtCloud* fence);
    // Screen-space test of the point nodes; mode 0 takes the triangles without an inside corner,
    // mode 1 those with three, mode 2 sends the three-inside ones to the first output and all
    // others to the second. Corners at equal positions are one node in the outputs.
    int CutTriangCloudByFence(const CObjTriangCloud* source, CObjTriangCloud* first, CObjTriangCloud* second,
                              int mode, const CObjPtCloud* fence);
    // Inside the cylinder: squared distance from the axis line (unit direction) at most r^2.
    int CutPtCloudByCylinder(const CObjPtCloud* source, CObjPtCloud* first, CObjPtCloud* second, int mode,
                             const float* axisPoint, const float* axis, float radius);
    // Triangles by their corners as for the triangle cloud; outputs carry the source vertex
    // states, which are the same after the call as before.
    int CutTriMeshByCylinder(CObjTriMesh* mesh, CObjTriMesh* first, CObjTriMesh* second, int mode,
                             const float* axisPoint, const float* axis, float radius);
    // Cuts only what the viewer sees through the fence (camera frame): mode 0 removes the seen
    // parts of the region wholly inside, modes 1 and 2 those of the region wholly outside; the
    // first output holds the rest and, in mode 2, the second the removed parts. Triangles across
    // the fence line are never removed; vertex states are carried and kept.
    int CutTriMeshByFence(CObjTriMesh* mesh, CObjTriMesh* first, CObjTriMesh* second, int mode,
                          const CObjPtCloud* fence);
    // The triangle flags of the mesh's triangles that belong to parts seen along the camera's
    // view axis (IsPartVisible of every edge-connected part against the mesh), part by part.
    void FindVisiblePartTriangles(CObjTriMesh* mesh, std::vector<int>& out);
    // True when more than 10 % of all vertices of the part are off its border and see no
    // triangle of the mesh along v (ray from vertex + 0.05 v). The mesh's search grid must be
    // built. Parallel; a cancel inside the loop is thrown on as CCancelException, any other
    // error is rethrown as it was caught.
    bool IsPartVisible(CObjTriMesh* mesh, CObjTriMesh* part, const float* v);

    // ---- Commands (CQNLEditFunc_Commands.cpp, CQNLEditFunc_Rotate.cpp) ------------------------

    // Delete: the chosen objects and their companions go into one undo step "Delete Objects";
    // each leaves once, however often it is chosen. The order is marked modified.
    void DeleteObjects(const std::vector<CQNLObject*>& selection);
    // Reverse Direction: cylinders with their end points exchanged and lines with their points
    // exchanged, as results "Reversed"; other kinds are skipped. Asks for keep-old-data first.
    void ReverseDirection(const std::vector<CQNLObject*>& selection);
    // Align View: the active view looks along the axis or normal of a primitive; other kinds
    // and degenerate axes change nothing.
    void AlignView(CQNLObject* object);
    // Rotate: every chosen point list turned about the vertical line x = X, z = Z by the delta
    // angle times (k - 1), k read from its name "ducks<k>-3d"; a list without such a name is
    // skipped with a log line.
    void RotateClouds(const std::vector<CQNLObject*>& selection);
    // New->Old Cloud: every chosen point list replaced by an indexed cloud with the same
    // positions, name, group and display attributes, in one undo step "New->Old Cloud".
    void ConvertPtCloudToPointCloud(const std::vector<CQNLObject*>& selection);
    // Laplace smoothing (CQNLEditFunc_Smoothing.cpp): after the "Smooth Laplace" dialog each
    // chosen object is smoothed by the smoother of its kind (point list: local planes, mesh:
    // umbrella until stable, triangulated cloud: its one-rings, indexed cloud: radius lists
    // along the start normals) into a result "Smoothed" in one undo step "Smoothing".
    void LaplacianSmoothing(const std::vector<CQNLObject*>& selection);
    // Gaussian smoothing: after dialog 300 indexed clouds get the two-scale smoothing and
    // triangulated clouds 20 umbrella passes, in one undo step "Smooth"; other kinds are
    // refused with a message each.
    void GaussianSmoothing(const std::vector<CQNLObject*>& selection);
    // Plane Cross Sections (CQNLEditFunc_CrossSections.cpp): every object cut by every plane in
    // one undo step "Cross Section": mesh contours as polylines "Cross section %d", cloud
    // sections as "Intersection"; the sectioned objects stay when "Keep old data" is chosen.
    void PlaneCrossSections(const std::vector<CQNLObject*>& objects, const std::vector<CQNLObject*>& planes);
    // Fence and cylinder cut commands (CQNLEditFunc_CutCommands.cpp): the cut dialog, then every
    // object of a handled kind cut in one undo step "Cut", the pieces added by the result code.
    void CutByFence(const std::vector<CQNLObject*>& objects, const CObjPtCloud* fence);
    void CutByCylinder(const std::vector<CQNLObject*>& objects, const float* axisPoint, const float* axis,
                       float radius);

    // Sampling commands (CQNLEditFunc_SampleCommands.cpp): Polyline Sampling of point lists,
    // Grid Sampling of point lists and indexed clouds, Thin of indexed clouds and Random
    // Sampling; each after its dialog, in one undo step.
    void SamplePolyline(const std::vector<CQNLObject*>& selection);
    void GridSampling(const std::vector<CQNLObject*>& selection);
    void Thin(const std::vector<CQNLObject*>& selection);
    void RandomSampling(const std::vector<CQNLObject*>& selection);
    // Copying commands (CQNLEditFunc_CopyCommands.cpp): one changed copy per object, added
    // beside or in place of its source; Merge makes one copy of all.
    void AddNoise(const std::vector<CQNLObject*>& selection);
    void MergeClouds(const std::vector<CQNLObject*>& selection);
    void Unpolygonize(const std::vector<CQNLObject*>& selection);
    void GenerateMatchData(const std::vector<CQNLObject*>& selection);
    void FlipCoordinates(const std::vector<CQNLObject*>& selection);
    void TestFunction(const std::vector<CQNLObject*>& selection);
    // Split Clouds (CQNLEditFunc_SplitCommand.cpp): every indexed cloud of several parts is
    // replaced by its parts "Part 1", "Part 2" ...
    void SplitClouds(const std::vector<CQNLObject*>& selection);
    // Conversions between the old and new kinds (CQNLEditFunc_ConvertCommands.cpp): each object
    // of the source kind is replaced by one of the other kind with its name and display
    // attributes, in one undo step that keeps the source.
    void ConvertPointCloudToPtCloud(const std::vector<CQNLObject*>& selection);
    void ConvertTriangCloudToTriMesh(const std::vector<CQNLObject*>& selection);
    void ConvertTriMeshToTriangCloud(const std::vector<CQNLObject*>& selection);

private:
    // The record split of the point-list cuts: every record appended whole to the output that
    // the mode gives for its inside test; has-normals copied to both; boxes recomputed.
    int SplitRecords(const CObjPtCloud* source, CObjPtCloud* first, CObjPtCloud* second, int mode,
                     const std::function<bool(const CQNLPt&)>& inside);

    // Draws count distinct indices below n into m_IndexVector's order of drawing (see
    // RandomSample) and calls take with each.
    template <class Take>
    void DrawDistinct(int n, int count, Take take);

    std::vector<int> m_IndexVector;
    const CQNLCamera* m_pCamera = nullptr;
};
