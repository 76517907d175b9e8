// The stump detection: radial slicing, slice analysis, the tracked and smoothed line, and whole
// detections on a synthetic stump (mesh and noisy cloud) with a known shoulder.
#include <cmath>
#include <gtest/gtest.h>

#include "app/document/CQNLDoc.h"
#include "core/model/CQNLDataStructure.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "prepline/CQNLPLDetection.h"
#include "prepline/CQNLPLSegmentation.h"
#include "tests/prepline/StumpFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TriMeshFixtures.h"

using namespace stump_fixtures;

namespace {

constexpr double kPi = 3.14159265358979;

CQNLPt Pt(float x, float y, float z = 0.0f, int state = 0)
{
    CQNLPt p;
    p.x = x;
    p.y = y;
    p.z = z;
    p.state = state;
    return p;
}

// A slice whose section and profile are the given points (slice coordinates).
PLSlice SliceOf(const std::vector<CQNLPt>& profile, const std::vector<CQNLPt>& extraSection = {})
{
    PLSlice slice;
    slice.m_pProfile = std::make_unique<CObjPtCloud>();
    slice.m_pSection = std::make_unique<CObjPtCloud>();
    for (const CQNLPt& p : profile) {
        // The profile points go into both clouds, while the extra ones go only into the section.
        // That gives the searches around the profile something to find that is not part of it.
        slice.m_pProfile->AddPoint(p);
        slice.m_pSection->AddPoint(p);
    }
    for (const CQNLPt& p : extraSection)
        slice.m_pSection->AddPoint(p);
    // Box and grid are made after the last point has been added, so that they cover the extra
    // points too.
    slice.m_pSection->CalcBoundingBox();
    slice.m_pSection->UpdateGrid(0.5f);
    return slice;
}

double AngleOfSlicePoints(const PLSlice& slice)
{
    // The mean direction of the section points in the local frame.
    double sx = 0, sy = 0;
    for (const CQNLPt& p : slice.m_pSection->m_Points) {
        // The factors 0, 3, 6 and 1, 4, 7 apply the transposed matrix, which for a rotation is its
        // inverse, and so turn slice coordinates back into the local frame. The sums need no
        // division by the count, as atan2 depends only on their ratio.
        const float* R = slice.m_Rotation;
        sx += R[0] * p.x + R[3] * p.y + R[6] * p.z;
        sy += R[1] * p.x + R[4] * p.y + R[7] * p.z;
    }
    double degrees = std::atan2(sy, sx) * 180.0 / kPi;
    // Rounding can put slice 0 slightly below zero. An angle such as -0.0005 stays as it is
    // instead of becoming 359.9995, while -90 becomes 270.
    return degrees < -1e-3 ? degrees + 360.0 : degrees;
}

} // namespace

TEST(StumpSlices, OddCountRoundsUpAndSlicesLieAtTheirAngles)
{
    MeshTestDocument();
    CObjTriMesh stump;
    MakeStumpMesh(stump, 70, 0.2f);
    CQNLPLDetection detection;
    std::vector<PLSlice> slices;
    ASSERT_EQ(detection.SliceMesh(&stump, 7, slices), 0);
    // Seven slices become eight, which then lie 360 / 8 = 45 degrees apart.
    ASSERT_EQ(slices.size(), 8u);
    for (size_t j = 0; j < slices.size(); ++j) {
        ASSERT_TRUE(slices[j].m_pSection);
        ASSERT_GE(slices[j].m_pSection->GetNumPoints(), 3);
        EXPECT_NEAR(AngleOfSlicePoints(slices[j]), 45.0 * j, 0.5) << "slice " << j;
        for (const CQNLPt& p : slices[j].m_pSection->m_Points) {
            EXPECT_GE(p.x, -1e-4f);        // distance from the axis
            EXPECT_NEAR(p.z, 0.0f, 1e-3f); // on the cutting plane
        }
    }
    float upper, lower;
    detection.CalcHeightBand(slices, upper, lower);
    EXPECT_NEAR(upper, 7.0f, 1e-3f); // highest section point 8.0 - 1.0
    EXPECT_NEAR(lower, 0.3f, 1e-3f); // lowest 0.0 + 0.3
}

