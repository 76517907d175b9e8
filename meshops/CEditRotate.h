#pragma once
// Turning of point sets about an axis given by two points A and B: right-handedly by the angle
// (degrees) about the axis through B with direction A - B. Positions and normals turn; colours
// and states stay. Every operation returns 0, or -1 with nothing changed when A and B coincide.

#include "core/model/CQNLBase.h"

class CObjPointCloud;
class CObjPtCloud;
class CObjTriMesh;
struct CQNLPt;

class CEditRotate : public CQNLBase {
public:
    // Turns the indexed cloud's points in place; its box is recomputed and its grids dropped.
    int RotatePointCloud(CObjPointCloud* cloud, const float* A, const float* B, float angle);
    // Appends the turned points of the source behind what the output holds and recomputes the
    // output's box.
    int RotatePolyline(const CObjPtCloud* source, CObjPtCloud* output, const float* A, const float* B, float angle);
    // The output (another mesh) becomes the source turned: the same triangles and vertex order,
    // its average edge length (the source's, computed there too when unknown), new edge list
    // and normals.
    int RotateMesh(CObjTriMesh* source, CObjTriMesh* output, const float* A, const float* B, float angle);

private:
    // R and t of the turn; false when A and B coincide.
    bool Rotation(const float* A, const float* B, float angle, float* R, float* t) const;
    // The point turned: R p + t and R n, colour and state kept.
    static CQNLPt Turn(const CQNLPt& p, const float* R, const float* t);
};
