// "Split Polylines", "Filter Polylines" and "Mesh Polylines" through the dispatcher on a
// synthetic in-ear scan of a bent tube.

#include <gtest/gtest.h>

#include "tests/commands/meshing/CloudCommandFixture.h"
#include "tests/support/InEarScan.h"
#include "tools/parameters/CSingleParamInputDlg.h"

namespace {

constexpr int kSplit = 33404;
constexpr int kFilter = 33405;
constexpr int kMesh = 33406;

class InEarToolCommands : public CloudCommandFixture {};

} // namespace

TEST_F(InEarToolCommands, ScanIsSplitFilteredAndMeshed)
{
    CObjPtCloud tube;
    MakeInEarScan(tube);
    CObjPtCloud* scan = Add(tube, "ear");
    // The start value 5 is checked and then accepted as it stands, so the split below runs with
    // it.
    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Split Polylines");
        EXPECT_FLOAT_EQ(std::stof(d.GetDlgItemText(CSingleParamInputDlg::IDC_VALUE)), 5.0f);
        d.UserClick(IDOK);
    });
    RunOn(kSplit, {scan});
    std::vector<CQNLObject*> rings;
    // Group numbers start at 1, and each part must hold exactly one polyline. The three are
    // collected in part order for the filter and mesh steps.
    for (int j = 1; j <= 3; ++j) {
        const std::vector<CObjPtCloud*> part = CloudsIn("Part " + std::to_string(j));
        ASSERT_EQ(part.size(), 1u) << j;
        EXPECT_EQ(part[0]->GetDisplayMode(), 5);
        EXPECT_EQ(part[0]->GetName(), "ear");
        rings.push_back(part[0]);
    }
    EXPECT_EQ(Doc().m_Objects.FindById(scan->GetId()), nullptr) << "the scan went into the undo step";
    EXPECT_EQ(UndoText(), "Undo Split Polylines\tCtrl+Z");

    // A polyline of three points cannot be filtered: it leaves the document; the others keep
    // their numbers in the selection.
    CObjPtCloud stub;
    // The first three points of the tube make a line too short for the filter.
    for (int i = 0; i < 3; ++i)
        stub.AddPoint(tube.m_Points[static_cast<size_t>(i)]);
    CObjPtCloud* shortLine = Add(stub, "stub");
    // The short line sits second on purpose. Results are numbered by position in the selection,
    // not by successes: rings[1] is third and lands in "Filtered 3", rings[2] is fourth and lands
    // in "Filtered 4", and number 2 stays unused.
    RunOn(kFilter, {rings[0], shortLine, rings[1], rings[2]});
    EXPECT_EQ(Doc().m_Objects.FindById(shortLine->GetId()), nullptr);
    EXPECT_EQ(CloudsIn("Filtered 1").size(), 1u);
    EXPECT_TRUE(CloudsIn("Filtered 2").empty());
    EXPECT_EQ(CloudsIn("Filtered 3").size(), 1u);
    EXPECT_EQ(CloudsIn("Filtered 4").size(), 1u);
    EXPECT_EQ(CloudsIn("Filtered 4")[0]->GetNumPoints(), 300);
    EXPECT_EQ(UndoText(), "Undo Filter Polylines\tCtrl+Z");
    // The undo also matters for the next step: the mesh command is then run on the unfiltered
    // rings, not on the filtered copies.
    Doc().OnUndo();
    EXPECT_NE(Doc().m_Objects.FindById(shortLine->GetId()), nullptr) << "Undo brings the short one back";
    EXPECT_TRUE(CloudsIn("Filtered 1").empty());

    RunOn(kMesh, rings);
    const std::vector<CObjTriMesh*> meshed = InGroup("Meshed");
    ASSERT_EQ(meshed.size(), 1u);
    EXPECT_GT(meshed[0]->GetNumTriangles(), 1500);
    for (CQNLObject* ring : rings)
        EXPECT_EQ(Doc().m_Objects.FindById(ring->GetId()), nullptr) << "the polylines went into the undo step";
    EXPECT_EQ(UndoText(), "Undo Mesh Polylines\tCtrl+Z");

    // Polylines that all lie in one grid column give no centre: the failure is reported.
    CObjPtCloud column(stub);
    // Giving all points the same state puts them in one grid column, which is what makes the
    // meshing fail.
    for (CQNLPt& p : column.m_Points)
        p.state = 5;
    CObjPtCloud* flat = Add(column, "flat");
    RunOn(kMesh, {flat});
    // This has to be fatal, since back() on an empty list is undefined.
    ASSERT_FALSE(HeadlessUI().m_Messages.empty());
    EXPECT_EQ(HeadlessUI().m_Messages.back(), "Error meshing flat");
    // A polyline that could not be meshed is not consumed: it stays in the document.
    EXPECT_NE(Doc().m_Objects.FindById(flat->GetId()), nullptr);
}
