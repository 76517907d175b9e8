#pragma once
// The upper-jaw retention area: a perforated grid plate at a distance above the model inside a
// border, its companion offset body, and the pieces other elements reuse: the patch alignment,
// the staggered hole and bead patterns, and the stops that join a grid to the model.
//
// Unlike the plain algorithm classes it keeps state between calls (the last hole pattern), so a
// caller keeps one object for the lifetime of a dialog or of one construction. Operations
// return 0 on success and -1 on failure and show no messages.
//
// Sources: CCastRetentionArea.cpp (construction, alignment, union), CCastRetentionArea_Build.cpp
// (patch, offset body, plate),
// CCastRetentionArea_Patterns.cpp (hole and bead patterns), CCastRetentionArea_Stops.cpp
// (stops).

#include <string>
#include <vector>

#include "core/model/CQNLBase.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

class CQNLMeshGrid;

class CCastRetentionArea : public CQNLBase {
public:
    // Loads the bead template "NormSphere.ois" from the library archive; a failed read leaves it
    // empty (bead patterns then add nothing).
    CCastRetentionArea();
    ~CCastRetentionArea() override = default;

    // ---- The retention area and its offset body (CCastRetentionArea_Build.cpp) ----------------

    // patch = the surface of the mesh inside the border (resampled at 0.1 mm, turned
    // counter-clockwise first: in x-y, or seen along viewDirection when one is given), with its
    // short edges collapsed. Either direction of the border gives the same patch.
    int CutPatch(CObjTriMesh* mesh, CObjPtCloud* border, CObjTriMesh* patch, const float* viewDirection = nullptr);
    // out = the closed body between 0.1 mm below the model and offset above it inside the
    // border; its first triangles are the upper surface's, their count is out's scan id.
    int CreateRetentionOffset(CObjTriMesh* model, CObjPtCloud* border, float offset, CObjTriMesh* out);
    // The grid plate between offset and offset + thickness above the patch, perforated at the
    // hole centres of the last CreateHolePattern (none when there was none) by a voxel
    // difference at the resolution, healed and joined to the model by the stops; offsetBody =
    // the body between 0.1 mm below the patch and the grid.
    int Create(CObjTriMesh* model, CObjTriMesh* patch, float offset, float thickness, const float rowDir[2],
               const float colDir[2], float holeSize, int holeShape, float resolution,
               const std::vector<CObjTriMesh*>& stops, CObjTriMesh* element, CObjTriMesh* offsetBody);

    // ---- Patch alignment and union (CCastRetentionArea.cpp) -----------------------------------

    // out = the mesh rotated so that its mean triangle normal points along +z; out's placement
    // rotation is that rotation, its translation 0 (the patterns transform back with them).
    void AlignMeanNormalToZ(CObjTriMesh* mesh, CObjTriMesh* out);
    // Union of a and b with ten tries: 0 when the union succeeded, -1 otherwise (also when it
    // only found a lower curve).
    int UniteMeshes(CObjTriMesh* a, CObjTriMesh* b, CObjTriMesh* out);

    // ---- Hole and bead patterns (CCastRetentionArea_Patterns.cpp) ----------------------------

    // Hole bodies (shape 0 circular discs or cylinders of diameter size, 1 squares of side size
    // turned with the pattern; other shapes place nothing) at the staggered pattern through
    // start with the given directions and spacing, cast onto the aligned surface, lifted by lift
    // and transformed back to model coordinates into out. Closed bodies reach 5 mm to both
    // sides of the surface. Replaces the hole centres. -1 for a spacing of 0 or less.
    int CreateHolePattern(CObjTriMesh* aligned, const float start[2], float lift, const float rowDir[2],
                          const float colDir[2], float size, float spacing, int shape, unsigned char closed,
                          CObjTriMesh* out);
    // Hole bodies at the given ray points on any surface, without lift or back-transformation.
    int PlaceHoles(CObjTriMesh* surface, CObjPtCloud* centres, const float rowDir[2], const float colDir[2],
                   float size, int shape, unsigned char closed, CObjTriMesh* out);
    // Appends one bead (the template scaled to the diameter) per pattern point that hits the
    // aligned surface, half a radius above it, in model coordinates. -1 for a spacing of 0 or
    // less.
    int CreateBeadPattern(CObjTriMesh* aligned, const float start[2], const float rowDir[2], const float colDir[2],
                          float diameter, float spacing, CObjTriMesh* out);

