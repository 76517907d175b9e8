#pragma once
// Min/max circle in space: Chebyshev (smallest largest radial deviation), circumscribing
// (smallest circle around all points) or inscribing (largest circle inside all points). The
// points are first brought into the circle's plane (the least-squares plane of the cloud, or
// the plane through the first point with a fixed normal); the fit runs in 2-D there on
// (cx, cy, r). Element values: normal D (0-2), centre C (3-5), radius R (6).

#include "fitting/minmax/CQNLMinMaxFitBase.h"

class CCalcMinMaxCircle : public CQNLMinMaxFitBase {
public:
    CCalcMinMaxCircle();
    ~CCalcMinMaxCircle() override = default;

    CObjPtCloud* PrepareCloud(CObjPtCloud* copy, CObjPtCloud* scratch) override;
    // (0.001 r)^2: a point that near the centre gives no row.
    float DegenerateLimit() override;
    // The sector the points cover about the current centre.
    int CalcSectorAngles(CObjPtCloud* cloud, double& first, double& second) override;
    // A marker circle of the current parameters in the active view.
    void ShowIntermediate() override;
    int SetupParameters(const float* position, const float* direction1, const float* direction2, float radius,
                        float halfAngle, const int* modes, int type) override;
    void StoreResult(CObjPtCloud* cloud, int type, float* position, float* position2, float* direction1,
                     float* direction2, float* radius, float* halfAngle, float* extra) override;
    int CalcInitialValues(CObjPtCloud* cloud) override;
    // At most 2 points -1; identical or collinear points -2.
    int CheckPoints(CObjPtCloud* cloud) override;
    // Moves every point by its probe radius away from the current centre in the plane (along
    // x for a point at the centre).
    void CompensateProbeRadius(CObjPtCloud* source, CObjPtCloud* destination) override;
    int DistanceGradient(const float* point, std::vector<float>& row) override;
    float SignedDistance(const float* point, float* foot) override;
    // "Chebyshev circle", "Circumscribing circle" or "Inscribing circle".
    int CreateResultObject(CQNLObject* source, int type) override;

    // The plane frame: working point = R p + t.
    float m_PlaneRotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float m_PlaneTranslation[3] = {0, 0, 0};

private:
    // World centre of the current parameters.
    void WorldCentre(float* out) const;
};
