/*
 * Checks a rigid transform that holds a quaternion, the matrix belonging to it and a translation.
 * Points are rotated and then shifted, while normals are only rotated. Multiply applies its right
 * operand first. Code that writes the quaternion members directly has to call UpdateMatrix before
 * it uses the matrix.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/math/CQNLQTrafo.h"

namespace {
constexpr double kPi = 3.14159265358979323846;

void Expect3(float x, float y, float z, float ex, float ey, float ez)
{
    EXPECT_NEAR(x, ex, 1e-6);
    EXPECT_NEAR(y, ey, 1e-6);
    EXPECT_NEAR(z, ez, 1e-6);
}
} // namespace

TEST(QTrafo, AnglesMapAxesAsExpected)
{
    // The expected image is that of the rotation alone, so the point check adds the translation
    // (1, 2, 3). In the first row (1, 0, 0) turns to (0, 1, 0), and the point ends at (1, 3, 3).
    struct Case {
        double a, b, c;
        float ex, ey, ez; // image of (1, 0, 0)
    };
    const Case cases[] = {
        {kPi / 2, 0, 0, 0, 1, 0},
        {0, kPi / 2, 0, 0, 0, -1},
        {0, 0, 0, 1, 0, 0},
        {kPi, 0, 0, -1, 0, 0}, // a half turn about z exercises a non-trace quaternion branch
    };
    for (const Case& c : cases) {
        CQNLQTrafo t;
        t.MakeTrafoFromAngles(c.a, c.b, c.c, 1, 2, 3);
        float x = 1, y = 0, z = 0;
        t.TransformPoint(x, y, z);
        Expect3(x, y, z, c.ex + 1, c.ey + 2, c.ez + 3);
        float nx = 1, ny = 0, nz = 0;
        t.TransformNormal(nx, ny, nz);
        Expect3(nx, ny, nz, c.ex, c.ey, c.ez);
        EXPECT_NEAR(t.w * t.w + t.x * t.x + t.y * t.y + t.z * t.z, 1.0, 1e-12);
    }
}

TEST(QTrafo, MultiplyComposesAndInverseGivesIdentity)
{
    CQNLQTrafo identity;
    CQNLQTrafo t;
    t.MakeTrafoFromAngles(0.3, -0.7, 1.1, 4, -5, 6);
    CQNLQTrafo it = identity.Multiply(t);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(it.m[i], t.m[i], 1e-12);
    EXPECT_NEAR(it.tx, 4, 1e-12);

    // Inverse: the conjugate quaternion with translation -R^T t.
    CQNLQTrafo inv;
    inv.w = t.w, inv.x = -t.x, inv.y = -t.y, inv.z = -t.z;
    // Without this call the matrix would still belong to the default quaternion, and the product
    // would use a stale rotation.
    inv.UpdateMatrix();
    inv.tx = -(t.R(0, 0) * t.tx + t.R(1, 0) * t.ty + t.R(2, 0) * t.tz);
    inv.ty = -(t.R(0, 1) * t.tx + t.R(1, 1) * t.ty + t.R(2, 1) * t.tz);
    inv.tz = -(t.R(0, 2) * t.tx + t.R(1, 2) * t.ty + t.R(2, 2) * t.tz);
    CQNLQTrafo p = t.Multiply(inv);
    // A quaternion and its negative describe the same rotation, so w may come out as 1 or -1.
    EXPECT_NEAR(std::fabs(p.w), 1.0, 1e-7);
    EXPECT_NEAR(p.tx, 0, 1e-9);
    EXPECT_NEAR(p.ty, 0, 1e-9);
    EXPECT_NEAR(p.tz, 0, 1e-9);

    // (A B)(p) == A(B(p))
    CQNLQTrafo a;
    a.MakeTrafoFromAngles(1.0, 0.2, -0.4, 1, 0, 0);
    CQNLQTrafo ab = a.Multiply(t);
    float x1 = 0.5f, y1 = -2, z1 = 3, x2 = x1, y2 = y1, z2 = z1;
    ab.TransformPoint(x1, y1, z1);
    t.TransformPoint(x2, y2, z2);
    a.TransformPoint(x2, y2, z2);
    Expect3(x1, y1, z1, x2, y2, z2);
}

TEST(QTrafo, SetFromMatrixStoresColumnsInOrder)
{
    // Half turn about z: diag(-1, -1, 1); the stored order is column by column.
    const double m[9] = {-1, 0, 0, 0, -1, 0, 0, 0, 1};
    CQNLQTrafo t;
    t.SetFromMatrix(m, 0, 0, 0);
    // The trace is -1 - 1 + 1 = -1, so w = sqrt(1 + trace) / 2 = 0 and the whole rotation rests on
    // z, whose sign is free.
    EXPECT_NEAR(std::fabs(t.z), 1.0, 1e-12);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(t.m[i], m[i], 1e-12);
}
