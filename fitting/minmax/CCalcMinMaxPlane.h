#pragma once
// Min/max plane: the Chebyshev plane (middle plane of the thinnest slab that holds all
// points) or, for the tangential type, the slab's two faces. The plane is the working xy plane
// of the fit frame; the program steps phiX, phiY (small rotations about the working x and y
// axes) and cZ (a shift along the working z axis) are folded into the frame after each step.
// Element values: normal N (0-2), plane point C (3-5).

#include "fitting/minmax/CQNLMinMaxFitBase.h"

class CCalcMinMaxPlane : public CQNLMinMaxFitBase {
public:
    CCalcMinMaxPlane();
    ~CCalcMinMaxPlane() override = default;

    // Every point gives a row.
    float DegenerateLimit() override { return -1.0f; }
    int UpdateObjective(CObjPtCloud* cloud, double& objective, const std::vector<double>& solution, int type) override;
    int SetupParameters(const float* position, const float* direction1, const float* direction2, float radius,
                        float halfAngle, const int* modes, int type) override;
    // Normal into direction 1; the projected centre of the points (type 0) or the first face
    // point (type 3) into position, the second face point into position 2.
    void StoreResult(CObjPtCloud* cloud, int type, float* position, float* position2, float* direction1,
                     float* direction2, float* radius, float* halfAngle, float* extra) override;
    int CalcInitialValues(CObjPtCloud* cloud) override;
    int CheckPoints(CObjPtCloud* cloud) override { return CheckNotCollinear(cloud); }
    // Moves every point by its probe radius against the plane normal.
    void CompensateProbeRadius(CObjPtCloud* source, CObjPtCloud* destination) override;
    int DistanceGradient(const float* point, std::vector<float>& row) override;
    float SignedDistance(const float* point, float* foot) override;
    // "Chebyshev plane", or "Tangential plane 1" and "Tangential plane 2".
    int CreateResultObject(CQNLObject* source, int type) override;

    // Point of the second tangential plane.
    float m_C2[3] = {0, 0, 0};

private:
    // Frame of the start plane through P0 with normal n (given values replace fitted ones).
    void SetStartFrame(float* P0, float* n);
};
