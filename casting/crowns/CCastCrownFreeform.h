#pragma once
// Freeform shaping of a labelled anatomic crown: picking a region (one cusp, one part of the
// tooth or the whole labelled surface) from the labels its vertices carry from the library
// tooth, the drag records with their weights that fade out towards the region's border, the
// deformation by a displacement, the snapshot history of the drags, and the labelled part of
// a crown.
//
// Vertex labels (the vertex state): 1 fixed, 2 or more a vertex of the tooth's labelled
// surface; cusp bits 0x20 .. 0x400 (mask 0x7E0); part bits 0x800 .. 0x4000, by which a
// triangle picks its part; part codes 0x2 .. 0x10 (mask 0x1E), a part bit shifted right by 10,
// by which a vertex belongs to its part.
//
// A drag record is a CQNLPt: the vertex's position, normal and colour when the drag began, its
// weight w in nx (ny = nz = 0) and the vertex index in the state. A dragged vertex goes to its
// record position + w x displacement, so the moves of one drag never add up.
//
// The smooth step S(t) = 3t^2 - 2t^3 (t clamped to 0..1) shapes every falloff. Distances are in
// mm. The class knows no view and no document: the caller picks with the view and hands in the
// hit point. UI thread only.

#include <vector>

#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

class CCastCrownFreeform {
public:
    static constexpr int kCuspMask = 0x7E0;
    static constexpr int kPartMask = 0x1E;
    // Falloff distances of the three drags: to the cusp's border, to the part's border and to
    // the fixed line of the whole crown.
    static constexpr float kCuspFalloff = 2.5f;
    static constexpr float kPartFalloff = 4.0f;
    static constexpr float kCompleteFalloff = 5.0f;
    // How a region is chosen.
    enum Mode { kCusps, kParts, kComplete };

    static float SmoothStep(float t);

    // The region of a triangle: in kCusps the one cusp bit all three corners hold, in kParts
    // the one part bit all three hold shifted right by 10 (2, 4, 8 or 16); -1 for none or
    // several (and for an index outside the mesh); 0 in kComplete.
    static int SegmentOfTriangle(const CObjTriMesh& crown, int triangle, Mode mode);

    // The border vertices (each once) of the triangles whose three corners hold every bit of
    // the region within the mask, into border (cleared; its box, average distance and grid at
    // 3 x that distance are set). When it has points, its first point's normal holds the
    // smallest and the largest distance of the border to the centre and the region radius
    // 0.5 sqrt(area of the region), which is also returned (0 without border).
    static float ExtractRegionBorder(const CObjTriMesh& crown, int region, int mask, const float* centre,
                                     CObjPtCloud& border);

    // The drag records (appended) of the vertices of a cusp: w = 0.5 S(d / 2.5) with d the
    // distance to the cusp's border within 2.5 mm, 0.5 farther away.
    static void BuildCuspRecords(const CObjTriMesh& crown, int cusp, const float* centre, CObjPtCloud& records);
    // The drag records of the vertices of a part (code 2 .. 16), weighted by PartWeight with
    // the falloff 4 mm around the grab point centre.
    static void BuildPartRecords(const CObjTriMesh& crown, int part, const float* centre, CObjPtCloud& records);
    // The drag records of every labelled vertex (state above 1): w = 0.5 S(d / 5) with d the
    // distance to the nearest point of the fixed cloud within 5 mm, 0.5 farther away. The
    // cloud's grid (3 x its average point distance) is built when it has none.
    static void BuildCompleteRecords(const CObjTriMesh& crown, CObjPtCloud& fixed, CObjPtCloud& records);
    // The weight of a part vertex: S(d / falloff) by its distance to the border (1 when no
    // border point is that near) times S(1 - |p - centre| / radius) times 0.5. A region without
    // border has no radius: the grab-point factor is then 1.
    static float PartWeight(const CQNLPt& p, const CObjPtCloud& border, float falloff, const float* centre,
                            float radius);

    // Every recorded vertex at its record position + w x displacement; normals recomputed,
    // search grid dropped, centre marked stale.
    static void ApplyDeformation(CObjTriMesh& crown, const CObjPtCloud& records, const float* displacement);

    // out = copy of the source without the triangles none of whose corners is labelled
    // (state above 1).
    static void KeepLabelledTriangles(const CObjTriMesh& source, CObjTriMesh& out);

    // ---- Snapshot history -------------------------------------------------------------------------
    // position is the number of snapshots up to the shown one (the shown one is snapshot
    // position - 1). Undo is possible from position 2, Redo below the number of snapshots.

    // Drops the snapshots after the shown one, appends a copy of the crown and shows it.
    static void PushSnapshot(std::vector<CObjTriMesh>& history, int& position, const CObjTriMesh& crown);
    // The crown becomes the snapshot before / after the shown one, with a search grid at its
    // average edge length; false (nothing changed) when there is none.
    static bool StepBack(const std::vector<CObjTriMesh>& history, int& position, CObjTriMesh& crown);
    static bool StepForward(const std::vector<CObjTriMesh>& history, int& position, CObjTriMesh& crown);
    static bool CanStepBack(const std::vector<CObjTriMesh>& history, int position) { return position >= 2; }
    static bool CanStepForward(const std::vector<CObjTriMesh>& history, int position)
    {
        return position < static_cast<int>(history.size());
    }
};
