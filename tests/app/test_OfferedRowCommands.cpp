// A framework command started by its id through the document's command route offers the kinds
// of object its row names for stage 1, in the order of the object list, under the command's name.
#include "tests/app/AppFixture.h"

TEST_F(AppFixture, TableCommandsOfferTheKindsOfObjectTheirRowNames)
{
    QnlProfile().WriteProfileInt("Settings", "ForceObjSel", 1);
    CQNLDoc& doc = Start();
    CTestObject* mesh = Add("Mesh");
    CTestObject* line = Add("Line", "", CQNLObject::kPtCloud);
    Add("Cylinder", "", CQNLObject::kCylinder);
    CTestObject* other = Add("Other mesh");
    Add("Locked mesh")->m_nEditLock = 1;
    const struct {
        unsigned id;
        const char* prompt;
        std::vector<CQNLObject*> listed;
    } cases[] = {
        {32970, "Split", {mesh, other}},                      // meshes
        {32905, "Sort", {line}},                              // point lists
        {33097, "Remove Outliers ", {mesh, line, other}},     // point lists and meshes
        {33210, "Interactive Prepline", {mesh, line, other}}, // stumps: meshes and point lists
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(doc.OnCommand(c.id));
        CObjectSelectionDlg* dlg = CObjectSelectionDlg::GetOpenDialog();
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->GetPrompt(), c.prompt);
        EXPECT_EQ(dlg->GetListedObjects(), c.listed);
        dlg->OnCancel();
    }
    EXPECT_TRUE(m_View.m_Hints.empty());
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
}
