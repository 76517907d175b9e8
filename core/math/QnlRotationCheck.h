#pragma once
// Transforms read from files: a rotation matrix and a translation that are real numbers, the
// matrix orthonormal with determinant +1. A file's matrix that scales, shears or mirrors, or
// holds a NaN, would move every point of a scan to a wrong or a NaN place without a word.

#include <cmath>

// How far R^T R may lie from the identity, element by element, for R to count as a rotation:
// far above the rounding of a matrix written with six decimals (about 1e-6) or as floats, far
// below any scale or shear a matrix of a real pose has (0.1 % of a 20 mm scan is 0.02 mm).
inline constexpr double kQnlRotationTolerance = 1e-3;

// True when the nine values (row by row) are finite, orthonormal within the tolerance and have
// determinant +1 (no mirror).
template <class T> bool QnlIsRotation(const T* R, double tolerance = kQnlRotationTolerance)
{
    for (int k = 0; k < 9; ++k)
        if (!std::isfinite(static_cast<double>(R[k])))
            return false;
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) {
            double dot = 0;
            for (int r = 0; r < 3; ++r)
                dot += static_cast<double>(R[3 * r + a]) * static_cast<double>(R[3 * r + b]);
            if (std::fabs(dot - (a == b ? 1.0 : 0.0)) > tolerance)
                return false;
        }
    const double det = R[0] * (static_cast<double>(R[4]) * R[8] - static_cast<double>(R[5]) * R[7]) -
                       R[1] * (static_cast<double>(R[3]) * R[8] - static_cast<double>(R[5]) * R[6]) +
                       R[2] * (static_cast<double>(R[3]) * R[7] - static_cast<double>(R[4]) * R[6]);
    return det > 0;
}

// True when the rotation passes QnlIsRotation and the three translation values are finite.
template <class T> bool QnlIsRigidTransform(const T* R, const T* t, double tolerance = kQnlRotationTolerance)
{
    return QnlIsRotation(R, tolerance) && std::isfinite(static_cast<double>(t[0])) &&
           std::isfinite(static_cast<double>(t[1])) && std::isfinite(static_cast<double>(t[2]));
}
