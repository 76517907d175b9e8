#pragma once
// Re-meshing of the band of a mesh around its marked vertices (state 0 or more), as the
// Booleans and the casting merge do along their intersection curves: the two rings of
// triangles around the marked vertices are cut out, smoothed on their own surface, thinned by
// the tolerance reduction and put back: each border vertex of the reduced patch is welded to
// the nearest rim vertex within half the patch's longest edge, the other vertices are
// appended. What the welding leaves open is the caller's to close.

class CObjTriMesh;

class CQNLReduceBand {
public:
    // Re-meshes the band of mesh in place, reducing within the tolerance (mm). 0, also when
    // nothing is marked (the mesh is unchanged); -1 when the band has an edge of more than two
    // triangles or the reduction fails: the mesh keeps its points and triangles (its triangle
    // flags then hold the ring marks 0, 1, 2). Point states are overwritten; the triangle
    // counts of the band and of its reduced patch are returned for the caller's log line.
    int Reduce(CObjTriMesh* mesh, float tolerance, int& bandTriangles, int& reducedTriangles);
};
