// Pieces of no volume beside a casting's body: closed slivers, double sheets, open scraps,
// crumbs and voids of no volume go; small bodies, thin plates and real voids stay; a mesh of
// nothing else is left alone; the parts of a casting never count them.
#include <gtest/gtest.h>

#include <functional>

#include "analysis/parts/QnlCastingParts.h"
#include "analysis/parts/QnlPiecesOfNoVolume.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjTriMesh.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

// Turns a closed box inside out in place, so that once appended inside the body it bounds a void
// instead of a solid.
void Inverted(CObjTriMesh& mesh)
{
    CQNLMeshFunc().InvertNormals(&mesh);
}

struct CPieceCase {
    const char* what;
    std::function<void(CObjTriMesh&)> make;
    // The expected answer for the piece judged alone, and also for whether it is removed from the
    // casting.
    bool ofNoVolume;
};

} // namespace

TEST(PiecesOfNoVolume, SliversSheetsScrapsAndCrumbsGoBodiesPlatesAndVoidsStay)
{
    // Volume alone does not decide: the sheet goes with 20 x 20 x 0.002 = 0.8 mm3, while the 0.5
    // mm cube stays with only 0.125 mm3. The solid boxes start at x = 12, 2 mm clear of the body,
    // which ends at x = 10.
    const CPieceCase cases[] = {
        {"a closed sliver 0.5 um thick", [](CObjTriMesh& m) { MakeBox(m, 12, 0, 0, 15, 0.2f, 0.0005f); }, true},
        {"a double sheet of 20 x 20 mm, 2 um thick (0.8 mm3)",
         [](CObjTriMesh& m) { MakeBox(m, 12, 0, 0, 32, 20, 0.002f); }, true},
        {"an open scrap", [](CObjTriMesh& m) { MakeSheet(m, 2, 2, 0.5f, 1.0f, 12.0f, 0.0f); }, true},
        {"a crumb of 0.3 mm", [](CObjTriMesh& m) { MakeBox(m, 12, 0, 0, 12.3f, 0.3f, 0.3f); }, true},
        {"a void sliver inside the body",
         [](CObjTriMesh& m) {
             MakeBox(m, 4, 4, 1, 5, 5, 1.0005f);
             Inverted(m);
         },
         true},
        {"a body of 0.5 mm", [](CObjTriMesh& m) { MakeBox(m, 12, 0, 0, 12.5f, 0.5f, 0.5f); }, false},
        {"a plate 0.1 mm thick", [](CObjTriMesh& m) { MakeBox(m, 12, 0, 0, 22, 10, 0.1f); }, false},
        {"a void of 1 mm3 inside the body",
         [](CObjTriMesh& m) {
             // A 1 mm cube from z = 0.5 to 1.5, so 0.5 mm of the 2 mm thick body remains above and
             // below it.
             MakeBox(m, 4, 4, 0.5f, 5, 5, 1.5f);
             Inverted(m);
         },
         false},
    };
    for (const CPieceCase& c : cases) {
        SCOPED_TRACE(c.what);
        CObjTriMesh body, piece, casting;
        MakeBox(body, 0, 0, 0, 10, 10, 2);
        c.make(piece);
        // Judging the piece by itself first separates a wrong classification from a wrong removal.
        EXPECT_EQ(QnlIsPieceOfNoVolume(piece), c.ofNoVolume);
        casting.Append(&body);
        casting.Append(&piece);
        casting.CalcBoundingBox();
        const int total = casting.GetNumTriangles();
        // The capture must exist before the removal, whose log line is read from it below.
        CMonitorLogCapture log;
        const std::vector<CQNLPieceOfNoVolume> removed = QnlRemovePiecesOfNoVolume(casting, "Merge Elements");
        if (!c.ofNoVolume) {
            EXPECT_TRUE(removed.empty());
            EXPECT_EQ(casting.GetNumTriangles(), total);
            continue;
        }
        // Fatal, because the next line reads removed[0]; a failure here also ends the remaining
        // cases.
        ASSERT_EQ(removed.size(), 1u);
        EXPECT_EQ(removed[0].triangles, piece.GetNumTriangles());
        EXPECT_EQ(casting.GetNumTriangles(), body.GetNumTriangles()) << "the body is all that is left";
        EXPECT_EQ(casting.GetNumPoints(), body.GetNumPoints()) << "the piece's points went with it";
        // The body is a closed box, so an open edge would mean a leftover of the scrap or a
        // damaged body.
        EXPECT_EQ(CountEdges(casting).open, 0);
        EXPECT_NE(log.Text().find("Merge Elements: removed a "), std::string::npos) << log.Text();
        EXPECT_EQ(QnlCastingParts(casting, {{"Upper Base", &body}}).size(), 1u);
    }
}

TEST(PiecesOfNoVolume, TheLogLineSaysWhatWentAndWhere)
{
    CQNLPieceOfNoVolume piece;
    // The volume is not zero, but 1.4e-7 rounds to 0.000000 at the six decimals printed.
    piece.triangles = 16, piece.volume = 1.4e-7, piece.closed = true;
    piece.at[0] = 4.12f, piece.at[1] = -9.99f, piece.at[2] = -12.77f;
    EXPECT_EQ(QnlPieceOfNoVolumeLogLine(piece, "Export Casting"),
              "Export Casting: removed a closed piece of no volume (0.000000 mm3, 16 triangles) at 4.12, -9.99, -12.77\n");
}

// A mesh of nothing but pieces of no volume is no casting to clean: it stays for the checks to
// refuse. The parts of a casting count neither such pieces nor voids.
TEST(PiecesOfNoVolume, AMeshOfNothingElseStaysAndThePartsNeverCountThem)
{
    CObjTriMesh sliver;
    // As thin as the first sliver above, yet it must stay because the mesh holds nothing else.
    MakeBox(sliver, 0, 0, 0, 3, 3, 0.0005f);
    const int triangles = sliver.GetNumTriangles();
    EXPECT_TRUE(QnlRemovePiecesOfNoVolume(sliver, "Merge Elements").empty());
    EXPECT_EQ(sliver.GetNumTriangles(), triangles);

    CObjTriMesh body, crumb, casting;
    MakeBox(body, 0, 0, 0, 10, 10, 2);
    MakeBox(crumb, 12, 0, 0, 12.04f, 0.02f, 0.013f);
    casting.Append(&body);
    casting.Append(&crumb);
    casting.CalcBoundingBox();
    // No removal has run, so the crumb of about 0.00001 mm3 is still in the casting and the part
    // count itself has to pass over it.
    const std::vector<CQNLCastingPart> parts = QnlCastingParts(casting, {{"Upper Base", &body}});
    ASSERT_EQ(parts.size(), 1u) << "the crumb is no part";
    EXPECT_EQ(parts[0].elements, std::vector<std::string>{"Upper Base"});
}
