// The axis and the base of an inlay cavity: the axis at the model's own centre mark or from the
// flattest region near the middle of its footprint; the floor region found by the probes, its
// border as the base curve and its upward normal, on a mesh and on a cloud; the choice among
// probe regions.
#include <cmath>
#include <gtest/gtest.h>

#include "app/document/CQNLDoc.h"
#include "core/model/CQNLDataStructure.h"
#include "core/services/CQNLDocInterface.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "prepline/CQNLPLInlayTools.h"
#include "tests/prepline/CavityFixtures.h"
#include "tests/prepline/tracking/TrackingFixtures.h"
#include "tests/support/TriMeshFixtures.h"

using namespace cavity_fixtures;
using tracking_fixtures::Pt;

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

TEST(InlayAxis, AutomaticAxisRisesFromTheFloorAndAMarkOfTheModelFixesTheCentre)
{
    CQNLDoc& doc = MeshTestDocument();
    CObjPtCloud cavity;
    MakeCavityCloud(cavity, 0.1f);
    cavity.SetName("Inlay 36");
    CQNLPLInlayTools tools;
    tools.m_pDoc = &doc;
    float centre[3], direction[3];
    ASSERT_EQ(tools.FindAxis(&cavity, 1.0f, centre, direction), 0);
    EXPECT_NEAR(centre[0], 0.0f, 0.3f);
    EXPECT_NEAR(centre[1], 0.0f, 0.3f);
    EXPECT_NEAR(centre[2], kFloorDepth, 0.01f);
    EXPECT_NEAR(direction[2], 1.0f, 1e-3f);

    // A mark on the wall: the centre stays there, the axis is the wall's upward normal.
    CQNLDataStructure& objects = QnlDocCalls(&doc)->GetObjectList();
    const float wall = kFloorHalf + 0.25f; // half way up the wall at +x, which rises 4 in 1 outwards
    auto addMark = [&](const char* name) {
        auto* mark = new CObjPtCloud;
        mark->AddPoint(Pt(wall, 0.0f, CavityHeight(wall, 0.0f, kFloorDepth)));
        mark->SetName(name);
        mark->SetGroupName("Partial");
        objects.Add(mark);
        return mark;
    };
    CObjPtCloud* other = addMark("Inlay 37");
    ASSERT_EQ(tools.FindAxis(&cavity, 0.2f, centre, direction), 0);
    EXPECT_NEAR(centre[2], kFloorDepth, 0.01f) << "another model's mark is not this one's";
    CObjPtCloud* own = addMark("Inlay 36");
    ASSERT_EQ(tools.FindAxis(&cavity, 0.2f, centre, direction), 0);
    EXPECT_FLOAT_EQ(centre[0], wall);
    EXPECT_NEAR(direction[0], -4.0f / std::sqrt(17.0f), 0.02f);
    EXPECT_NEAR(direction[2], 1.0f / std::sqrt(17.0f), 0.02f);
    // Too few points around the mark: no axis.
    EXPECT_EQ(tools.FindAxis(&cavity, 0.01f, centre, direction), -1);
    delete objects.UnlinkById(own->GetId());
    delete objects.UnlinkById(other->GetId());
}
