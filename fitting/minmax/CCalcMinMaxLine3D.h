#pragma once
// Min/max 3-D line: the line in space whose largest point distance is smallest, the axis of
// the thinnest cylinder holding all points. Chebyshev type only. The program steps phiX, phiY,
// cX, cY of the axis frame. Element values: direction D (0-2), segment start B (3-5).

#include "fitting/minmax/CQNLMinMaxAxisFit.h"

class CCalcMinMaxLine3D : public CQNLMinMaxAxisFit {
public:
    CCalcMinMaxLine3D();
    ~CCalcMinMaxLine3D() override = default;

    float DegenerateLimit() override { return 1e-7f; }
    // A line covers no sector: nothing is written.
    int CalcSectorAngles(CObjPtCloud*, double&, double&) override { return 0; }
    int UpdateObjective(CObjPtCloud* cloud, double& objective, const std::vector<double>& solution, int type) override;
    int SetupParameters(const float* position, const float* direction1, const float* direction2, float radius,
                        float halfAngle, const int* modes, int type) override;
    // Segment start into position, D into direction 1, a perpendicular of it into direction 2,
    // the covered length into extra.
    void StoreResult(CObjPtCloud* cloud, int type, float* position, float* position2, float* direction1,
                     float* direction2, float* radius, float* halfAngle, float* extra) override;
    int CalcInitialValues(CObjPtCloud* cloud) override;
    // Fewer than 2 points -1; identical or coplanar points (collinear ones included) -2.
    int CheckPoints(CObjPtCloud* cloud) override;
    int DistanceGradient(const float* point, std::vector<float>& row) override;
    // The axis distance, never negative.
    float SignedDistance(const float* point, float* foot) override;
    // "Chebyshev line" from B to the farthest projection of the source's points.
    int CreateResultObject(CQNLObject* source, int type) override;

private:
    int StartFrame(CObjPtCloud* cloud, float* C, float* D);
};
