#pragma once
// Hole filling of an imported or prepared scan: the holes are found smallest enclosed area
// first and filled one by one, all of them or all but the largest (the open base of a stone
// model stays open); a mesh with vertex colours gets them back from its vertices before the
// filling.

class CObjTriMesh;

// Returns the number of holes found; filled receives the number filled successfully.
// localFairing smooths each patch locally instead of the global fairing.
int QnlFillScanHoles(CObjTriMesh* mesh, bool localFairing, bool keepLargestOpen, int& filled);
