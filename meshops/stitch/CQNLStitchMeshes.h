#pragma once
// Stitching two open meshes into one: a copy of the second mesh and the first mesh, their
// longest borders joined by a strip. Two offset surfaces of one patch so become one closed
// shell (a slab). Callers construct one on the stack.
//
// ConnectBorders joins two given border loops: the attached mesh a is appended to the receiving
// mesh b turned over (its vertices behind b's), and a strip between the loops closes the gap.
// Border polylines carry the edge reference 3 t + k of their vertex in each point's state.

#include "core/CQNLBase.h"

class CObjPtCloud;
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

    // Appends a (turned over) and the strip between border loop borderA of a and borderB of b
    // to b. The loops' point states are rewritten to merged vertex indices. 0, or -1 with b
    // unchanged when the strip cannot be built.
    int ConnectBorders(CObjTriMesh* a, CObjTriMesh* b, CObjPtCloud* borderA, CObjPtCloud* borderB);
    // The strip between two closed loops whose point states are merged vertex indices, turned
    // over and, with the refine flag, refined to 1.3 x the spacing and smoothed on itself (its
    // added points carry state -1). 0 or -1.
    int BuildStrip(CObjPtCloud* line1, CObjPtCloud* line2, CObjTriMesh* strip);
    // Appends a turned over and then the strip (its points of negative state as new vertices,
    // the others by their state) to b; the flip flag turns b over afterwards.
    void MergeIntoMesh(CObjTriMesh* a, CObjTriMesh* b, CObjTriMesh* strip);

    // Strips are refined and smoothed (1 after construction).
    unsigned char m_bRefineStrip = 1;
    // The merged result is turned over at the end.
    int m_nFlip = 0;
    // Average edge length of the attached mesh, taken by each entry.
    float m_fSpacing = 0.0f;
};
