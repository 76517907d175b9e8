// The inlay detection from curve-aligned sections on a synthetic cavity (mesh and cloud) and its
// steps on small hand-made records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/headless/CHeadlessUserInterface.h"
#include "prepline/CQNLPLDetectionInlay3.h"
#include "tests/prepline/InlayCavityFixtures.h"

namespace {

using inlay_fixtures::kRimHeight;

void ExpectOnTheRim(const CObjPtCloud& line, float tolerance)
{
    ASSERT_GT(line.GetNumPoints(), 50);
    float worst = 0.0f;
    for (const CQNLPt& p : line.m_Points) {
        const float dz = p.z - kRimHeight, dr = inlay_fixtures::RimDistance(p);
        worst = std::max(worst, std::sqrt(dz * dz + dr * dr));
    }
    EXPECT_LT(worst, tolerance);
}

} // namespace

TEST(InlayCurveAligned, DetectsTheRimOfAMeshCavity)
{
    CObjTriMesh mesh;
    inlay_fixtures::MakeInlayMesh(mesh);
    const std::vector<CQNLPt> before = mesh.m_Points;
    CQNLPLDetectionInlay3 detection;
    CObjPtCloud line;
    ASSERT_EQ(detection.DetectPL(&mesh, 200, &line), 0);
    ExpectOnTheRim(line, 0.1f);
    // About 3 average edge lengths apart.
    const float e = mesh.GetAverageEdgeLength();
    for (size_t i = 1; i < line.m_Points.size(); ++i) {
        const CQNLPt &a = line.m_Points[i - 1], &b = line.m_Points[i];
        EXPECT_NEAR(std::hypot(b.x - a.x, b.y - a.y, b.z - a.z), 3.0f * e, 0.5f * e);
    }
    ASSERT_EQ(mesh.m_Points.size(), before.size());
    EXPECT_EQ(mesh.m_Points[10].z, before[10].z) << "the model is not changed";
}

TEST(InlayCurveAligned, DetectsTheRimOfACloudCavity)
{
    CObjPtCloud cloud;
    inlay_fixtures::MakeInlayCloud(cloud);
    CQNLPLDetectionInlay3 detection;
    CObjPtCloud line;
    ASSERT_EQ(detection.DetectPLInCloud(&cloud, 200, 2.0f * cloud.GetAvgPointDistance(), &line), 0);
    ExpectOnTheRim(line, 0.1f);
}

TEST(InlayCurveAligned, NoBaseCurveFailsBeforeAnySlicing)
{
    // A flat sheet has no floor below a rim.
    CObjTriMesh sheet;
    inlay_fixtures::MakeInlayMesh(sheet, 120, 0.1f, 0.0f);
    for (CQNLPt& p : sheet.m_Points)
        p.z = 0.0f;
    sheet.CalcNormals();
    sheet.CalcBoundingBox();
    CQNLPLDetectionInlay3 detection;
    CObjPtCloud line;
    EXPECT_EQ(detection.DetectPL(&sheet, 200, &line), -1);
    EXPECT_TRUE(line.m_Points.empty());
}

// ---- Sections along the guide curve ---------------------------------------------------------

namespace {

CQNLPt GuidePoint(float x, float y, float nx)
{
    CQNLPt p;
    p.x = x;
    p.y = y;
    p.nx = nx;
    return p;
}

// A 2 x 2 square running counter-clockwise; point k's normal x is k + 1.
CObjPtCloud SquareGuide()
{
    CObjPtCloud guide;
    guide.AddPoint(GuidePoint(0, 0, 1));
    guide.AddPoint(GuidePoint(2, 0, 2));
    guide.AddPoint(GuidePoint(2, 2, 3));
    guide.AddPoint(GuidePoint(0, 2, 4));
    return guide;
}

} // namespace

