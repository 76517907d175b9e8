#pragma once
// The telescopic and anatomic crown algorithms: the secondary crown built in layers over a
// scanned primary crown. Zone lines on the primary crown, distance fields per vertex, the
// inner crown, the minimum-wall shell and the offset crown, the lingual band, the placed
// library tooth, the anatomic crown joined from a library tooth, its reductions and the final
// crown with its gap check body.
//
// Conventions of every operation:
// - Meshes are CObjTriMesh, lines closed CObjPtCloud polylines, lengths in mm, angles in
//   radians. Inputs and outputs belong to the caller; an operation fills its outputs and owns
//   nothing beyond its members.
// - Results: 0 success, -1 failure; an operation stops at its first failing step, and outputs
//   filled before keep what they got (each operation says what it restores).
// - A distance field is one float per vertex of its mesh, in the mesh's vertex order; a field
//   whose length differs from the vertex count is refused with -1 and left as it was.
// - The class draws nothing and knows no view: drags take the camera axes and the window
//   positions the view gives, the wait cursor and status text go through the UI service, and
//   the few document objects the reductions read are found through the document interface.
// - UI thread only; the services called may run OpenMP loops inside.
//
// Sources by topic: CCastTelCrown.cpp (members, zone lines), CCastTelCrown_Fields.cpp,
// CCastTelCrown_Walls.cpp, CCastTelCrown_Band.cpp, CCastTelCrown_Tooth.cpp,
// CCastTelCrown_MeshOps.cpp, CCastTelCrown_Anatomic.cpp, CCastTelCrown_Reduction.cpp,
// CCastTelCrown_InnerCrown.cpp; the document commands in casting/commands/.

#include <string>
#include <utility>
#include <vector>

#include "core/model/CQNLBase.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

class CQNLMeshGrid;
class CQNLObject;
class CQNLQTrafo;

// What a drag of the placed tooth needs of the view: the camera's right, up and viewing axes
// (the viewing axis towards the viewer), the client size in pixels, the tooth frame's origin
// projected into the window (pixels from the top-left) and, for a free rotation, the points
// the view unprojects at depth 0.1 from the window positions (0, 0) and (dy, -dx).
struct CCastTelCrownView {
    float right[3] = {1, 0, 0};
    float up[3] = {0, 1, 0};
    float view[3] = {0, 0, 1};
    int width = 1;
    int height = 1;
    float originX = 0;
    float originY = 0;
    float unprojected0[3] = {0, 0, 0};
    float unprojected1[3] = {0, 0, 0};
};

class CCastTelCrown : public CQNLBase {
public:
    // How far the skirt of the minimum wall reaches down below its border. The crown joins the
    // wall at its border; on a natural tooth the margin runs up and down round the neck, and a
    // skirt shorter than that would let the union's seam run off the skirt's open end.
    static constexpr float kWallSkirtDepth = 4.0f;
    // How far the wall border line's outward offset of 0.01 mm in its plane may lie from the
    // line before each point is moved by the offset instead (the plane's offset of a line that
    // runs over itself seen across the plane strays by up to half a millimetre).
    static constexpr float kMaxMarginOffsetStray = 0.05f;

    CCastTelCrown();
    ~CCastTelCrown() override;

    // ---- Zone lines (CCastTelCrown.cpp) ---------------------------------------------------------

