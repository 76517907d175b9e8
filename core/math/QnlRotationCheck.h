#pragma once
// Transforms read from files: a rotation matrix and a translation that are real numbers, the
// matrix orthonormal with determinant +1. A file's matrix that scales, shears or mirrors, or
// holds a NaN, would move every point of a scan to a wrong or a NaN place without a word.

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/StrFormat.h"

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

// ---- Rotations written with few decimals ------------------------------------------------------
// A rotation written with d decimals is off by up to half a unit of the last digit in each
// value: with three decimals R^T R lies up to about 0.002 from the identity, beyond the
// tolerance above, although the file holds a rotation. The digits written are read from the
// values themselves (the fewest decimals of which all nine are whole multiples, taken as at
// least three: a matrix of whole numbers such as diag(2, 1, 1) says nothing about its digits);
// the matrix is taken when the nearest rotation lies within the rounding of those digits (a
// Frobenius distance of 3 half units), and is then replaced by that rotation. A scale or shear
// larger than the digits explain is still refused.

namespace QnlRotationDetail {

// The fewest decimals (0 .. 6) of which every value is a whole multiple, or -1.
inline int WrittenDecimals(const double* v)
{
    double unit = 1.0;
    for (int d = 0; d <= 6; ++d, unit *= 10.0) {
        bool whole = true;
        for (int k = 0; k < 9 && whole; ++k) {
            const double scaled = v[k] * unit;
            // The slack covers the float a value may have been read into.
            whole = std::fabs(scaled - std::round(scaled)) <= 1e-3 + unit * std::fabs(v[k]) * 2.5e-7;
        }
        if (whole)
            return d;
    }
    return -1;
}

inline double Determinant(const double* m)
{
    return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) + m[2] * (m[3] * m[7] - m[4] * m[6]);
}

// The orthonormal factor of the polar decomposition (the nearest orthonormal matrix) by the
// Newton iteration Q <- (Q + Q^-T) / 2; false when the matrix is singular.
inline bool NearestOrthonormal(const double* m, double* q)
{
    std::copy(m, m + 9, q);
    for (int iteration = 0; iteration < 20; ++iteration) {
        const double det = Determinant(q);
        if (!(std::fabs(det) > 1e-12))
            return false;
        // Q^-T = cofactor matrix / det.
        const double c[9] = {q[4] * q[8] - q[5] * q[7], q[5] * q[6] - q[3] * q[8], q[3] * q[7] - q[4] * q[6],
                             q[2] * q[7] - q[1] * q[8], q[0] * q[8] - q[2] * q[6], q[1] * q[6] - q[0] * q[7],
                             q[1] * q[5] - q[2] * q[4], q[2] * q[3] - q[0] * q[5], q[0] * q[4] - q[1] * q[3]};
        double change = 0;
        for (int k = 0; k < 9; ++k) {
            const double next = 0.5 * (q[k] + c[k] / det);
            change = std::max(change, std::fabs(next - q[k]));
            q[k] = next;
        }
        if (change < 1e-15)
            break;
    }
    return true;
}

} // namespace QnlRotationDetail

namespace QnlRotationDetail {

enum class EJudgement { kTaken, kNotFinite, kMirrored, kSingular, kTooFewDecimals, kNoRotation };

// How QnlTakeRotation judges the nine values m (row by row); q is their nearest orthonormal
// matrix when one exists, distance how far m lies from it (Frobenius) and decimals the digits
// the values are written with (-1: more than six).
inline EJudgement Judge(const double* m, double* q, double& distance, int& decimals)
{
    distance = 0;
    decimals = -1;
    for (int k = 0; k < 9; ++k)
        if (!std::isfinite(m[k]))
            return EJudgement::kNotFinite;
    const double det = Determinant(m);
    if (det < 0)
        return EJudgement::kMirrored;
    if (!(det > 0) || !NearestOrthonormal(m, q))
        return EJudgement::kSingular;
    decimals = WrittenDecimals(m);
    const double halfUnit = decimals < 0 ? 0.0 : 0.5 * std::pow(10.0, -std::max(decimals, 3));
    for (int k = 0; k < 9; ++k)
        distance += (q[k] - m[k]) * (q[k] - m[k]);
    distance = std::sqrt(distance);
    if (distance <= 3.0 * halfUnit + 1e-6 || QnlIsRotation(m))
        return EJudgement::kTaken;
    // One or two decimals whose own rounding would explain the distance: a rotation written
    // with too few digits to tell it from a scaled or sheared matrix.
    if ((decimals == 1 || decimals == 2) && distance <= 1.5 * std::pow(10.0, -decimals) + 1e-6)
        return EJudgement::kTooFewDecimals;
    return EJudgement::kNoRotation;
}

} // namespace QnlRotationDetail

// True when the nine values (row by row) are a rotation as QnlIsRotation has it, or one written
// with fewer digits whose rounding explains how far it is from its nearest rotation; R is then
// made orthonormal when it lies visibly (beyond float rounding) off. False leaves R as it was.
template <class T> bool QnlTakeRotation(T* R)
{
    double m[9], q[9];
    for (int k = 0; k < 9; ++k)
        m[k] = static_cast<double>(R[k]);
    double distance = 0;
    int decimals = 0;
    if (QnlRotationDetail::Judge(m, q, distance, decimals) != QnlRotationDetail::EJudgement::kTaken)
        return false;
    if (!QnlIsRotation(m, 1e-5))
        for (int k = 0; k < 9; ++k)
            R[k] = static_cast<T>(q[k]);
    return true;
}

// Why QnlTakeRotation refuses the nine values (row by row), for a message; empty when it takes
// them.
template <class T> std::string QnlRotationRefusal(const T* R)
{
    using QnlRotationDetail::EJudgement;
    double m[9], q[9];
    for (int k = 0; k < 9; ++k)
        m[k] = static_cast<double>(R[k]);
    double distance = 0;
    int decimals = 0;
    switch (QnlRotationDetail::Judge(m, q, distance, decimals)) {
    case EJudgement::kTaken:
        return {};
    case EJudgement::kNotFinite:
        return "the rotation holds a value that is not a finite number";
    case EJudgement::kMirrored:
        return "the matrix mirrors (its determinant is negative): it is no rotation";
    case EJudgement::kSingular:
        return "the matrix is singular: it is no rotation";
    case EJudgement::kTooFewDecimals:
        return "the rotation is written with " + std::to_string(decimals) + (decimals == 1 ? " decimal" : " decimals") +
               ", too few to tell it from a scaled or sheared matrix (3 or more are needed)";
    case EJudgement::kNoRotation:
        break;
    }
    return StrFormat("the matrix is no rotation: it lies %.2g from the nearest rotation, more than the rounding of "
                     "its values explains (it scales or shears)",
                     distance);
}

// QnlTakeRotation of the matrix, and three finite translation values.
template <class T> bool QnlTakeRigidTransform(T* R, const T* t)
{
    return std::isfinite(static_cast<double>(t[0])) && std::isfinite(static_cast<double>(t[1])) &&
           std::isfinite(static_cast<double>(t[2])) && QnlTakeRotation(R);
}
