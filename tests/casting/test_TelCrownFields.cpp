// Distance fields, vertex labels and vertex regions of the telescopic crown on small sheets.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "casting/crowns/CCastTelCrown.h"
#include "tests/casting/CrownFixtures.h"
#include "tests/support/LogCapture.h"

namespace {

// Checks how CCastTelCrown handles per-vertex data: three routines that smooth or spread a
// distance field, one that labels vertices and one that picks out a region. Each test starts with
// a fresh flat sheet of 21 by 21 vertices, 0.1 apart, covering 0 to 2 in x and y. The field tests
// build one float per vertex in the order of sheet.m_Points and read it back after the call, since
// the routines change it in place. The label and region tests read vertex states and triangle
// flags instead.
class TelCrownFields : public ::testing::Test {
protected:
    void SetUp() override { MakeSheet(sheet, 20, 20, 0.1f); }
    // One value per vertex: a for x below the middle, b above it.
    std::vector<float> Split(float a, float b) const
    {
        std::vector<float> f;
        // The column at x = 1 falls on the b side, so a fills 10 columns and b fills 11.
        for (const CQNLPt& p : sheet.m_Points)
            f.push_back(p.x < 1.0f ? a : b);
        return f;
    }
    CObjTriMesh sheet;
    CCastTelCrown crown;
};

int Count(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

} // namespace

TEST_F(TelCrownFields, ZerosStayExactlyZeroWhileTheOtherSideSmooths)
{
    std::vector<float> field = Split(0.0f, 0.1f);
    ASSERT_EQ(crown.SmoothDistances(field, &sheet, 10, 0.25f), 0);
    bool dropped = false;
    for (size_t i = 0; i < field.size(); ++i) {
        // Zero is compared exactly, without a tolerance: a vertex at 0 must not pick up even a
        // trace of the 0.1 beside it.
        if (sheet.m_Points[i].x < 1.0f)
            ASSERT_EQ(field[i], 0.0f);
        else if (field[i] < 0.099f)
            dropped = true;
        EXPECT_LE(field[i], 0.1f + 1e-6f);
    }
    EXPECT_TRUE(dropped);
    // No passes: unchanged.
    std::vector<float> same = Split(0.0f, 0.1f);
    ASSERT_EQ(crown.SmoothDistances(same, &sheet, 0, 0.25f), 0);
    EXPECT_EQ(same, Split(0.0f, 0.1f));
}

TEST_F(TelCrownFields, ReductionSmoothingRaisesADeepValueAtOnceAndDeepensItsNeighboursByAFifth)
{
    // -0.3 at one inner vertex (1, 1), -0.1 everywhere else; the radius takes the 8 around.
    std::vector<float> field;
    size_t deep = 0;
    for (const CQNLPt& p : sheet.m_Points) {
        const bool centre = std::fabs(p.x - 1.0f) < 1e-4f && std::fabs(p.y - 1.0f) < 1e-4f;
        if (centre)
            deep = field.size();
        field.push_back(centre ? -0.3f : -0.1f);
    }
    ASSERT_EQ(crown.SmoothReductionDistances(field, &sheet, 1, 0.15f), 0);
    // The mean includes the vertex itself: -1.1 / 9 = -0.1222. A ring vertex has the same mean,
    // because the deep vertex is one of its nine values too.
    const float mean = (-0.3f + 8 * -0.1f) / 9.0f;
    EXPECT_NEAR(field[deep], mean, 1e-6f);
    for (size_t i = 0; i < field.size(); ++i) {
        const CQNLPt& p = sheet.m_Points[i];
        // The larger of the two offsets gives square rings, so the diagonal neighbours at 0.141
        // count as 0.1 like the other four.
        const float d = std::max(std::fabs(p.x - 1.0f), std::fabs(p.y - 1.0f));
        // Ring vertices move only a fifth of the way to their mean: -0.1 - 0.0222 / 5 = -0.1044.
        // The second ring, at 0.2, is not checked.
        if (d > 0.05f && d < 0.15f) // the ring around it
            EXPECT_NEAR(field[i], -0.1f - (-0.1f - mean) / 5.0f, 1e-6f);
        else if (d > 0.25f)
            EXPECT_NEAR(field[i], -0.1f, 1e-6f);
    }
}

TEST_F(TelCrownFields, BlurringAnUnsetFieldLogsEveryPassAndReturnsTheVertexCount)
{
    const int n = sheet.GetNumPoints();
    std::vector<float> field(static_cast<size_t>(n), 0.1f);
    CMonitorLogCapture log;
    // Positive entries count as unset. With all 441 positive there is nothing to spread, so the
    // count returned after the last pass is still 441.
    EXPECT_EQ(crown.BlurDistances(field, &sheet, 3, 0.25f), n);
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(log.Has("Iter: " + std::to_string(k) + ", NoSets: " + std::to_string(n) + "\n")) << log.Text();
    EXPECT_EQ(Count(log.Text(), "Iter: "), 3);
    EXPECT_EQ(field, std::vector<float>(static_cast<size_t>(n), 0.1f));
    // Zero passes return 0 although every vertex is unset, so a result of 0 alone does not prove
    // that the field is filled.
    EXPECT_EQ(crown.BlurDistances(field, &sheet, 0, 0.25f), 0);

    // Set values spread into the unset part, one ring per pass.
    std::vector<float> half = Split(-0.2f, 0.1f);
    // The 11 unset columns need about 11 passes, so 50 leave ample room and the count must reach
    // 0.
    EXPECT_EQ(crown.BlurDistances(half, &sheet, 50, 0.15f), 0);
    for (float v : half)
        EXPECT_NEAR(v, -0.2f, 1e-5f);
}

TEST_F(TelCrownFields, AFieldOfTheWrongLengthIsRefused)
{
    std::vector<float> shorter(5, 0.1f);
    EXPECT_EQ(crown.SmoothDistances(shorter, &sheet, 3, 0.25f), -1);
    EXPECT_EQ(crown.SmoothReductionDistances(shorter, &sheet, 3, 0.25f), -1);
    EXPECT_EQ(crown.BlurDistances(shorter, &sheet, 3, 0.25f), -1);
    EXPECT_EQ(shorter, std::vector<float>(5, 0.1f));
}

TEST_F(TelCrownFields, LabelsComeFromTheCloudsFirstThenTheReference)
{
    CObjTriMesh mesh;
    MakeSheet(mesh, 2, 1, 1.0f); // 6 vertices along x = 0, 1, 2
    // 77 is none of the labels that can be assigned here (0, 1, 5), so a vertex that was passed
    // over shows up.
    for (CQNLPt& p : mesh.m_Points)
        p.state = 77;
    CObjPtCloud a, b;
    CQNLPt at;
    at.x = 0.0f, at.y = 0.0f;
    a.AddPoint(at);
    b.AddPoint(at); // the vertex near both clouds takes 1
    at.x = 1.0f;
    a.AddPoint(at);
    CObjTriMesh reference;
    // The reference spans x 0 to 0.5 and y 0.6 to 1.1. The farthest mesh vertex, (2, 0), is about
    // 1.6 from it, well within the 5 mm limit.
    MakeSheet(reference, 1, 1, 0.5f, 0.0f, 0.0f, 0.6f); // labels 5 near y = 1 only
    for (CQNLPt& p : reference.m_Points)
        p.state = 5;
    reference.CalcBoundingBox();
    ASSERT_EQ(crown.LabelCrownVertices(&mesh, &a, &b, &reference), 0);
    for (const CQNLPt& p : mesh.m_Points) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        if (p.x == 0.0f && p.y == 0.0f)
            EXPECT_EQ(p.state, 1);
        else if (p.x == 1.0f && p.y == 0.0f)
            EXPECT_EQ(p.state, 0);
        else
            EXPECT_EQ(p.state, 5) << "within 5 mm of the reference";
    }
    // Farther than 5 mm from every reference vertex: the label stays.
    for (CQNLPt& p : reference.m_Points)
        p.x += 20.0f;
    reference.CalcBoundingBox();
    // The first call left 5 here; without this reset a kept label and a newly assigned 5 would
    // look the same.
    mesh.m_Points[5].state = 77;
    crown.LabelCrownVertices(&mesh, &a, &b, &reference);
    EXPECT_EQ(mesh.m_Points[5].state, 77);
}