    // The line moved over the mesh by the signed distance d into out: |d| < 0.001 copies the line
    // unchanged; otherwise the line is resampled at 0.25 mm (reversed for d > 0, so that the two
    // signs go to opposite sides), projected onto the mesh and offset by |d|. 0 / -1.
    int OffsetCurveOnSurface(CObjTriMesh* mesh, CObjPtCloud* line, float d, CObjPtCloud* out);
    // Turns the line's point order (never its direction) so that it starts beside the first
    // point of the reference (the later end of the nearest segment on a tie), then marks its 10
    // control points and recomputes its box.
    void AlignCurveStart(CObjPtCloud* reference, CObjPtCloud* line);
    // OffsetCurveOnSurface of the reference, then AlignCurveStart to it. 0 / -1.
    int OffsetZoneLine(CObjTriMesh* mesh, CObjPtCloud* reference, float distance, CObjPtCloud* out);
    // The line recomputed as the reference offset by the distance; a failure restores the line
    // as it was (points, colour, name ...) and returns -1.
    int UpdateZoneLine(CObjPtCloud* reference, CObjTriMesh* mesh, float distance, CObjPtCloud* line);
    // Splits the model along the margin line (taken counter-clockwise seen from +Z): the
    // enclosed primary crown, cleaned and refined to 0.25 mm, into upper; the rest, cleaned and
    // with its holes filled, into lower; the projected line into projected. 0 / -1.
    int SplitAtMarginLine(CObjTriMesh* model, CObjPtCloud* margin, CObjTriMesh* upper, CObjTriMesh* lower,
                          CObjPtCloud* projected);
    // The longest border of the triangles within 60 degrees of +Z, smoothed and projected onto
    // the upper mesh. With tableOnly only the occlusal table counts: those triangles clear of
    // the mesh's border by a quarter of the crown's height above it and connected to the highest
    // of them (a flat band of gum inside a margin line drawn wide of the tooth, or a papilla,
    // lays the line onto the margin line). Every triangle's flag is left -1 (steep or not
    // counted) or 0. 0 / -1.
    int FindOcclusalLine(CObjTriMesh* upper, CObjPtCloud* occlusal, bool tableOnly = false);
    // The zone lines of a new crown: split at the margin line (which becomes its projection),
    // the occlusal line, the lateral area limit (stored before the lateral line is made) and
    // the lateral line that far above the margin. The limit is the half height between the two
    // lines' box centres where the crown divides along the lateral line it gives and the
    // occlusal line (LateralLineHolds); else (a tall premolar's papillae, a line whose occlusal box lies below the margin's)
    // the same with the occlusal table's line (FindOcclusalLine, tableOnly), and where that
    // does not hold either, half the gap between the lines (m_fZoneGap). 0 / -1; a failed step
    // is logged and named in m_FailedStep (each depends on the margin line alone).
    int CalcZoneLines(CObjTriMesh* model, CObjPtCloud* margin, CObjTriMesh* upper, CObjTriMesh* lower,
                      CObjPtCloud* occlusal, CObjPtCloud* lateral, float* halfHeight);
    // The lateral line h above the margin over the upper mesh, and whether the crown divides
    // along the two lines as the inner crown divides it (false for h <= 0 or an offset that
    // fails).
    bool LateralLineHolds(CObjTriMesh* upper, CObjPtCloud* margin, float h, const CObjPtCloud& occlusal,
                          CObjPtCloud* lateral);
    // The gap of the last CalcZoneLines, the least distance of the occlusal line from the margin
    // line: a lateral area limit below it keeps the lateral line off the occlusal line (0 before
    // the occlusal line was found).
    float m_fZoneGap = 0;

    // ---- Distance fields, labels and regions (CCastTelCrown_Fields.cpp) ----------------------

    // Neighbourhood mean over the radius for the passes; values below 0.001 in magnitude are
    // held at exactly 0. Logs "Smoothing distances". 0 / -1 (field length).
    int SmoothDistances(std::vector<float>& field, CObjTriMesh* mesh, int passes, float radius);
    // Asymmetric mean: a value deeper than its neighbourhood mean takes it, a shallower one
    // moves a fifth of the way towards it per pass. emptyMean is the mean of a vertex without
    // neighbours (never the case while every vertex is its own neighbour). 0 / -1.
    int SmoothReductionDistances(std::vector<float>& field, CObjTriMesh* mesh, int passes, float radius,
                                 float emptyMean = -1.0f);
    // Fills the unset (positive) values from the set (<= 0) ones around them, one ring per
    // pass, logging "Iter: %d, NoSets: %d\n" per pass; the number of values still unset after
    // the last pass (0 when none ran), or -1 for a field of the wrong length.
    int BlurDistances(std::vector<float>& field, CObjTriMesh* mesh, int maxPasses, float radius);
    // Labels every vertex: 1 within 0.01 mm of a point of b, else 0 within 0.01 mm of a, else
    // the state of the nearest reference vertex within 5 mm, else unchanged. 0.
    int LabelCrownVertices(CObjTriMesh* mesh, CObjPtCloud* a, CObjPtCloud* b, CObjTriMesh* reference);
    // Every target vertex with a source vertex within 2 mm takes that vertex's state.
    void TransferVertexLabels(CObjTriMesh* source, CObjTriMesh* target);
    // Appends, in vertex order, every mesh vertex with a line point within the radius.
    void CollectVerticesNearCurve(CObjTriMesh* mesh, CObjPtCloud* line, float radius, std::vector<CQNLPt*>& out);
    // out (cleared) = the surface patch within the radius around the contact points, without
    // the vertices within 0.2 mm of the excluded cloud. Leaves every vertex state and triangle
    // flag of the mesh 1.
    void CollectContactRegion(CObjTriMesh* mesh, CObjPtCloud* contact, CObjPtCloud* excluded, float radius,
                              std::vector<CQNLPt*>& out);

