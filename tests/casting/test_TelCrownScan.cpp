// A telescopic crown over a real tooth: zone lines, inner crown, minimum wall and offset crown,
// and the anatomic crown from a labelled library tooth, by the algorithms and by the command.

#include <gtest/gtest.h>

#include <cmath>

#include "casting/archive/CCastIO.h"
#include "casting/crowns/CCastTelCrown.h"
#include "casting/finishing/CCastMeshChecks.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "tests/casting/CrownFixtures.h"
#include "tests/casting/RealToothSession.h"
#include "tests/support/MeshEdgeCensus.h"

namespace {

// Runs the whole crown construction on a real tooth, first through CCastTelCrown directly and then
// through document commands. Each test calls BuildLayers first, which prepares the lines, the
// inner crown and the wall that the later steps take as input, including the wall mesh kept inside
// crown. The direct tests check the geometry of the resulting mesh. The command tests put the same
// inputs into the document under fixed names and check the objects, messages and undo state
// afterwards.
class TelCrownScan : public RealToothSession {};

} // namespace

TEST_F(TelCrownScan, OffsetCrownOverARealTooth)
{
    BuildLayers();
    // The occlusal line lies above the margin, the lateral line between them.
    float m[6], o[6], l[6];
    margin.GetBoundingBox(m[0], m[1], m[2], m[3], m[4], m[5]);
    occlusal.GetBoundingBox(o[0], o[1], o[2], o[3], o[4], o[5]);
    lateral.GetBoundingBox(l[0], l[1], l[2], l[3], l[4], l[5]);
    // Lowest plus highest z is twice the middle height, so comparing the sums compares the middles
    // of the lines even where their height ranges overlap.
    EXPECT_GT(o[4] + o[5], m[4] + m[5]);
    EXPECT_GT(l[4] + l[5], m[4] + m[5]);
    EXPECT_LT(l[4] + l[5], o[4] + o[5]);
    for (float v : minimum)
        ASSERT_GE(v, 0.05f);
    // The wall must be a closed surface with consistent triangle orientation, or inside and
    // outside would have no clear meaning for it.
    const EdgeCensus wall = CountEdges(shell);
    EXPECT_EQ(wall.open, 0);
    EXPECT_EQ(wall.inconsistent, 0);

    CObjPtCloud border;
    CObjTriMesh raw, outer;
    ASSERT_EQ(crown.OffsetCrown(&inner, &limit, 0.6f, 0.4f, minimum, &border, &raw, &outer), 0);
    const CCastMeshCheckResult checks = CheckCastingMesh(&outer);
    EXPECT_TRUE(checks.Passes()) << checks.openEdges << " " << checks.multiNeighbourEdges << " "
                                 << checks.singleVertexConnections << " " << checks.inconsistentNormals << " "
                                 << checks.selfIntersections;
    EXPECT_GT(border.GetNumPoints(), 50);
}

TEST_F(TelCrownScan, AnatomicCrownStaysOutsideTheWall)
{
    BuildLayers();
    PlaceLibraryTooth(m_Folder);
    ASSERT_EQ(crown.CreateAnatomicCrown(&inner, &tooth, &wallBorder, &anatomic), 0);
    const CCastMeshCheckResult checks = CheckCastingMesh(&anatomic);
    EXPECT_TRUE(checks.Passes()) << checks.openEdges << " " << checks.multiNeighbourEdges << " "
                                 << checks.singleVertexConnections << " " << checks.inconsistentNormals << " "
                                 << checks.selfIntersections;
    // A reference, so the grid built next belongs to the crown's own wall mesh.
    CObjTriMesh& wall = crown.m_WallMesh;
    // Built before the loop, with cells about one edge long, for the thousands of side queries
    // against the wall.
    wall.UpdateMeshGrid(wall.GetAverageEdgeLength());
    // The outer surface (every vertex but the joined inner crown, label 0, and the offset margin
    // line, label 1) lies outside the wall.
    int inside = 0, outer = 0;
    float deepest = 0;
    for (const CQNLPt& p : anatomic.m_Points) {
        if (p.state == 0 || p.state == 1)
            continue;
        ++outer;
        const float side = SignedSide(wall, p);
        // Negative means inside the wall. Depths up to 0.005 are accepted as numerical noise, so
        // only deeper vertices are counted.
        inside += side < -0.005f;
        deepest = std::min(deepest, side);
    }
    // Guards the next check: if nearly all vertices were labelled 0 or 1, finding none inside
    // would prove little.
    EXPECT_GT(outer, 1000);
    EXPECT_EQ(inside, 0) << "deepest " << deepest;
    // Labels: the joined inner part 0, the library regions elsewhere.
    int occlusalLabels = 0, joined = 0;
    for (const CQNLPt& p : anatomic.m_Points) {
        // Only this bit is tested, because a label may have other bits set as well.
        occlusalLabels += (p.state & 0x8000) != 0;
        joined += p.state == 0;
    }
    EXPECT_GT(occlusalLabels, 0);
    EXPECT_GT(joined, 0);
}

