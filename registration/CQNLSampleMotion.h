#pragma once
// The accumulated motion of one cloud's random sample during a matching run. Each solver step
// (three translations and three angles about the run's centre) composes into a transform kept
// in double, and the sample's points are that transform's image of their positions when the
// sample was taken, rounded once. Moving the float points by every step instead loses the late
// steps, which are smaller than the points' rounding, while the transform takes them: sample
// and transform would drift apart by the sum of those steps.
#include <vector>

#include "core/math/CQNLQTrafo.h"

class CMathFloatMatrix;
class CMathFloatVector;
class CObjPtCloud;
struct CQNLPt;

class CQNLSampleMotion {
public:
    // Starts from the identity at the sample's present positions (none for a null sample).
    void Take(const CObjPtCloud* sample);
    // The same for a sample of count points at points (a range of a shared cloud).
    void Take(const CQNLPt* points, size_t count);
    // Composes the step s = (tx, ty, tz, ax, ay, az), rotation Rz(az) Ry(ay) Rx(ax) about
    // centre, then places the sample's points (the sample Take was given).
    void Step(const float* s, const float centre[3], CObjPtCloud* sample);
    void Step(const float* s, const float centre[3], CQNLPt* points, size_t count);
    const CQNLQTrafo& Transform() const { return m_Motion; }
    // The transform rounded to float: rotation 3 x 3 (column by column) and translation 3.
    void CopyTo(CMathFloatMatrix& rotation, CMathFloatVector& translation) const;

private:
    CQNLQTrafo m_Motion;
    std::vector<float> m_Origin; // x, y, z per sample point
};
