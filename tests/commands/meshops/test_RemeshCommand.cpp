// "Remeshing" (33583) through the dispatcher: its one-value dialog answered by control id, the
// default resolution, results, keep-old-data, undo, and the failure of an open mesh.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/commands/geometry/MeshCommandFixture.h"
#include "tests/support/TriMeshFixtures.h"
#include "tools/parameters/CSingleParamInputDlg.h"

namespace {

constexpr int kRemesh = 33583;

class RemeshCommand : public MeshCommandFixture {
protected:
    // A closed block of 2 mm off the grid planes, added to the document under the name.
    CObjTriMesh* AddBlock(std::string name, bool open = false)
    {
        auto* mesh = new CObjTriMesh;
        MakeCube(*mesh, 2.0f);
        for (CQNLPt& p : mesh->m_Points)
            p.x += 0.031f, p.y += 0.047f, p.z += 0.059f;
        if (open)
            mesh->m_Triangles.pop_back();
        mesh->DropDerivedData();
        mesh->CalcBoundingBox();
        mesh->CalcNormals();
        mesh->SetName(std::move(name));
        Doc().AddObject(nullptr, mesh, 0);
        return mesh;
    }
    // The next one-value dialog: what it shows is noted, then the value typed, keep set, OK.
    void Answer(const std::string& value, int keep)
    {
        HeadlessDialogs().m_ModalScript.push_back([this, value, keep](CQNLDialog& d) {
            m_Shown = {d.GetWindowText(), d.GetDlgItemText(CSingleParamInputDlg::IDC_LABEL),
                       d.GetDlgItemText(CSingleParamInputDlg::IDC_UNIT),
                       d.GetDlgItemText(CSingleParamInputDlg::IDC_VALUE)};
            d.UserSetText(CSingleParamInputDlg::IDC_VALUE, value);
            if (d.IsDlgButtonChecked(CSingleParamInputDlg::IDC_KEEP_OLD_DATA) != keep)
                d.UserClick(CSingleParamInputDlg::IDC_KEEP_OLD_DATA);
            d.UserClick(IDOK);
        });
    }
    std::vector<std::string> m_Shown; // caption, label, unit, value
};

} // namespace

TEST_F(RemeshCommand, RemeshesTheSelectionIntoOneUndoStep)
{
    CObjTriMesh* a = AddBlock("Block");
    const float avg = a->GetAverageEdgeLength();
    Answer("0.1", 0);
    RunOn(kRemesh, {a});
    ASSERT_EQ(m_Shown.size(), 4u);
    EXPECT_EQ(m_Shown[0], "Remeshing");
    EXPECT_EQ(m_Shown[1], "Resolution:");
    EXPECT_EQ(m_Shown[2], "mm           ");
    char expected[32];
    std::snprintf(expected, sizeof expected, "%.2f", std::round(avg * 0.5f * 100.0f) * 0.01f);
    EXPECT_NE(m_Shown[3].find(expected), std::string::npos) << m_Shown[3] << " vs " << expected;
    const std::vector<CObjTriMesh*> results = InGroup("Remeshed DMC");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(Objects().size(), 1u) << "the source moved into the undo step";
    EXPECT_EQ(results[0]->GetName(), "Block");
    EXPECT_GT(results[0]->GetNumTriangles(), 2000);
    EXPECT_EQ(UndoText().find("Remeshing") != std::string::npos, true) << UndoText();
    Doc().OnEditUndo();
    ASSERT_EQ(Objects().size(), 1u);
    EXPECT_EQ(Objects()[0], a);

    // Keep old data: the source stays beside the result.
    Answer("0.2", 1);
    RunOn(kRemesh, {a});
    EXPECT_EQ(Objects().size(), 2u);
    EXPECT_EQ(InGroup("Remeshed DMC").size(), 1u);
}

TEST_F(RemeshCommand, AnOpenMeshIsReportedAndLeftAsItWas)
{
    CObjTriMesh* open = AddBlock("Holed", true);
    CObjTriMesh* closed = AddBlock("Whole");
    Answer("0.15", 0);
    RunOn(kRemesh, {open, closed});
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_EQ(HeadlessUI().m_Messages[0], "Error remeshing mesh \"" + open->GetDisplayName() + "\"");
    const std::vector<CObjTriMesh*> results = InGroup("Remeshed DMC");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0]->GetName(), "Whole");
    EXPECT_EQ(Objects().size(), 2u); // the open mesh and the result
}

TEST_F(RemeshCommand, NothingSelectedOffersTheSmallestResolution)
{
    Answer("0.01", 0);
    RunOn(kRemesh, {});
    ASSERT_EQ(m_Shown.size(), 4u);
    EXPECT_NE(m_Shown[3].find("0.01"), std::string::npos) << m_Shown[3];
    EXPECT_TRUE(Objects().empty());
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
}