TEST(InlayCurveAligned, SamplesStartAtTheFirstPointEvenlyOverTheClosedLength)
{
    CQNLPLDetectionInlay3 detection;
    CObjPtCloud guide = SquareGuide();
    // A repeated point (a zero-length segment) changes nothing.
    CObjPtCloud doubled = guide;
    doubled.m_Points.insert(doubled.m_Points.begin() + 1, doubled.m_Points[1]);
    for (CObjPtCloud* g : {&guide, &doubled}) {
        const size_t before = g->m_Points.size();
        CObjPtCloud centres, tangents;
        detection.ResampleGuideCurve(g, 16, &centres, &tangents);
        ASSERT_EQ(centres.GetNumPoints(), 16);
        EXPECT_EQ(g->m_Points.size(), before) << "the guide curve is not changed";
        // Closed length 8, step 0.5: sample 3 at 1.5 on the first side takes the end point's
        // normal (f = 0.75), sample 1 at 0.5 the start point's (f = 0.25); sample 4 lies on the
        // junction (2, 0) and takes the first segment whose range holds it (its end normal).
        const struct {
            int sample;
            float x, y, nx;
        } cases[] = {{0, 0, 0, -1}, {1, 0.5f, 0, -1}, {3, 1.5f, 0, -2}, {4, 2, 0, -2}, {5, 2, 0.5f, -2}, {14, 0, 1, -1}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.sample);
            const CQNLPt& p = centres.m_Points[static_cast<size_t>(c.sample)];
            EXPECT_NEAR(p.x, c.x, 1e-5f);
            EXPECT_NEAR(p.y, c.y, 1e-5f);
            EXPECT_EQ(p.nx, c.nx);
        }
        // Tangents are unit vectors (smoothed over 21 samples around the corners).
        for (const CQNLPt& t : tangents.m_Points)
            EXPECT_NEAR(std::hypot(t.x, t.y, t.z), 1.0f, 1e-4f);
    }
}

TEST(InlayCurveAligned, SectionsKeepTheOuterSideFromOneMillimetreInside)
{
    CObjTriMesh mesh;
    inlay_fixtures::MakeInlayMesh(mesh, 180, 0.08f);
    // A guide on the floor, 0.3 inside the outline, counter-clockwise.
    CObjPtCloud guide;
    for (int k = 0; k < 90; ++k) {
        const float a = 6.2831853f * k / 90, c = std::cos(a), s = std::sin(a);
        const float r = inlay_fixtures::OutlineRadius(c, s) - 0.3f;
        CQNLPt p;
        p.x = r * c;
        p.y = r * s;
        p.nz = 1.0f;
        guide.AddPoint(p);
    }
    CQNLPLDetectionInlay3 detection;
    std::vector<CQNLPLInlaySlice> slices;
    ASSERT_EQ(detection.SliceMeshAlongCurve(&mesh, &guide, 60, slices), 0);
    ASSERT_EQ(slices.size(), 60u);
    for (const CQNLPLInlaySlice& slice : slices) {
        ASSERT_TRUE(slice.m_pSection);
        float xmax = -10.0f, ymax = -10.0f;
        for (const CQNLPt& p : slice.m_pSection->m_Points) {
            EXPECT_GE(p.x, -1.0f - 1e-4f);
            EXPECT_NEAR(p.z, 0.0f, 1e-3f) << "section points lie in the plane";
            xmax = std::max(xmax, p.x);
            ymax = std::max(ymax, p.y);
        }
        // The outer side runs up the wall to the rim and onto the top.
        EXPECT_GT(xmax, 1.0f);
        EXPECT_NEAR(ymax, kRimHeight, 0.02f);
    }
    // The analysis types every section by its wall (type 1) and finds the rim on it.
    detection.m_VertexCloud.m_Points = mesh.m_Points;
    std::vector<PLInlayPart> parts;
    ASSERT_EQ(detection.AnalyseSlicesInMesh(&mesh, slices, parts), 0);
    EXPECT_EQ(HeadlessUI().m_StatusText[0], "Analysing slices...");
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].m_nType, 1);
    EXPECT_EQ(parts[0].m_nCount, 60);
    for (const CQNLPLInlaySlice& slice : slices) {
        ASSERT_TRUE(slice.m_pCandidates);
        ASSERT_FALSE(slice.m_CandidateLabels.empty());
        EXPECT_NEAR(slice.m_pCandidates->m_Points[0].z, kRimHeight, 0.1f) << "in the local model frame";
    }

    // A guide that lies more than 1 mm outside everything there is to cut leaves no outer side:
    // the sections are all inside it.
    CObjPtCloud wide;
    for (int k = 0; k < 90; ++k) {
        const float a = 6.2831853f * k / 90;
        CQNLPt p;
        p.x = 9.0f * std::cos(a);
        p.y = 9.0f * std::sin(a);
        wide.AddPoint(p);
    }
    EXPECT_EQ(detection.SliceMeshAlongCurve(&mesh, &wide, 60, slices), -1);
}