    // One row of ray points (origin z + 10, direction -z) through (x0, y0) along u with step s,
    // forward and backward until a point leaves the box; that point is kept.
    void AddPatternRow(float x0, float y0, const float u[2], float s, float xmin, float xmax, float ymin,
                       float ymax, float z, CObjPtCloud* cloud);
    // The staggered grid of rows through start: odd rows shifted by half a spacing along u; rows
    // are added both ways until a row's start leaves the box. The caller checks s > 0.
    void AddPatternRows(const float start[2], const float u[2], const float v[2], float s, float xmin,
                        float xmax, float ymin, float ymax, float z, CObjPtCloud* cloud);
    void AddCircularHole(CObjTriMesh* surface, CObjPtCloud* margin, const CQNLPt& point, float lift, float radius,
                         unsigned char closed, CObjTriMesh* out);
    void AddRectangularHole(CObjTriMesh* surface, CObjPtCloud* margin, const CQNLPt& point, float lift,
                            const float u[2], const float v[2], float halfSide, unsigned char closed,
                            CObjTriMesh* out);
    void PlaceBead(CObjTriMesh* surface, const CObjTriMesh& scaledTemplate, const CQNLPt& point, float radius,
                   CObjTriMesh* out);

    // ---- Stops (CCastRetentionArea_Stops.cpp) -------------------------------------------------

    // element = element united with the stops cut off at the model; offset body = offset body
    // minus stops 0.03 mm thinner. Each stop is first fitted: its top half a thickness beyond
    // the farthest hit on the offset body, its bottom o + t + 2.5 mm lower. A failing Boolean
    // gives -1 and leaves element and offset body as they were.
    int AddStops(CObjTriMesh* model, CObjTriMesh* element, CObjTriMesh* offsetBody, float offset, float thickness,
                 const std::vector<CObjTriMesh*>& stops);
    void FitStop(CObjTriMesh* stop, CObjTriMesh* offsetBody, float offset, float thickness, CObjTriMesh* fitted,
                 CObjTriMesh* prism);
    // Rebuilds a stop (top loop centre + rim, then bottom loop) as a closed prism of layers of
    // the top rim, spaced by the rim spacing down to the bottom centre. -1 for a rim of fewer
    // than 3 points or a zero rim spacing.
    int RemeshStop(CObjTriMesh* mesh);
    // out = the stop with its top rim pulled 0.03 mm towards the top centre, remeshed.
    int ShrinkStop(CObjTriMesh* stop, CObjTriMesh* out);

    // How far a shrunken stop's rim moves in.
    static constexpr float kStopShrink = 0.03f;

    // The hole centres of the last CreateHolePattern in model coordinates (ray origin and
    // direction).
    CObjPtCloud m_HoleCentres;
    // A closed sphere of radius 1 about the origin (the library part "NormSphere.ois").
    CObjTriMesh m_BeadTemplate;
    // Why the bead template could not be read from the library archive
    // (CCastIO::m_LibraryFault); empty when it was.
    std::string m_LibraryFault;
    // Set by the owner from the application: 1 keeps holes a radius plus 1 mm off the border.
    int m_nPeekDefaults = 0;

private:
    // The staggered ray points over the aligned surface's box (its search grid built), rows at
    // its top + aboveTop; false when the walks could not end.
    bool LayPattern(CObjTriMesh* aligned, const float start[2], const float u[2], const float v[2], float spacing,
                    float aboveTop, CObjPtCloud* pattern);
    // A hole body of the shape at every ray point that hits the surface (its grid built).
    void AddHoles(CObjTriMesh* surface, CObjPtCloud* points, float lift, const float u[2], const float v[2],
                  float size, int shape, unsigned char closed, CObjTriMesh* out);
    // The longest border loop of the surface with the heavy defaults, else empty.
    void MarginCloud(CObjTriMesh* surface, CObjPtCloud* margin);
    // Casts the point's ray into the surface: false on a miss or (with a margin) when the hit lies
    // closer than radius + 1 mm to the border; else the hit and the axis (summed vertex normals
    // of the hit triangle).
    bool HoleSite(CObjTriMesh* surface, CObjPtCloud* margin, const CQNLPt& point, float radius, float* hit,
                  float* axis);
    // Turns the local body (axis z) onto the axis, moves it to the centre and appends it.
    void AppendBody(CObjTriMesh& body, const float* centre, const float* axis, CObjTriMesh* out);
    // Back to model coordinates with the aligned surface's placement.
    void TransformBack(CObjTriMesh* aligned, CObjTriMesh* mesh);
    static void Finish(CObjTriMesh* mesh);
    // The patch offset by a constant distance into out (clipped at its border); 0 or -1.
    static int OffsetSurface(CObjTriMesh* patch, float distance, float resolution, CObjTriMesh* out);
    // out = the closed body from 0.1 mm below the patch up to its offset surface upper (which
    // comes first in out); 0 or -1.
    static int CloseBelow(CObjTriMesh* patch, CObjTriMesh* upper, float resolution, CObjTriMesh* out);
};
