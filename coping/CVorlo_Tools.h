#pragma once
// The coping module's toolbox: meshing of shape grids and connector grids, addressing of a
// shape mesh by ring and meridian, and the ".asc" shape file. Every part of the module creates
// one on its stack; the dispatcher runs Mesh Shape (33358) and Calculate Front Direction (33457)
// through it (their bodies live with the commands, commands/coping/).
//
// Grids and shape meshes carry their grid size word (coping/CVorlo_ShapeGrid.h). A shape mesh
// made from an open grid holds the pole as vertex 0 followed by rings 1 .. R - 1 (vertex
// 1 + (r - 1) x M + j is ring r, meridian j); one made from a closed grid holds the top pole,
// rings 1 .. R - 2 and the bottom pole as its last vertex. Every vertex carries
// (ring << 16) | meridian in its state. Operations return 0 on success, -1 on failure.

#include <filesystem>
#include <vector>

#include "core/model/CQNLBase.h"

class CObjPtCloud;
class CObjTriMesh;
class CQNLObject;
struct CQNLPt;

class CVorlo_Tools : public CQNLBase {
public:
    ~CVorlo_Tools() override = default;

    // ---- Shape file and shape kind (CVorlo_Tools.cpp) -----------------------------------------

    // Writes the grid as a ".asc" shape file: "M R", then "x y z" of every point (six decimals),
    // each line ending in CR LF; the file is replaced in one step. -1 when it cannot be written.
    int WriteShapeFile(const std::filesystem::path& path, CObjPtCloud* grid);
    // True when the grid's last ring has collapsed to one point (no two of its tested points are
    // farther apart than 0.1 x the grid's average point distance): a closed shape (pontic).
    bool IsClosedShape(CObjPtCloud* grid);

    // ---- Meshing (CVorlo_Tools_Meshing.cpp) ---------------------------------------------------
    // The meshers append to an empty mesh and an empty companion and mark the grid's points
    // with (ring << 16) | meridian. A grid whose point count is not R x M of its word, or with
    // too few rings (2 open, 3 closed) or no meridian, is refused with -1 and nothing appended.

    // Open shape: pole fan and bands; companion = pole and the M margin points, word 0.
    int MeshStump(CObjPtCloud* grid, CObjTriMesh* mesh, CObjPtCloud* border);
    // Closed shape: top fan, bands, bottom fan; companion = the top pole (state M) and the
    // bottom pole, word 1.
    int MeshPontic(CObjPtCloud* grid, CObjTriMesh* mesh, CObjPtCloud* border);
    // MeshPontic for a closed grid, else MeshStump.
    int MeshShape(CObjPtCloud* grid, CObjTriMesh* mesh, CObjPtCloud* border);
    // Clears the mesh and meshes the connector grid as a tube open at both ends (all grid
    // points are vertices, two triangles per meridian and ring pair).
    int MeshConnector(CObjPtCloud* grid, CObjTriMesh* mesh);

    // ---- Shape mesh addressing (CVorlo_Tools_Meshing.cpp) -------------------------------------

    // Vertex of ring a, meridian b (taken modulo M): 0 for the pole, the last vertex for ring
    // R - 1 when closed is 1, else 1 + (a - 1) x M + b mod M; -1 (null) for an empty mesh, a
    // ring outside 0 .. R - 1 or an index the mesh does not hold.
    int GetShapeVertexIndex(const CObjTriMesh* mesh, int ring, int meridian, int closed) const;
    CQNLPt* GetShapeVertex(CObjTriMesh* mesh, int ring, int meridian, int closed) const;
    // True when the vertex count is not (R - 1) x M + 1, the count of an open shape mesh.
    bool IsClosedShapeMesh(const CObjTriMesh* mesh) const;
    // Appends copies of (pointers to) the vertices of meridian j from the pole outwards: the
    // pole, rings 1 .. R - 2, then the last vertex when closed is 1, else ring R - 1. -1 for an
    // empty mesh (or a meridian or word that does not fit the mesh).
    int GetMeridian(const CObjTriMesh* mesh, int meridian, CObjPtCloud* out, int closed) const;
    int GetMeridianPoints(CObjTriMesh* mesh, int meridian, std::vector<CQNLPt*>& out, int closed) const;

    // ---- Offsets of a coping (CVorlo_Tools_Offset.cpp) ----------------------------------------

