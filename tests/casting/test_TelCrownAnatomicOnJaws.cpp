// The anatomic crown on natural teeth of the real jaw scans with the program's own library teeth
// (the entries make_library writes into "SurfData.bin"): a molar and a premolar of each scan,
// found by its tooth labels (a full arch without labels, the OBJ, by its shape: ArchTeeth.h),
// their gum line (the found crown's border) as the margin line, the wizard's default values, the
// library tooth of the scan's jaw placed over the primary crown as the wizard places it. Each
// gives a closed crown that passes the casting checks and holds the minimum wall; a margin line
// far above the tooth's neck (the library tooth then lies below it) fails at a named step that
// says to change the library tooth. A margin line drawn up the flank, where the minimum wall lies
// wholly inside the crown, still gives a crown that does not cross itself.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "casting/archive/CCastIO.h"
#include "casting/archive/CCastLibraryFiles.h"
#include "casting/crowns/CCastTelCrown.h"
#include "casting/finishing/CCastMeshChecks.h"
#include "casting/library/CCastLibraryArchiveWriter.h"
#include "casting/library/CastLibraryParts.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "platform/QnlPaths.h"
#include "tests/casting/ArchTeeth.h"
#include "tests/casting/JawMargins.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MeshEdgeCensus.h"

namespace {

// The wizard's turn of tooth 4 and 6 of each quadrant (its "Tooth:" list angles).
struct LibraryChoice {
    int index;
    int angle;
};

// The program's own library teeth in the session's program folder.
class TelCrownAnatomicJaw : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!SharedDataAvailable())
            GTEST_SKIP() << "shared scan folder is absent";
        m_Folder = TestTempDir("anatomic-jaws");
        ASSERT_EQ(CCastLibraryArchiveWriter::Write((m_Folder / "SurfData.bin").string(),
                                                   CCastIO::LibraryArchivePassword(), LibraryToothEntries()),
                  0);
        SetQnlProgramFolder(m_Folder);
    }
    void TearDown() override { SetQnlProgramFolder({}); }

    // The layers of the wizard's defaults up to the minimum wall over the tooth with the margin.
    void BuildLayers(JawTeeth& jaw, CObjPtCloud& margin)
    {
        float h = 0;
        ASSERT_EQ(crown.CalcZoneLines(&jaw.model, &margin, &upper, &lower, &occlusal, &lateral, &h), 0);
        ASSERT_EQ(crown.CreateInnerCrown(&upper, &occlusal, &lateral, 0.0f, transitional, 0.04f, 0.0f, &inner, &cap), 0);
        ASSERT_EQ(crown.OffsetZoneLine(&inner, &margin, 2.0f, &limit), 0);
        ASSERT_EQ(crown.MinimumWallThickness(&inner, &limit, 0.5f, 0.3f, minimum, &wallBorder, &shell), 0);
    }
    // The library tooth of the jaw at the position in its quadrant (3 the first premolar, 5 the
    // first molar) placed over the upper part, turned as the wizard's "Tooth:" list turns it: of
    // the right and the left quadrant's tooth the one whose mesio-distal axis runs closest along
    // the arch there.
    void PlaceTooth(const JawTeeth& jaw, int which, int position)
    {
        const JawTooth& t = jaw.chain[static_cast<size_t>(which)];
        const JawTooth& n = jaw.chain[static_cast<size_t>(which + 1)];
        float along[2] = {n.centre[0] - t.centre[0], n.centre[1] - t.centre[1]};
        const float l = std::hypot(along[0], along[1]);
        along[0] /= l, along[1] /= l;
        static const int kTurn[7] = {0, 0, 20, 40, 60, 60, 70};
        const int turn = kTurn[position];
        const LibraryChoice right{(jaw.upper ? 0 : 21) + position, -turn}, left{(jaw.upper ? 7 : 14) + position, turn};
        float best = -1;
        for (const LibraryChoice& c : {right, left}) {
            CObjTriMesh placed;
            ASSERT_EQ(crown.LoadLibraryTooth(LibraryToothFiles[static_cast<size_t>(c.index)], c.angle, &upper, &placed), 0);
            const float fit = std::fabs(crown.m_ToothFrame[0] * along[0] + crown.m_ToothFrame[1] * along[1]);
            if (fit > best)
                best = fit, library = placed;
        }
    }

    // The layers and the placed library tooth over the scan's molar or premolar, its gum line
    // as the margin line (changed by the caller where given).
    void PrepareTooth(const char* file, bool molar, const std::function<void(JawTeeth&, const JawTooth&, CObjPtCloud&)>& change = {})
    {
        // A scan without labels (an OBJ) gives its teeth by shape.
        std::string reason;
        ASSERT_TRUE(FindScanTeeth(file, m_Jaw, reason)) << reason;
        const int which = molar ? m_Jaw.molar : m_Jaw.premolar;
        CObjPtCloud margin;
        ASSERT_EQ(CQNLMeshFunc().GetLongestBorder(&m_Jaw.chain[static_cast<size_t>(which)].crown, &margin), 0);
        if (change)
            change(m_Jaw, m_Jaw.chain[static_cast<size_t>(which)], margin);
        ASSERT_NO_FATAL_FAILURE(BuildLayers(m_Jaw, margin));
        ASSERT_NO_FATAL_FAILURE(PlaceTooth(m_Jaw, which, molar ? 5 : 3));
    }

    // As PrepareTooth, with the wizard program test's teeth: the tooth before the first premolar
    // along the chain (or the molar found by shape) with the first molar of the library, and
    // the premolar with the second premolar of the library; the margin line its gum line moved
    // the distance out over the gum.
    void PrepareWizardTooth(const char* file, bool molar, float outside)
    {
        std::string reason;
        ASSERT_TRUE(FindScanTeeth(file, m_Jaw, reason)) << reason;
        const WizardTeeth teeth = MolarAndPremolarOf(m_Jaw);
        const int which = molar ? teeth.molar : teeth.premolar;
        const JawTooth& tooth = m_Jaw.chain[static_cast<size_t>(which)];
        CObjPtCloud margin = MarginOutside(m_Jaw.model, tooth, outside);
        ASSERT_NO_FATAL_FAILURE(BuildLayers(m_Jaw, margin));
        ASSERT_NO_FATAL_FAILURE(PlaceTooth(m_Jaw, which, molar ? 5 : 4));
    }

    // The anatomic crown over the prepared tooth, and the same crown after the wizard's Next on
    // the freeforming page (which ensures the minimum wall once more): each closed, sound and
    // holding the minimum wall inside.
    void ExpectClosedCrownOnBothPages()
    {
        ASSERT_EQ(crown.CreateAnatomicCrown(&inner, &library, &wallBorder, &anatomic), 0)
            << CCastTelCrown::AnatomicStepName(crown.m_nAnatomicStep);
        CObjTriMesh freeformed(anatomic);
        ASSERT_EQ(crown.EnsureWallThickness(&freeformed, &crown.m_WallMesh), 0)
            << "freeforming page: " << CCastTelCrown::AnatomicStepName(crown.m_nAnatomicStep);
        for (CObjTriMesh* built : {&anatomic, &freeformed}) {
            SCOPED_TRACE(built == &anatomic ? "anatomic crown" : "after the freeforming page");
            const CCastMeshCheckResult checks = CheckCastingMesh(built);
            EXPECT_TRUE(checks.Passes()) << "open " << checks.openEdges << ", non-manifold "
                                         << checks.multiNeighbourEdges << ", crossings " << checks.selfIntersections;
            const std::pair<int, int> wall = CCastTelCrown::WallVerticesOutside(crown.m_WallMesh, *built);
            EXPECT_LE(1000 * wall.first, wall.second) << wall.first << " of " << wall.second << " wall vertices outside";
        }
    }

    std::filesystem::path m_Folder;
    // The transitional spacing: the wizard's built-in 0.025 mm, or the 0.03 mm its field shows
    // from the program's first start with "Remember Dimensions" on.
    float transitional = 0.025f;
    JawTeeth m_Jaw;
    CCastTelCrown crown;
    CObjTriMesh upper, lower, inner, cap, shell, library, anatomic;
    CObjPtCloud occlusal, lateral, limit, wallBorder;
    std::vector<float> minimum;
};

