// The pieces of a casting and the elements each holds: balls that overlap, touch or lie apart,
// a void inside a piece, names shared by several elements, and the message the user reads.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "analysis/parts/QnlCastingParts.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjTriMesh.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

struct CBall {
    const char* name;
    float x;      // centre on the x axis
    float radius;
};

// Elements as balls on the x axis and a casting of one closed box per piece, each box around
// the balls that piece is made of: their vertices lie within reach of its sides, and far from
// the other boxes.
struct CCase {
    const char* what;
    std::vector<CBall> elements;
    std::vector<std::vector<int>> pieces; // the balls of each piece, by index
    std::vector<std::vector<std::string>> expected;
};

CObjTriMesh Casting(const CCase& c, std::vector<CObjTriMesh>& balls)
{
    balls.clear();
    for (const CBall& b : c.elements) {
        balls.emplace_back();
        MakeIcosphere(balls.back(), 3, b.radius, {b.x, 0, 0});
    }
    CObjTriMesh casting;
    for (const std::vector<int>& piece : c.pieces) {
        CObjTriMesh hull;
        float lo = 1e9f, hi = -1e9f, r = 0;
        for (int i : piece) {
            lo = std::min(lo, c.elements[static_cast<size_t>(i)].x - c.elements[static_cast<size_t>(i)].radius);
            hi = std::max(hi, c.elements[static_cast<size_t>(i)].x + c.elements[static_cast<size_t>(i)].radius);
            r = std::max(r, c.elements[static_cast<size_t>(i)].radius);
        }
        MakeBox(hull, lo, -r, -r, hi, r, r);
        casting.Append(&hull);
    }
    casting.CalcBoundingBox();
    return casting;
}

} // namespace

TEST(CastingParts, ElementsGoToThePieceTheyLieIn)
{
    const CCase cases[] = {
        {"one piece", {{"Clasp", 0, 2}, {"Upper Base", 3, 2}}, {{0, 1}}, {{"Clasp", "Upper Base"}}},
        {"a clasp apart", {{"Clasp", 0, 2}, {"Upper Base", 10, 2}, {"Connector", 13, 2}}, {{0}, {1, 2}},
         {{"Clasp"}, {"Upper Base", "Connector"}}},
        {"shared names numbered", {{"Clasp", 0, 2}, {"Clasp", 10, 2}, {"Upper Base", 20, 2}}, {{0}, {1, 2}},
         {{"Clasp 1"}, {"Clasp 2", "Upper Base"}}},
        {"an element far from every piece", {{"Clasp", 0, 2}, {"Stray", 40, 2}}, {{0}}, {{"Clasp"}}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CObjTriMesh> balls;
        const CObjTriMesh casting = Casting(c, balls);
        std::vector<CQNLCastingElement> elements;
        for (size_t i = 0; i < balls.size(); ++i)
            elements.push_back({c.elements[i].name, &balls[i]});
        const std::vector<CQNLCastingPart> parts = QnlCastingParts(casting, elements);
        ASSERT_EQ(parts.size(), c.expected.size());
        for (size_t i = 0; i < parts.size(); ++i) {
            EXPECT_EQ(parts[i].elements, c.expected[i]) << "piece " << i;
            EXPECT_EQ(parts[i].triangles, 12);
        }
    }
}

// A void closed in by a piece (an inward-facing shell inside it) is no piece of its own; an
// empty casting has none.
TEST(CastingParts, AVoidInsideIsNoPiece)
{
    CObjTriMesh casting, inner;
    MakeIcosphere(casting, 3, 5.0f);
    MakeIcosphere(inner, 2, 2.0f);
    CQNLMeshFunc().InvertNormals(&inner);
    casting.Append(&inner);
    const std::vector<CQNLCastingPart> parts = QnlCastingParts(casting, {{"Upper Base", &casting}});
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].elements, std::vector<std::string>{"Upper Base"});
    EXPECT_TRUE(QnlCastingParts(CObjTriMesh(), {}).empty());
}

TEST(CastingParts, TheMessageNamesEveryPieceAndEndsWithTheQuestion)
{
    const std::string text =
        QnlSeparatePartsMessage({{100, {"Clasp"}}, {900, {"Upper Base", "Connector"}}, {4, {}}}, "Go on anyway?");
    EXPECT_EQ(text.rfind("The casting is 3 separate parts:\n", 0), 0u) << text;
    EXPECT_NE(text.find("    Part 1: Clasp\n    Part 2: Upper Base, Connector\n    Part 3: (no element)\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("only touch"), std::string::npos) << "it says why";
    EXPECT_EQ(text.substr(text.size() - 13), "Go on anyway?");
}
