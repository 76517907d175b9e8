#pragma once
// Makes sure the mesh has its average edge length and a triangle search grid with cubes of 3
// times that length (the box computed first when there was no grid). Run it before threads read
// the mesh: afterwards the nearest-surface queries only read it.

class CObjTriMesh;

void QnlPrepareModelGrid(CObjTriMesh* mesh);
