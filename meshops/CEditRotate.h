#pragma once
// Turning of point sets about an axis given by two points.

#include "core/model/CQNLBase.h"

class CObjPtCloud;

class CEditRotate : public CQNLBase {
public:
    // Appends to the output one fresh record (normal 0, colour 0xC0C0C0, mark 0) per point of
    // the source, turned right-handedly by the angle (degrees) about the axis through B with
    // direction A - B, and recomputes the output's box. 0, or -1 (nothing appended) when A and B
    // coincide.
    int RotatePolyline(const CObjPtCloud* source, CObjPtCloud* output, const float* A, const float* B, float angle);
};
