#pragma once
// Model creation from scans: closing an open jaw scan into a model that stands on a level base
// plane. Function object without state of its own; callers construct it on their stack, call
// one operation and destroy it.
//
// Conventions:
// - The level plate is a mesh whose first point's z is the level z0 of the whole operation; only
//   the base (ApplyBase) uses its further points and triangles. The block-out passes one point
//   (0, 0, z0) and no triangles.
// - Manufacturing type: -1 none (levelling only), 0 milling (closed solid), 1 RP (closed and
//   hollow with the given wall thickness).
// - Border polylines taken from a mesh (CQNLOffset::GetLongestBorder) carry in each point's
//   state the edge reference 3 t + k: the point is vertex k of triangle t.
// - New points get normal (0, 0, 0), colour 0xC0C0C0 and state 0; triangle flag -1 marks a
//   triangle for CObjTriMesh::DeleteMarkedTriangles.
// - Results are 0 on success, -1 on failure. After a failure the caller's mesh may hold
//   intermediate geometry: callers that must keep their input work on a copy.
// Sources by topic: CQNLCreateModelNew.cpp (the model, cap, inner shell), _Level.cpp (clip,
// holes, border extension, wall strip), _Base.cpp (slab and hollow base), _Repair.cpp (spike
// removal and the repair sequence), _Stump.cpp (stump cap, cone root, pin hole), _Socket.cpp
// (jaw sockets and the stump models of Create Model).

#include <vector>

#include "core/model/CQNLFailureCause.h"
#include "core/model/CQNLBase.h"

class CObjPtCloud;
class CObjTriMesh;
class CQNLObject;

class CQNLCreateModelNew : public CQNLBase {
public:
    // Why the last model creation failed, for its command to name.
    CQNLFailureCause m_Failure;
    CQNLCreateModelNew() = default;
    ~CQNLCreateModelNew() override = default;

    // ---- The model (CQNLCreateModelNew.cpp) --------------------------------------------------

    // Cuts the mesh at the plate's level, fills its holes except the base opening, extends the
    // base border straight down to the level and, by the manufacturing type, leaves it open,
    // caps it or caps and hollows it; applyBase 1 unites a slab from the plate with it; the
    // repair sequence ends it. A base opening of 10 border points or fewer is only clipped,
    // filled and repaired. Works in place; 0, or -1 when a step failed (also when a requested
    // base could not be built or united: the model would otherwise silently lack it).
    int CreateModel(CObjTriMesh* mesh, int manufacturingType, float thickness, int applyBase, CObjTriMesh* plate);
    // Fills every hole of the mesh (the last step of the closed types).
    void CloseRemainingHoles(CObjTriMesh* mesh);
    // Appends the cap (its rim points carry edge references into the mesh, its added points -1)
    // to the mesh, sharing the rim vertices; cap triangles get flag 0. Drops the mesh's derived
    // data and recomputes its box.
    void MergeCap(CObjTriMesh* mesh, CObjTriMesh* cap);
    // Deletes the triangles whose three vertices lie below z + 0.05.
    void RemoveBottomFace(CObjTriMesh* mesh, float z);
    // The inner shell of a hollow model cut at the level; mode 1 only cuts, other modes also
    // smooth its border and extend it down to the level. 0 or -1.
    int PrepareInnerShell(CObjTriMesh* shell, float level, int mode, CObjTriMesh* out);
    // out = shell with its border vertices moved onto the border polyline's points and a band
    // from there straight down to the level. Always 0.
    int ExtendShellToLevel(CObjTriMesh* shell, CObjPtCloud* border, float level, CObjTriMesh* out);

    // ---- Levelling the base border (CQNLCreateModelNew_Level.cpp) ----------------------------