    // ---- Minimum wall thickness and offset crown (CCastTelCrown_Walls.cpp) -------------------

    // The field of the general thickness above the area-limit line and the margin-area
    // thickness below it (ties go to the margin area), smoothed over 5 average edge lengths.
    int ThicknessField(CObjTriMesh* inner, CObjPtCloud* limitLine, float general, float margin,
                       std::vector<float>& field);
    // The thinnest wall: thickness field (at least 0.05 mm), the raw offset (copied into
    // m_WallMesh) with its longest border marked into border, stitched onto the inner crown
    // into shell. 0 / -1.
    int MinimumWallThickness(CObjTriMesh* inner, CObjPtCloud* limitLine, float general, float margin,
                             std::vector<float>& field, CObjPtCloud* border, CObjTriMesh* shell);
    // The offset crown: the thickness field raised to the minimum distances vertex by vertex,
    // the raw offset into raw (left open), its border into border, stitched into crown. 0 / -1.
    int OffsetCrown(CObjTriMesh* inner, CObjPtCloud* limitLine, float general, float margin,
                    const std::vector<float>& minDistances, CObjPtCloud* border, CObjTriMesh* raw, CObjTriMesh* crown);
    // The source offset by the field into out, cleaned and closed onto the document's
    // "InnerCrown". 0 / -1 (also without "InnerCrown").
    int OffsetAndStitch(CObjTriMesh* source, CObjTriMesh* out, const std::vector<float>& field);

    // ---- Lingual band (CCastTelCrown_Band.cpp) ---------------------------------------------------

    // The band line: the top line resampled at 0.2 mm, every width (state, micrometres) and
    // angle the given ones; ends a running cut. 0, or -1 for fewer than 21 points.
    int InitBandLine(CObjPtCloud* top, float width, float angle, CObjPtCloud* band);
    // Band directions: horizontal across the line, tilted up by each point's angle, smoothed. 0.
    int CalcBandNormals(CObjPtCloud* band);
    // The band mesh: the strip out to the band's outer edge and down to m_BandBaseLine. 0, or
    // -1 (only the strip built) when the lower part cannot be meshed or the line is too short.
    int BuildBandMesh(CObjPtCloud* band, CObjTriMesh* mesh);
    // Width change da (mm) and angle change dg around the band point nearest to the pick, with
    // the falloff over 10 points on each side, clamped to the member limits; the mesh rebuilt.
    // -1 (nothing changed) for a band line under 21 points, else 0.
    int AdjustBand(const float* picked, float da, float dg, CObjTriMesh* mesh);
    // Cuts the band (widths to 0, ramps on both sides) along the accumulated arc length dx from
    // the band point nearest to the pick; the mesh rebuilt. -1 for a band line under 21 points.
    int CutBandSegment(const float* picked, float dx, CObjTriMesh* mesh);
    // The band from the raw offset surface's border line: top line at the height above it,
    // base line, band line, directions and mesh. 0 / -1.
    int CreateLingualBand(CObjTriMesh* raw, CObjPtCloud* border, float width, float angle, float height,
                          CObjPtCloud* top, CObjTriMesh* band);
    // As CreateLingualBand for a new height (at least 0.001 mm), keeping the base line; the top
    // line is restored when its offset fails. 0 / -1.
    int UpdateBandHeight(CObjTriMesh* raw, CObjPtCloud* border, float width, float angle, float height,
                         CObjPtCloud* top, CObjTriMesh* band);
    // The band rebuilt on an edited top line; with keep each new point takes the width and angle
    // of the nearest old band point. 0 / -1.
    int UpdateBandShape(CObjPtCloud* top, float width, float angle, CObjTriMesh* band, bool keep);

