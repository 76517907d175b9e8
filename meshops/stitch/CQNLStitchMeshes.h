#pragma once
// Stitching two open meshes into one: a copy of the second mesh and the first mesh, their
// longest borders joined by a strip. Two offset surfaces of one patch so become one closed
// shell (a slab). Callers construct one on the stack.

#include <vector>

#include "core/CQNLBase.h"

class CObjTriMesh;

class CQNLStitchMeshes : public CQNLBase {
public:
    CQNLStitchMeshes() = default;
    ~CQNLStitchMeshes() override = default;

    // The result (may be a or b) becomes b (turned over when flip is set) and a, their longest
    // borders joined by a straight strip (connection type 1; the only one built here; the
    // reinforcement is not used by it), oriented consistently and outwards. 0, or -1 when a
    // mesh has no border, the type is not 1 or the strip cannot be built (result untouched).
    int Stitch(CObjTriMesh* a, CObjTriMesh* b, CObjTriMesh* result, int flip, float reinforcement, int type);
    // b becomes b and a joined by the straight strip between their longest borders (the two
    // borders are first made to run the same way), oriented consistently and, when closed,
    // outwards. 0, or -1 (b untouched) when either mesh has no border or the strip fails.
    int ConnectLongestBorders(CObjTriMesh* a, CObjTriMesh* b);
    // Places the inner vertices (state -1) of a strip welded into the mesh: with the strip's
    // rim vertices and every other vertex fixed, each inner vertex moves to the mean of its
    // neighbours, 20 sweeps, so the strip bends smoothly into both meshes.
    void FillTransition(CObjTriMesh* mesh, const std::vector<int>& inner);

    // Appends a strip to the target: strip vertices with a negative state become new vertices,
    // the others are the target's vertices of that index; the triangles follow, turned over as
    // a whole when they run with the target along the shared border. Box, edges and normals
    // are rebuilt. -1 (target unchanged) when a state names a vertex the target does not have.
    // Fills added (when given) with the indices of the new vertices.
    static int WeldStrip(CObjTriMesh* strip, CObjTriMesh* target, std::vector<int>* added = nullptr);

    // With fair transition set the connecting strip is refined to 1.3 x the meshes' mean edge
    // length and its new vertices placed by FillTransition.
    unsigned char m_bFairTransition = 0;
};
