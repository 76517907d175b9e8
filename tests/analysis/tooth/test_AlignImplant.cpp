// The implant frame from the connection border: a synthetic implant top (a flat ring round a
// hole of radius 1.704 mm with an index notch, on a wider shaft) gives its centre, the axis
// into the implant and the direction to the notch; a hole of another radius, or one without a
// notch, gives none.
#include <gtest/gtest.h>

#include <cmath>

#include "analysis/tooth/CQNLAlignImplant.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tests/analysis/tooth/ImplantFixtures.h"

using implant_fixtures::kPi;
using implant_fixtures::kSectors;
using implant_fixtures::MakeImplant;

TEST(AlignImplant, TheConnectionBorderGivesTheFrameTowardsTheNotch)
{
    CObjTriMesh implant;
    MakeImplant(implant, 1.704f, 0.2f);
    CQNLAlignImplant align;
    CObjPtCloud border;
    ASSERT_EQ(align.FindConnectionBorder(&implant, &border, 1.704f), 0);
    EXPECT_EQ(border.GetNumPoints(), kSectors) << "the hole, not the shaft's bottom";
    float c[3], a[3], d[3];
    ASSERT_EQ(align.CalcImplantFrame(&border, c, a, d), 0);
    EXPECT_NEAR(std::hypot(c[0], c[1]), 0.0f, 0.01f);
    EXPECT_NEAR(c[2], 0.0f, 1e-4f);
    EXPECT_NEAR(a[2], -1.0f, 1e-4f) << "against the top's normals, into the implant";
    const double notch = 2.0 * 2.0 * kPi / kSectors;
    EXPECT_NEAR(std::atan2(d[1], d[0]), notch, 0.03);

    // The implant frame goes onto the reference frame.
    float R[9], t[3];
    align.ReferenceTransform(c, a, d, R, t);
    float moved[3], turned[3];
    const float zero[3] = {0, 0, 0};
    align.m_pMath->TransformPoint(c, moved, R, t);
    align.m_pMath->TransformPoint(a, turned, R, zero);
    EXPECT_NEAR(moved[1], 0.001f, 1e-4f);
    EXPECT_NEAR(turned[1], 1.0f, 1e-4f);
}

TEST(AlignImplant, AnotherRadiusOrNoNotchGivesNoFrame)
{
    const struct {
        float hole, notch;
        bool border;
    } cases[] = {{1.60f, 0.2f, false}, {1.76f, 0.2f, false}, {1.704f, 0.0f, true}};
    for (const auto& c : cases) {
        CObjTriMesh implant;
        MakeImplant(implant, c.hole, c.notch);
        CQNLAlignImplant align;
        CObjPtCloud border;
        const int found = align.FindConnectionBorder(&implant, &border, 1.704f);
        EXPECT_EQ(found == 0, c.border) << c.hole;
        float centre[3], axis[3], dir[3];
        if (found == 0)
            EXPECT_EQ(align.CalcImplantFrame(&border, centre, axis, dir), -1) << "the border never leaves its circle";
    }
}