    // ---- Library tooth (CCastTelCrown_Tooth.cpp) ---------------------------------------------------

    // Reads the library part, turns it clockwise by the angle (degrees, seen from +Z) about the
    // vertical through its centre and puts its centre on the reference's; sets m_ToothFrame.
    // -1 (frame untouched, mesh as the reader left it) when the part cannot be read; then
    // m_LibraryFault names the archive and what is missing (CCastIO::m_LibraryFault).
    int LoadLibraryTooth(const std::string& fileName, int angle, CQNLObject* reference, CObjTriMesh* mesh);
    std::string m_LibraryFault;
    // Applies the transformation to the tooth and turns the frame's axes with it.
    void TransformTooth(CObjTriMesh* mesh, const CQNLQTrafo& q);
    // Scales the tooth in its own frame: mode 0 second axis, 1 first, 2 third, 3 all.
    void ScaleTooth(CObjTriMesh* mesh, float factor, int mode);
    // The rotation about the axis through the frame origin that makes the tooth follow a mouse
    // movement (dx, dy) from (x0, y0).
    void CalcDragRotation(float dx, float dy, float x0, float y0, const float* axis, const CCastTelCrownView& view,
                          CQNLQTrafo& q);
    // One mouse move of a left drag: rotation about the mode's axis (0 second, 1 first, 2 third)
    // or, in mode 3, about the view-plane direction across the drag.
    void DragRotateTooth(CObjTriMesh* mesh, float x, float x0, float y, float y0, int mode,
                         const CCastTelCrownView& view);
    // One mouse move of a right drag between two unprojected points: the move along the mode's
    // axis (3: free), times the align factor.
    void DragMoveTooth(CObjTriMesh* mesh, const float* start, const float* current, int mode);

    // ---- Anatomic crown mesh operations (CCastTelCrown_MeshOps.cpp) ------------------------------

