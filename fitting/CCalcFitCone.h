#pragma once
// Cone fitting; here only the display points of a cone (two rings of points around its axis),
// which the cone object uses for its bounding box.

#include "core/model/CQNLBase.h"

class CObjPointCloud;

class CCalcFitCone : public CQNLBase {
public:
    CCalcFitCone() = default;
    ~CCalcFitCone() override = default;

    // Appends, for i = 0 .. count-1 and t = i 2 pi / count, the base-ring point base + rb cos t u
    // + rb sin t v and then the top-ring point top + rt cos t u + rt sin t v, with u, v of the
    // frame of top - base (CFitMath::RotationToDirection; x and y for a zero axis).
    void MakeDisplayPoints(int count, const float* base, const float* top, float baseRadius,
                           float topRadius, CObjPointCloud* cloud) const;
};
