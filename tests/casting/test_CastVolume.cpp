// The swept-profile volume: the embedded profiles, the control curve and its sizes, the sweep
// with its caps for every profile, local size changes, moving onto another curve, and the
// smoothing of a curve on the model.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "casting/autoconstruct/CCastAutoLineDetection.h"
#include "casting/construction/CCastVolume.h"
#include "casting/finishing/CCastMeshChecks.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tests/casting/CastingMeshes.h"

namespace {

// A straight curve along +x at z = 0 from x = 0 to length, points every step mm, normals +z,
// every point the sizes (width value, height).
CObjPtCloud StraightCurve(float length, float step, float width, float height, int kind = CCastVolume::kCircle)
{
    CObjPtCloud curve;
    const int n = static_cast<int>(std::lround(length / step));
    for (int i = 0; i <= n; ++i) {
        CQNLPt p;
        p.x = i * step;
        p.nz = 1;
        p.state = CCastVolume::PackSizes(width, height);
        curve.AddPoint(p);
    }
    curve.m_nScanId = kind;
    curve.CalcBoundingBox();
    return curve;
}

float MaxX(const CObjTriMesh& mesh)
{
    float m = -1e30f;
    for (const CQNLPt& p : mesh.m_Points)
        m = std::max(m, p.x);
    return m;
}

float MinX(const CObjTriMesh& mesh)
{
    float m = 1e30f;
    for (const CQNLPt& p : mesh.m_Points)
        m = std::min(m, p.x);
    return m;
}

} // namespace

TEST(CastVolume, ProfilesAreEmbeddedWithTheirTellingPoints)
{
    struct Row {
        int id, index;
        float y, z;
    };
    const Row rows[] = {
        {504, 0, -0.993f, -0.300f}, {504, 40, 0.978f, -0.373f}, {504, 70, 0.049f, 0.998f}, {504, 99, -1.000f, -0.245f},
        {509, 0, 0.540f, -1.037f},  {509, 35, 0.526f, 1.096f},  {509, 67, -1.004f, -0.002f}, {509, 99, 0.540f, -1.099f},
    };
    for (const Row& r : rows) {
        CObjPtCloud profile;
        ASSERT_EQ(CCastVolume::LoadVolContour(r.id, &profile), 0) << r.id;
        ASSERT_EQ(profile.GetNumPoints(), 100);
        const CQNLPt& p = profile.m_Points[static_cast<size_t>(r.index)];
        EXPECT_EQ(p.x, 0.0f);
        EXPECT_NEAR(p.y, r.y, 1e-5) << r.id << " point " << r.index;
        EXPECT_NEAR(p.z, r.z, 1e-5) << r.id << " point " << r.index;
        EXPECT_EQ(p.colour, 0xC0C0C0);
    }
    // The circle and the ellipses follow their formula; the lower-jaw contours have 50 points.
    const std::pair<int, float> ellipses[] = {{505, 1.0f}, {507, 0.5f}, {508, 1.5f}};
    for (const auto& [id, a] : ellipses) {
        CObjPtCloud profile;
        ASSERT_EQ(CCastVolume::LoadVolContour(id, &profile), 0);
        const double t = (90.524 + 3.6 * 37) * std::numbers::pi / 180;
        EXPECT_NEAR(profile.m_Points[37].y, a * std::cos(t), 1e-5) << id;
        EXPECT_NEAR(profile.m_Points[37].z, std::sin(t), 1e-5) << id;
    }
    for (const int id : {529, 530}) {
        CObjPtCloud contour;
        ASSERT_EQ(CCastVolume::LoadVolContour(id, &contour), 0);
        EXPECT_EQ(contour.GetNumPoints(), 50);
    }
    // An unknown id changes nothing.
    CObjPtCloud kept = StraightCurve(3, 1, 1, 1);
    EXPECT_EQ(CCastVolume::LoadVolContour(506, &kept), -1);
    EXPECT_EQ(kept.GetNumPoints(), 4);
    EXPECT_EQ(kept.m_Points[3].x, 3.0f);
}

TEST(CastVolume, SizesPackIntoTheStateInMicrometres)
{
    const int state = 1000 | (750 << 16);
    EXPECT_FLOAT_EQ(CCastVolume::HeightOf(state), 1.0f);
    EXPECT_FLOAT_EQ(CCastVolume::WidthOf(state), 0.75f);
    EXPECT_EQ(CCastVolume::PackSizes(0.75f, 1.0f), state);
    EXPECT_EQ(CCastVolume::PackSizes(0.7506f, 0.9994f), (751 << 16) | 999) << "rounded to micrometres";

    CCastVolume volume;
    CObjTriMesh mesh;
    const CObjPtCloud curve = StraightCurve(12, 0.5f, 0.75f, 1.0f);
    ASSERT_EQ(volume.CreateVolume(&curve, nullptr, &mesh, nullptr), 0);
    const float at[3] = {6.2f, 0.3f, 0};
    float w, h, a;
    volume.GetSizesAtPoint(at, w, h, a);
    EXPECT_FLOAT_EQ(w, 0.75f);
    EXPECT_FLOAT_EQ(h, 1.0f);
    EXPECT_EQ(a, 0.0f);
}