    // Keeps the odd-flagged triangles of the tooth and removes the part within 1 mm of the line
    // or less than 0.5 mm above it (a triangle goes only when all three corners do).
    void TrimLibraryCrown(CObjTriMesh* tooth, CObjPtCloud* line);
    // out = the mesh grown from its longest border out to the line offset by 0.01 mm in its
    // plane (each point moved by that where the plane's offset strays farther than
    // kMaxMarginOffsetStray from the line); sets m_OffsetMarginCurve and m_JoinVertices. 0 / -1
    // (members untouched).
    int ExtendBorderToCurve(CObjTriMesh* mesh, CObjPtCloud* line, CObjTriMesh* out);
    // Grows the mesh by one band, the target's edge length wide, towards the target's border:
    // the border's offset over the strip between the two borders, or, where that offset cannot
    // be walked (a strip folded between the wavy borders of a natural tooth), each border point
    // moved that far towards its nearest point of the target's border. 0 / -1.
    int ExtendBorderTowards(CObjTriMesh* mesh, CObjTriMesh* target);
    // out = the mesh with its border pulled in by 0.05 mm and a skirt kWallSkirtDepth down.
    // 0 / -1.
    int AddBorderSkirt(CObjTriMesh* mesh, CObjTriMesh* out);
    // out = the mesh with its border pulled in by 0.05 mm and a skirt that leaves the border
    // across it, in the mesh's tangent plane and away from the mesh, each point as far as it
    // takes to end outside the closed crown (0.15 to 0.9 mm), its open edge kept outside the
    // crown between the points too and in the border's order at the border's sharp inward
    // turns: the skirt of a border that overhangs the mesh below it, where the skirt down
    // would run through the mesh. 0 / -1.
    int AddBorderSkirtAcross(CObjTriMesh* mesh, CObjTriMesh* crown, CObjTriMesh* out);
    // Moves vertices up to 0.5 mm inside the wall (along their normal) to 0.01 mm outside it.
    void PushOutOfSurface(CObjTriMesh* mesh, CObjTriMesh* wall);
    // Whether the vertex lies under the wall (whose grid is given): the first wall triangle on
    // the ray along its normal, from just behind it and within reach, faces the same way. The
    // hit point goes to hit.
    static bool WallOverVertex(const CQNLMeshGrid& grid, const CObjTriMesh& wall, const CQNLPt& p, float reach,
                               float* hit);
    // out = the crown refined to the wall's edge length with every vertex that lies up to
    // 1 mm under the wall moved 0.01 mm outside it along its normal, the ramp round the raised
    // region smoothed outward. The crown is not changed; its crossings are left to the caller.
    // 0, or -1 for a bad argument or a refinement that would grow past all bounds.
    static int RaiseOverWall(CObjTriMesh* crown, CObjTriMesh* wall, CObjTriMesh* out);
    // out = the crown's inner crown with its band out to the wall border line (the vertices of
    // m_JoinVertices) joined along that line to the wall made the outer surface: 0.02 mm
    // outside the wall and pushed out, along the rays from a point on the wall's axis, to the
    // crown's outer surface wherever that lies farther out (both fading in over 1 mm from the
    // wall's border). The crown is not changed; the result may still be open or cross itself
    // where the wall does. 0, or -1 (no labels, no wall border, a failed join).
    int RebuildOverWall(CObjTriMesh* crown, CObjTriMesh* wall, CObjTriMesh* out);
    // out = the mesh with a skirt 1.5 mm down along its insertion direction ending on a ring
    // widened by 0.1 mm. 0, or -1 when the skirt cannot be built: out is then the unskirted
    // copy in the mesh's own position.
    int AddBaseSkirt(CObjTriMesh* mesh, CObjTriMesh* out);
    // Splits the mesh along the line (which becomes its projection): the higher part into upper,
    // and shown = that part lifted 0.01 mm along its normals. 0 / -1.
    int CutUpperPart(CObjTriMesh* mesh, CObjPtCloud* line, CObjTriMesh* upper, CObjTriMesh* shown);

    // ---- Anatomic crown (CCastTelCrown_Anatomic.cpp) ---------------------------------------------

    // The steps of the anatomic crown, in their order; m_nAnatomicStep names the one that failed
    // last (kAnatomicDone after a crown was built). Each failure is logged with its step.
    enum EAnatomicStep {
        kAnatomicDone = 0,
        kAnatomicTrim,       // the library tooth trimmed above the wall border line
        kAnatomicJoinLine,   // the inner crown grown out to the wall border line
        kAnatomicJoinTooth,  // ... and one band on towards the trimmed tooth's border
        kAnatomicStitch,     // the two borders stitched, the seam smoothed, degenerate triangles removed
        kAnatomicClose,      // the crown closed (holes the stitching left filled)
        kAnatomicWallSkirt,  // the minimum wall given its skirt
        kAnatomicWallUnion,  // the crown united with the minimum wall
        kAnatomicWallSeam,   // the seam of the union re-meshed, crossings left by it repaired
        kAnatomicLabels      // the crown's vertices labelled
    };
    // The step's name as the log and the messages give it.
    static const char* AnatomicStepName(int step);
    // True when the technician mends a failure of the step by drawing the margin line anew (it
    // depends on the wall border line alone); otherwise the library tooth is to be moved or
    // scaled.
    static bool AnatomicStepNeedsMarginLine(int step);

