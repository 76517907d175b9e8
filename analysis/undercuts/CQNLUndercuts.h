#pragma once
// Undercuts of a scanned stone model along an insertion direction. A surface point is an
// undercut along d when its normal makes more than 90 degrees with d, or when a ray leaving it
// along d hits the model again. The class measures the undercut share (CQNLUndercuts_Measure),
// searches the insertion direction with the least undercut near the model's own axis
// (CQNLUndercuts_Direction), builds block-out hulls as pixel arrays seen against the direction
// (CQNLUndercuts_Hull), shows undercut depths and builds the blocked-out model
// (CQNLUndercuts_Show, CQNLUndercuts_Remove), and can patch gaps between hull and model border
// (CQNLUndercuts_GapPatch, switched off by default).
//
// Marks written into the meshes and clouds it works on:
// - point state 0 not undercut, -1 faces away from the direction, -2 in the shadow of the model
//   (or spread from a marked neighbour), 1 inside an exclusion segment (model vertices only);
// - triangle flag -1 undercut (dropped by CObjTriMesh::CopyUnmarkedTo), 0 kept; during
//   RemoveUndercuts kept triangles carry their group label.
// Exclusion segments: every point (p, n) of the document's point cloud "SegInfoCld" excludes
// the points within 7 mm of the segment p - 50 n .. p + 50 n.
//
// Parallel loops run in blocks; between blocks the calling thread shows the progress and
// takes ESC, which ends the operation with CCancelException (the public entries let it
// through). An exception inside an iteration ends the loop too and is raised as an error
// (std::runtime_error), never as a cancel. Every iteration writes only its own element and the
// counts are integer sums, so results do not depend on the number of threads.

#include <functional>
#include <vector>

#include "core/model/CQNLBase.h"
#include "core/model/CQNLMeshTri.h"
#include "objects/CObjPtCloud.h"

class CObjTriMesh;
class CQNLMeshGrid;

class CQNLUndercuts : public CQNLBase {
public:
    CQNLUndercuts();
    ~CQNLUndercuts() override;

    // ---- Public entries -----------------------------------------------------------------------

    // Insertion direction of least undercut. Mode 1 searches in the mesh's own frame; any other
    // mode first turns the mesh so that its mean sample normal becomes +z and turns the result
    // back. 0, or -1 when the search failed.
    int OptimalInsertionDirection(CObjTriMesh* mesh, float spacing, int mode, float* direction);
    // Undercut depth of every model vertex under the block-out hull along d (0 or negative, mm)
    // and the largest |depth| on the model's longest border. Returns 0.
    int ShowUndercuts(CObjTriMesh* model, const float* d, std::vector<float>& depths, float& maxDepth);
    // The blocked-out model: undercut triangles deleted, a hull built along d over their rims
    // (cell in mm), and the kept model, the hull samples and the border vertices meshed into one
    // surface. 0, or -1 when that meshing fails. maxDistance: the border's largest distance from
    // the hull.
    int RemoveUndercuts(CObjTriMesh* model, const float* d, float cell, CObjTriMesh* out, float& maxDistance);

    // ---- Measure ------------------------------------------------------------------------------

    // Evenly spaced surface samples with normals; builds the mesh's search grid (cube = its
    // average edge length).
    void SampleMesh(CObjTriMesh* mesh, float spacing, CObjPtCloud* cloud);
    // Share (0..1) of samples that face away from d or lie in the model's shadow; the sample
    // states hold the marks. The mesh's search grid must exist.
    float UndercutShare(CObjTriMesh* mesh, CObjPtCloud* samples, const float* d);
    // The shares of many directions (three floats each), each the value UndercutShare gives,
    // measured in one parallel loop; the sample states are not written.
    std::vector<float> UndercutShares(CObjTriMesh* mesh, CObjPtCloud* samples, const std::vector<float>& directions);
    // Marks on the mesh itself: facing-away triangles flag -1; vertex states as UndercutShare
    // (1 inside an exclusion segment). Share over the vertices.
    float MarkUndercutTriangles(CObjTriMesh* mesh, const float* d);
    // Every triangle with a marked vertex (cloud state not 0, cloud point i = vertex i) gets
    // all three vertices marked -2 (one ring, from the states before the pass).
    void SpreadMarksToTriangles(CObjTriMesh* mesh, CObjPtCloud* cloud);
    // The border polyline with the most points into cloud; -1 (cloud untouched) without border.
    int GetLongestBorder(CObjTriMesh* mesh, CObjPtCloud* cloud);
    // Depth of every marked vertex under the hull (nearest facing hull triangle within 10 mm,
    // -10 when none), smoothed over 2 x the model's average edge length; 0 for unmarked ones.
    void CalcUndercutDepths(CObjPtCloud* cloud, CObjTriMesh* hull, std::vector<float>& values);
    // Each point's first normal component becomes the mean of those within radius (one pass).
    void SmoothPointValues(CObjPtCloud* cloud, float radius);
    // Largest |value| at the border's vertices; 0 for a border of fewer than 10 points.
    float MaxValueAtBorder(CObjTriMesh* mesh, const std::vector<float>& values, CObjPtCloud* border);