// ---- Slice analysis and parts ----------------------------------------------------------------

namespace {

// A record with the types only (the parts read nothing else).
std::vector<CQNLPLInlaySlice> Typed(const std::vector<int>& types)
{
    std::vector<CQNLPLInlaySlice> slices(types.size());
    for (size_t i = 0; i < types.size(); ++i)
        slices[i].m_nType = types[i];
    return slices;
}

// A profile polyline through the corners (x, y), sampled every step.
std::unique_ptr<CObjPtCloud> Profile(const std::vector<std::pair<float, float>>& corners, float step = 0.02f)
{
    auto profile = std::make_unique<CObjPtCloud>();
    for (size_t i = 0; i + 1 < corners.size(); ++i) {
        const auto [x0, y0] = corners[i];
        const auto [x1, y1] = corners[i + 1];
        const int n = std::max(1, static_cast<int>(std::ceil(std::hypot(x1 - x0, y1 - y0) / step)));
        for (int k = 0; k < n; ++k) {
            CQNLPt p;
            p.x = x0 + (x1 - x0) * k / n;
            p.y = y0 + (y1 - y0) * k / n;
            profile->AddPoint(p);
        }
    }
    CQNLPt last;
    last.x = corners.back().first;
    last.y = corners.back().second;
    profile->AddPoint(last);
    profile->CalcBoundingBox();
    return profile;
}

// A slice whose section and profile are the polyline (identity frame).
CQNLPLInlaySlice SliceOf(const std::vector<std::pair<float, float>>& corners)
{
    CQNLPLInlaySlice slice;
    slice.m_pProfile = Profile(corners);
    slice.m_pSection = Profile(corners);
    return slice;
}

// A wall up from the guide point to a rim at (0.5, 1), then the flat top.
const std::vector<std::pair<float, float>> kWallAndTop = {{-0.5f, 0}, {0.5f, 0}, {0.5f, 1}, {2.5f, 1}};

} // namespace

TEST(InlayCurveAligned, PartsAreTheRunsOfOneTypeAroundTheRing)
{
    std::vector<CQNLPLInlaySlice> slices = Typed({1, 1, 2, 2, 1});
    std::vector<PLInlayPart> parts;
    CQNLPLDetectionInlay3::BuildParts(slices, parts);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].m_nType, 1);
    EXPECT_EQ(parts[0].m_nFirst, 4);
    EXPECT_EQ(parts[0].m_nLast, 1);
    EXPECT_EQ(parts[0].m_nCount, 3);
    EXPECT_EQ(parts[1].m_nFirst, 2);
    EXPECT_EQ(parts[1].m_nCount, 2);
    EXPECT_EQ(parts[0].m_nNext, 1);
    EXPECT_EQ(parts[1].m_nPrev, 0);

    // The links of a part skip a rejected neighbour; a rejected part keeps none.
    slices = Typed({1, -1, 2, 2});
    CQNLPLDetectionInlay3::BuildParts(slices, parts);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].m_nNext, 2);
    EXPECT_EQ(parts[2].m_nPrev, 0);
    EXPECT_EQ(parts[1].m_nPrev, -1);
    EXPECT_EQ(parts[1].m_nNext, -1);

    // One type all round: one part without links.
    slices = Typed({2, 2, 2});
    CQNLPLDetectionInlay3::BuildParts(slices, parts);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].m_nCount, 3);
    EXPECT_EQ(parts[0].m_nPrev, -1);
}

TEST(InlayCurveAligned, ARejectedRunBetweenRunsOfOneTypeIsRepairedAndAnalysed)
{
    std::vector<CQNLPLInlaySlice> slices;
    for (int type : {1, -1, 1, 2}) {
        slices.push_back(SliceOf(kWallAndTop));
        CQNLPLDetectionInlay3::ClassifySlice(slices.back());
        slices.back().m_nType = type;
    }
    std::vector<PLInlayPart> parts;
    CQNLPLDetectionInlay3::RepairRejectedParts(slices, parts);
    EXPECT_EQ(slices[1].m_nType, 1);
    ASSERT_TRUE(slices[1].m_pCandidates);
    ASSERT_FALSE(slices[1].m_CandidateLabels.empty());
    EXPECT_EQ(slices[1].m_CandidateLabels[0], 9);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].m_nType, 1);
    EXPECT_EQ(parts[0].m_nCount, 3);
    EXPECT_EQ(parts[1].m_nType, 2);
}

