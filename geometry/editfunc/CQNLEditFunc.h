#pragma once
// Editing toolbox of the framework: created on the caller's stack, it plays two roles.
// - Utilities (CQNLEditFunc.cpp, CQNLEditFunc_Sample.cpp, CQNLEditFunc_PlaneSection.cpp here):
//   copying, merging, thinning, sampling, flipping and sectioning point sets. They show
//   nothing, touch neither the document nor the undo step, and work on objects the caller owns.
//   Outputs are appended to and never cleared unless a routine says otherwise; fresh point
//   records carry normal (0, 0, 0), colour 0xC0C0C0 and mark 0.
// - Commands (tools/editing/CQNLEditFunc_Commands.cpp, tools/editing/CQNLEditFunc_Rotate.cpp): the commands the
//   dispatcher runs on the chosen objects, each with its dialog, undo step and results.
// The only state is the index vector the random sampling refills on every call.

#include <vector>

#include "core/model/CQNLBase.h"
#include "core/model/CQNLPt.h"

class CObjLine;
class CObjPointCloud;
class CObjPointCloudGrid;
class CObjPtCloud;
class CObjTriangCloud;
class CObjTriMesh;
class CQNLObject;

class CQNLEditFunc : public CQNLBase {
public:
    CQNLEditFunc() = default;
    ~CQNLEditFunc() override = default;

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

private:
    // Draws count distinct indices below n into m_IndexVector's order of drawing (see
    // RandomSample) and calls take with each.
    template <class Take>
    void DrawDistinct(int n, int count, Take take);

    std::vector<int> m_IndexVector;
};
