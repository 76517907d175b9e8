// The pieces of a casting and the elements each holds: balls that overlap, touch or lie apart,
// a void inside a piece, names shared by several elements, the loose fragments that go and the
// message the user reads.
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
    std::vector<CQNLCastingPart> parts(4);
    parts[0].elements = {"Clasp"};
    parts[1].elements = {"Upper Base", "Connector"};
    parts[2].volume = 12.34, parts[2].nearest = "Connector";
    // A piece apart of a casting finalized before is its own piece, not one beside an element.
    parts[3].volume = 30.0, parts[3].nearest = "FinalConstruction (CastConst)", parts[3].ofFinalizedCasting = true;
    const std::string text = QnlSeparatePartsMessage(parts, "Go on anyway?");
    EXPECT_EQ(text.rfind("The casting is 4 separate parts:\n", 0), 0u) << text;
    EXPECT_NE(text.find("    Part 1 (blue): Clasp\n    Part 2 (red): Upper Base, Connector\n"
                        "    Part 3 (yellow): no element, a piece of 12.3 mm3 next to Connector\n"
                        "    Part 4 (green): a piece of 30.0 mm3 of the finalized casting\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("only touch"), std::string::npos) << "it says why";
    EXPECT_EQ(text.substr(text.size() - 13), "Go on anyway?");
}

// A piece without an element below the fragment volume goes, with its size and the element it
// lay beside for the log; a larger one stays and is told with both; a casting without elements
// keeps every piece.
TEST(CastingParts, LooseFragmentsBelowTheVolumeAreRemoved)
{
    CObjTriMesh base, clasp, casting, piece;
    MakeBox(base, 0, 0, 0, 10, 10, 2);
    MakeBox(clasp, 20, 0, 0, 24, 2, 2);
    casting.Append(&base);
    casting.Append(&clasp);
    MakeBox(piece, 12, 0, 0, 13, 1, 1); // 1 mm3, beside the base
    casting.Append(&piece);
    MakeBox(piece, 30, 0, 0, 33, 3, 3); // 27 mm3, beside the clasp
    casting.Append(&piece);
    casting.CalcBoundingBox();
    const std::vector<CQNLCastingElement> elements = {{"Upper Base", &base}, {"Clasp", &clasp}};

    const std::vector<CQNLCastingPart> parts = QnlCastingParts(casting, elements);
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_NEAR(parts[0].volume, 200.0, 1e-3);
    EXPECT_NEAR(parts[2].volume, 1.0, 1e-3);
    EXPECT_EQ(parts[2].nearest, "Upper Base");
    EXPECT_EQ(parts[3].nearest, "Clasp");
    EXPECT_TRUE(parts[0].nearest.empty()) << "a piece with elements names none nearest";

    CObjTriMesh unnamed(casting);
    EXPECT_TRUE(QnlRemoveLooseFragments(unnamed, {}).empty());
    EXPECT_EQ(unnamed.GetNumTriangles(), 48);

    const std::vector<CQNLCastingPart> removed = QnlRemoveLooseFragments(casting, elements);
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(QnlLooseFragmentLogLine(removed[0]),
              "Removed a loose fragment of 1.00 mm3 (12 triangles) beside Upper Base: it holds no element and is below 5.0 mm3\n");
    EXPECT_EQ(casting.GetNumTriangles(), 36);
    EXPECT_EQ(casting.GetNumPoints(), 24) << "the fragment's points went with it";
    const std::vector<CQNLCastingPart> left = QnlCastingParts(casting, elements);
    ASSERT_EQ(left.size(), 3u);
    EXPECT_EQ(left[2].elements, std::vector<std::string>{});
    EXPECT_NEAR(left[2].volume, 27.0, 1e-3);
}