class TelCrownAnatomicOnJaws : public TelCrownAnatomicJaw,
                               public ::testing::WithParamInterface<std::pair<const char*, bool>> {};

} // namespace

TEST_P(TelCrownAnatomicOnJaws, GivesAClosedCrownOutsideTheWall)
{
    const auto [file, molar] = GetParam();
    ASSERT_NO_FATAL_FAILURE(PrepareTooth(file, molar));
    ASSERT_EQ(crown.CreateAnatomicCrown(&inner, &library, &wallBorder, &anatomic), 0)
        << CCastTelCrown::AnatomicStepName(crown.m_nAnatomicStep);
    EXPECT_EQ(crown.m_nAnatomicStep, CCastTelCrown::kAnatomicDone);
    const CCastMeshCheckResult checks = CheckCastingMesh(&anatomic);
    EXPECT_TRUE(checks.Passes()) << "open " << checks.openEdges << ", non-manifold " << checks.multiNeighbourEdges
                                 << ", single-vertex " << checks.singleVertexConnections << ", flipped "
                                 << checks.inconsistentNormals << ", crossings " << checks.selfIntersections;
    EXPECT_GT(anatomic.GetNumTriangles(), inner.GetNumTriangles());
    // The minimum wall lies inside the crown: of its vertices farther than 0.5 mm from its
    // border (which ends on the crown's surface) no more than one in a thousand lies outside.
    const std::pair<int, int> wall = CCastTelCrown::WallVerticesOutside(crown.m_WallMesh, anatomic);
    EXPECT_LE(1000 * wall.first, wall.second) << wall.first << " of " << wall.second << " wall vertices outside";
    // It rises over the primary crown.
    float a[6], u[6];
    anatomic.CalcBoundingBox();
    anatomic.GetBoundingBox(a[0], a[1], a[2], a[3], a[4], a[5]);
    upper.GetBoundingBox(u[0], u[1], u[2], u[3], u[4], u[5]);
    EXPECT_GT(a[5], u[5]);
}

