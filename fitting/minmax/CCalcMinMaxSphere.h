#pragma once
// Min/max sphere: Chebyshev, circumscribing or inscribing sphere on (cx, cy, cz, r) in world
// coordinates. The covered cap for the enclosing types is measured with a nested Chebyshev
// plane through the points projected onto the sphere; caps from 100 degrees on are accepted.
// Element values: centre C (0-2), radius R (3).

#include "fitting/CCalcFitSphere.h"
#include "fitting/minmax/CQNLMinMaxFitBase.h"

class CCalcMinMaxSphere : public CQNLMinMaxFitBase {
public:
    CCalcMinMaxSphere();
    ~CCalcMinMaxSphere() override = default;

    float DegenerateLimit() override;
    // first = half opening angle of the cap the points cover (90 degrees for a hemisphere),
    // second = the sector they cover about the cap's axis; -1 when the nested plane fails.
    int CalcSectorAngles(CObjPtCloud* cloud, double& first, double& second) override;
    // -2 below 100 degrees (limit taken with the float pi).
    int CheckSectorAngle(double angle) override;
    int SetupParameters(const float* position, const float* direction1, const float* direction2, float radius,
                        float halfAngle, const int* modes, int type) override;
    void StoreResult(CObjPtCloud* cloud, int type, float* position, float* position2, float* direction1,
                     float* direction2, float* radius, float* halfAngle, float* extra) override;
    int CalcInitialValues(CObjPtCloud* cloud) override;
    // At most 3 points -1; identical, collinear or coplanar points -2.
    int CheckPoints(CObjPtCloud* cloud) override;
    // Moves every point by its probe radius away from the current centre.
    void CompensateProbeRadius(CObjPtCloud* source, CObjPtCloud* destination) override;
    int DistanceGradient(const float* point, std::vector<float>& row) override;
    float SignedDistance(const float* point, float* foot) override;
    // "Chebyshev sphere", "Circumscribing sphere" or "Inscribing sphere".
    int CreateResultObject(CQNLObject* source, int type) override;

    CCalcFitSphere m_FitSphere;
};