TEST_F(TelCrownScan, AnatomicCrownCommandIsOneUndoStep)
{
    BuildLayers();
    PlaceLibraryTooth(m_Folder);
    AddMesh(tooth, "LibCrown", "Defined");
    CObjTriMesh* innerObject = AddMesh(inner, "InnerCrown", "Defined");
    AddMesh(crown.m_WallMesh, "MinWallThickness", "Defined");
    auto* line = new CObjPtCloud(wallBorder);
    Doc().AddObject(nullptr, line, 0);
    line->SetName("WTPL");
    line->SetGroupName("Defined");
    // Counted after all inputs are in, so the same number after undo means that nothing was left
    // behind or lost.
    const int objects = Doc().m_Objects.GetCount();

    ASSERT_TRUE(Doc().OnCommand(33684));
    // The text after the assertion is evaluated only when it fails, so front() is never called on
    // an empty list.
    ASSERT_TRUE(Messages().empty()) << Messages().front();
    std::vector<CObjTriMesh*> built = InGroup("Constructed");
    ASSERT_EQ(built.size(), 1u);
    EXPECT_EQ(built[0]->GetName(), "Anatomic Crown");
    EXPECT_EQ(Named("LibCrown"), nullptr);
    CQNLObject* hiddenInner = Doc().m_Objects.FindByName("InnerCrown");
    CQNLObject* hiddenLine = Doc().m_Objects.FindByName("WTPL");
    ASSERT_TRUE(hiddenInner && hiddenLine);
    // The command puts a different, hidden object in place under the same name and leaves the
    // original unchanged, which lets undo bring back the very same object.
    EXPECT_NE(hiddenInner, innerObject);
    EXPECT_EQ(hiddenInner->IsVisible(), 0);
    EXPECT_EQ(hiddenLine->IsVisible(), 0);
    std::string undo;
    ASSERT_TRUE(Doc().OnUpdateUndo(undo));
    EXPECT_NE(undo.find("Anatomic Crown"), std::string::npos) << undo;

    // One undo must revert everything together: the new crown, the removed library tooth and both
    // hidden inputs.
    Doc().OnUndo();
    EXPECT_EQ(Doc().m_Objects.GetCount(), objects);
    EXPECT_TRUE(InGroup("Constructed").empty());
    // The pointer itself is compared, so an equal copy would not do. The original therefore has to
    // stay alive while it is out of the document.
    EXPECT_EQ(Doc().m_Objects.FindByName("InnerCrown"), innerObject);
    EXPECT_EQ(innerObject->IsVisible(), 1);
    EXPECT_NE(Named("LibCrown"), nullptr);
}

TEST_F(TelCrownScan, ACapWithoutBorderFailsAndChangesNothing)
{
    BuildLayers();
    CObjTriMesh ball;
    // A ball is a closed surface without a border, so there is no edge at which a cap could be
    // joined to the wall.
    MakeBall(ball, 3, 6.0f, 0.0f);
    AddMesh(ball, "LibCrownCap", "Defined");
    AddMesh(inner, "InnerCrown", "Defined");
    AddMesh(crown.m_WallMesh, "MinWallThickness", "Defined");
    auto* line = new CObjPtCloud(wallBorder);
    Doc().AddObject(nullptr, line, 0);
    line->SetName("WTPL");
    const int objects = Doc().m_Objects.GetCount();
    // The command counts as handled even though the calculation fails; the failure is reported
    // only through the message.
    ASSERT_TRUE(Doc().OnCommand(33681));
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "Error calculating anatomic crown!");
    EXPECT_EQ(Doc().m_Objects.GetCount(), objects);
    EXPECT_TRUE(InGroup("Constructed").empty());
    std::string undo;
    // A failed command must not leave an empty undo step, which the user could trigger without any
    // effect.
    EXPECT_FALSE(Doc().OnUpdateUndo(undo));
}