TEST(CastVolume, TooFewPointsGiveAnEmptyMeshAndThreePointsBecomeTwo)
{
    CCastVolume volume;
    CObjTriMesh mesh;
    MakeIcosphere(mesh, 1, 1.0f, {0, 0, 0});
    for (const int n : {0, 1}) {
        CObjPtCloud curve = StraightCurve(1, 1, 1, 1);
        curve.m_Points.resize(static_cast<size_t>(n));
        EXPECT_EQ(volume.CreateVolume(&curve, nullptr, &mesh, nullptr), 0);
        EXPECT_TRUE(mesh.m_Points.empty() && mesh.m_Triangles.empty()) << n;
    }
    // 1.5 mm resampled at 1 mm gives 0, 1 and 1.5: the end overwrites the middle point.
    const CObjPtCloud shortCurve = StraightCurve(1.5f, 0.1f, 1, 1);
    ASSERT_EQ(volume.CreateVolume(&shortCurve, nullptr, &mesh, nullptr), 0);
    ASSERT_EQ(volume.m_ControlCurve.GetNumPoints(), 2);
    EXPECT_FLOAT_EQ(volume.m_ControlCurve.m_Points[1].x, 1.5f);
    EXPECT_FALSE(mesh.m_Triangles.empty());
}

// Every profile with round and flat caps sweeps into a closed, manifold, consistently oriented
// solid that reaches 0.99 of the end width (a quarter of that for flat caps) beyond the ends.
TEST(CastVolume, EverySweepIsAClosedSolidWithItsCaps)
{
    for (int kind = 0; kind <= CCastVolume::kFinishLine; ++kind)
        for (const int capMode : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "profile " << kind << " caps " << capMode);
            CCastVolume volume;
            volume.m_nCapMode = capMode;
            CObjTriMesh mesh;
            CObjPtCloud apex;
            const CObjPtCloud curve = StraightCurve(10, 0.25f, 0.75f, 1.0f, kind);
            ASSERT_EQ(volume.CreateVolume(&curve, nullptr, &mesh, &apex), 0);
            const CCastMeshCheckResult checks = CheckCastingMesh(&mesh);
            EXPECT_TRUE(checks.Passes()) << "open " << checks.openEdges << " multi " << checks.multiNeighbourEdges
                                         << " inconsistent " << checks.inconsistentNormals << " self "
                                         << checks.selfIntersections;
            EXPECT_GT(EnclosedVolume(mesh), 1.0);
            const float reach = (capMode == 0 ? 1.0f : 0.25f) * 0.75f * static_cast<float>(std::cos(std::numbers::pi / 22));
            EXPECT_NEAR(MinX(mesh), -reach, 0.01);
            EXPECT_NEAR(MaxX(mesh), 10 + reach, 0.01);
            if (kind == CCastVolume::kFinishLine) {
                // The apex line runs the sweep's length at the apex height above the curve.
                ASSERT_FALSE(apex.m_Points.empty());
                EXPECT_NEAR(apex.m_Points[apex.m_Points.size() / 2].z, 1.0f, 1e-3);
            } else {
                // The circle's section has 63 points; every column holds the same count.
                if (kind == CCastVolume::kCircle)
                    EXPECT_EQ(mesh.GetNumPoints() % 63, 0);
                EXPECT_TRUE(apex.m_Points.empty());
            }
        }
}

TEST(CastVolume, HalfRoundHasItsHeightAlongTheNormalAndItsWidthAcross)
{
    CCastVolume volume;
    CObjTriMesh mesh;
    const CObjPtCloud curve = StraightCurve(10, 0.5f, 0.75f, 1.0f);
    ASSERT_EQ(volume.CreateVolume(&curve, nullptr, &mesh, nullptr), 0);
    EXPECT_EQ(volume.m_ControlCurve.GetNumPoints(), 11) << "1 mm steps";
    float box[6];
    mesh.CalcBoundingBox();
    mesh.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    EXPECT_NEAR(box[2], -0.75f, 0.01f);
    EXPECT_NEAR(box[3], 0.75f, 0.01f);
    EXPECT_NEAR(box[4], -1.0f, 0.01f);
    EXPECT_NEAR(box[5], 1.0f, 0.01f);
}

