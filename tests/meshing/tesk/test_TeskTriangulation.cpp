// The one-call triangulation: its stages as the user sees them (status texts, statistics), the
// plane-fit stage's acceptance and orientation rules, and inputs that give an empty result.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <omp.h>
#include <memory>
#include <string>
#include <vector>

#include "meshing/tesk/CTesk_PointCloud.h"
#include "meshing/tesk/CTesk_PointNormalCloud.h"
#include "meshing/tesk/CTesk_TriangCloud.h"
#include "meshing/tesk/CTesk_Triangulation.h"
#include "platform/headless/CHeadlessUserInterface.h"
#include "tests/meshing/tesk/TeskFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScriptedEsc.h"

namespace {

// Records every status text, not only the last.
class CStatusRecorder : public CHeadlessUserInterface {
public:
    void SetStatusText(const std::string& text, int pane) override
    {
        CHeadlessUserInterface::SetStatusText(text, pane);
        m_Texts.push_back(text);
    }
    std::vector<std::string> m_Texts;
};

// n x n points of a wavy sheet z = 0.3 sin(x / 3) at spacing 1 (owning cloud, box set).
std::unique_ptr<CTesk_PointCloud> Sheet(int n)
{
    auto cloud = std::make_unique<CTesk_PointCloud>(true);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            cloud->AddPoint(static_cast<float>(i), static_cast<float>(j), 0.3f * std::sin(i / 3.0f));
    cloud->UpdateBox();
    return cloud;
}

// A normals cloud of count points, all (nx, ny, nz).
std::unique_ptr<CTesk_PointCloud> Normals(int count, float nx, float ny, float nz)
{
    auto normals = std::make_unique<CTesk_PointCloud>(true);
    for (int i = 0; i < count; ++i)
        normals->AddPoint(nx, ny, nz);
    return normals;
}

}  // namespace

TEST(TeskTriangulation, StagesShowTheirStatusAndLogTheStatistics)
{
    CStatusRecorder ui;
    CInstalledUI installed(ui);
    CMonitorLogCapture log;
    CTesk_TriangCloud result(true);
    CTesk_Triangulation triangulation;
    triangulation.Triangulate(Sheet(30), result, 4.0f, 3.0f, 1.2f, Normals(900, 0, 0, 1));

    const std::vector<std::string> expected = {"Calculating iso-surfaces....", "Running marching cube....",
                                               "Cleaning cloud....",          "Closing holes....",
                                               "Deleting single triangles....", "Smoothing border....",
                                               "Ready"};
    EXPECT_EQ(ui.m_Texts, expected);
    ASSERT_GT(result.GetNumTriangles(), 500);
    EXPECT_EQ(CountParts(result), 1);
    EXPECT_EQ(CountEdges(result).sameDirection, 0);
    for (const CTesk_Triangle* t : result.GetTriangles())
        EXPECT_GT(t->GetNormal()[2], 0.5f);  // oriented like the measured normals
    for (const CTesk_Point* p : result.GetPoints())
        EXPECT_NEAR(p->z, 0.3f * std::sin(p->x / 3.0f), 0.1f);

    const std::string& text = log.Text();
    EXPECT_TRUE(log.Has("** CalcIsoSurface Statistics **\n"));
    const size_t stats = text.find("\n** Triangulation statistics **\n");
    ASSERT_NE(stats, std::string::npos);
    const size_t timeAt = text.find("Total Triangulation Time: ", stats);
    const size_t pointsAt = text.find("Number of points in original point cloud:   900\n", stats);
    const size_t trianglesAt =
        text.find("Number of triangles in resulting triang cloud: " + std::to_string(result.GetNumTriangles()) + "\n", stats);
    char minSide[80];
    std::snprintf(minSide, sizeof minSide, "Minimal side length in resulting triang cloud: %f\n", result.GetResolution());
    const size_t minSideAt = text.find(minSide, stats);
    EXPECT_LT(timeAt, pointsAt);
    EXPECT_LT(pointsAt, trianglesAt);
    EXPECT_LT(trianglesAt, minSideAt);
    EXPECT_NE(minSideAt, std::string::npos);
}

