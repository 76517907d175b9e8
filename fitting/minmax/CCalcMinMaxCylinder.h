#pragma once
// Min/max cylinder: Chebyshev (smallest largest radial deviation), circumscribing (thinnest
// cylinder holding all points) or inscribing (thickest cylinder with no point inside). The axis
// is the working z axis of the fit frame, stepped by phiX, phiY, cX, cY; the radius r is a true
// parameter. Start values come from circles of the points seen along a direction: the given
// one or the best of a grid over a hemisphere. Element values: direction D (0-2), axis point B
// at the lowest height of the points (3-5), radius R (6).

#include "fitting/minmax/CQNLMinMaxAxisFit.h"

class CCalcMinMaxCylinder : public CQNLMinMaxAxisFit {
public:
    CCalcMinMaxCylinder();
    ~CCalcMinMaxCylinder() override = default;

    // (0.001 r)^2.
    float DegenerateLimit() override;
    int UpdateObjective(CObjPtCloud* cloud, double& objective, const std::vector<double>& solution, int type) override;
    // Logs the largest outer and inner distance of the caller's points from the result.
    void FinalCheck(CObjPtCloud* input) override;
    // The working cloud and the world origin as view markers.
    void ShowWorkCloud(CObjPtCloud* cloud) override;
    int SetupParameters(const float* position, const float* direction1, const float* direction2, float radius,
                        float halfAngle, const int* modes, int type) override;
    // Base point into position, D into direction 1, R into radius, the covered length into extra.
    void StoreResult(CObjPtCloud* cloud, int type, float* position, float* position2, float* direction1,
                     float* direction2, float* radius, float* halfAngle, float* extra) override;
    int CalcInitialValues(CObjPtCloud* cloud) override;
    // Fewer than 5 points -1; identical, collinear or coplanar points -2.
    int CheckPoints(CObjPtCloud* cloud) override;
    int DistanceGradient(const float* point, std::vector<float>& row) override;
    float SignedDistance(const float* point, float* foot) override;
    // "Chebyshev cylinder", "Circumscribing cylinder" or "Inscribing cylinder".
    int CreateResultObject(CQNLObject* source, int type) override;

    // Circle of the points seen along the unit direction: axis point (world) and radius; -1
    // when the circle fit fails.
    int FitProjectedCircle(CObjPtCloud* cloud, const float* direction, float* axisPoint, float& radius);
    // The candidate direction of a hemisphere grid (angular step in radians) whose projected
    // circle fits the points best; -1 when no candidate gives a circle.
    int SearchAxisDirection(CObjPtCloud* cloud, float step, float* direction, float* axisPoint, float& radius);

    CObjPtCloud m_Scratch;
    // Axis point at the largest height of the points (world).
    float m_T[3] = {0, 0, 0};
};

// Candidate directions of the hemisphere grid with the angular step x: rings of polar angle
// k x up to x / 2 + pi / 2, each with about sin(theta) 2 pi / x azimuths.
void MinMaxHemisphereDirections(float step, std::vector<float>& directions);
