// The base of an inlay cavity: the floor region found by the probes, its border as the base
// curve and its upward normal, on a mesh and on a cloud; the choice among probe regions.
#include <cmath>
#include <gtest/gtest.h>

#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "prepline/CQNLPLInlayTools.h"
#include "tests/prepline/CavityFixtures.h"
#include "tests/support/TriMeshFixtures.h"

using namespace cavity_fixtures;

namespace {

// Every curve point lies on the floor near its outline: at floor depth, between the square of
// the floor and the square inset by the given distance (the region stops where the estimated
// normals start to feel the walls).
void ExpectCurveOnFloorBorder(const CObjPtCloud& curve, float inset)
{
    ASSERT_GE(curve.GetNumPoints(), 8);
    float reach = 0.0f;
    for (const CQNLPt& p : curve.m_Points) {
        const float r = std::max(std::fabs(p.x), std::fabs(p.y));
        EXPECT_NEAR(p.z, kFloorDepth, 0.05f);
        EXPECT_LE(r, kFloorHalf + 0.05f) << p.x << " " << p.y;
        EXPECT_GE(r, kFloorHalf - inset) << p.x << " " << p.y;
        reach = std::max(reach, r);
    }
    EXPECT_GT(reach, kFloorHalf - 0.2f);
}

} // namespace

TEST(InlayBase, FloorOfAMeshCavityGivesTheBaseCurveAndAnUpwardAxis)
{
    MeshTestDocument();
    CObjTriMesh cavity;
    MakeCavityMesh(cavity);
    CObjPtCloud curve;
    float centre[3], direction[3];
    ASSERT_EQ(CQNLPLInlayTools().FindBaseInMesh(&cavity, &curve, centre, direction, -1.0f), 0);
    ExpectCurveOnFloorBorder(curve, 0.25f);
    EXPECT_NEAR(centre[0], 0.0f, 0.1f);
    EXPECT_NEAR(centre[1], 0.0f, 0.1f);
    EXPECT_NEAR(centre[2], kFloorDepth, 0.01f);
    EXPECT_NEAR(direction[2], 1.0f, 1e-3f);
    // Consecutive points closer than half an edge are merged.
    for (size_t i = 1; i < curve.m_Points.size(); ++i) {
        const CQNLPt &a = curve.m_Points[i - 1], &b = curve.m_Points[i];
        EXPECT_GE(std::hypot(a.x - b.x, a.y - b.y), 0.5f * 0.1f - 1e-4f);
    }
}

TEST(InlayBase, FloorOfACloudCavityGivesTheBaseCurve)
{
    MeshTestDocument();
    CObjPtCloud cavity;
    MakeCavityCloud(cavity, 0.05f);
    CObjPtCloud curve;
    float centre[3], direction[3];
    ASSERT_EQ(CQNLPLInlayTools().FindBaseInCloud(&cavity, &curve, centre, direction, -1.0f), 0);
    // The cloud is thinned to 2.5 point distances first, so its normals reach farther.
    ExpectCurveOnFloorBorder(curve, 0.6f);
    EXPECT_NEAR(centre[2], kFloorDepth, 0.02f);
    EXPECT_NEAR(direction[2], 1.0f, 1e-3f);
}

TEST(InlayBase, NoFloorBelowTheRimGivesNoBase)
{
    MeshTestDocument();
    // A flat sheet: every probe meets the surface within 1 mm of the top.
    CObjTriMesh flat;
    MakeCavityMesh(flat, 0.1f, 0.0f);
    CObjPtCloud curve;
    float centre[3], direction[3];
    EXPECT_EQ(CQNLPLInlayTools().FindBaseInMesh(&flat, &curve, centre, direction, -1.0f), -1);
    EXPECT_EQ(curve.GetNumPoints(), 0);
    CObjPtCloud flatCloud;
    MakeCavityCloud(flatCloud, 0.1f, 0.0f);
    EXPECT_EQ(CQNLPLInlayTools().FindBaseInCloud(&flatCloud, &curve, centre, direction, -1.0f), -1);
    // A floor too small for a region of 100 points.
    CObjTriMesh coarse;
    MakeCavityMesh(coarse, 0.5f);
    EXPECT_EQ(CQNLPLInlayTools().FindBaseInMesh(&coarse, &curve, centre, direction, -1.0f), -1);
}

TEST(InlayBase, AmongRegionsOfSimilarClosenessTheLargerWins)
{
    CQNLPLInlayTools::CBaseChoice choice;
    EXPECT_TRUE(choice.Offer(150, 1.0f));
    EXPECT_FALSE(choice.Offer(400, 1.11f)) << "more than 10 % farther from the centre";
    EXPECT_TRUE(choice.Offer(400, 1.09f));
    EXPECT_FALSE(choice.Offer(300, 0.5f)) << "closer but smaller";
    EXPECT_EQ(choice.points, 400);
    float x, y;
    CQNLPLInlayTools::ProbePosition(0, 6, 1.0f, 2.0f, 10.0f, 20.0f, x, y);
    EXPECT_FLOAT_EQ(x, -0.5f);
    EXPECT_FLOAT_EQ(y, 5.0f);
}
