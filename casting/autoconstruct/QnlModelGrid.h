#pragma once
// Makes sure the mesh has its average edge length and a triangle search grid with cubes of 3
// times that length (the box computed first when there was no grid). Run it before threads read
// the mesh: afterwards the nearest-surface queries only read it.

class CObjTriMesh;

void QnlPrepareModelGrid(CObjTriMesh* mesh);
// QnlPrepareModelGrid, then the edge topology and the longest edge length: everything the
// element builders would otherwise build on demand on the model they share (the projections of
// their borders and the smoothing of their curves). Afterwards they only read it, so several
// may run on it at once; building any of it on one thread while another reads it frees memory
// under the reader.
void QnlPrepareSharedModel(CObjTriMesh* mesh);