TEST(StumpSlices, PlaneMissingOneSideFails)
{
    MeshTestDocument();
    CObjTriMesh stump;
    MakeStumpMesh(stump, 72, 0.2f, 20.0f, 0.0f); // the axis far outside the model
    CQNLPLDetection detection;
    std::vector<PLSlice> slices;
    EXPECT_EQ(detection.SliceMesh(&stump, 8, slices), -1);
}

TEST(StumpSlices, WrappingHalfIsReorderedInOnePiece)
{
    MeshTestDocument();
    CMonitorLogCapture log;
    CObjPtCloud section;
    // The x coordinate is the index in the section, so the order of the output can be read
    // directly from the points.
    for (int i = 0; i < 100; ++i)
        section.AddPoint(Pt(static_cast<float>(i), 0.0f));
    CQNLPLDetection detection;
    // The two runs 95..99 and 0..4 are neighbours on the closed section. Taken in list order they
    // would jump from 4 to 95; the expected order walks down through 0 and 99, so that this jump
    // falls between the two ends of the profile.
    const std::vector<int> wrapping = {0, 1, 2, 3, 4, 95, 96, 97, 98, 99};
    CObjPtCloud out;
    detection.AppendHalfProfile(section, wrapping, out);
    std::vector<int> order;
    for (const CQNLPt& p : out.m_Points)
        order.push_back(static_cast<int>(p.x));
    EXPECT_EQ(order, (std::vector<int>{4, 3, 2, 1, 0, 99, 98, 97, 96, 95}));
    const std::string line = "Closed model, re-ordering slice\n";
    // Equal first and last positions mean that the message appears at most once. They are also
    // equal when it is missing, which the next check rules out.
    EXPECT_EQ(log.Text().find(line), log.Text().rfind(line));
    EXPECT_NE(log.Text().find(line), std::string::npos);

    CObjPtCloud straight, tooShort;
    // Consecutive indices keep their order, starting with 10. A half of two points is dropped and
    // leaves the output empty.
    detection.AppendHalfProfile(section, {10, 11, 12, 13}, straight);
    detection.AppendHalfProfile(section, {10, 11}, tooShort);
    ASSERT_EQ(straight.GetNumPoints(), 4);
    EXPECT_EQ(straight.m_Points[0].x, 10.0f);
    EXPECT_EQ(tooShort.GetNumPoints(), 0);
}

TEST(StumpSlices, PointOnTheDividingLineBelongsToTheOwnHalf)
{
    CObjPtCloud section;
    section.AddPoint(Pt(0.0f, 0.0f, 5.0f)); // on the axis: x cos + y sin = 0
    section.AddPoint(Pt(-1.0f, 0.0f));
    section.AddPoint(Pt(1.0f, 0.0f));
    CQNLPLDetection detection;
    std::vector<int> opposite, own;
    // With cosine 1 and sine 0 the dividing value is simply x. The three points give 0, -1 and 1,
    // and zero counts as the own side.
    detection.SplitSectionByPlane(section, 1.0f, 0.0f, opposite, own);
    EXPECT_EQ(own, (std::vector<int>{0, 2}));
    EXPECT_EQ(opposite, (std::vector<int>{1}));
}

