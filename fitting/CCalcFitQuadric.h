#pragma once
// Quadric height patch helper: the height function and the display points of a patch given by
// its owner's centre, normal, extents and five coefficients. The calculator keeps pointers to
// the owner's floats and releases nothing.

#include "core/model/CQNLBase.h"

class CObjPointCloud;

class CCalcFitQuadric : public CQNLBase {
public:
    // centre (3), normal (3), extents (2: x, y) and coefficients (5) of the owner.
    CCalcFitQuadric(float* centre, float* normal, float* extents, float* coefficients);
    ~CCalcFitQuadric() override = default;

    // h(x, y) = c0 x^2 + c1 x y + c2 y^2 + c3 x + c4 y in the patch's local frame.
    float EvaluateHeight(float x, float y) const;
    // Empties the cloud, then for i = 0 .. nx-1 (outer) and j = 0 .. ny-1 (inner) appends
    // centre + x u + y v + h(x, y) w with x = ex / (nx - 1) i - ex / 2 and y likewise; u, v, w
    // the frame of the normal. A count below 2 puts its single sample at the middle.
    void MakeDisplayPoints(int nx, int ny, CObjPointCloud* cloud) const;

private:
    float* m_pCentre;
    float* m_pNormal;
    float* m_pExtents;
    float* m_pCoefficients;
};