// Which points become oriented points: more than 6 neighbours within the radius and more than
// one within radius / 1.7, the point itself counted both times.
TEST(TeskTriangulation, PlaneFitsNeedSevenNeighboursAndOneClose)
{
    struct Case {
        const char* what;
        std::vector<std::array<float, 3>> points;
        int oriented;
        const char* counts[4];
    };
    std::vector<std::array<float, 3>> grid = {{-50, 0, 0}};  // an isolated first point
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i)
            grid.push_back({float(i), float(j), 0});
    std::vector<std::array<float, 3>> ring = {{0, 0, 0}};  // centre with 8 points 2 away
    for (int k = 0; k < 8; ++k)
        ring.push_back({2 * std::cos(k * 0.785398f), 2 * std::sin(k * 0.785398f), 0});
    const Case cases[] = {
        {"grid and a lone point", grid, 25,
         {"0-2 neighbour points within radius: 1\n", "3-6 neighbour points within radius: 0\n",
          "7-n neighbour points within radius: 25\n", "no close neighbours: 1\n"}},
        {"ring", ring, 0,
         {"0-2 neighbour points within radius: 0\n", "3-6 neighbour points within radius: 8\n",
          "7-n neighbour points within radius: 1\n", "no close neighbours: 9\n"}},
    };
    for (const Case& c : cases) {
        CMonitorLogCapture log;
        CTesk_PointCloud cloud(true);
        for (const auto& p : c.points)
            cloud.AddPoint(p[0], p[1], p[2]);
        cloud.UpdateBox();
        CTesk_PointNormalCloud oriented(true);
        cloud.CalcIsoSurface(oriented, 2.5f, nullptr);
        EXPECT_EQ(oriented.GetNumPoints(), c.oriented) << c.what;
        for (const char* line : c.counts)
            EXPECT_TRUE(log.Has(std::string("Points with ") + line)) << c.what << ": " << line;
        for (const CTesk_Point* p : cloud.GetPoints())
            EXPECT_EQ(p->state, 0);
        // The oriented cloud's box starts from the first input point, accepted or not.
        EXPECT_NEAR(oriented.GetBox()[0], c.points[0][0], 1e-4f) << c.what;
    }
}

// A fitted normal keeps its sign within 90 degrees of the summed measured normals and is
// reversed beyond.
TEST(TeskTriangulation, MeasuredNormalsOrientTheFittedOnes)
{
    const struct {
        float n[3];
        float sign;
    } cases[] = {{{0, 0, 1}, 1}, {{0, 0, -1}, -1}, {{1, 0, 0.1f}, 1}, {{1, 0, -0.1f}, -1}};
    for (const auto& c : cases) {
        auto cloud = Sheet(8);
        auto normals = Normals(64, c.n[0], c.n[1], c.n[2]);
        CTesk_PointNormalCloud oriented(true);
        cloud->CalcIsoSurface(oriented, 2.5f, normals.get());
        ASSERT_GT(oriented.GetNumPoints(), 0);
        for (const CTesk_PointNormal* p : oriented.GetPoints())
            EXPECT_GT(c.sign * p->nz, 0.9f) << c.n[2];
    }
}

// Inputs that mesh nothing: a log line and an empty result, never an exception.
TEST(TeskTriangulation, EmptyOrMismatchedInputGivesAnEmptyResult)
{
    struct Case {
        const char* what;
        int points, normals;
        float cube;
        const char* log;
    };
    const Case cases[] = {
        {"empty cloud", 0, 0, 1.2f, "Triangulation: the point cloud is empty, nothing meshed\n"},
        {"short normals", 900, 3, 1.2f, "CalcIsoSurface: 3 normals for 900 points, nothing computed\n"},
        {"zero cube", 900, 0, 0.0f, "Triangulation: radii and cube size must be positive"},
    };
    for (const Case& c : cases) {
        CMonitorLogCapture log;
        CTesk_TriangCloud result(true);
        CTesk_Triangulation triangulation;
        auto cloud = c.points ? Sheet(30) : std::make_unique<CTesk_PointCloud>(true);
        auto normals = c.normals ? Normals(c.normals, 0, 0, 1) : nullptr;
        EXPECT_NO_THROW(triangulation.Triangulate(std::move(cloud), result, 4.0f, 3.0f, c.cube, std::move(normals)))
            << c.what;
        EXPECT_EQ(result.GetNumTriangles(), 0) << c.what;
        EXPECT_EQ(result.GetNumPoints(), 0) << c.what;
        EXPECT_TRUE(log.Has(c.log)) << c.what << "\n" << log.Text();
    }
}