TEST(CastVolume, FinishLineSectionHasItsApexAndFlanks)
{
    std::vector<float> y, z;
    const float H = 2.0f, W = 1.8f, angle = 0.3f;
    CCastVolume::FinishLineSection(H, W, angle, y, z);
    ASSERT_EQ(y.size(), 34u);
    const float c = H * std::tan(angle);
    EXPECT_FLOAT_EQ(y[21], -H);
    EXPECT_FLOAT_EQ(z[21], c);
    // Both flanks run from the apex through the surface (y = 0) at -W/2 and W/2 on to y = 0.5.
    EXPECT_FLOAT_EQ(y[0], 0.5f);
    EXPECT_FLOAT_EQ(y[8], 0.5f);
    for (const auto& [corner, side] : {std::pair{0, -1.0f}, std::pair{8, 1.0f}}) {
        const float atSurface = z[21] + (0 - y[21]) / (y[corner] - y[21]) * (z[corner] - z[21]);
        EXPECT_NEAR(atSurface, side * W / 2, 1e-5);
    }
}

TEST(CastVolume, SizesAtTheEndsAndFixedEndSizes)
{
    CCastVolume volume;
    CObjTriMesh mesh;
    CObjPtCloud curve = StraightCurve(10, 0.5f, 1.0f, 1.0f);
    // Width grows along the curve: 1 + x / 10.
    for (CQNLPt& p : curve.m_Points)
        p.state = CCastVolume::PackSizes(1.0f + p.x / 10, 1.0f);
    ASSERT_EQ(volume.CreateVolume(&curve, nullptr, &mesh, nullptr), 0);
    float w, h, a;
    volume.GetSizesAtStart(0, w, h, a);
    EXPECT_NEAR(w, 1.0f, 1e-3);
    volume.GetSizesAtEnd(0, w, h, a);
    EXPECT_NEAR(w, 2.0f, 1e-3);
    volume.GetSizesAtStart(100, w, h, a);
    EXPECT_NEAR(w, 2.0f, 1e-3) << "beyond the length: the last point";
    volume.GetSizesAtStart(4.5f, w, h, a);
    EXPECT_NEAR(w, 1.45f, 0.06f);
    // Fixed sizes over 2.5 mm at both ends: points 0..3 (3 mm is the first beyond) and the
    // same from the end; the middle keeps its sizes.
    volume.SetPointSizes(true, true, 2.5f, 0.5f, 0.25f);
    const std::vector<CQNLPt>& c = volume.m_ControlCurve.m_Points;
    for (int i : {0, 1, 2, 3})
        EXPECT_FLOAT_EQ(CCastVolume::WidthOf(c[static_cast<size_t>(i)].state), 0.5f) << i;
    EXPECT_NEAR(CCastVolume::WidthOf(c[4].state), 1.4f, 1e-3);
    EXPECT_FLOAT_EQ(CCastVolume::HeightOf(c.back().state), 0.25f);
}

TEST(CastVolume, WheelAdjustmentsAreCutAtTheLimitsAndSpreadByWeights)
{
    CCastVolume volume;
    volume.m_fMaxHeight = 1.2f;
    CObjTriMesh mesh;
    const CObjPtCloud curve = StraightCurve(10, 0.5f, 1.0f, 1.0f);
    ASSERT_EQ(volume.CreateVolume(&curve, nullptr, &mesh, nullptr), 0);
    const std::vector<CQNLPt>& c = volume.m_ControlCurve.m_Points;
    const float at5[3] = {5, 0, 0};
    volume.AdjustSizesAtPoint(at5, 0, 0.5f, 0, &mesh, nullptr);
    EXPECT_FLOAT_EQ(CCastVolume::HeightOf(c[5].state), 1.2f) << "cut to the maximum";
    EXPECT_FLOAT_EQ(CCastVolume::HeightOf(c[4].state), 1.1f) << "half of the cut delta";
    EXPECT_FLOAT_EQ(CCastVolume::HeightOf(c[6].state), 1.1f);
    EXPECT_FLOAT_EQ(CCastVolume::HeightOf(c[7].state), 1.0f);
    EXPECT_TRUE(CheckCastingMesh(&mesh).Passes());
    // Near the start the offsets before the first point are skipped.
    const float at0[3] = {0, 0, 0};
    volume.AdjustSizesAtPoint(at0, -0.2f, 0, 0, &mesh, nullptr);
    EXPECT_FLOAT_EQ(CCastVolume::WidthOf(c[0].state), 0.8f);
    EXPECT_FLOAT_EQ(CCastVolume::WidthOf(c[1].state), 0.9f);
    EXPECT_FLOAT_EQ(CCastVolume::WidthOf(c[2].state), 1.0f);
    // An angle change reaches four points to each side with 1, 0.84375, 0.5, 0.15625, 0.
    volume.AdjustSizesAtPoint(at5, 0, 0, 0.2f, &mesh, nullptr);
    const float expected[] = {0, 0.15625f, 0.5f, 0.84375f, 1, 0.84375f, 0.5f, 0.15625f, 0};
    for (int k = 0; k < 9; ++k)
        EXPECT_NEAR(volume.m_Angles[static_cast<size_t>(1 + k)], 0.2f * expected[k], 1e-6) << k;
    // All three deltas 0: nothing happens.
    const CObjTriMesh before(mesh);
    volume.AdjustSizesAtPoint(at5, 0, 0, 0, &mesh, nullptr);
    EXPECT_EQ(mesh.GetNumPoints(), before.GetNumPoints());
}