    // out = the triangles of the source with no vertex strictly below the level (the source's
    // triangle flags are overwritten), multi-edges removed, short border edges collapsed.
    // The edge collapse's result (0, or negative on failure).
    int ClipBelowLevel(CObjTriMesh* source, float level, CObjTriMesh* out);
    // Keeps the largest part and fills every hole but the largest. The point count of the
    // largest hole's border, 0 when the mesh has no hole.
    int FillHolesExceptBase(CObjTriMesh* mesh);
    // Joins the longest border to its projection onto z = level (self-crossing loops of the
    // projection cut out) so that the mesh ends in one border in that plane. 0 or -1.
    int ExtendBorderToLevel(CObjTriMesh* mesh, float level);
    // The steps of ExtendBorderToLevel after the projection: border B, projection P, cleaned
    // projection C. 0 or -1.
    int ConnectBorderToLevel(CObjTriMesh* mesh, CObjPtCloud* border, CObjPtCloud* projection,
                             CObjPtCloud* cleaned);
    // Flags -1 the strip triangles with exactly two corners on the border that are not
    // neighbours along it (they would jump over cut-out points); all others 0.
    void MarkShortcutTriangles(CObjTriMesh* strip, CObjPtCloud* border);
    // Appends to the empty mesh the n points of the closed polyline (vertices 0 .. n-1), the
    // same points 0.5 lower in z (n .. 2n-1; zero normal, colour 0xC0C0C0, state 0) and for
    // each segment i, the closing one included, the triangles (top i+1, top i, bottom i) and
    // (top i+1, bottom i, bottom i+1); then its box, edges and normals. The strip's first open
    // half-edge lies on its top border, which runs against the polyline's direction.
    void BuildWallStrip(const CObjPtCloud* polyline, CObjTriMesh* strip);

    // ---- The base (CQNLCreateModelNew_Base.cpp) -----------------------------------------------

    // Unites the mesh with a base from the plate: mode 0 a slab, any other mode a hollow base
    // around the border. 0, or -1 with the mesh unchanged.
    int ApplyBase(CObjTriMesh* mesh, int baseMode, float thickness, CObjTriMesh* plate, CObjPtCloud* border);
    // The slab from 0.05 above the plate to 8.5 below its first point, side wall along the
    // plate's longest boundary. Always 0.
    int BuildBaseSlab(CObjTriMesh* plate, CObjTriMesh* out);
    // The frame around the plate's rim minus the model's footprint. 0 or -1.
    int BuildHollowBase(CObjTriMesh* plate, float thickness, CObjPtCloud* border, CObjTriMesh* out);
    // An inverted cup under the plate's rim (its first 100 points) with walls of the thickness.
    // 0, or -1 (also for a plate with fewer than 100 points).
    int BuildBaseFrame(CObjTriMesh* plate, float thickness, CObjTriMesh* out);
    // A closed slab over the border's outline grown by 0.05, from 1.05 t below to 2 t above
    // the border. 0 or -1.
    int BuildFootprintSlab(CObjPtCloud* border, float thickness, CObjTriMesh* out);

    // ---- Clean-up (CQNLCreateModelNew_Repair.cpp) --------------------------------------------

    // The repair sequence: single-vertex connections, the largest part only, holes below
    // 5 mm², multi-edges, again connections and parts, 3- and 4-sided holes, holes below 5 mm².
    void RepairMesh(CObjTriMesh* mesh);
    // Deletes every pair of neighbouring triangles whose stored normals point into opposite
    // half-spaces (dot product below 0), logs "Spike Removal: Deleted %d triangles\n" and runs
    // the repair sequence when any went.
    void RemoveSpikes(CObjTriMesh* mesh);

    // ---- Stump cap with cone root and pin hole (CQNLCreateModelNew_Stump.cpp) ---------------
    //
    // Column grid: a point list whose points form columns of equal length, one per base-line
    // point, followed by one centre point; its scan id holds the column count in the low 16 bits
    // and the points per column in the high 16 bits.
    // Socket rim: per base-line point a pair (rim point, lower point), pair k is points 2k and
    // 2k + 1; the root direction of a pair points from the lower point up to the rim point.

