#pragma once
// Helpers of the crown operations that join a mesh to a line along its border: the border with
// vertex indices in its states, the strip to a line whose points are new (state -1) and its
// welding into the mesh.

class CObjPtCloud;
class CObjTriMesh;

// The mesh's longest border with every point's state turned from the corner id (3 x triangle +
// corner) into the vertex index. 0, or -1 when the mesh has no border.
int LongestBorderVertices(CObjTriMesh* mesh, CObjPtCloud* border);
// Every point state set to -1 (points that become new vertices).
void MarkNewPoints(CObjPtCloud* line);
// The strip between two closed lines into the strip mesh (emptied first), unrefined, its points
// copying the line points with their states (the stitcher's strip). 0 / -1.
int StripBetween(CObjPtCloud* a, CObjPtCloud* b, CObjTriMesh* strip);
// Appends the strip to the target: strip points with a negative state become new vertices, the
// others stand for the target's vertex of that index. The strip is turned over first when it
// runs with the target along their shared edges. Box, edges and normals of the target are
// rebuilt. -1 (target unchanged) when a state names a vertex the target does not have.
int WeldStrip(CObjTriMesh* strip, CObjTriMesh* target);
// The closed line resampled at the spacing into out (emptied first), running counter-clockwise
// seen from +Z: a clockwise line is turned before it is resampled, so that a line and its
// reverse give the same points. -1 (out empty) for a line of fewer than three points, which
// encloses nothing.
int ResampleCounterClockwise(const CObjPtCloud* line, float spacing, CObjPtCloud* out);
// Splits the mesh along the closed line into the part it encloses and the rest. 0 / -1.
int SplitCrownAlong(CObjTriMesh* mesh, CObjPtCloud* line, CObjTriMesh* inside, CObjTriMesh* outside);