TEST(InlayCurveAligned, SliceTypeFollowsThePeakOfTheOuterProfile)
{
    const struct {
        float peak;
        int type;
    } cases[] = {{0.2f, 1}, {0.19f, 2}, {1.0f, 1}};
    for (const auto& c : cases) {
        // The inner part (x < 0) is higher but does not count.
        CQNLPLInlaySlice slice = SliceOf({{-1, 3}, {0, 0}, {1, c.peak}, {2, 0}});
        CQNLPLDetectionInlay3::ClassifySlice(slice);
        EXPECT_EQ(slice.m_nType, c.type) << c.peak;
        EXPECT_FLOAT_EQ(slice.m_fPeakValue, c.peak);
    }
    CQNLPLInlaySlice inner = SliceOf({{-1, 3}, {-0.5f, 2}});
    CQNLPLDetectionInlay3::ClassifySlice(inner);
    EXPECT_EQ(inner.m_nType, 2);
    EXPECT_EQ(inner.m_fPeakValue, 0.0f);
}

TEST(InlayCurveAligned, TypeOneCandidateIsTheSharpestCornerBeforeThePeak)
{
    CQNLPLInlaySlice slice = SliceOf(kWallAndTop);
    CQNLPLDetectionInlay3::ClassifySlice(slice);
    ASSERT_EQ(slice.m_nType, 1);
    CQNLPLDetectionInlay3::CalcSliceAngles(slice);
    CQNLPLDetectionInlay3::FindCandidatesType1(slice);
    ASSERT_TRUE(slice.m_pCandidates);
    ASSERT_GE(slice.m_pCandidates->GetNumPoints(), 2);
    // The rim corner, not the floor corner (the profile does not rise into that one).
    EXPECT_EQ(slice.m_CandidateLabels[0], 9);
    const CQNLPt& rim = slice.m_pCandidates->m_Points[0];
    EXPECT_NEAR(rim.x, 0.5f, 0.03f);
    EXPECT_NEAR(rim.y, 1.0f, 0.03f);
    for (size_t k = 1; k < slice.m_CandidateLabels.size(); ++k)
        EXPECT_EQ(slice.m_CandidateLabels[k], 3);

    // A peak at the first point ends the scan there: no candidates.
    CQNLPLInlaySlice falling = SliceOf({{0, 1}, {0.5f, 0.5f}, {0.5f, 0.3f}, {1.5f, 0.3f}});
    CQNLPLDetectionInlay3::ClassifySlice(falling);
    EXPECT_EQ(falling.m_nPeakIndex, 0);
    CQNLPLDetectionInlay3::CalcSliceAngles(falling);
    CQNLPLDetectionInlay3::FindCandidatesType1(falling);
    EXPECT_EQ(falling.m_pCandidates->GetNumPoints(), 0);

    // Two profile points get no angles.
    CQNLPLInlaySlice tiny = SliceOf({{0, 0}, {0.01f, 0.5f}});
    tiny.m_pProfile->m_Points.resize(2);
    tiny.m_nType = 1;
    CQNLPLDetectionInlay3::CalcSliceAngles(tiny);
    EXPECT_EQ(tiny.m_Values, (std::vector<float>{-1.0f, -1.0f}));
}

TEST(InlayCurveAligned, TypeTwoRunsAreLabelledFromTheOuterEndInward)
{
    // Two steps down: the outer one (found first from the outer end) gets 3/9, the inner 2/8.
    CQNLPLInlaySlice slice = SliceOf({{0, 0}, {1, 0}, {1.5f, -0.75f}, {2.5f, -0.75f}, {3, -1.5f}, {4, -1.5f}});
    slice.m_pSection->CalcBoundingBox();
    slice.m_pSection->UpdateGrid(0.06f);
    CQNLPLDetectionInlay3::ClassifySlice(slice);
    ASSERT_EQ(slice.m_nType, 2);
    CQNLPLDetectionInlay3::CalcSliceAngles(slice);
    CQNLPLDetectionInlay3::FindCandidatesType2(slice);
    ASSERT_TRUE(slice.m_pCandidates);
    ASSERT_GE(slice.m_CandidateLabels.size(), 2u);
    EXPECT_EQ(slice.m_CandidateLabels[0], 9);
    EXPECT_EQ(slice.m_CandidateLabels[1], 8);
    EXPECT_NEAR(slice.m_pCandidates->m_Points[0].x, 2.5f, 0.05f);
    EXPECT_NEAR(slice.m_pCandidates->m_Points[1].x, 1.0f, 0.05f);
    for (size_t j = 0; j < slice.m_Labels.size(); ++j) {
        const float x = slice.m_pProfile->m_Points[j].x;
        if (slice.m_Labels[j] != 0)
            EXPECT_EQ(slice.m_Labels[j], x > 1.8f ? 3 : 2) << x;
    }
}

