#pragma once
// Vertex states carried from one mesh to another that shares (some of) its vertex positions:
// each target vertex takes the state of the nearest source vertex within a radius.

class CObjTriMesh;

// Each target vertex takes the state (and, with withColours, the colour) of the nearest source
// vertex within the radius (negative: 3 x the source vertices' average distance), else the
// state missing. The source vertices' neighbour grid has cubes of 3 x their average distance.
void TransferVertexStates(CObjTriMesh* source, CObjTriMesh* target, float radius, int missing, bool withColours);
