#pragma once
// Statistics of one min/max fit, filled by CQNLMinMaxFitBase::CalcStatistics over the working
// cloud (probe-compensated when probe radii were given). Every scalar starts at -1; the inner
// and outer deviation and their indices stay -1 when no point lies on that side.

#include <vector>

class CQNLMinMaxOutput {
public:
    CQNLMinMaxOutput() = default;
    virtual ~CQNLMinMaxOutput() = default;

    // Per point: the length of its foot vector (point minus nearest shape point) in world
    // units, and the unit foot vector, three values per point ((0, 0, 0) for a zero vector).
    std::vector<double> m_Distances;
    std::vector<double> m_Directions;
    // Covered angles in radians as the shape's CalcSectorAngles gives them.
    double m_dFirstAngle = -1;
    double m_dSecondAngle = -1;
    // Sum of squared signed distances (logged as "variance") and the standard deviation over
    // the degrees of freedom (0 when there are none).
    double m_dSumOfSquares = -1;
    double m_dStdDeviation = -1;
    // Largest minus smallest signed distance.
    double m_dRange = -1;
    int m_nInnerIndex = -1;
    int m_nOuterIndex = -1;
    // Magnitude of the most negative and the largest positive signed distance.
    double m_dInnerDeviation = -1;
    double m_dOuterDeviation = -1;
};