TEST(StumpSlices, OnlyAOnePointCloudInGroupPartialMarksAPartialModel)
{
    CQNLDataStructure& objects = QnlDocCalls(&MeshTestDocument())->GetObjectList();
    CObjTriMesh model;
    model.SetName("Stump 46");
    // The three markers share name and group, so only their type and number of points can decide
    // the result.
    struct Case {
        const char* what;
        CQNLObject* marker;
        bool partial;
    };
    auto* one = new CObjPtCloud;
    one->AddPoint(Pt(1.0f, 2.0f, 3.0f));
    auto* two = new CObjPtCloud;
    two->AddPoint(Pt(1.0f, 2.0f, 3.0f));
    two->AddPoint(Pt(1.0f, 2.0f, 4.0f));
    auto* mesh = new CObjTriMesh;
    MakeCube(*mesh);
    for (Case c : {Case{"one point", one, true}, Case{"two points", two, false}, Case{"a mesh", mesh, false}}) {
        c.marker->SetName("Stump 46");
        c.marker->SetGroupName("Partial");
        objects.Add(c.marker);
        // A new detection for each case, so that the centre found for one marker cannot show up in
        // the next.
        CQNLPLDetection detection;
        detection.m_pDoc = &MeshTestDocument();
        EXPECT_EQ(detection.IsPartialModel(&model), c.partial) << c.what;
        EXPECT_EQ(detection.m_PartialCenter[2], c.partial ? 3.0f : 0.0f) << c.what;
        // The marker is taken out of the document's list and deleted before the next case. Left in
        // the list, the one-point cloud would make the following cases partial as well.
        delete objects.UnlinkById(c.marker->GetId());
    }
    CQNLPLDetection detection;
    detection.m_pDoc = &MeshTestDocument();
    EXPECT_FALSE(detection.IsPartialModel(&model)) << "no marker";
}

TEST(StumpAnalysis, CornerOf165DegreesEndsInTheClass7Run)
{
    // Straight down at x = 5, then on 15 degrees towards the axis: a corner of 165 degrees
    // bulging away from the axis at (5, 5).
    std::vector<CQNLPt> profile;
    for (int k = 50; k > 0; --k)
        profile.push_back(Pt(5.0f, 5.0f + 0.1f * k));
    const float s = std::sin(15.0f * 3.1415927f / 180.0f), c = std::cos(15.0f * 3.1415927f / 180.0f);
    for (int k = 0; k <= 40; ++k)
        profile.push_back(Pt(5.0f - 0.1f * k * s, 5.0f - 0.1f * k * c));
    // The first loop fills indices 0 to 49 with heights 10.0 down to 5.1, and the second starts
    // with k = 0 at (5, 5), so the corner has index 50.
    const int corner = 50;
    PLSlice slice = SliceOf(profile);
    CQNLPLDetection detection;
    // The band from -20 to 20 contains the whole profile, so the height excludes no point. The two
    // ends still get -1, as an angle needs neighbours on both sides.
    detection.CalcProfileAngles(slice, 20.0f, -20.0f);
    EXPECT_NEAR(slice.m_Angles[corner], 165.0f, 0.05f);
    EXPECT_EQ(slice.m_LocalMax[corner], 1);
    EXPECT_EQ(slice.m_Angles.front(), -1.0f);
    EXPECT_EQ(slice.m_Angles.back(), -1.0f);
    // The classification works on the angles and maxima found by the call above, so the order of
    // the two calls matters.
    detection.ClassifyProfile(slice);
    EXPECT_EQ(slice.m_Marks[corner], 3);
    const std::vector<int>& types = slice.m_CandidateTypes;
    EXPECT_EQ(std::count(types.begin(), types.end(), 8), 1); // the class-7 run, with the maximum
    EXPECT_EQ(std::count(types.begin(), types.end(), 6), 1); // the class-5 run around it
    EXPECT_EQ(std::count(types.begin(), types.end(), 13) + std::count(types.begin(), types.end(), 9), 0);
    // Types and candidate points are parallel arrays: entry i of one belongs to entry i of the
    // other.
    ASSERT_EQ(types.size(), static_cast<size_t>(slice.m_pCandidates->GetNumPoints()));
}