    // ---- Direction search ---------------------------------------------------------------------

    // Coarse scan of 19 x 19 tilts (4 degrees) and a fine scan of up to 9 x 9 (1 degree)
    // around the best; cost = (1 - w) share + w angle to the model's symmetric direction.
    int FindInsertionDirection(CObjTriMesh* mesh, float spacing, float* direction);
    // Normal of the plane fitted through the tips of the steep sample normals (z >= 0); +z when
    // the fit fails.
    void BestSymmetricDirection(CObjPtCloud* samples, float* direction);
    // 1 steep, 2 flat, 0 in between.
    int ClassifySteepness(CObjPtCloud* samples, const float* symmetric);
    // One measured direction: the two tilts, its cost, share and angle to the symmetric axis.
    struct CDirection {
        float a, b, cost, share, angle;
    };
    void ScanDirections(CObjTriMesh* mesh, CObjPtCloud* samples, float aFrom, float aCentre, float aTo, float bFrom,
                        float bCentre, float bTo, float step, const float* symmetric, int steepness,
                        std::vector<CDirection>& list);
    // The tilts of one scan axis (grid aligned on the centre, see the source).
    static std::vector<float> TiltGrid(float from, float centre, float to, float step);

    // ---- Hulls --------------------------------------------------------------------------------

    // One ray along r per cell of size c over the model's box; hits on triangles facing the
    // ray become hull points; edgeRing 1 drapes the hull down to the border's heights. 0, or -1
    // for a null border.
    int HullAlongDirection(CObjTriMesh* model, CObjTriMesh* hull, float c, const float* r, CObjPtCloud* border,
                           int edgeRing);
    // 36 rays (a 6 x 6 block of cells c / 5) in every coarse cell that a rim of the model (its
    // border and the borders of its flag -1 areas) crosses. 0, or -1 for a null border.
    int HullAlongDirectionAtRims(CObjTriMesh* model, CObjTriMesh* hull, float c, const float* r, CObjPtCloud* border);
    // Four floats (x0, y0, x1, y1) per open edge of the model without its flag -1 triangles.
    void CollectRimSegments(CObjTriMesh* model, std::vector<float>& segments);
    // Every coarse cell (column, row pairs) some segment crosses, each once, in segment order.
    void RasteriseSegments(int C, int R, float x0, float y0, float c, const std::vector<float>& segments,
                           std::vector<int>& cells);
    // The cells the segment P0-P1 crosses, in walking order.
    void TraverseSegmentCells(int C, int R, float x0, float y0, float c, const float* P0, const float* P1,
                              std::vector<int>& out);
    // Near-vertical hull walls evened out in plan (moves of at most half a cell) into out.
    int SmoothHull25D(CObjTriMesh* hull, float c, CObjTriMesh* out);
    // Puts back the moved corners of smoothed triangles that turned round in plan.
    void UnfoldSmoothedHull(const CObjTriMesh* hull, CObjTriMesh* out);

    // ---- Block-out steps ----------------------------------------------------------------------