    // The offset surface of the source, each vertex moved by its table entry as CQNLOffset
    // takes per-vertex offsets (positive along the normals), into dst: with a reference mesh
    // clipped at the source's margin (kept open) and moved off the reference where it lies
    // just behind it; without one every border is closed. Smoothed twice on its surface.
    // -1 when the offset fails, when (with a reference) it has no open edge or its cut at the
    // source's margin cannot be made, when a border to be closed stays open or nothing is left; kQnlStopped when ESC was pressed after one of its parts (the
    // bar shows them). The source's point states (its grid addresses) are kept.
    // With redoHeldMoves the moves onto the reference that were taken back (they folded the
    // coping) come again step by step where the coping stays uncrossed, kept only when the
    // coping ends uncrossed: the reduced coping keeps its minimum wall there.
    int OffsetAndClip(CObjTriMesh* source, CObjTriMesh* dst, const std::vector<float>& table,
                      CObjTriMesh* reference, bool redoHeldMoves = false);
    // Moves every vertex of the mesh that lies less than 0.2 mm behind the reference's surface
    // onto its nearest reference point (the reference's search grid is built when missing).
    // Vertex normals are not renewed. Returns 0.
    int CorrectToSurface(CObjTriMesh* mesh, CObjTriMesh* reference);
    // Moves onto their nearest reference points (within 2 mm) the vertices that lie behind the
    // reference farther than CorrectToSurface reaches, where they make a pocket: an area of
    // such vertices that does not reach the mesh's border (the coping runs down to its margin
    // there). Returns the vertices moved.
    int CorrectPocketsToSurface(CObjTriMesh* mesh, CObjTriMesh* reference);
    // Where a triangle's centre or the middle of one of its edges lies less than 0.2 mm behind
    // the reference, its vertices go out by its move onto its nearest reference point (each
    // vertex by the largest of its triangles', and not where that takes it deeper behind); a
    // triangle with a vertex behind the reference stays. Returns the vertices moved.
    int CorrectFacetsToSurface(CObjTriMesh* mesh, CObjTriMesh* reference);
    // The offset coping's crossings mended (by the refill, else by taking back the surface
    // smoothing's moves from unsmoothed), the mended area put onto the reference (when one is
    // given) where that leaves the coping uncrossed.
    void MendOffsetCrossings(CObjTriMesh& mesh, const CObjTriMesh& unsmoothed, CObjTriMesh* reference);

    // ---- Shape grid from a shape mesh (CVorlo_Tools_Sample.cpp) -------------------------------
    // A shape mesh, possibly deformed since it was meshed, is cut into meridians by planes
    // through the shape's axis and resampled into a shape grid, spacing mm apart along the
    // longest meridian. The companion ("ShapeBorder") tells the kind: 0 open, 1 closed. All
    // return 0 or -1; meridians travel as owned point lists, deleted on success and failure.

    // A copy of the mesh (positions and normals, grid size word kept) in the frame in which the
    // axis is +z and the centre the origin, with that frame's rigid transform R, t.
    void ToAxisFrame(CObjTriMesh* mesh, const float* centre, const float* axis, CObjTriMesh* local, float* R, float* t);
    int SampleShape(CObjTriMesh* mesh, CObjPtCloud* companion, CObjPtCloud* grid, float spacing);
    int SampleStumpShape(CObjTriMesh* mesh, CObjPtCloud* companion, CObjPtCloud* grid, float spacing);
    int SamplePonticShape(CObjTriMesh* mesh, CObjPtCloud* companion, CObjPtCloud* grid, float spacing);
    // The axis through the pole with the largest clearance from the shape's surface among
    // tilts of up to 20 degrees; an untilted axis that passes ends the search at once.
    int FitShapeAxis(CObjTriMesh* mesh, float* pole, float* axis);
    float AxisClearance(CObjTriMesh* mesh, const std::vector<CQNLPt*>& nearPole, const float* axis, float* axisPoint,
                        CObjPtCloud* samples);
    int CutStumpMeridian(CObjTriMesh* mesh, const float* pole, const float* normal, const float* margin,
                         std::vector<CObjPtCloud*>& meridians);
    int CutPonticMeridians(CObjTriMesh* mesh, int count, std::vector<CObjPtCloud*>& meridians);
    int FindVerticalExtremes(CObjTriMesh* mesh, float* top, float* bottom);
    // Resamples every meridian to the point count of the longest at the spacing and
    // interleaves them ring by ring into the grid; -1 (nothing written) for a spacing that is
    // not positive or that leaves fewer than 2 points per meridian.
    int BuildGridFromMeridians(std::vector<CObjPtCloud*>& meridians, float spacing, CObjPtCloud* grid);
    int ResampleMeridians(std::vector<CObjPtCloud*>& meridians, int count);
    int MeridiansToGrid(const std::vector<CObjPtCloud*>& meridians, CObjPtCloud* grid);

    // ---- Commands (commands/coping/CVorlo_Tools_Commands.cpp) ---------------------------------

    // Mesh Shape (33358): meshes every selected grid, adds the mesh (group "Meshed") and its
    // hidden companion (group "ShapeBorder").
    void MeshShapes(const std::vector<CQNLObject*>& selection);
    // Calculate Front Direction (33457): for every selected mesh a vertical line through its
    // centre (group "FrontDir") and the diagonal plane section as a diagnostic cloud.
    void CalcFrontDirection(const std::vector<CQNLObject*>& selection);

private:
    // The meridian indices of meridian j from the pole outwards; empty when the mesh cannot
    // hold them.
    std::vector<int> MeridianIndices(const CObjTriMesh* mesh, int meridian, int closed) const;
};