TEST(StumpAnalysis, PointsOutsideTheBandAndShortProfilesGetNoAngle)
{
    std::vector<CQNLPt> profile;
    // The profile has its corner at k = 10, at (5, 9), where two 45 degree legs meet. Point 3 has
    // height 9.7 and lies inside a band that ends at 9.5; point 10 does not.
    for (int k = 0; k < 20; ++k)
        profile.push_back(Pt(5.0f - std::fabs(k - 10) * 0.1f, 10.0f - 0.1f * k));
    CQNLPLDetection detection;
    PLSlice slice = SliceOf(profile);
    detection.CalcProfileAngles(slice, 20.0f, 9.5f); // the corner at height 9.0 is below the band
    EXPECT_EQ(slice.m_Angles[10], -1.0f);
    EXPECT_GT(slice.m_Angles[3], 0.0f);
    PLSlice shortSlice = SliceOf({Pt(5, 10), Pt(6, 9)});
    detection.CalcProfileAngles(shortSlice, 20.0f, -20.0f);
    detection.ClassifyProfile(shortSlice);
    EXPECT_EQ(shortSlice.m_Angles, (std::vector<float>{-1.0f, -1.0f}));
    EXPECT_EQ(shortSlice.m_CandidateTypes.size(), 0u);
    // The gap search runs after the classification here, which found nothing in two points. The
    // next test leaves the classification out and therefore creates the candidate cloud itself.
    detection.AddGapCandidates(shortSlice); // 1.41 apart: a gap even without angles
    EXPECT_EQ(shortSlice.m_CandidateTypes, (std::vector<int>{-5}));
}

TEST(StumpAnalysis, GapCandidateTakesTheLowestSectionPointNotAboveTheFirst)
{
    struct Case {
        const char* what;
        std::vector<CQNLPt> extra;
        float x, y;
    };
    // The profile steps are 1.0 and 1.2 long, and only the second counts as a gap, with (5, 9) as
    // its first point. Of the extra points in the first case (5.05, 8.95) is nearer, but (5.1,
    // 8.85) is lower and wins. The far end of the gap at 7.8 is lower still but must not be taken.
    const std::vector<Case> cases = {
        {"lower point near", {Pt(5.1f, 8.85f), Pt(5.05f, 8.95f)}, 5.1f, 8.85f},
        {"only higher points near", {Pt(5.1f, 9.1f)}, 5.0f, 9.0f},
    };
    for (const Case& c : cases) {
        PLSlice slice = SliceOf({Pt(5.0f, 10.0f), Pt(5.0f, 9.0f), Pt(5.0f, 7.8f)}, c.extra);
        slice.m_pCandidates = std::make_unique<CObjPtCloud>();
        CQNLPLDetection detection;
        detection.AddGapCandidates(slice);
        ASSERT_EQ(slice.m_CandidateTypes, (std::vector<int>{-5})) << c.what;
        const CQNLPt& gap = slice.m_pCandidates->m_Points[0];
        EXPECT_FLOAT_EQ(gap.x, c.x) << c.what;
        EXPECT_FLOAT_EQ(gap.y, c.y) << c.what;
        // A gap has no usable profile direction, so the expected normal is a fixed one, 45 degrees
        // downwards and towards the axis, of length 1.
        EXPECT_NEAR(gap.nx, -std::sqrt(0.5f), 1e-6f);
        EXPECT_NEAR(gap.ny, -std::sqrt(0.5f), 1e-6f);
    }
}

TEST(StumpTrackingLine, TrackedNormalsAreClampedTowardsTheAxis)
{
    struct Case {
        float nx, ny, ex, ey;
    };
    // 0.6981317 is 40 degrees in radians, the steepest downward tilt that is kept. The normal
    // (-0.5, -0.866) points 60 degrees down and is brought back to 40; those with positive nx
    // point away from the axis and become (-1, 0).
    const float c40 = std::cos(0.6981317f), s40 = std::sin(0.6981317f);
    const std::vector<Case> cases = {
        {0.3f, 0.4f, -1.0f, 0.0f}, {0.8f, -0.6f, -1.0f, 0.0f}, {-0.5f, -0.866f, -c40, -s40},
        {-0.9f, -0.1f, -0.9f, -0.1f}, // within the limits: unchanged
    };
    std::vector<PLSlice> slices(cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        slices[i].m_TrackedPt.nx = cases[i].nx;
        slices[i].m_TrackedPt.ny = cases[i].ny;
        // A nonzero nz shows that the clamping flattens the normal into the slice plane, even
        // where nx and ny stay unchanged.
        slices[i].m_TrackedPt.nz = 0.3f;
    }
    CQNLPLDetection detection;
    detection.ClampTrackedNormals(slices);
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_NEAR(slices[i].m_TrackedPt.nx, cases[i].ex, 1e-5f) << i;
        EXPECT_NEAR(slices[i].m_TrackedPt.ny, cases[i].ey, 1e-5f) << i;
        EXPECT_EQ(slices[i].m_TrackedPt.nz, 0.0f) << i;
    }
}