    // Every vertex of an open edge once, in the order the triangles reach it, state = its index.
    void CollectBorderVertices(CObjTriMesh* mesh, CObjPtCloud* cloud);
    // Kept triangles labelled by edge-connected group; groups smaller than minimum get -1.
    void MarkSmallGroups(CObjTriMesh* mesh, int minimum);
    void FloodFillGroup(CObjTriMesh* mesh, int label, std::vector<CQNLMeshTri*>& stack);
    // Largest border distance from the hull next to flagged triangles; border triangles within
    // 0.04 mm of the hull are snapped onto it and kept.
    float SnapBorderToHull(CObjTriMesh* model, CObjPtCloud* samples, CObjPtCloud* border);
    // Hull samples under the kept model moved in plan to the nearest rim point above them.
    void CorrectHull(CObjTriMesh* kept, CObjPtCloud* samples, float cell);
    // The movable vertices (one flag per vertex) that lie in the shadow of the mesh along the
    // direction are moved in plan, towards the side the nearest shadowing triangle faces,
    // straight to the first place along that way that no triangle covers from above, each by at
    // most cell in all (a vertex under a wider overhang stays). Top-down passes (at most three): each pass takes the vertices from the
    // highest down in thin bands of height against the positions the bands above left, so a
    // lean travels down its wall in one pass. Walls meshed over stacked samples thus stand
    // upright or widen downwards instead of overhanging their own lower parts. The result does
    // not depend on the number of threads.
    void StraightenWalls(CObjTriMesh* mesh, const std::vector<unsigned char>& movable, float cell);

    // ---- Gap patches --------------------------------------------------------------------------

    int PatchHullGaps(CObjTriMesh* model, float c, CObjPtCloud* border, CObjTriMesh* hull);
    void BuildGapPatch(CObjTriMesh* model, const float* M, const float* t, const float* nh, float w, float g,
                       float c, CObjTriMesh* out);

    // ---- Fields -------------------------------------------------------------------------------

    int m_nGapPatches = 0;            // 1: gap patches after every hull (nothing sets it)
    CObjTriMesh* m_pModel = nullptr;  // the model of the last ShowUndercuts / RemoveUndercuts
    CObjPtCloud m_VertexCloud;        // ShowUndercuts' copy of the model's vertices with marks
    float m_Direction[3] = {0, 0, 1};
    float m_Opposite[3] = {0, 0, -1};
    float m_fCellFactor = 0.5f;
    int m_nHullPointCount = -1;       // points of a patched hull below it belong to the pixel hull
    int m_nProgressStart = 0;
    int m_nProgressEnd = 100;
    unsigned char m_bShowProgress = 1;

private:
    // The exclusion segments of "SegInfoCld": six floats (start, end) each.
    std::vector<float> ExclusionSegments() const;
    bool IsExcluded(const std::vector<float>& segments, const float* p) const;
    // The mark of one sample along d: 0 (also inside an exclusion segment), -1 facing away, -2
    // in the shadow of the model (a ray from 0.05 mm off it along d hits the mesh).
    int SampleMark(const CQNLMeshGrid* grid, const std::vector<float>& segments, const CQNLPt& p, const float* d) const;
    // Runs body(i) for i in [0, count) on all threads, handed out in small chunks (one element
    // when dynamic or heavy); while progress is shown it runs in blocks, between which the
    // calling thread reports progress (start + done / count x (end - start)) and takes ESC.
    // Raises CCancelException on ESC and std::runtime_error when an iteration threw. A heavy
    // body (a row or block of rays) gets a thread even for few elements.
    void ParallelLoop(int count, const std::function<void(int)>& body, bool dynamic = false, bool heavy = false);
    // Progress value in per cent through the object's range, shown when the flag is 1; true on
    // ESC.
    bool ReportProgress(float fraction);
    // Shows percent (x 10 per mille) when the flag is 1.
    void ReportProgressValue(int percent);
    // The pixel cloud meshed into the hull (progress from p90 to the end), turned to face
    // against the rays; then the gap patches when switched on.
    void MeshPixelHull(CObjTriMesh* model, CObjPtCloud* pixels, CObjTriMesh* hull, int p90, float c,
                       CObjPtCloud* border);
    // The builders' preparation: the model's search grid, the plan border, the "Preparation"
    // log line; returns the plan diagonal of the model's box (the search radius in the plan).
    float PrepareHull(CObjTriMesh* model, CObjPtCloud* border, CObjPtCloud* plan);
    // The plan copy (x, y, 0) of a border of more than 10 points with its neighbour grid; empty
    // otherwise.
    void MakePlanBorder(CObjPtCloud* border, CObjPtCloud* plan);

    std::vector<float> m_SmoothedValues;
    std::vector<CQNLPt*> m_Neighbours;
};