// upper_16k_b's premolar: its gum line folds under itself round a papilla, so that the wall's
// border overhangs the wall below it.
INSTANTIATE_TEST_SUITE_P(Teeth, TelCrownAnatomicOnJaws,
                         ::testing::Values(std::make_pair("upper_ios_100k.ply", true),
                                           std::make_pair("upper_ios_100k.ply", false),
                                           std::make_pair("upper_gap_16k.ply", true),
                                           std::make_pair("upper_gap_16k.ply", false),
                                           std::make_pair("lower_full_16k.ply", true),
                                           std::make_pair("lower_full_16k.ply", false),
                                           std::make_pair("upper_16k_b.ply", true),
                                           std::make_pair("upper_16k_b.ply", false),
                                           std::make_pair("arch_12k.obj", true),
                                           std::make_pair("arch_12k.obj", false)));

TEST_F(TelCrownAnatomicJaw, ALibraryToothBelowTheWallBorderNamesTheStepAndTheTooth)
{
    ASSERT_NO_FATAL_FAILURE(PrepareTooth("upper_gap_16k.ply", true));
    // The tooth moved 30 mm down: it lies wholly below the wall border line.
    for (CQNLPt& p : library.m_Points)
        p.z -= 30.0f;
    library.CalcBoundingBox();
    CMonitorLogCapture log;
    ASSERT_EQ(crown.CreateAnatomicCrown(&inner, &library, &wallBorder, &anatomic), -1);
    EXPECT_EQ(crown.m_nAnatomicStep, CCastTelCrown::kAnatomicTrim);
    EXPECT_FALSE(CCastTelCrown::AnatomicStepNeedsMarginLine(crown.m_nAnatomicStep));
    EXPECT_TRUE(log.Has("Anatomic crown: trimming the library tooth above the wall border line failed"))
        << log.Text().substr(0, 500);
}