    // Trimmed copy of the library crown joined to the inner crown, made to keep the wall, and
    // labelled by the untrimmed crown. The library crown is not changed. 0 / -1 (the failed
    // step in m_nAnatomicStep and the log).
    int CreateAnatomicCrown(CObjTriMesh* inner, CObjTriMesh* library, CObjPtCloud* line, CObjTriMesh* out);
    // The library crown as it is joined to the inner crown extended to the line; then
    // EnsureWallThickness with m_WallMesh. 0 / -1.
    int BuildAnatomicCrown(CObjTriMesh* inner, CObjTriMesh* library, CObjPtCloud* line, CObjTriMesh* out);
    // The crown united with the skirted wall, re-meshed and smoothed at the seam, pushed out of
    // the wall; where no union can be made or it leaves wall vertices outside, the crown raised
    // out of the wall instead (RaiseOverWall). Replaces the crown in place; 0 / -1 (the failed
    // step in m_nAnatomicStep, the crown then as it was).
    int EnsureWallThickness(CObjTriMesh* crown, CObjTriMesh* wall);
    // The union of EnsureWallThickness with its seam re-meshed, without the fallback of
    // raising the crown out of the wall. 0 / -1 (the failed step in m_nAnatomicStep).
    int UniteWithWall(CObjTriMesh* crown, CObjTriMesh* wall);
    // Of the wall's vertices farther than 0.5 mm from its border, how many lie outside the
    // closed crown (by the parity of the crown's crossings on a ray up), and how many were
    // looked at.
    static std::pair<int, int> WallVerticesOutside(const CObjTriMesh& wall, CObjTriMesh& crown);
    // Cuts out and fills the crown's folds outside the inner crown (the vertices of
    // m_JoinVertices not on m_OffsetMarginCurve), whose crossings it leaves alone; point states
    // kept. False when the crown stays folded there or open (the crown is then changed).
    bool MendJointFolds(CObjTriMesh* crown);
    // The crown made anew over the wall (RebuildOverWall), taken when it is closed, does not
    // cross itself once its crossings are repaired, and holds the wall. True with the crown
    // replaced; false with it unchanged.
    bool RebuildCrownOverWall(CObjTriMesh* crown, CObjTriMesh* wall);
    // The crown raised out of the wall (RaiseOverWall), or else made anew over it
    // (RebuildCrownOverWall), whichever is taken first; the one taken is logged. False with the
    // crown unchanged.
    bool RaiseOrRebuildOverWall(CObjTriMesh* crown, CObjTriMesh* wall);
    // Command "Anatomic Crown" (cap variant) / "Anatomic Crown II": the document objects
    // "LibCrownCap" / "LibCrown", "InnerCrown", "MinWallThickness" and "WTPL" give the crown
    // "Anatomic Crown" in one undo step; failures show their message and change nothing.
    // Defined with the document commands (casting/commands/).
    void AnatomicCrown(bool capVariant);

    // ---- Anatomic reduction (CCastTelCrown_Reduction.cpp) -----------------------------------------

    // Per crown vertex the deepest (negative) depth before the wall is reached (0 within 0.02
    // mm of it); misses filled from their neighbours, and a limit still unset counts as 0.
    int CalcWallLimits(CObjTriMesh* crown, CObjTriMesh* wall, std::vector<float>& limits);
    // Depths of the vertices within 0.02 mm of the region: the wall limit, not deeper than the
    // maximum depth when that is not negative. Needs "MinWallThickness" in the document.
    int CalcPartialReductionDepths(CObjTriMesh* crown, CObjTriMesh* region, float maxDepth, std::vector<float>& depths);
    // Depths by the vertices' region bits (occlusal wins over the others), smoothed, never
    // deeper than the wall limit. 0 / -1.
    int CalcFullReductionDepths(CObjTriMesh* crown, float occlusal, float lingual, float mesial, float distal,
                                float labial, std::vector<float>& depths);
    int PartialReduction(CObjTriMesh* crown, CObjTriMesh* out, CObjTriMesh* region, float maxDepth);
    int FullReduction(CObjTriMesh* crown, CObjTriMesh* out, float occlusal, float lingual, float mesial, float distal,
                      float labial);
    // The part of the mesh enclosed by the closed line into area, and a copy of it lifted 0.01
    // mm along its normals (drawn over the mesh) into shown. 0 / -1 (outputs unchanged) when the
    // line has fewer than three points or the split fails.
    int DefineReductionArea(CObjTriMesh* mesh, CObjPtCloud* line, CObjTriMesh* area, CObjTriMesh* shown);
    // Command "Anatomic Reduction II" on "RedCrown" and "Area" (casting/commands/).
    void AnatomicReduction();

