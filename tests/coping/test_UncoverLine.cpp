// Uncovering a preparation line: the hidden stretch of a closed line under an element, the
// lofted body along it and the element cut back so that the line is free.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "coping/CVorlo_GlueTool.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

const float kUp[3] = {0, 0, 1};

// A circle of the radius at height 0, n points, starting at angle 0.
CObjPtCloud Circle(float radius, int n)
{
    CObjPtCloud c;
    for (int i = 0; i < n; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
        CQNLPt p;
        p.x = radius * std::cos(a);
        p.y = radius * std::sin(a);
        c.AddPoint(p);
    }
    c.CalcBoundingBox();
    return c;
}

// A box below the line (z from -3 to -1) over x0..x1, y0..y1.
void Below(CObjTriMesh& box, float x0, float x1, float y0, float y1)
{
    CObjTriMesh part;
    MakeBox(part, x0, y0, -3, x1, y1, -1);
    box.Append(&part);
    box.CalcNormals();
    box.CalcBoundingBox();
}

} // namespace

TEST(UncoverLine, HiddenSectionRunsOverEverythingOutsideTheLongestVisibleRun)
{
    CObjPtCloud line = Circle(5, 360);
    CVorlo_GlueTool tool;
    struct Case {
        const char* what;
        std::vector<std::array<float, 4>> boxes;
        int first, last; // the section's first and last point indices
    } cases[] = {
        // One stretch around angle 0 (about -20 .. 20 degrees) : the points from the last
        // visible one before it to the first one after it.
        {"one stretch", {{{3, 7, -1.7f, 1.7f}}}, 340, 20},
        // Stretches at 0 and 90 degrees: the section takes both and the short visible run
        // between them.
        {"two stretches", {{{3, 7, -1.7f, 1.7f}}, {{-1.7f, 1.7f, 3, 7}}}, 340, 110},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CObjTriMesh element;
        for (const auto& b : c.boxes)
            Below(element, b[0], b[1], b[2], b[3]);
        CObjPtCloud section;
        ASSERT_EQ(tool.FindHiddenSection(&line, kUp, &element, &section), 0);
        ASSERT_GT(section.GetNumPoints(), 2);
        const auto index = [&](const CQNLPt& p) {
            const float a = std::atan2(p.y, p.x) * 180.0f / 3.1415927f;
            return static_cast<int>(std::lround(a < 0 ? a + 360 : a)) % 360;
        };
        EXPECT_NEAR(index(section.m_Points.front()), c.first, 1);
        EXPECT_NEAR(index(section.m_Points.back()), c.last, 1);
    }
    // Nothing hidden: an empty section; everything hidden: -1.
    CObjTriMesh beside, under;
    Below(beside, 20, 30, 20, 30);
    Below(under, -10, 10, -10, 10);
    CObjPtCloud none, all;
    EXPECT_EQ(tool.FindHiddenSection(&line, kUp, &beside, &none), 0);
    EXPECT_EQ(none.GetNumPoints(), 0);
    EXPECT_EQ(tool.FindHiddenSection(&line, kUp, &under, &all), -1);
}

TEST(UncoverLine, TheElementIsCutBackUntilTheLineIsFree)
{
    CObjPtCloud line = Circle(5, 360);
    CObjTriMesh element, result;
    Below(element, 3, 7, -1.7f, 1.7f);
    CVorlo_GlueTool tool;
    ASSERT_EQ(tool.UncoverLine(&element, &line, kUp, nullptr, 0.5f, &result), 0);
    EXPECT_EQ(CountEdges(result).open, 0);
    EXPECT_LT(result.GetNumTriangles() == element.GetNumTriangles() ? 0 : 1, 2);
    CObjPtCloud lifted(line), section;
    for (CQNLPt& p : lifted.m_Points)
        p.z += 0.1f;
    EXPECT_EQ(tool.FindHiddenSection(&lifted, kUp, &result, &section), 0);
    EXPECT_EQ(section.GetNumPoints(), 0) << "no point of the line is hidden any more";

    // Nowhere hidden: an unchanged copy; hidden all round: failure.
    CObjTriMesh beside, under, copy;
    Below(beside, 20, 30, 20, 30);
    ASSERT_EQ(tool.UncoverLine(&beside, &line, kUp, nullptr, 0.5f, &copy), 0);
    EXPECT_TRUE(SameMesh(beside, copy));
    Below(under, -10, 10, -10, 10);
    EXPECT_EQ(tool.UncoverLine(&under, &line, kUp, nullptr, 0.5f, &copy), -1);
}

TEST(UncoverLine, LoftedBodyIsClosed)
{
    // Four straight curves along x (segments of 0.5) around a cross-section: gaps of about one
    // segment give two rings, a 1 x 2 rectangle three and five (rings on straight cap edges).
    struct Case {
        float corners[4][2];
        std::vector<int> rings;
    } cases[] = {
        {{{0, 0}, {0.5f, 0.1f}, {0.6f, -0.5f}, {0.1f, -0.6f}}, {2, 2, 2, 2}},
        {{{0, 0}, {1, 0}, {1, -2}, {0, -2}}, {3, 5, 3, 5}},
    };
    for (const Case& c : cases) {
        std::vector<CObjPtCloud> curves(4);
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 11; ++k) {
                CQNLPt p;
                p.x = static_cast<float>(k) * 0.5f;
                p.y = c.corners[i][0];
                p.z = c.corners[i][1];
                curves[i].AddPoint(p);
            }
        std::vector<CObjPtCloud*> list;
        for (CObjPtCloud& curve : curves)
            list.push_back(&curve);
        CVorlo_GlueTool tool;
        CObjTriMesh body;
        std::vector<int> rings;
        tool.LoftCurves(list, rings, &body);
        EXPECT_EQ(rings, c.rings);
        const EdgeCensus census = CountEdges(body);
        EXPECT_EQ(census.open, 0);
        EXPECT_EQ(census.nonManifold, 0);
        EXPECT_EQ(census.inconsistent, 0);
    }
}
