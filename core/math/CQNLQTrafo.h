#pragma once
// A rigid transformation held as a unit quaternion (w, x, y, z), a translation and the rotation
// matrix of the quaternion. The matrix is stored row by row as the transpose M of the usual
// rotation matrix R (M[j][i] = R[i][j]), that is R column by column: R00, R10, R20, R01, ...
// A point maps to R p + t, a normal to R n.

#include "core/model/CQNLBase.h"

class CQNLQTrafo : public CQNLBase {
public:
    // The identity transformation.
    CQNLQTrafo();
    CQNLQTrafo(const CQNLQTrafo& other);
    CQNLQTrafo& operator=(const CQNLQTrafo& other);

    // Recomputes the matrix from the quaternion (not renormalised).
    void UpdateMatrix();
    // Sets the rotation from nine matrix values given column by column and the translation;
    // the quaternion is derived from the largest of the four trace terms and normalised.
    void SetFromMatrix(const double m[9], double tx, double ty, double tz);
    // T = this composed with other: T(p) = this(other(p)).
    CQNLQTrafo Multiply(const CQNLQTrafo& other) const;
    // R = Rz(a) Ry(b) Rx(c) (radians) and t = (tx, ty, tz).
    void MakeTrafoFromAngles(double a, double b, double c, double tx, double ty, double tz);
    // Rotation by angle (radians, counter-clockwise looking against the axis) about the axis
    // (ax, ay, az) through the point p: t = p - R p. The axis is normalised here; a zero axis
    // gives the identity.
    void SetRotationAboutAxis(double px, double py, double pz, double ax, double ay, double az, double angle);

    // Maps a point (rotation and translation) or a normal (rotation only), in place.
    void TransformPoint(float& x, float& y, float& z) const;
    void TransformNormal(float& x, float& y, float& z) const;
    // Matrix element R(row, col).
    double R(int row, int col) const { return m[col * 3 + row]; }

    double w = 1, x = 0, y = 0, z = 0;
    double tx = 0, ty = 0, tz = 0;
    double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
};