TEST(StumpTrackingLine, KeepingTheRadialDistanceSmoothsHeightsOnly)
{
    std::vector<PLSlice> slices(20);
    for (size_t i = 0; i < slices.size(); ++i) {
        // Radii alternate between 4.0 and 4.02, and the height is constant except for one spike at
        // slice 7. Any smoothing of x or y is therefore visible.
        slices[i].m_TrackedPt = Pt(4.0f + (i % 2 ? 0.02f : 0.0f), i == 7 ? 3.5f : 3.0f);
        slices[i].m_TrackedPt.nx = -1.0f;
    }
    CQNLPLDetection detection;
    detection.SmoothTrackedLine(slices, true);
    for (size_t i = 0; i < slices.size(); ++i)
        EXPECT_EQ(slices[i].m_LinePt.x, slices[i].m_TrackedPt.x) << i;
    EXPECT_NEAR(slices[7].m_LinePt.y, 3.0f, 1e-5f); // the median removes the lone spike
    detection.SmoothTrackedLine(slices, false);
    // Slices 2 to 6 have the radii 4.0, 4.02, 4.0, 4.02 and 4.0, whose mean is 4.008, or 4.0 + 0.4
    // * 0.02.
    EXPECT_NEAR(slices[4].m_LinePt.x, 4.0f + 0.4f * 0.02f, 0.011f); // the mean of five mixes both radii
}

namespace {

void ExpectLineOnShoulder(const CObjPtCloud& line, int count, float cx = 0.0f, float cy = 0.0f)
{
    ASSERT_EQ(line.GetNumPoints(), count);
    for (int i = 0; i < count; ++i) {
        const CQNLPt& p = line.m_Points[i];
        EXPECT_NEAR(p.z, kShoulderHeight, 0.1f) << "point " << i;
        EXPECT_NEAR(std::hypot(p.x - cx, p.y - cy), kShoulderRadius, 0.15f) << "point " << i;
        const double angle = std::atan2(p.y - cy, p.x - cx) * 180.0 / kPi;
        // The line has one point per slice, in slice order, starting in the +x direction from the
        // axis.
        const double expected = 360.0 * i / count;
        // atan2 gives -180 to 180 while the expected angle runs up to 360. For point 60 of 80 that
        // is -90 against 270; the remainder of the difference -360 is 0.
        EXPECT_NEAR(std::remainder(angle - expected, 360.0), 0.0, 1.0) << "point " << i;
    }
}

} // namespace

TEST(StumpDetection, MeshLineLiesOnTheShoulder)
{
    MeshTestDocument();
    CObjTriMesh stump;
    MakeStumpMesh(stump, 180, 0.05f, 1.5f, -2.0f);
    CQNLPLDetection detection;
    CObjPtCloud line;
    ASSERT_EQ(detection.DetectPL(&stump, 80, &line), 0);
    ExpectLineOnShoulder(line, 80, 1.5f, -2.0f);
    // The frame translation moves the axis to the origin, so it is the negated centre of the
    // stump.
    EXPECT_NEAR(detection.m_FrameTranslation[0], -1.5f, 0.01f);
    EXPECT_NEAR(detection.m_FrameTranslation[1], 2.0f, 0.01f);
    EXPECT_EQ(detection.m_KeptSlices.size(), 80u);

    // The alternatives are the run and contour-end candidates, coded slice x 65536 + index.
    CObjPtCloud alternatives;
    CollectSliceAlternatives(detection, alternatives);
    ASSERT_GT(alternatives.GetNumPoints(), 0);
    for (const CQNLPt& p : alternatives.m_Points) {
        // Decoding reverses the packing: state 327683 is 5 * 65536 + 3, candidate 3 of slice 5.
        const PLSlice& kept = detection.m_KeptSlices[p.state / 65536];
        const int type = kept.m_CandidateTypes[p.state % 65536];
        EXPECT_TRUE((type >= 5 && type <= 9) || type == 13) << type;
    }
}

