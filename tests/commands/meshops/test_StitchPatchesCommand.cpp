// "Stich Patches" (33552) through the dispatcher: the mesh of stage 1, the patch clouds of
// stage 2, dialog 475, the stitched result, the failure message and ESC.

#include <gtest/gtest.h>

#include "objects/CObjPtCloud.h"
#include "platform/StrFormat.h"
#include "tests/commands/geometry/MeshCommandFixture.h"
#include "tests/support/CutPatch.h"
#include "tests/support/ScriptedEsc.h"
#include "tools/editing/CStitchPatchDlg.h"

namespace {

class StitchPatchesCommand : public MeshCommandFixture {
protected:
    // The lower arch with a hole and the patch that covers it, moved 0.3 mm, in the document.
    void SetUp() override
    {
        MeshCommandFixture::SetUp();
        if (!SharedDataAvailable())
            return;
        m_pScan = new CObjTriMesh;
        CObjPtCloud patch;
        ASSERT_TRUE(CutRoundPatch(*m_pScan, patch, 2.5f, 3.5f, 0.3f));
        m_pScan->SetName("Lower");
        m_pScan->SetDisplayMode(CQNLObject::kFlat);
        Doc().AddObject(nullptr, m_pScan, 0);
        m_pPatch = new CObjPtCloud(patch);
        m_pPatch->SetName("Patch");
        Doc().AddObject(nullptr, m_pPatch, 0);
    }
    // Stage 2 asks for the clouds; the patch (or the cloud given) is chosen.
    void Run(CObjPtCloud* cloud)
    {
        RunOn(33552, {m_pScan});
        if (CObjectSelectionDlg::GetOpenDialog())
            Choose("Select Cloud", {cloud});
    }
    // The next dialog 475: its start values checked, "Keep old data" set, OK.
    void AnswerDialog(int keep)
    {
        const std::string overlap = StrFormat("%.3f", 3.0f * m_pScan->GetAverageEdgeLength());
        HeadlessDialogs().m_ModalScript.push_back([overlap, keep](CQNLDialog& d) {
            EXPECT_EQ(d.GetWindowText(), "Stitch Patch");
            EXPECT_EQ(d.GetDlgItemText(CStitchPatchDlg::IDC_OVERLAP_RADIUS), overlap);
            EXPECT_EQ(d.GetDlgItemText(CStitchPatchDlg::IDC_SAMPLE_RADIUS), "-1.000");
            EXPECT_EQ(d.GetDlgItemText(CStitchPatchDlg::IDC_FILTER_RADIUS), "-1.000");
            EXPECT_EQ(d.GetDlgItemText(CStitchPatchDlg::IDC_MESHING_RADIUS), "3.000");
            if (d.IsDlgButtonChecked(CStitchPatchDlg::IDC_KEEP_OLD_DATA) != keep)
                d.UserClick(CStitchPatchDlg::IDC_KEEP_OLD_DATA);
            d.UserClick(IDOK);
        });
    }

    CObjTriMesh* m_pScan = nullptr;
    CObjPtCloud* m_pPatch = nullptr;
};

} // namespace

TEST_F(StitchPatchesCommand, TheStitchedMeshReplacesMeshAndPatchUntilUndo)
{
    if (!m_pScan)
        GTEST_SKIP() << "the shared scans are not available";
    AnswerDialog(0);
    Run(m_pPatch);
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
    const std::vector<CObjTriMesh*> stitched = InGroup("Stitched");
    ASSERT_EQ(stitched.size(), 1u);
    EXPECT_EQ(stitched[0]->GetName(), "Lower");
    EXPECT_EQ(stitched[0]->GetDisplayMode(), CQNLObject::kFlat);
    EXPECT_GT(stitched[0]->GetNumTriangles(), m_pScan->GetNumTriangles() / 2);
    EXPECT_EQ(Doc().m_Objects.GetCount(), 1) << "mesh and patch went into the undo step";
    EXPECT_EQ(UndoText(), "Undo Stich Patches\tCtrl+Z");
    EXPECT_EQ(HeadlessUI().m_StatusText[0], "Ready");
    Doc().OnUndo();
    EXPECT_EQ(Doc().m_Objects.GetCount(), 2);
    EXPECT_TRUE(InGroup("Stitched").empty());
}

TEST_F(StitchPatchesCommand, AFailureSaysSoAndEscSaysNothingBothLeaveTheDocument)
{
    if (!m_pScan)
        GTEST_SKIP() << "the shared scans are not available";
    // A patch far from the mesh cannot be registered onto it.
    CObjPtCloud far(*m_pPatch);
    for (CQNLPt& p : far.m_Points)
        p.z += 100.0f;
    far.CalcBoundingBox();
    auto* away = new CObjPtCloud(far);
    away->SetName("Away");
    Doc().AddObject(nullptr, away, 0);
    const std::string before = UndoText();
    AnswerDialog(1);
    Run(away);
    EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Stitching failed!"});
    EXPECT_TRUE(InGroup("Stitched").empty());
    EXPECT_EQ(UndoText(), before);

    CScriptedEsc esc(3);
    AnswerDialog(1);
    Run(m_pPatch);
    EXPECT_TRUE(esc.m_UI.m_Messages.empty());
    EXPECT_TRUE(InGroup("Stitched").empty());
    EXPECT_EQ(Doc().m_Objects.GetCount(), 3);
    EXPECT_EQ(UndoText(), before);
    EXPECT_EQ(esc.m_UI.m_StatusText[0], "Ready");
}
