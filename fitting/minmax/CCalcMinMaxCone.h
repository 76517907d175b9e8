#pragma once
// Min/max cone. The Chebyshev cone (type 0) minimises the largest absolute deviation over the
// axis, the apex (or the radius at working height 0) and the half angle A. The circumscribing
// (1) and inscribing (2) cones are the narrowest cone holding all points and the widest one
// with all points outside, about a fixed apex; their own programs step only the two axis
// rotations about the apex and A. In working coordinates (a, b, z) the cone opens towards +z
// with radius I + z tan A (I the fifth parameter r with a free apex, 0 with a fixed apex at
// the frame origin). Start values come from "Gaussian cones": a circle of the points seen along
// a direction gives the axis, a line through their (radius, height) profile gives A and the
// apex. Element values: direction D (0-2), apex B (3-5), half angle (6).

#include "fitting/minmax/CQNLMinMaxAxisFit.h"

class CCalcMinMaxCone : public CQNLMinMaxAxisFit {
public:
    // Valid half angles (radians), inclusive.
    static constexpr double kMinHalfAngle = 0.01;
    static constexpr double kMaxHalfAngle = 1.560796370729804;

    CCalcMinMaxCone();
    ~CCalcMinMaxCone() override = default;

    float DegenerateLimit() override;
    // The half angle keeps within its valid range; the radius at working height 0 from 0 up.
    void ParameterLimits(int parameter, double& lower, double& upper) const override;
    // Steps of the Chebyshev program; -1 when the half angle leaves its limits.
    int UpdateObjective(CObjPtCloud* cloud, double& objective, const std::vector<double>& solution, int type) override;
    int SetupParameters(const float* position, const float* direction1, const float* direction2, float radius,
                        float halfAngle, const int* modes, int type) override;
    // Apex into position, top point into position 2, D into direction 1, A into half angle,
    // the covered length into extra.
    void StoreResult(CObjPtCloud* cloud, int type, float* position, float* position2, float* direction1,
                     float* direction2, float* radius, float* halfAngle, float* extra) override;
    int CalcInitialValues(CObjPtCloud* cloud) override;
    // Fewer than 6 points -1; identical, collinear or coplanar points -2.
    int CheckPoints(CObjPtCloud* cloud) override;
    // Moves every point by its probe radius along the cone normal through it.
    void CompensateProbeRadius(CObjPtCloud* source, CObjPtCloud* destination) override;
    int DistanceGradient(const float* point, std::vector<float>& row) override;
    // Distance along the cone normal; with a foot vector asked for, a point beyond the apex
    // reports its (positive) distance from the apex.
    float SignedDistance(const float* point, float* foot) override;
    // The programs of the circumscribing and inscribing cones about the fixed apex.
    int Fit(CObjPtCloud* cloud, int type) override;
    // "Chebyshev cone", "Circumscribing cone" or "Inscribing cone".
    int CreateResultObject(CQNLObject* source, int type) override;

    // One Gaussian cone for the direction u (reversed when the cone opens the other way; for a
    // search candidate with a fixed apex re-aimed through it): axis point at working height 0,
    // radius there, half angle and the mean deviation of the points; 0 or -1.
    int EstimateCone(CObjPtCloud* cloud, bool given, float* u, bool fixed, const float* P, float* axisPoint,
                     float& r0, float& A, float& mean);
    // The best Gaussian cone over the hemisphere grid of directions; 0 or -1.
    int SearchConeDirection(CObjPtCloud* cloud, float step, bool fixed, const float* P, float* axisPoint,
                            float* direction, float& r0, float& A);
    // The half angle about the apex the points determine (largest for type 1, smallest
    // otherwise) over the points above the apex; -1 when none counts.
    float CalcConeAngle(CObjPtCloud* cloud, int type);
    // Turns the axis about the apex by the program's steps and takes the half angle the points
    // then give; -1 outside the half-angle limits.
    int UpdateApexObjective(CObjPtCloud* cloud, double& objective, const std::vector<double>& solution, int type);

    CObjPtCloud m_Scratch;
    float m_T[3] = {0, 0, 0};

private:
    bool ApexFixed() const;
    // Radius at working height 0: r with a free apex, 0 with a fixed one.
    float HeightZeroRadius() const;
    // Working-frame estimate E of a direction through the cloud's centre: rotation and
    // translation, the circle centre c (E) and its world point W; -1 when the circle fails.
    int DirectionFrame(CObjPtCloud* cloud, const float* u, float* R, float* t, float* c, float* W);
    // Axis origin O and the fifth parameter from an estimate (steps 5 to 7 of the start).
    void ApplyEstimate(const float* u, const float* P, const float* axisPoint, float r0, float A);
};