TEST(StumpDetection, NoisyCloudLineLiesOnTheShoulder)
{
    MeshTestDocument();
    CObjPtCloud stump;
    MakeStumpCloud(stump, 0.01f);
    CQNLPLDetection detection;
    CObjPtCloud line;
    // The width is derived from the point spacing of the cloud, so it still fits if the fixture
    // gets denser or sparser.
    const float h = 2.0f * stump.GetAvgPointDistance();
    ASSERT_EQ(detection.DetectPLInCloud(&stump, 40, h, &line), 0);
    ExpectLineOnShoulder(line, 40);
}

TEST(StumpDetection, BadInputsFailWithoutALine)
{
    MeshTestDocument();
    CQNLPLDetection detection;
    CObjTriMesh empty;
    CObjPtCloud line, few;
    few.AddPoint(Pt(0, 0));
    EXPECT_EQ(detection.DetectPL(&empty, 80, &line), -1);
    EXPECT_EQ(detection.DetectPLInCloud(&few, 80, 0.1f, &line), -1);
    CObjTriMesh stump;
    MakeStumpMesh(stump, 36, 0.2f);
    EXPECT_EQ(detection.DetectPL(&stump, 0, &line), -1);
    // The same line went through all three failing calls, so none of them may have added a point.
    EXPECT_EQ(line.GetNumPoints(), 0);
}

TEST(StumpDetection, PartialModelIsCroppedAroundItsMarker)
{
    // A stump with a neighbour block 20 mm away; the marker in group "Partial" gives the axis.
    CObjTriMesh model;
    MakeStumpMesh(model, 180, 0.05f, 5.0f, 1.0f);
    CObjTriMesh block;
    MakeBox(block, 20, 0, 0, 24, 4, 9);
    // The count has to be read before the block's points are appended: it is the index its first
    // vertex gets in the merged model.
    const int offset = model.GetNumPoints();
    for (const CQNLPt& p : block.m_Points)
        model.AddPoint(p);
    // The triangle is copied, so shifting its indices leaves the block itself unchanged.
    for (CQNLMeshTri t : block.m_Triangles) {
        for (int& v : t.v)
            v += offset;
        model.AddTriangle(t);
    }
    // Normals and bounding box are computed again because points and triangles were appended after
    // the stump was made.
    model.CalcNormals();
    model.CalcBoundingBox();
    model.SetName("Partial stump");
    auto* marker = new CObjPtCloud;
    marker->AddPoint(Pt(5.0f, 1.0f, 4.0f));
    marker->SetName("Partial stump");
    marker->SetGroupName("Partial");
    CQNLDataStructure& objects = QnlDocCalls(&MeshTestDocument())->GetObjectList();
    objects.Add(marker);
    CQNLPLDetection detection;
    detection.m_pDoc = &MeshTestDocument();
    CObjPtCloud line;
    const int result = detection.DetectPL(&model, 80, &line);
    // The marker is removed before the result is checked. A failing ASSERT leaves the test at
    // once, and the marker would then stay in the shared document for later tests.
    delete objects.UnlinkById(marker->GetId());
    ASSERT_EQ(result, 0);
    EXPECT_EQ(detection.m_bPartialModel, 1);
    // The height of the frame comes from the marker too: its z of 4 appears negated and without
    // rounding.
    EXPECT_EQ(detection.m_FrameTranslation[2], -4.0f);
    ExpectLineOnShoulder(line, 80, 5.0f, 1.0f);
    // The slices hold nothing of the block.
    for (const PLSlice& slice : detection.m_KeptSlices)
        for (const CQNLPt& p : slice.m_pSection->m_Points)
            EXPECT_LT(p.x, 10.0f);
}

