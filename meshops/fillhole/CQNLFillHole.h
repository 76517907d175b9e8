#pragma once
// Automatic hole filling. The holes of a mesh (its boundary loops, without the outlines of
// free triangles and free triangle pairs) up to a size are closed in parallel, one patch per
// hole: the minimum-weight triangulation of the boundary, refined to the host's edge length,
// its new points smoothed (flat surroundings) or faired. The patches are appended to the host
// in hole order, so the result does not depend on the thread count. The hole list, the patch
// appending and the fairing are those of the one-hole filler this class extends.

#include "meshops/fillhole/CQNLFillHole2.h"

class CQNLObject;

class CQNLFillHole : public CQNLFillHole2 {
public:
    // Boundaries this long stay open in the parallel filling.
    static constexpr int kMaxParallelBoundaryPoints = 500;

    CQNLFillHole() = default;
    ~CQNLFillHole() override = default;

    // dst becomes a copy of src (in place when they are the same) with every hole up to
    // maxSize filled: by area in mm² when sizeIsArea, else by border length in mm; a negative
    // maxSize means no limit. 0 (also when nothing was filled), -2 cancelled, -1 failed. A
    // filled dst gets its box, edge list and triangle and vertex normals updated (its crease
    // data is left to the next drawing); an unfilled one is left as it came.
    int FillHoles(CObjTriMesh* src, CObjTriMesh* dst, bool sizeIsArea, float maxSize, bool progress);

    // Lists the holes of mesh of a size up to maxSize (negative: any), smallest first; boundary
    // points carry their host triangle's normal. Returns the number listed.
    using CQNLFillHole2::FindHoles;
    int FindHoles(CObjTriMesh* mesh, float maxSize, bool sizeIsArea);
    // Fills mesh in place without a size limit, but only holes of which fewer than half the
    // boundary points lie on vertices with a negative state (borders the caller marked to stay
    // open). Single vertex connections are cleared first; holes the clearing after the filling
    // opens are filled once more. 0, -2 cancelled, -1 failed.
    int FillHolesInPlace(CObjTriMesh* mesh);
    // Lists, in loop order and unmeasured (size -1), the holes of mesh that lie on fewer than
    // half marked (negative state) vertices; boundary points carry their host triangle's normal.
    int FindUnmarkedHoles(CObjTriMesh* mesh);
    // Builds the patch of every listed hole without one and with fewer than 500 boundary
    // points, largest first, on all threads; merge 1 appends them to the host in list order.
    // built receives the number of patches. 0, -2 cancelled, -1 failed.
    int FillHolesParallel(int& built, int merge);
    // Triangulates the boundary into patch (minimum-weight, mode 7), drops triangles whose
    // corners fall on fewer than three host vertices, refines and fairs. 0 or -1.
    int BuildPatch(CObjPtCloud* boundary, CObjTriMesh* patch);

    // Framework command "Fill Holes" (33279) on the selected meshes (commands/meshops/).
    void FillHolesCommand(const std::vector<CQNLObject*>& selection);

    // Empties the hole list, takes mesh as host (its edge list built) and returns its boundary
    // loops (none for a null mesh); the caller owns them.
    std::vector<CObjPtCloud*> TakeHost(CObjTriMesh* mesh);
    // Boundary point normals := the normal of the host triangle of their edge id.
    void SetHostNormals(CObjPtCloud* boundary);

    // Handed to each hole's triangulation as its progress switch.
    bool m_bTriangulationProgress = false;
};
