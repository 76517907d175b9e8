#pragma once
// The framework's scan processing: turns raw scans (point clouds, usually with normals) into
// clean meshes and clean, merged clouds. The algorithm members below fill a result object that
// the caller supplies and leave their inputs unchanged (except where said); the command members
// (defined in commands/scanmodules/) run the parameter dialog, the undo step and the document
// hand-over around them.
//
// Sources by topic: CQNLScanProcessing_Meshes.cpp (mesh filters), _Normals.cpp (normals from a
// mesh, rough mesh), _Merge.cpp (joining and cylinder merging), _CloudFilter.cpp (the cloud
// filter chain, cylinder sampling and smoothing).
//
// Conventions: lengths are millimetres; results 0 for success, -1 for failure. The parallel
// loops (cylinder merging and sampling) run on m_nThreads threads with a static schedule of the
// point indices; results are appended in the one critical section, so their order depends on
// timing with more than one thread, and the covering property (every input point lies in the
// cylinder of some output point) holds on any thread count.

#include <vector>

#include "core/model/CQNLBase.h"
#include "core/model/CQNLPt.h"

class CObjPtCloud;
class CObjTriMesh;
class CQNLObject;

class CQNLScanProcessing : public CQNLBase {
public:
    CQNLScanProcessing();
    ~CQNLScanProcessing() override = default;

    // ---- Commands (argument: the document's selection in selection order) ------------------

    // 33561 "Mesh Cloud", 33562 "Filter mesh", 33564 "Reduce Mesh", 33563 "Fill Holes".
    void MeshCloud(const std::vector<CQNLObject*>& selection);
    void FilterMesh(const std::vector<CQNLObject*>& selection);
    void ReduceMesh(const std::vector<CQNLObject*>& selection);
    void FillHoles(const std::vector<CQNLObject*>& selection);
    // 33568 "Add Mesh Normals" (the scans and the mesh chosen in the second stage) and 33577
    // "Add Normals" (normals from a rough mesh of the scans themselves).
    void AddMeshNormals(const std::vector<CQNLObject*>& scans, CObjTriMesh* mesh);
    void AddScanNormals(const std::vector<CQNLObject*>& selection);
    // 33559 "Merge Objects" and 33560 "Filter Cloud".
    void MergeScans(const std::vector<CQNLObject*>& selection);
    void FilterClouds(const std::vector<CQNLObject*>& selection);

    // ---- Meshes ---------------------------------------------------------------------------

    // result := source smoothed (iterations > 0: limited Laplace smoothing, largest movement
    // maxDeviation), then spikes sharper than spikeAngle (radians, > 0) cut out, then small
    // parts removed (minPart >= 0: parts below that many triangles, -1: all but the largest,
    // -2: step off). 0, or -1 when the smoothing or the spike step fails.
    int ApplyMeshFilters(CObjTriMesh* source, int iterations, float maxDeviation, float spikeAngle, int minPart,
                         CObjTriMesh* result);

    // ---- Normals --------------------------------------------------------------------------

    // Appends to result a copy of every cloud point that has a mesh triangle within maxDist,
    // with that triangle's face normal (position, colour and state kept); logs "Calculated
    // %d/%d normals\n". Builds the mesh's edges and search grid when missing. 0, or -1 when no
    // point found a triangle (the result is then empty).
    int NormalsFromMesh(CObjPtCloud* cloud, CObjTriMesh* mesh, float maxDist, CObjPtCloud* result);
    // result := a rough mesh of the cloud: space sampled at the spacing (neighbourhood means),
    // meshed with 2.5 average point distances and no base-angle limit, single vertex
    // connections cleared, holes up to 10 mm² filled. 0, or -1 when a step fails.
    int BuildRoughMesh(CObjPtCloud* cloud, CObjTriMesh* result, float spacing);

    // ---- Merging --------------------------------------------------------------------------

    // Appends the vertices of the selected meshes and the points of the selected clouds to
    // result; has-normals 1 unless a selected cloud lacks normals. Returns 0.
    int JoinScans(const std::vector<CQNLObject*>& selection, CObjPtCloud* result);
    // Replaces every group of points (over all selected meshes and clouds) that lie in the
    // cylinder of radius r and half length L along a point's normal, with normals within 60
    // degrees, by their average. Points with a zero normal drop out. 0; -1 when the parallel
    // loop met an exception or no point was merged.
    int CylinderMerge(const std::vector<CQNLObject*>& selection, CObjPtCloud* result, float r, float L);
    // out := unweighted mean position and normalised mean normal of the indexed points, grey,
    // state 0. 0, or -1 for an empty index list.
    int AveragePointsByIndex(const std::vector<CQNLPt*>& points, const std::vector<int>& indices, CQNLPt& out);

    // ---- Cloud filter chain ---------------------------------------------------------------

    // result := cloud through outlier removal (growRadius > 0), space sampling (spaceRadius > 0;
    // in cylinders for spaceCylinder > 0), smoothing (iterations >= 1; in cylinders for
    // smoothCylinder > 0) and LOP median sampling (medianRadius > 0). 0, or -1 when the LOP
    // filter fails ("LOP failed!\n"), or kQnlStopped when ESC stopped the smoothing (result is
    // then to be dropped).
    int FilterCloud(CObjPtCloud* cloud, float growRadius, int minPoints, float spaceRadius, float spaceCylinder,
                    float smoothRadius, float smoothCylinder, int iterations, float maxDeviation, float medianRadius,
                    CObjPtCloud* result);
    // Appends one point per unconsumed point's cylinder (radius, half length along its normal,
    // normals within 60 degrees): the average of the cylinder's points (average 1) or the point
    // itself; the points of the cylinder are consumed. Builds the cloud's grid when needed.
    void CylinderSpaceSample(CObjPtCloud* cloud, CObjPtCloud* result, float radius, float cylinderLength,
                             int average);
    // out := mean position and normalised mean normal of the points, grey, state 0. 0, or -1
    // for an empty list.
    int AveragePoints(const std::vector<CQNLPt*>& points, CQNLPt& out);
    // result := cloud smoothed by the HC-corrected Laplacian over the neighbours within the
    // radius whose normal meets the point's at minDot or more; no point ends farther than
    // maxDeviation (>= 0) from its input position; normals and states become neighbourhood
    // means. A point without neighbours keeps its record. The bar moves over the iterations
    // and ESC is looked for after each. Returns 0, or kQnlStopped after ESC.
    int SmoothCloud(CObjPtCloud* cloud, float radius, int iterations, float maxDeviation, float minDot,
                    CObjPtCloud* result);
    // As SmoothCloud over the neighbours in the cylinder along the point's normal; points move
    // only along their input normals.
    int SmoothCloudInCylinder(CObjPtCloud* cloud, float radius, float cylinderLength, int iterations,
                              float maxDeviation, float minDot, CObjPtCloud* result);

    // Threads of the parallel loops; all processors by default.
    int m_nThreads;

private:
    // The shared smoothing: neighbour lists from collect(point, out), the iterations, the
    // deviation limit and the neighbourhood means; alongNormal projects onto the input normal.
    template <class Collect>
    int SmoothWithNeighbours(CObjPtCloud* cloud, int iterations, float maxDeviation, bool alongNormal,
                             CObjPtCloud* result, Collect&& collect);
};