    // ---- Inner and final crown (CCastTelCrown_InnerCrown.cpp) -------------------------------------

    // Which spacing a stump vertex gets from its distances to the lateral, transitional and
    // occlusal parts: 0 lateral, 1 transitional, 2 occlusal (occlusal wins ties, transitional
    // wins a tie with lateral).
    static int SpacingZone(float dLateral, float dTransitional, float dOcclusal);
    // The stump offset by the spacing of its zones plus the additional spacing (smoothed); cap
    // = the stump with its unspaced vertices lifted 0.01 mm. 0 / -1.
    int CreateInnerCrown(CObjTriMesh* upper, CObjPtCloud* zone1, CObjPtCloud* zone2, float lateral,
                         float transitional, float occlusal, float additional, CObjTriMesh* inner, CObjTriMesh* cap);
    // Crown minus the mesh (10 tries): the Boolean's code 0, 1 or -1.
    int SubtractMesh(CObjTriMesh* mesh, CObjTriMesh* crown, CObjTriMesh* out);
    // The outer crown with the band rebuilt from m_BandLine, joined to the inner crown copy and
    // with the lower mesh subtracted. 0 / -1.
    int MergeLingualBand(CObjTriMesh* lower, CObjTriMesh* innerCopy, CObjTriMesh* raw, CObjTriMesh* band,
                         CObjTriMesh* out);
    // The gap check body: the inner crown with a base skirt and its holes filled. The wall mesh
    // is never changed; when shrunkWall is given it receives a copy of the wall moved 0.008 mm
    // inward. 0 / -1.
    int CreateGapNoGo(CObjTriMesh* wall, CObjTriMesh* inner, CObjTriMesh* out, CObjTriMesh* shrunkWall = nullptr);

    // ---- Members -------------------------------------------------------------------------------

    // Band limits of AdjustBand (mm, radians), set by the owner.
    float m_fMaxBandWidth;
    float m_fMaxBandAngle;
    float m_fMinBandAngle;
    // Band angle of each point of m_BandLine.
    std::vector<float> m_BandAngles;
    // Planar offset of the wall border line and the vertices of the extended inner crown.
    CObjPtCloud m_OffsetMarginCurve;
    CObjPtCloud m_JoinVertices;
    // The wall surface an anatomic crown must not penetrate.
    CObjTriMesh m_WallMesh;
    // The step of the last anatomic crown or wall pass that failed (EAnatomicStep).
    int m_nAnatomicStep = kAnatomicDone;
    // What the technician changes to mend a failed step of a wizard page: the margin line, the
    // values of the page the step runs on, or the zone lines (the margin line or the page's
    // area limits).
    enum EStepRemedy { kRemedyMarginLine, kRemedyPageValues, kRemedyZoneLines };
    // The step of the last zone lines, inner crown, area limit line, minimum wall, offset crown,
    // lingual band, reduction or final crown that failed (empty after one succeeded; each
    // clears it when it starts), and its EStepRemedy. Each failure is logged with its operation
    // and step.
    std::string m_FailedStep;
    int m_nFailedStepRemedy = kRemedyMarginLine;
    // The placed tooth's first, second and third axis and origin.
    float m_ToothFrame[12];
    // Lower edge and top line of the lingual band (state: width in micrometres; normal: the
    // band direction).
    CObjPtCloud m_BandBaseLine;
    CObjPtCloud m_BandLine;
    // The running band cut: start point (-1 none), signed arc length, widths saved at its start.
    int m_nCutStart;
    float m_fCutLength;
    std::vector<float> m_CutSavedWidths;
    // Gain of drag rotations and moves (the "AlignFactor" setting), set by the owner.
    float m_fAlignFactor;

private:
    // Notes and logs the failed anatomic step; -1.
    int FailAnatomicStep(int step);
    // Notes the failed step and its remedy in m_FailedStep and logs "<operation>: <step> failed"; -1.
    int FailStep(const char* operation, const char* step, EStepRemedy remedy);
    // The band point nearest to the pick (brute force); -1 for an empty band.
    int NearestBandPoint(const float* picked);
    // Width of band point i in mm.
    float BandWidth(int i) const;
};
