#pragma once
// Vertex colours carried over from the vertices a mesh had before an operation that moved or
// added vertices (hole filling): each vertex takes the colour of the nearest old vertex.

#include <vector>

#include "core/model/CQNLPt.h"

class CObjPtCloud;
class CObjTriMesh;

// Every vertex of the mesh takes the colour (0x00RRGGBB) of the nearest point of the list
// within radius, or the per-channel integer mean colour of the list when none is that near.
// The list's neighbour grid uses cubes of three times its average point distance. An empty
// list or a null argument changes nothing.
void TransferVertexColours(CObjTriMesh* mesh, CObjPtCloud* list, float radius);
// The same for any list of points (the samples of a surface).
void TransferPointColours(std::vector<CQNLPt>& points, CObjPtCloud* list, float radius);
