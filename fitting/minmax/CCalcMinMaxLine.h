#pragma once
// Min/max 2-D line: the line in the points' plane whose largest in-plane distance is smallest
// (the centre line of the narrowest strip holding all points), or for the tangential type the
// strip's two boundary lines. The points are moved into a plane frame (a given normal, or the
// least-squares plane) where the line is x cos(beta) + y sin(beta) = p; the height over the
// plane plays no part. Element values: normal N (0-2, direction 2), line direction D (3-5,
// direction 1), segment start B (6-8, position). Given directions are used as unit vectors.

#include "fitting/minmax/CQNLMinMaxFitBase.h"

class CCalcMinMaxLine : public CQNLMinMaxFitBase {
public:
    CCalcMinMaxLine();
    ~CCalcMinMaxLine() override = default;

    CObjPtCloud* PrepareCloud(CObjPtCloud* copy, CObjPtCloud* scratch) override;
    float DegenerateLimit() override { return -1.0f; }
    int SetupParameters(const float* position, const float* direction1, const float* direction2, float radius,
                        float halfAngle, const int* modes, int type) override;
    // Segment start into position (the first tangential line's for type 3), the second line's
    // start into position 2, D into direction 1, N into direction 2, the length into extra.
    void StoreResult(CObjPtCloud* cloud, int type, float* position, float* position2, float* direction1,
                     float* direction2, float* radius, float* halfAngle, float* extra) override;
    int CalcInitialValues(CObjPtCloud* cloud) override;
    // Fewer than 2 points -1, identical points -2; collinear points are fitted.
    int CheckPoints(CObjPtCloud* cloud) override;
    // Moves every point by its probe radius along the line normal in the plane.
    void CompensateProbeRadius(CObjPtCloud* source, CObjPtCloud* destination) override;
    int DistanceGradient(const float* point, std::vector<float>& row) override;
    float SignedDistance(const float* point, float* foot) override;
    // "Chebyshev line", or "Tangential line 1" and "Tangential line 2".
    int CreateResultObject(CQNLObject* source, int type) override;

    float m_PlaneRotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float m_PlaneTranslation[3] = {0, 0, 0};
    // Far end of the segment and start of the second tangential line (world).
    float m_T[3] = {0, 0, 0};
    float m_B2[3] = {0, 0, 0};

private:
    // beta from an in-plane unit direction: the normal (cos, sin) is the direction turned by
    // +90 degrees.
    void SetBeta(float dx, float dy);
    // A working point back in world coordinates.
    void ToWorld(const float* q, float* out) const;
};
