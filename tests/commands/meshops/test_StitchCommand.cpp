// "Stitch" (33320) through the document's selection road on a patch of a real scan and its
// moved copy: the dialog's start values by control id, the result in group "Stitched" with the
// first mesh's name, keep-old-data, Undo, the selection count and the failure message.
#include "tests/commands/geometry/MeshCommandFixture.h"

#include "meshops/stitch/CQNLStitchMeshes.h"
#include "tests/meshops/stitch/StitchFixtures.h"
#include "tests/support/TriMeshFixtures.h"
#include "tools/editing/CStitchMeshesDlg.h"

namespace {

class StitchCommand : public MeshCommandFixture {
protected:
    // The patch ("Bottom") and its copy 1 mm along its normal ("Top"), both in the document.
    void AddPair()
    {
        CObjTriMesh scan = LowerScan();
        m_pBottom = new CObjTriMesh;
        CutPatch(scan, scan.GetNumPoints() / 2, 4.0f, *m_pBottom);
        float n[3];
        MeanNormal(*m_pBottom, n);
        m_pTop = new CObjTriMesh;
        MovedCopy(*m_pBottom, n, 1.0f, *m_pTop);
        // The selection keeps the list order: the attached mesh comes first.
        for (auto [mesh, name] : {std::pair{m_pTop, "Top"}, std::pair{m_pBottom, "Bottom"}}) {
            mesh->SetName(name);
            mesh->SetGroupName("Scan");
            Doc().AddObject(nullptr, mesh, 0);
        }
    }
    CObjTriMesh* m_pBottom = nullptr;
    CObjTriMesh* m_pTop = nullptr;
};

TEST_F(StitchCommand, StitchesTheFirstMeshOntoTheSecondWithTheDialogsChoice)
{
    QNL_REQUIRE_SHARED_DATA();
    AddPair();
    m_pTop->SetDisplayMode(12);
    const CObjTriMesh top(*m_pTop), bottom(*m_pBottom);
    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Stitch Meshes");
        EXPECT_EQ(d.GetDlgItemText(CStitchMeshesDlg::IDC_REINFORCEMENT), "0.350");
        EXPECT_EQ(d.IsDlgButtonChecked(CStitchMeshesDlg::IDC_CROWN_REINFORCED), 1);
        EXPECT_EQ(d.IsDlgButtonChecked(CStitchMeshesDlg::IDC_FLIP), 0);
        EXPECT_EQ(d.IsDlgButtonChecked(CStitchMeshesDlg::IDC_KEEP_OLD_DATA), 0);
        d.UserClick(CStitchMeshesDlg::IDC_STRAIGHT);
        d.UserClick(CStitchMeshesDlg::IDC_FLIP);
        d.UserClick(IDOK);
    });
    Run(33320, {m_pTop, m_pBottom});
    EXPECT_TRUE(HeadlessDialogs().m_ModalScript.empty());
    const std::vector<CObjTriMesh*> stitched = InGroup("Stitched");
    ASSERT_EQ(stitched.size(), 1u);
    EXPECT_EQ(stitched[0]->GetName(), "Top");
    EXPECT_EQ(stitched[0]->GetDisplayMode(), 6) << "display mode 12 becomes 6";
    EXPECT_TRUE(InGroup("Scan").empty()) << "both sources went into the undo step";
    EXPECT_EQ(UndoText(), "Undo Stitch\tCtrl+Z");
    EXPECT_EQ(HeadlessUI().m_StatusText[0], "Ready");
    // The log names the radio index, not the connection type.
    EXPECT_TRUE(m_pLog->Has("type = 0, reinforcement = 0.35, flip = 1, kod = 0\n"));
    EXPECT_TRUE(m_pLog->Has("ID1 = " + std::to_string(m_pTop->GetId()) + ", ID2 = " +
                            std::to_string(m_pBottom->GetId()) + "\n"));
    CObjTriMesh a(top), b(bottom), expected;
    ASSERT_EQ(CQNLStitchMeshes().Stitch(&a, &b, &expected, 1, 0.35f, 1), 0);
    EXPECT_TRUE(SameMesh(*stitched[0], expected));
    EXPECT_GT(EnclosedVolume(*stitched[0]), 0.0) << "flipped: a solid facing outwards";
    Doc().OnUndo();
    EXPECT_EQ(InGroup("Scan").size(), 2u);
    EXPECT_TRUE(InGroup("Stitched").empty());
}

TEST_F(StitchCommand, KeepOldDataAndTheCrownReinforcedDefault)
{
    QNL_REQUIRE_SHARED_DATA();
    AddPair();
    AnswerOK(1);
    Run(33320, {m_pTop, m_pBottom});
    ASSERT_EQ(InGroup("Stitched").size(), 1u);
    EXPECT_EQ(InGroup("Scan").size(), 2u);
    EXPECT_TRUE(m_pLog->Has("type = 1, reinforcement = 0.35, flip = 0, kod = 1\n"));
    EXPECT_EQ(CountEdges(*InGroup("Stitched")[0]).open, 0);
}

TEST_F(StitchCommand, SelectionCountsAndFailure)
{
    QNL_REQUIRE_SHARED_DATA();
    AddPair();
    auto* cube = new CObjTriMesh;
    MakeCube(*cube);
    cube->SetName("Cube");
    Doc().AddObject(nullptr, cube, 0);
    // Three objects: refused before any dialog.
    Run(33320, {m_pTop, m_pBottom, cube});
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_EQ(HeadlessUI().m_Messages[0], "Please select just 2 objects!");
    // One object: nothing happens.
    RunOn(33320, {m_pTop});
    EXPECT_EQ(HeadlessUI().m_Messages.size(), 1u);
    // A closed receiving mesh cannot take the strip: the message, nothing added or removed.
    const std::string undoBefore = UndoText();
    AnswerOK(0);
    Run(33320, {m_pTop, cube});
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 2u);
    EXPECT_EQ(HeadlessUI().m_Messages[1], "Stitching failed!");
    EXPECT_TRUE(InGroup("Stitched").empty());
    EXPECT_EQ(Objects().size(), 3u);
    EXPECT_EQ(UndoText(), undoBefore);
    EXPECT_EQ(HeadlessUI().m_StatusText[0], "Ready");
}

} // namespace
