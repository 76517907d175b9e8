#pragma once
// Helpers of the crown operations that join a mesh to a line along its border: the border with
// vertex indices in its states and the strip to a line whose points are new (state -1), which
// CQNLStitchMeshes::WeldStrip then welds into the mesh.

class CObjPtCloud;
class CObjTriMesh;

// The mesh's longest border with every point's state turned from the corner id (3 x triangle +
// corner) into the vertex index. 0, or -1 when the mesh has no border.
int LongestBorderVertices(CObjTriMesh* mesh, CObjPtCloud* border);
// Every point state set to -1 (points that become new vertices).
void MarkNewPoints(CObjPtCloud* line);
// The strip between two closed lines into the strip mesh (emptied first): the second line is
// turned to run the way the first does, then the two are matched by parallel shift. 0 / -1.
int StripBetween(CObjPtCloud* a, CObjPtCloud* b, CObjTriMesh* strip);
// The closed line resampled at the spacing into out (emptied first), running counter-clockwise
// seen from +Z: a clockwise line is turned before it is resampled, so that a line and its
// reverse give the same points.
void ResampleCounterClockwise(const CObjPtCloud* line, float spacing, CObjPtCloud* out);
