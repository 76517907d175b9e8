#pragma once
// Mending a coping mesh that crosses itself (a coping that crosses itself cannot be milled or
// printed): the crossing area smoothed on the surface, or cut out and refilled, as Repair
// Intersections does; the moves that made it cross taken back; a ragged margin evened.

class CObjTriMesh;

namespace vorlo {

// Where the mesh crosses itself, the crossing area smoothed on the surface or cut out and
// refilled (CVorlo_GlueTool::RefillSelfIntersections). The mesh is kept as it was when the
// mend leaves a crossing, opens the mesh elsewhere (more open edges than before) or leaves an
// edge with more than two triangles or two turned the same way. True when the mesh is free of
// crossings afterwards.
bool MendSelfCrossings(CObjTriMesh& mesh);

// Where moving the mesh's vertices (from where they are in before, a mesh of the same points
// and triangles) made it cross itself, the vertices round the crossings go back to where they
// were, in rounds that widen the area, until it crosses itself no more. Returns the crossings
// left, or -1 when the meshes differ in their points.
int UndoCrossingMoves(CObjTriMesh& mesh, const CObjTriMesh& before);

// The vertices go from where they are towards where they are in target (a mesh of the same
// points and triangles), in steps of an eighth of the way, all together; a vertex's step is
// taken back where the mesh crosses itself round it, and the vertex tries again with the next
// step while its neighbours move on. A vertex left short goes on with the neighbours that do
// not move and lie nearer to it than the way it has left (a tight cluster its steps would turn
// its fan over; not the border's) carried along by its steps. The mesh crosses itself no more
// than it did. What the undoing of moves that folded the mesh takes back all at once comes back
// this way as far as each vertex can go. Returns the vertices moved, or -1 when the meshes
// differ in their points; a mesh already at its target is not tested (0). Normals and box leave
// up to date.
int RedoMovesUncrossed(CObjTriMesh& mesh, const CObjTriMesh& target);

// Evens a ragged border of the mesh (the staircase a clipped offset shell leaves at the
// margin): the ears (triangles with two border edges) are cut off, and each border vertex is
// moved, in passes, halfway to the middle of its two border neighbours. A shape marched to a
// ragged border folds where its rings follow the steps. Returns the border vertices moved.
int EvenBorder(CObjTriMesh& mesh, int passes);

// The open shape mesh (a pole and R - 1 rings of M points, the grid size word M + (R << 16))
// without its last rings, the margin ring among them: the layers of a coping meet at the margin,
// where the outer layer's last rings run along the inner layer's and the band glued between
// their margins crosses them. Nothing changes when the mesh is no open shape mesh or would keep
// fewer than three rings. Returns the rings dropped.
int DropMarginRings(CObjTriMesh& shape, int rings);

} // namespace vorlo