// ---- Level slices --------------------------------------------------------------------------

namespace {

// A contour record whose profile has n points on a circle and the given corner values.
CQNLPLInlaySlice LevelRecord(const std::vector<float>& values, int scanId = 0)
{
    CQNLPLInlaySlice record;
    record.m_pProfile = std::make_unique<CObjPtCloud>();
    const int n = static_cast<int>(values.size());
    for (int i = 0; i < n; ++i) {
        CQNLPt p;
        p.x = std::cos(6.2831853f * i / n);
        p.y = std::sin(6.2831853f * i / n);
        record.m_pProfile->AddPoint(p);
    }
    record.m_pSection = std::make_unique<CObjPtCloud>(*record.m_pProfile);
    record.m_pSection->m_nScanId = scanId;
    record.m_Values = values;
    return record;
}

} // namespace

TEST(InlayCurveAligned, LevelsRunEveryTwoTenthsFromTheLowestCandidateHeight)
{
    CObjTriMesh mesh;
    inlay_fixtures::MakeInlayMesh(mesh, 120, 0.1f, 0.0f);
    CQNLPLDetectionInlay3 detection;
    const struct {
        float lo, hi;
        std::vector<float> heights;
    } cases[] = {{0.5f, 1.0f, {0.5f, 0.7f, 0.9f}}, {0.8f, 0.8f, {0.8f}}};
    for (const auto& c : cases) {
        std::vector<CObjPtCloud*> contours;
        ASSERT_EQ(detection.SliceMeshHorizontally(&mesh, contours, c.lo, c.hi), 0);
        EXPECT_EQ(HeadlessUI().m_StatusText[0], "Adding slices...");
        // The wall gives one closed contour per level (tagged with its level index).
        ASSERT_EQ(contours.size(), c.heights.size());
        for (size_t k = 0; k < contours.size(); ++k) {
            EXPECT_EQ(contours[k]->m_nScanId, static_cast<int>(k));
            EXPECT_NEAR(contours[k]->m_Points.front().z, c.heights[k], 1e-4f);
            delete contours[k];
        }
    }
    std::vector<CObjPtCloud*> none;
    EXPECT_EQ(detection.SliceMeshHorizontally(&mesh, none, 5.0f, 5.5f), -1) << "above the model";
}