// The gum line drawn a fifth of the way towards the tooth's centre (seen from above) and laid onto
// the scan from above: a line up the flank. The minimum wall then lies wholly inside the crown,
// and the crossings the stitching left must still be repaired.
TEST_F(TelCrownAnatomicJaw, AMarginLineUpTheFlankGivesACrownThatDoesNotCrossItself)
{
    auto upTheFlank = [](JawTeeth& jaw, const JawTooth& tooth, CObjPtCloud& margin) {
        jaw.model.UpdateMeshGrid(jaw.model.GetAverageEdgeLength());
        float b[6];
        jaw.model.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
        for (CQNLPt& p : margin.m_Points) {
            p.x = tooth.centre[0] + 0.8f * (p.x - tooth.centre[0]);
            p.y = tooth.centre[1] + 0.8f * (p.y - tooth.centre[1]);
            const float from[3] = {p.x, p.y, b[5] + 5.0f}, down[3] = {0, 0, -1};
            int triangle = -1;
            float hit[3];
            jaw.model.GetMeshGrid()->FirstHitOnRay(from, down, triangle, hit);
            if (triangle >= 0)
                p.z = hit[2];
        }
        margin.CalcBoundingBox();
    };
    for (const bool molar : {true, false}) {
        SCOPED_TRACE(molar ? "molar" : "premolar");
        ASSERT_NO_FATAL_FAILURE(PrepareTooth("lower_full_16k.ply", molar, upTheFlank));
        ASSERT_EQ(crown.CreateAnatomicCrown(&inner, &library, &wallBorder, &anatomic), 0)
            << CCastTelCrown::AnatomicStepName(crown.m_nAnatomicStep);
        const CCastMeshCheckResult checks = CheckCastingMesh(&anatomic);
        EXPECT_TRUE(checks.Passes()) << "open " << checks.openEdges << ", non-manifold " << checks.multiNeighbourEdges
                                     << ", crossings " << checks.selfIntersections;
    }
}


// Margin lines 0.5 mm outside the gum line, over the gum, on the wizard program test's teeth:
// where such a line runs wavy, the wall border has no single offset in its plane, the wall and
// its skirt fold over themselves next to the border, and the skirt across the border can graze
// the crown where it folds. Each still gives a closed crown, also after the wizard's Next on
// the freeforming page, which ensures the minimum wall once more on the anatomic crown. On
// upper_16k_b's premolar the strip joining the library tooth folds over the inner crown's
// bands where the line climbs round a papilla, and the wall comes through that fold.
// Each tooth with the transitional spacing of both defaults: the wizard's built-in 0.025 mm and
// the 0.03 mm its field shows from the program's first start. With 0.03 mm the union on
// lower_full_16k's molar leaves a few wall vertices outside the crown after the freeforming
// page, and the crown is raised out of the wall there. On upper_ios_100k's molar the line over
// the gum takes in a flaw of the scan (an edge of three triangles) and leaves a small hole in
// the inner crown next to its border; the wall offset round that hole had a notch in its
// border, the skirt across the border folded into it, and the fold's repair took too much of
// the skirt. On upper_16k_b's premolar with 0.03 mm the union with the minimum wall fails; the
// crown itself crosses itself there where the library tooth lies inside the flare of the inner
// crown, and raising its own vertices out of the wall leaves it folded: its outer surface is
// made anew from the wall.
struct OverTheGumCase {
    const char* file;
    bool molar;
    float transitional;
};

void PrintTo(const OverTheGumCase& c, std::ostream* os)
{
    *os << c.file << (c.molar ? " molar" : " premolar") << " at " << c.transitional << " mm";
}

class TelCrownAnatomicOverTheGum : public TelCrownAnatomicJaw,
                                   public ::testing::WithParamInterface<OverTheGumCase> {};

