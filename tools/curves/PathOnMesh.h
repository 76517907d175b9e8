#pragma once
// Helpers of the tools that trace a line over a mesh with the vertex path search: finding the
// point a given arc length before a polyline's end, smoothing a traced path, laying a path on
// the mesh and the colour of the mesh at a point.

class CObjPtCloud;
class CObjTriMesh;

// The point lying the arc length s before the polyline's end and the index k of the segment
// (from point k to k + 1) it lies on: 0, or -1 for fewer than 2 points or a polyline not
// longer than s.
int QnlFindPointBeforeEnd(const CObjPtCloud& polyline, float s, int& index, float* point);
// The smoothing of a traced path: a median pass (half window 1, once), then five mean passes
// (half window 2) with the limit (-1 none); both open.
void QnlSmoothTracedPath(CObjPtCloud* path, float meanLimit);
// Moves every point with a mesh triangle within 0.5 mm onto its closest mesh point; the others
// stay. The mesh's search grid must exist.
void QnlLayPathOnMesh(const CObjTriMesh& mesh, CObjPtCloud* path);
// The barycentric blend of the vertex colours of the triangle at the point, as the bytes blue,
// green, red.
void QnlColorAtPoint(const CObjTriMesh& mesh, int triangle, const float* point, unsigned char bgr[3]);