TEST(InlayCurveAligned, LevelCandidatesComeFromRunsOfSharpCorners)
{
    const struct {
        const char* name;
        std::vector<float> values;
        int best;                 // profile index of the candidate, -1 for none
        std::vector<int> labels;  // labels of the profile points
    } cases[] = {
        // A run that starts only after a value outside the window.
        {"run", {170, 50, 30, 60, 170, 170}, 2, {0, 1, 1, 1, 0, 0}},
        // A run over the contour's start is found whole: 5, 6, 7, 0, 1 (the wider window lets
        // 170 pass at the start) up to the first value above 177.
        {"wrapped", {50, 170, 178, 178, 178, 60, 30, 70}, 6, {1, 1, 0, 0, 0, 1, 1, 1}},
        // Every value inside 10 .. 160: one run over the whole contour.
        {"all", {50, 40, 20, 60, 70}, 2, {1, 1, 1, 1, 1}},
        // Nothing sharp (or no angle where the surface is flat).
        {"none", {-1, -1, -1, -1}, -1, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CQNLPLInlaySlice record = LevelRecord(c.values);
        ASSERT_EQ(CQNLPLDetectionInlay3::FindLevelCandidates(record), 0);
        ASSERT_TRUE(record.m_pCandidates);
        EXPECT_EQ(record.m_Labels, c.labels);
        if (c.best < 0) {
            EXPECT_EQ(record.m_pCandidates->GetNumPoints(), 0);
            continue;
        }
        ASSERT_FALSE(record.m_CandidateLabels.empty());
        EXPECT_EQ(record.m_CandidateLabels[0], 7);
        EXPECT_EQ(record.m_pCandidates->m_Points[0].x, record.m_pProfile->m_Points[static_cast<size_t>(c.best)].x);
        EXPECT_EQ(std::count(record.m_CandidateLabels.begin(), record.m_CandidateLabels.end(), 7), 1);
    }
}

TEST(InlayCurveAligned, LevelAnglesOnlyWhereTheSurfaceIsSteep)
{
    // The contour around a flat floor (a sheet) gets no angles; around the wall it does.
    for (bool wall : {false, true}) {
        CObjTriMesh mesh;
        inlay_fixtures::MakeInlayMesh(mesh, 120, 0.08f, 0.0f);
        if (!wall)
            for (CQNLPt& p : mesh.m_Points)
                p.z = 0.0f;
        CObjPtCloud source;
        source.m_Points = mesh.m_Points;
        source.CalcBoundingBox();
        source.UpdateGrid(0.3f);
        CQNLPLInlaySlice record = LevelRecord(std::vector<float>(40, 0.0f));
        for (CQNLPt& p : record.m_pProfile->m_Points) {
            const float r = inlay_fixtures::OutlineRadius(p.x, p.y);
            p.x *= r;
            p.y *= r;
            p.z = wall ? 1.0f : 0.0f;
        }
        CQNLPLDetectionInlay3::CalcLevelAngles(record, source, 0.4f);
        const long computed = std::count_if(record.m_Values.begin(), record.m_Values.end(), [](float v) { return v >= 0; });
        if (wall)
            EXPECT_EQ(computed, 40);
        else
            EXPECT_EQ(computed, 0);
    }
}

TEST(InlayCurveAligned, ContoursOfOneLevelMergeIntoOneLevelSlice)
{
    std::vector<CQNLPLInlaySlice> records;
    records.push_back(LevelRecord({170, 30, 170, 170}, 0));
    records.push_back(LevelRecord({170, 170, 40, 170, 170}, 0));
    records.push_back(LevelRecord({170, 20, 170}, 1));
    for (CQNLPLInlaySlice& r : records)
        CQNLPLDetectionInlay3::FindLevelCandidates(r);
    std::vector<CQNLPLInlaySlice> levels;
    CQNLPLDetectionInlay3::MergeLevelSlices(records, levels);
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(levels[0].m_pProfile->GetNumPoints(), 9);
    EXPECT_EQ(levels[0].m_Values.size(), 9u);
    EXPECT_EQ(levels[0].m_CandidateLabels, (std::vector<int>{7, 1, 7, 1}));
    EXPECT_EQ(levels[1].m_pProfile->GetNumPoints(), 3);
    EXPECT_EQ(levels[0].m_nType, 0);
}

TEST(InlayCurveAligned, StepsReportTheirStatusAndNoCandidateFailsTheRange)
{
    CObjTriMesh mesh;
    inlay_fixtures::MakeInlayMesh(mesh, 120, 0.1f, 0.0f);
    CQNLPLDetectionInlay3 detection;
    std::vector<CObjPtCloud*> contours;
    ASSERT_EQ(detection.SliceMeshHorizontally(&mesh, contours, 1.0f, 1.0f), 0);
    std::vector<CQNLPLInlaySlice> levels;
    detection.m_VertexCloud.m_Points = mesh.m_Points;
    EXPECT_EQ(detection.AnalyseLevelSlicesInMesh(&mesh, contours, levels), 0);
    EXPECT_EQ(HeadlessUI().m_StatusText[0], "Analysing new slices...");
    EXPECT_EQ(levels.size(), 1u);
    for (CObjPtCloud* c : contours)
        delete c;

    std::vector<CQNLPLInlaySlice> slices(3);
    float lo = 0, hi = 0;
    EXPECT_EQ(CQNLPLDetectionInlay3::CandidateHeightRange(slices, lo, hi), -1);
    slices[1].m_pCandidates = std::make_unique<CObjPtCloud>();
    EXPECT_EQ(CQNLPLDetectionInlay3::CandidateHeightRange(slices, lo, hi), -1) << "an empty candidates cloud";
}