TEST(CastVolume, RebuildAlongAnotherCurveKeepsTheSizes)
{
    CCastVolume volume;
    CObjTriMesh mesh;
    CObjPtCloud curve = StraightCurve(10, 0.5f, 1.0f, 1.0f);
    curve.m_Points[3].state = CCastVolume::PackSizes(1.5f, 1.0f);
    ASSERT_EQ(volume.CreateVolume(&curve, nullptr, &mesh, nullptr), 0);
    const std::vector<int> states = [&] {
        std::vector<int> s;
        for (const CQNLPt& p : volume.m_ControlCurve.m_Points)
            s.push_back(p.state);
        return s;
    }();
    // The same line 0.5 mm higher and twice as long.
    CObjPtCloud moved = StraightCurve(20, 0.5f, 0, 0);
    for (CQNLPt& p : moved.m_Points)
        p.z = 0.5f;
    volume.RebuildAlongCurve(&moved, &mesh);
    const std::vector<CQNLPt>& c = volume.m_ControlCurve.m_Points;
    ASSERT_EQ(c.size(), states.size());
    EXPECT_FLOAT_EQ(c.front().x, 0.0f);
    EXPECT_FLOAT_EQ(c.back().x, 20.0f);
    EXPECT_NEAR(c[4].x, 2 * 4.0f, 1e-4) << "relative arc length kept";
    for (size_t i = 0; i < c.size(); ++i) {
        EXPECT_EQ(c[i].state, states[i]) << i;
        EXPECT_FLOAT_EQ(c[i].z, 0.5f);
    }
    EXPECT_NEAR(MaxX(mesh), 20 + 0.99f, 0.01f);
    // A curve of one point changes nothing.
    CObjPtCloud single = StraightCurve(0, 1, 0, 0);
    volume.RebuildAlongCurve(&single, &mesh);
    EXPECT_FLOAT_EQ(c.back().x, 20.0f);
}

TEST(CastVolume, SmoothCurveOnModelByLevel)
{
    // A zig-zag line on a flat plate.
    CObjTriMesh plate;
    MakeSheet(plate, 40, 40, 0.5f);
    plate.CalcNormals();
    plate.CalcBoundingBox();
    CObjPtCloud zigzag;
    for (int i = 0; i <= 30; ++i) {
        CQNLPt p;
        p.x = 2 + 0.5f * i;
        p.y = 10 + (i % 2 ? 0.3f : -0.3f);
        p.nz = 1;
        zigzag.AddPoint(p);
    }
    CCastAutoLineDetection detection;
    for (const int level : {0, 8, -1}) {
        CObjPtCloud curve(zigzag);
        detection.SmoothCurveOnModel(&curve, &plate, level);
        for (size_t i = 0; i < curve.m_Points.size(); ++i)
            EXPECT_EQ(curve.m_Points[i].y, zigzag.m_Points[i].y) << "level " << level;
    }
    CObjPtCloud smoothed(zigzag);
    detection.SmoothCurveOnModel(&smoothed, &plate, 2);
    EXPECT_NE(plate.GetMeshGrid(), nullptr) << "the model got its search grid";
    float worst = 0;
    for (size_t i = 6; i + 6 < smoothed.m_Points.size(); ++i) {
        worst = std::max(worst, std::fabs(smoothed.m_Points[i].y - 10));
        EXPECT_NEAR(smoothed.m_Points[i].z, 0.0f, 1e-4) << "stays on the plate";
    }
    EXPECT_LT(worst, 0.1f);
    EXPECT_EQ(smoothed.m_Points.front().y, zigzag.m_Points.front().y) << "open curve: the ends stay";
}