TEST_P(TelCrownAnatomicOverTheGum, GivesAClosedCrown)
{
    const OverTheGumCase c = GetParam();
    transitional = c.transitional;
    ASSERT_NO_FATAL_FAILURE(PrepareWizardTooth(c.file, c.molar, 0.5f));
    ASSERT_NO_FATAL_FAILURE(ExpectClosedCrownOnBothPages());
}

INSTANTIATE_TEST_SUITE_P(Teeth, TelCrownAnatomicOverTheGum,
                         ::testing::Values(OverTheGumCase{"upper_ios_100k.ply", true, 0.025f},
                                           OverTheGumCase{"upper_ios_100k.ply", false, 0.025f},
                                           OverTheGumCase{"upper_gap_16k.ply", true, 0.025f},
                                           OverTheGumCase{"upper_gap_16k.ply", false, 0.025f},
                                           OverTheGumCase{"lower_full_16k.ply", true, 0.025f},
                                           OverTheGumCase{"lower_full_16k.ply", false, 0.025f},
                                           OverTheGumCase{"upper_16k_b.ply", true, 0.025f},
                                           OverTheGumCase{"upper_16k_b.ply", false, 0.025f},
                                           OverTheGumCase{"arch_12k.obj", true, 0.025f},
                                           OverTheGumCase{"arch_12k.obj", false, 0.025f},
                                           OverTheGumCase{"upper_ios_100k.ply", true, 0.03f},
                                           OverTheGumCase{"upper_ios_100k.ply", false, 0.03f},
                                           OverTheGumCase{"upper_gap_16k.ply", true, 0.03f},
                                           OverTheGumCase{"upper_gap_16k.ply", false, 0.03f},
                                           OverTheGumCase{"lower_full_16k.ply", true, 0.03f},
                                           OverTheGumCase{"lower_full_16k.ply", false, 0.03f},
                                           OverTheGumCase{"upper_16k_b.ply", true, 0.03f},
                                           OverTheGumCase{"upper_16k_b.ply", false, 0.03f},
                                           OverTheGumCase{"arch_12k.obj", true, 0.03f},
                                           OverTheGumCase{"arch_12k.obj", false, 0.03f}));

// At the gum line on the wizard program test's teeth, with the transitional spacing of both
// defaults, up to the freeforming page: the march of the inner crown's border over the bridge to the library tooth can close
// a small loop round one bump of the bridge; the band to that loop folded the joined crown
// through itself all round, and the union with the minimum wall failed. On lower_full_16k's
// premolar with the second premolar of the library and 0.03 mm the union's seam cannot be
// re-meshed; the wall pass then falls back on the crown made over the wall.
class TelCrownAnatomicAtTheGumLine : public TelCrownAnatomicJaw,
                                     public ::testing::WithParamInterface<std::pair<const char*, bool>> {};

TEST_P(TelCrownAnatomicAtTheGumLine, GivesAClosedCrownWithEitherDefaultSpacing)
{
    const auto [file, molar] = GetParam();
    for (const float spacing : {0.025f, 0.03f}) {
        SCOPED_TRACE("transitional spacing " + std::to_string(spacing));
        transitional = spacing;
        m_Jaw = JawTeeth();
        ASSERT_NO_FATAL_FAILURE(PrepareWizardTooth(file, molar, 0.0f));
        ASSERT_NO_FATAL_FAILURE(ExpectClosedCrownOnBothPages());
    }
}

INSTANTIATE_TEST_SUITE_P(Teeth, TelCrownAnatomicAtTheGumLine,
                         ::testing::Values(std::make_pair("upper_ios_100k.ply", true),
                                           std::make_pair("upper_ios_100k.ply", false),
                                           std::make_pair("upper_gap_16k.ply", true),
                                           std::make_pair("upper_gap_16k.ply", false),
                                           std::make_pair("lower_full_16k.ply", true),
                                           std::make_pair("lower_full_16k.ply", false),
                                           std::make_pair("upper_16k_b.ply", true),
                                           std::make_pair("upper_16k_b.ply", false),
                                           std::make_pair("arch_12k.obj", true),
                                           std::make_pair("arch_12k.obj", false)));