TEST(StumpDetection, AlternativesPickedOneAfterTheOtherStayForced)
{
    MeshTestDocument();
    CObjTriMesh stump;
    MakeStumpMesh(stump, 120, 0.1f);
    CQNLPLDetection detection;
    CObjPtCloud line;
    ASSERT_EQ(detection.DetectPL(&stump, 40, &line), 0);
    CObjPtCloud alternatives;
    CollectSliceAlternatives(detection, alternatives);
    // The first alternative of slices 5 and 20, as the correction dialog decodes a pick.
    auto pick = [&](int slice) {
        for (const CQNLPt& p : alternatives.m_Points)
            if (p.state / 65536 == slice)
                return p.state % 65536;
        return -1;
    };
    const int a = pick(5), b = pick(20);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    // A copy, not a reference: the tracking call below replaces the candidates of the slice with
    // the single chosen one.
    const CQNLPt forcedA = detection.m_KeptSlices[5].m_pCandidates->m_Points[a];
    CObjPtCloud again;
    ASSERT_EQ(detection.TrackWithAlternative(5, a, &again), 0);
    // The index b was picked before the first tracking and must still be valid, so forcing slice 5
    // may not change the candidates of slice 20. Slice 5 must in turn keep its single candidate
    // through this second call.
    ASSERT_EQ(detection.TrackWithAlternative(20, b, &again), 0);
    EXPECT_EQ(again.GetNumPoints(), 40);
    for (int slice : {5, 20}) {
        const PLSlice& kept = detection.m_KeptSlices[slice];
        EXPECT_EQ(kept.m_CandidateTypes, std::vector<int>{13}) << slice;
        EXPECT_EQ(kept.m_pCandidates->GetNumPoints(), 1) << slice;
    }
    EXPECT_EQ(detection.m_KeptSlices[5].m_pCandidates->m_Points[0].y, forcedA.y);
    // Forty slices have the indices 0 to 39, so 40 is the first one out of range.
    EXPECT_EQ(detection.TrackWithAlternative(40, 0, &again), -1); // no such slice
}

TEST(StumpSegmentation, SectorsWrapAtTheFullTurnAndTheAxisIsSectorZero)
{
    // One of 360 sectors is about 0.01745 radians wide, so an angle 0.001 short of the full turn
    // lies in the last sector, 359.
    const float almostFull = 6.2831855f - 1e-3f;
    EXPECT_EQ(CQNLPLSegmentation::SectorOf(Pt(0.0f, 0.0f, 3.0f), 360), 0);
    EXPECT_EQ(CQNLPLSegmentation::SectorOf(Pt(std::cos(almostFull), std::sin(almostFull)), 360), 359);
    EXPECT_EQ(CQNLPLSegmentation::SectorOf(Pt(0.0f, 1.0f), 8), 2);
    // This point lies just past 180 degrees, where atan2 gives about -179.4. Brought to 180.6 and
    // divided by 45 it falls into sector 4.
    EXPECT_EQ(CQNLPLSegmentation::SectorOf(Pt(-1.0f, -0.01f), 8), 4);
}

TEST(StumpSegmentation, CloudSplitsIntoCapAboveAndJawBelowTheLine)
{
    MeshTestDocument();
    CObjPtCloud stump;
    MakeStumpCloud(stump, 0.01f);
    CQNLPLDetection detection;
    CObjPtCloud line, cap, jaw;
    const float h = 2.0f * stump.GetAvgPointDistance();
    ASSERT_EQ(detection.DetectAndSplitCloud(&stump, 40, h, &line, &cap, &jaw, 0), 0);
    // Together the two parts must have as many points as the stump, so a point dropped or put into
    // both would change the sum.
    EXPECT_EQ(cap.GetNumPoints() + jaw.GetNumPoints(), stump.GetNumPoints());
    // Points within 0.15 of the shoulder height may fall on either side, which leaves room for the
    // noise and for the tolerance of the line.
    int misplaced = 0;
    for (const CQNLPt& p : cap.m_Points)
        misplaced += p.z < kShoulderHeight - 0.15f;
    for (const CQNLPt& p : jaw.m_Points)
        misplaced += p.z > kShoulderHeight + 0.15f;
    EXPECT_EQ(misplaced, 0);
    EXPECT_GT(cap.GetNumPoints(), jaw.GetNumPoints()); // the cap holds the stump above the shoulder
    CObjPtCloud ignored;
    EXPECT_EQ(detection.DetectAndSplitCloud(&stump, 40, h, &line, &cap, &ignored, 1), -1); // the viewer mode hands back nothing
}
