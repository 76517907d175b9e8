#pragma once
// What the three axis shapes (3-D line, cylinder, cone) share: their axis is the working z
// axis of the fit frame, the programs step small rotations and shifts of it that each step
// folds into the frame (CQNLMinMaxFitBase::FoldIncrement), they work on samples of at most 500
// points, and the 3-D line and the cylinder compensate probe radii radially about the axis.

#include "fitting/minmax/CQNLMinMaxFitBase.h"

class CQNLMinMaxAxisFit : public CQNLMinMaxFitBase {
public:
    int MaxPoints() override { return 500; }
    // The sector the points cover about the working z axis (the second angle is not written).
    int CalcSectorAngles(CObjPtCloud* cloud, double& first, double& second) override
    {
        CalcSectorAngle(cloud, 0.0f, 0.0f, first);
        return 0;
    }
    // Moves every point by its probe radius away from the axis (towards it for a negative
    // radius); a point on the axis moves along a fixed perpendicular of the axis.
    void CompensateProbeRadius(CObjPtCloud* source, CObjPtCloud* destination) override;

protected:
    // The axis part of a gradient row (phiX, phiY, cX, cY) = (b z, -a z, -a, -b) / rho; -1 (no
    // row) within the degenerate limit.
    int AxisGradient(const float* point, std::vector<float>& row) const;
    // Smallest and largest working height of the cloud's points (0, 0 for an empty cloud).
    void HeightRange(CObjPtCloud* cloud, float& zMin, float& zMax) const;
    // Working coordinates (a, b, z) and the axis distance rho = sqrt(a^2 + b^2) of a point.
    float AxisDistance(const float* point, float* q) const;
    // Frame from an axis point and direction: the point to the origin, the direction onto +z.
    void SetAxisFrame(const float* point, const float* direction) { SetFrameFromDirection(point, direction); }
};
