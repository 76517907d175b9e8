#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/model/CStorableVP.h"
#include "core/math/CQNLQTrafo.h"
#include "platform/CFile.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
}

TEST(RigidTrafo, DefaultIsTheIdentityAndAngleZeroGivesIt)
{
    CQNLQTrafo identity;
    float x = 3.5f, y = -2, z = 7;
    identity.TransformPoint(x, y, z);
    EXPECT_EQ(x, 3.5f);
    EXPECT_EQ(y, -2.0f);
    EXPECT_EQ(z, 7.0f);

    CQNLQTrafo t;
    t.SetRotationAboutAxis(4, 5, 6, 0, 0, 1, 0);
    EXPECT_EQ(t.w, 1.0);
    EXPECT_EQ(t.x, 0.0);
    EXPECT_EQ(t.z, 0.0);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(t.m[i], i % 4 == 0 ? 1.0 : 0.0);
    EXPECT_EQ(t.tx, 0.0);
    EXPECT_EQ(t.ty, 0.0);
    EXPECT_EQ(t.tz, 0.0);

    const double unit[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    t.SetFromMatrix(unit, 0, 0, 0);
    EXPECT_EQ(t.w, 1.0);
}

TEST(RigidTrafo, HalfTurnAboutZ)
{
    // The stored order: M row by row, the usual matrix column by column.
    const double halfTurn[9] = {-1, 0, 0, 0, -1, 0, 0, 0, 1};
    CQNLQTrafo m;
    m.SetFromMatrix(halfTurn, 0, 0, 0);
    EXPECT_EQ(m.z, 1.0) << "the largest component is taken positive";
    EXPECT_EQ(m.w, 0.0);

    // The same turn about the vertical axis through (1, 0, 0): (2, 0, 0) goes to (0, 0, 0).
    CQNLQTrafo t;
    t.SetRotationAboutAxis(1, 0, 0, 0, 0, 2, kPi);
    EXPECT_NEAR(std::fabs(t.z), 1.0, 1e-12);
    EXPECT_NEAR(t.tx, 2.0, 1e-12);
    EXPECT_NEAR(t.ty, 0.0, 1e-12);
    float x = 2, y = 0, z = 5;
    t.TransformPoint(x, y, z);
    EXPECT_NEAR(x, 0, 1e-6);
    EXPECT_NEAR(y, 0, 1e-6);
    EXPECT_NEAR(z, 5, 1e-6);
}

TEST(RigidTrafo, AxisRotationKeepsTheAxisAndStoresTheTransposedMatrix)
{
    // A quarter turn about z maps x to y: R[1][0] = 1, stored at M[0][1] = m[1].
    CQNLQTrafo q;
    q.SetRotationAboutAxis(0, 0, 0, 0, 0, 1, kPi / 2);
    EXPECT_NEAR(q.m[1], 1.0, 1e-12);
    EXPECT_NEAR(q.m[3], -1.0, 1e-12);
    EXPECT_NEAR(q.R(1, 0), 1.0, 1e-12);

    // A general axis through a point: points on the axis stay, others keep their distance.
    CQNLQTrafo t;
    const double p[3] = {1, -2, 3}, a[3] = {1 / std::sqrt(3.0), 1 / std::sqrt(3.0), 1 / std::sqrt(3.0)};
    t.SetRotationAboutAxis(p[0], p[1], p[2], a[0], a[1], a[2], 2 * kPi / 3);
    float x = static_cast<float>(p[0] + 2 * a[0]), y = static_cast<float>(p[1] + 2 * a[1]),
          z = static_cast<float>(p[2] + 2 * a[2]);
    const float ox = x, oy = y, oz = z;
    t.TransformPoint(x, y, z);
    EXPECT_NEAR(x, ox, 1e-5);
    EXPECT_NEAR(y, oy, 1e-5);
    EXPECT_NEAR(z, oz, 1e-5);
    // A third of a turn about the diagonal cycles the axes: p + e_x goes to p + e_y.
    float ux = 2, uy = -2, uz = 3;
    t.TransformPoint(ux, uy, uz);
    EXPECT_NEAR(ux, 1, 1e-6);
    EXPECT_NEAR(uy, -1, 1e-6);
    EXPECT_NEAR(uz, 3, 1e-6);

    // A zero axis has no direction: nothing moves.
    CQNLQTrafo none;
    none.SetRotationAboutAxis(1, 2, 3, 0, 0, 0, 1.0);
    EXPECT_EQ(none.w, 1.0);
    EXPECT_EQ(none.tx, 0.0);
}

TEST(StoredCamera, SeventeenFloatsAndTheFlagIn72Bytes)
{
    CStorableVP vp;
    EXPECT_EQ(vp.m_nStored, 0);
    EXPECT_EQ(CStorableVP::kStoredSize, 72);
    for (int i = 0; i < 3; ++i) {
        vp.m_Right[i] = 1.0f + i;
        vp.m_Up[i] = 4.0f + i;
        vp.m_View[i] = 7.0f + i;
        vp.m_Center[i] = 12.0f + i;
        vp.m_RotPoint[i] = 15.0f + i;
    }
    vp.m_fZoom = 10;
    vp.m_fSceneSize = 11;
    vp.m_nStored = 1;

    CMemFile file;
    ASSERT_TRUE(vp.Write(file));
    const std::vector<unsigned char>& bytes = file.GetBytes();
    ASSERT_EQ(bytes.size(), 72u);
    for (int i = 0; i < 17; ++i) {
        float f;
        std::memcpy(&f, bytes.data() + 4 * i, 4);
        EXPECT_EQ(f, 1.0f + i) << "float " << i;
    }
    int32_t flag;
    std::memcpy(&flag, bytes.data() + 68, 4);
    EXPECT_EQ(flag, 1);

    CMemFile in(bytes);
    CStorableVP back;
    ASSERT_TRUE(back.Read(in));
    EXPECT_EQ(back.m_fSceneSize, 11.0f);
    EXPECT_EQ(back.m_RotPoint[2], 17.0f);
    EXPECT_EQ(back.m_nStored, 1);

    CMemFile shortBlock(std::vector<unsigned char>(bytes.begin(), bytes.begin() + 71));
    CStorableVP untouched;
    EXPECT_FALSE(untouched.Read(shortBlock));
    EXPECT_EQ(untouched.m_Right[0], 0.0f);
    EXPECT_EQ(untouched.m_nStored, 0);
}
