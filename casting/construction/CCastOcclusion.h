#pragma once
// The distance of a construction element to the antagonist, as the element dialogs show it:
// one value per element vertex in its state, in micrometres (or in its value list, in mm),
// measured straight down (-z) to the antagonist where three rays (straight down and tilted
// 26.6 degrees towards +y and +x) all reach it.

class CObjTriMesh;

class CCastOcclusion {
public:
    // A vertex none of whose distance could be measured: one of its rays missed the antagonist.
    // Drawn and read as "no distance", never as contact.
    static constexpr int kNoDistance = -1;

    // Every vertex state of the element: 0 for a vertex below the antagonist's lowest point;
    // int(distance x 1000) along (0, 0, -1) when all three rays hit; kNoDistance when one
    // misses. The antagonist's search grid (cell = its average edge length) is built when it
    // has none. One parallel loop; the result does not depend on the thread count.
    static void ComputeDistances(CObjTriMesh& element, CObjTriMesh& antagonist);
    // The same distances in mm in the element's per-vertex value list (made as long as its
    // vertex list), 0 where no distance was measured; the vertex states are not touched. The
    // crown wizard colours these (display flag 32).
    static void ComputeDistanceValues(CObjTriMesh& element, CObjTriMesh& antagonist);
    // The mean value of the triangle's three corners (mm; a missing value counts 0); -1 for an
    // index outside the mesh.
    static float TriangleValue(const CObjTriMesh& element, int triangle);
    // The antagonist's display at step n of the Enter cycle (n modulo 5): 0 hidden; 1, 2, 3
    // shown transparent with transparency 0.75, 0.5, 0.25; 4 shown opaque (Gouraud).
    static void ShowAntagonistStep(CObjTriMesh& antagonist, int step);
    // The distance (mm) shown for a hit on the triangle: the mean of its vertex states / 1000;
    // -1 when a corner has no distance.
    static float TriangleDistance(const CObjTriMesh& element, int triangle);
};