// The parallel stages (plane fits, border candidates) give the same mesh on one thread and many.
TEST(TeskTriangulation, ResultDoesNotDependOnTheThreads)
{
    CMonitorLogCapture log;
    auto mesh = [](int threads) {
        const int before = omp_get_max_threads();
        omp_set_num_threads(threads);
        auto result = std::make_unique<CTesk_TriangCloud>(true);
        CTesk_Triangulation triangulation;
        triangulation.Triangulate(Sheet(40), *result, 4.0f, 3.0f, 1.2f, nullptr);
        omp_set_num_threads(before);
        return result;
    };
    const auto one = mesh(1), four = mesh(4);
    ASSERT_GT(one->GetNumTriangles(), 1000);
    ASSERT_EQ(one->GetNumTriangles(), four->GetNumTriangles());
    ASSERT_EQ(one->GetNumPoints(), four->GetNumPoints());
    std::map<const CTesk_Point*, int> indexOne, indexFour;
    for (int i = 0; i < one->GetNumPoints(); ++i) {
        indexOne[one->GetPoint(i)] = i;
        indexFour[four->GetPoint(i)] = i;
        EXPECT_EQ(one->GetPoint(i)->x, four->GetPoint(i)->x);
        EXPECT_EQ(one->GetPoint(i)->y, four->GetPoint(i)->y);
        EXPECT_EQ(one->GetPoint(i)->z, four->GetPoint(i)->z);
    }
    for (int i = 0; i < one->GetNumTriangles(); ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(indexOne[one->GetTriangle(i)->GetVertex(k)], indexFour[four->GetTriangle(i)->GetVertex(k)]);
}

// The border step walks the open edges of the triangles kept from the deletion queue (state 2)
// and moves each border point to the mean of itself and its two border neighbours, unless one
// of its triangles would then have nearly parallel sides at its vertex 0. Fixture: a strip of
// 4 x 1 unit quads, plus a triangle at corner (0, 0) that the move would flatten.
TEST(TeskTriangulation, BorderOfKeptTrianglesIsWalkedAndSmoothed)
{
    CMonitorLogCapture log;
    CTesk_TriangCloud cloud(true);
    AddGrid(cloud, 4, 1, 0, 0);
    auto at = [&](float x, float y) {
        for (CTesk_Point* p : cloud.GetPoints())
            if (p->x == x && p->y == y)
                return p;
        return static_cast<CTesk_Point*>(nullptr);
    };
    CTesk_Point* corner = at(0, 0);
    auto* q = new CTesk_Point(-1, 1 / 3.0f, 0);
    auto* r = new CTesk_Point(-0.2f, 0.334f, 0);
    cloud.AddPoint(q);
    cloud.AddPoint(r);
    AddLinkedTriangle(cloud, q, corner, r);  // state 0: not part of the border walk

    CTesk_Triangulation triangulation;
    CTesk_PointCloud border(false);
    EXPECT_EQ(triangulation.CollectBorder(cloud, border), -1);  // nothing in state 2, 3 or 5
    EXPECT_EQ(border.GetNumPoints(), 0);

    for (int i = 0; i < 8; ++i)
        cloud.GetTriangle(i)->state = 2;
    ASSERT_EQ(triangulation.CollectBorder(cloud, border), 0);
    const float walk[10][2] = {{1, 0}, {0, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {4, 0}, {3, 0}, {2, 0}};
    ASSERT_EQ(border.GetNumPoints(), 10);
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(border.GetPoint(k), at(walk[k][0], walk[k][1])) << k;

    cloud.SetResolution(1.0f);
    triangulation.SmoothBorder(cloud, border);
    struct Moved {
        int index;
        float x, y;
    };
    const Moved moved[] = {{1, 0, 0},                    // refused: the extra triangle turns flat
                           {2, 1 / 3.0f, 2 / 3.0f},      // corner (0, 1)
                           {3, 1, 1},                    // straight border: stays
                           {6, 11 / 3.0f, 2 / 3.0f},     // corner (4, 1)
                           {7, 11 / 3.0f, 1 / 3.0f}};    // corner (4, 0), from the old (4, 1)
    for (const Moved& m : moved) {
        EXPECT_NEAR(border.GetPoint(m.index)->x, m.x, 1e-6f) << m.index;
        EXPECT_NEAR(border.GetPoint(m.index)->y, m.y, 1e-6f) << m.index;
    }
    EXPECT_NEAR(cloud.GetResolution(), 1 / 3.0f, 1e-6f);  // the two moved corners (4, *)
}