    // The closed cap of the open stump scan: reduced, cleaned, cut at a smoothed base line 0.3
    // below its margin, a root grown below it along the axis (tapered by the root angle, widened
    // by the enlargement) and stitched to it; RP (type 1) hollows it by the thickness and, for
    // a hole radius above 0, drills the pin hole. Fills the socket rim. 0 or -1 (also when the
    // reduction, the inner shell or the pin hole fails: the cap would be unusable).
    int BuildStumpCap(CObjTriMesh* stump, CObjTriMesh* cap, CObjPtCloud* socketRim, float rootLength, float rootAngle,
                      float distance, float enlargement, int coneAxis, int manufacturingType, float thickness,
                      float holeRadius);
    // (0, 0, 1), or with cone axis 0 ("Stump") the direction of the first line of group "axis"
    // that has the stump's name in the document.
    void GetStumpAxis(CObjTriMesh* stump, int coneAxis, float* axis);
    // b = the longest border of the reduced stump; q = b resampled to 100 points, smoothed
    // (median, then mean, five points) and moved 0.3 against the axis. 0 or -1 (no border).
    int GetStumpBaseLine(CObjTriMesh* stump, const float* axis, CObjPtCloud* border, CObjPtCloud* baseLine);
    // Per base-line point the root direction (-axis turned by the angle about the line's
    // tangent) as position and the side normal as normal. Always 0.
    int CalcRootDirections(CObjPtCloud* baseLine, const float* axis, float rootAngle, CObjPtCloud* directions);
    // The root's bottom centre: the root length below the lowest margin point along the axis
    // ((0, 0, 0) for an empty base line).
    void CalcRootApex(CObjPtCloud* baseLine, const float* axis, float rootLength, float* apex);
    // The root mesh (its last vertex the apex side centre) and the socket rim. Always 0.
    int BuildRoot(CObjPtCloud* baseLine, CObjPtCloud* directions, CObjPtCloud* socketRim, const float* axis,
                  float rootLength, float distance, float enlargement, CObjTriMesh* root);
    // Appends the column grid's points to the mesh and joins neighbouring columns (the last to
    // the first) by strips and their last points to the centre by a fan.
    void MeshColumnGrid(CObjPtCloud* grid, CObjTriMesh* mesh);
    // Subtracts the pin-hole cylinder (radius fitted to the margin) from the cap. 0, or -1 with
    // the cap unchanged (also when the fitted radius is not above 0).
    int DrillPinHole(CObjTriMesh* cap, CObjPtCloud* border, const float* axis, const float* apex, float holeRadius);
    // Reduces the radius by half the depth of the deepest border point inside the bore widened
    // by 0.5; unchanged when no point lies inside.
    void FitPinHoleRadius(CObjTriMesh* cap, CObjPtCloud* border, const float* axis, const float* apex, float& radius);
    // The closed bore: 100 points at z = 0, 100 at z = L (the larger of the cap's x and y
    // extents), the two axis ends; 400 triangles; placed with its bottom centre r + 1.1 above the
    // apex on the root's centre line, its axis perpendicular to the stump axis.
    void BuildPinHoleCylinder(CObjTriMesh* cap, const float* axis, const float* apex, float radius, CObjTriMesh* out);

    // ---- Jaw sockets and the stump models (CQNLCreateModelNew_Socket.cpp) --------------------

    // Command 33461 "Create Model" on the stumps and the jaw (commands/meshops/): dialog 445,
    // the caps into the document as "ModelCap" and the jaw model handed to the Unify Z-Level
    // tool. A failure shows "Error creating model" and changes nothing.
    void CreateModelCommand(const std::vector<CQNLObject*>& stumps, CObjTriMesh* jaw);
    // Opens the hidden model base tool on the jaw model (which it then owns), its levels from
    // the caps' lowest point.
    void OpenUnifyZLevelTool(const std::vector<CObjTriMesh*>& caps, CObjTriMesh* jaw, CObjTriMesh* model,
                             int manufacturingType, float thickness, int keepOldData);

    // Caps (new meshes appended to the list, which the caller owns) and the jaw model with one
    // socket per cap. 0 or -1 (the caps made so far stay in the list).
    int BuildStumpModels(const std::vector<CQNLObject*>& stumps, CObjTriMesh* jaw, float rootLength, float rootAngle,
                         float distance, float enlargement, int coneAxis, int manufacturingType, float thickness,
                         float holeRadius, std::vector<CObjTriMesh*>& caps, CObjTriMesh* jawModel);
    // The jaw copied into the model with an opening and a socket cup per rim. 0 or -1.
    int BuildJawWithSockets(CObjTriMesh* jaw, CObjTriMesh* model, const std::vector<CObjPtCloud*>& rims);
    // Cuts the model open along the points where the rim's rays hit it. 0, or -1 when a ray
    // misses the model (the opening would lack a point of its pair) or the split fails.
    int CutSocketOpening(CObjTriMesh* model, CObjPtCloud* rim, CObjPtCloud* outline, float searchRadius);
    // The cup from the outline down to the lower points, joined to the model's matching hole.
    // 0 or -1 (also for an outline that does not hold one point per pair).
    int BuildSocket(CObjTriMesh* model, CObjPtCloud* rim, CObjPtCloud* outline);
    // A copy of the border of the mesh nearest to the polyline. 0, or -1 without borders.
    int FindMatchingBorder(CObjTriMesh* mesh, CObjPtCloud* polyline, CObjPtCloud* border);
    // Mean over every tenth point of A of the smallest squared distance to a point of B.
    float MeanSquaredBorderDistance(const CObjPtCloud* a, const CObjPtCloud* b);
};