TEST_F(TelCrownFields, ContactRegionAroundADistantCloudIsEmptyAndMarksEverything)
{
    CObjPtCloud contact, excluded;
    MakeCircle(contact, 0.5f, 10.0f, 20);
    std::vector<CQNLPt*> region;
    crown.CollectContactRegion(&sheet, &contact, &excluded, 0.7f, region);
    EXPECT_TRUE(region.empty());
    // An empty region still has a side effect: vertex states and triangle flags are overwritten
    // with 1.
    for (const CQNLPt& p : sheet.m_Points)
        ASSERT_EQ(p.state, 1);
    for (const CQNLMeshTri& t : sheet.m_Triangles)
        ASSERT_EQ(t.flag, 1);

    // A contact on the sheet gives the patch around it, without the excluded vertices.
    MakeCircle(contact, 0.2f, 0.0f, 20, false, 1.0f, 1.0f);
    MakeCircle(excluded, 0.05f, 0.0f, 8, false, 1.0f, 1.0f);
    crown.CollectContactRegion(&sheet, &contact, &excluded, 0.3f, region);
    // The checks below would pass on an empty region without testing anything.
    ASSERT_FALSE(region.empty());
    for (const CQNLPt* p : region) {
        const float d = std::hypot(p->x - 1.0f, p->y - 1.0f);
        // Contact radius plus reach, with 0.15 of slack, about one cell diagonal.
        EXPECT_LT(d, 0.2f + 0.3f + 0.15f);
        EXPECT_GT(d, 0.2f);
    }
}
