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
// removal and the repair sequence).

#include "core/model/CQNLBase.h"

class CObjPtCloud;
class CObjTriMesh;

class CQNLCreateModelNew : public CQNLBase {
public:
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
};
