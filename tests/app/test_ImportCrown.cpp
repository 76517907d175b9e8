// Import Crown: the crown file is read, moved into the jaw frame, added as the telescopic crown
// being edited and handed with its target to the spacing dialog; cancel and bad files change
// nothing.
#include "tests/app/DocCommandFixture.h"

#include <filesystem>
#include <fstream>

#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLExportData.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

class ImportCrown : public DocCommandFixture {
protected:
    // A one-triangle crown file at (0,0,0), (1,0,0), (0,1,0).
    std::string CrownFile()
    {
        const std::filesystem::path path = TestTempDir("import-crown") / "crown.stl";
        CObjTriMesh mesh;
        AddTestPoint(mesh, 0, 0, 0);
        AddTestPoint(mesh, 1, 0, 0);
        AddTestPoint(mesh, 0, 1, 0);
        AddTestTriangle(mesh, 0, 1, 2);
        EXPECT_EQ(CQNLExportData().WriteBinarySTL(path.string(), &mesh), 0);
        return path.string();
    }
    CObjTriMesh* Crown() { return dynamic_cast<CObjTriMesh*>(Doc().m_Objects.FindByName("Telescopic Crown", 0)); }
};

} // namespace

TEST_F(ImportCrown, CrownGoesOnTheShownPrimaryCrownOfATransparentModel)
{
    Start();
    RecordTools();
    CTestObject* model = AddEntry({"FixedModel", "", CQNLObject::kTriMesh, 1, CQNLObject::kTransparent});
    CTestObject* primary = AddEntry({"Cone", "ConeSegmented"});
    CTestObject* other = AddEntry({"Antagonist"});
    // A rotation of 90 degrees about z and a shift, as the insertion direction stores it.
    auto* frame = new CObjPtCloud;
    CQNLPt p0{}, p1{};
    p0.x = 0, p0.y = 1, p0.z = 0;    // first column of R
    p0.nx = -1, p0.ny = 0, p0.nz = 0; // second column
    p1.x = 0, p1.y = 0, p1.z = 1;    // third column
    p1.nx = 10, p1.ny = 20, p1.nz = 30;
    frame->AddPoint(p0);
    frame->AddPoint(p1);
    Doc().AddObject(nullptr, frame, 0);
    frame->SetName("JawMainTrafo");
    frame->m_nEditLock = 1;
    const int before = Doc().m_Objects.GetCount();

    HeadlessUI().m_FileDialogAnswers.push_back({CrownFile()});
    Run(33709);
    ASSERT_EQ(m_Requests.size(), 1u);
    EXPECT_EQ(m_Requests[0].tool, EQnlTool::kImportCrown);
    EXPECT_EQ(m_Requests[0].objects, std::vector<CQNLObject*>{primary});
    CObjTriMesh* crown = Crown();
    ASSERT_NE(crown, nullptr);
    EXPECT_EQ(m_Requests[0].edited, crown);
    EXPECT_EQ(crown->GetGroupName(), "CastConstIP");
    EXPECT_EQ(crown->GetColor(), 0x4A9543);
    EXPECT_EQ(crown->GetDisplayMode(), CQNLObject::kTransparent);
    EXPECT_EQ(HeadlessUI().m_FileDialogs.back().filter, "Crown (*.stl)|*.stl|");
    // Read as imported geometry (refined to short edges) and moved: (1, 0, 0) turns to
    // (0, 1, 0) and moves by the stored translation, so the triangle's box [0, 1] x [0, 1] x 0
    // becomes [9, 10] x [20, 21] x 30.
    EXPECT_GT(crown->GetNumPoints(), 3);
    bool found = false;
    for (const CQNLPt& p : crown->m_Points) {
        found = found || (std::fabs(p.x - 10) < 1e-5f && std::fabs(p.y - 21) < 1e-5f && std::fabs(p.z - 30) < 1e-5f);
        EXPECT_TRUE(p.x > 9 - 1e-4f && p.x < 10 + 1e-4f && p.y > 20 - 1e-4f && p.y < 21 + 1e-4f &&
                    std::fabs(p.z - 30) < 1e-4f)
            << p.x << " " << p.y << " " << p.z;
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(model->IsVisible(), 0);
    EXPECT_EQ(other->IsVisible(), 0);
    EXPECT_EQ(primary->IsVisible(), 1);
    // Undo takes the crown out again and shows what the import hid; a second Undo redoes.
    std::string undo;
    ASSERT_TRUE(Doc().OnUpdateUndo(undo));
    EXPECT_EQ(undo.find("Import Crown") != std::string::npos, true);
    Doc().OnUndo();
    EXPECT_EQ(Crown(), nullptr);
    EXPECT_EQ(Doc().m_Objects.GetCount(), before);
    EXPECT_EQ(model->IsVisible(), 1);
    EXPECT_EQ(other->IsVisible(), 1);
    EXPECT_EQ(primary->IsVisible(), 1);
    Doc().OnUndo();
    EXPECT_NE(Crown(), nullptr);
    EXPECT_EQ(model->IsVisible(), 0);
    EXPECT_EQ(other->IsVisible(), 0);
}

TEST_F(ImportCrown, CancelOrABadFileChangesNothing)
{
    Start();
    RecordTools();
    CTestObject* model = AddEntry({"FixedModel"});
    CTestObject* other = AddEntry({"Antagonist"});
    const std::filesystem::path bad = TestTempDir("import-crown") / "bad.stl";
    std::ofstream(bad) << "not a crown";
    struct Case { std::vector<std::string> answer; size_t messages; };
    const Case cases[] = {{{}, 0}, {{bad.string()}, 1}};
    for (const Case& c : cases) {
        HeadlessUI().m_Messages.clear();
        HeadlessUI().m_FileDialogAnswers.push_back(c.answer);
        const int count = Doc().m_Objects.GetCount();
        Run(33709);
        EXPECT_TRUE(m_Requests.empty());
        EXPECT_EQ(Doc().m_Objects.GetCount(), count);
        EXPECT_EQ(other->IsVisible(), 1);
        EXPECT_EQ(model->IsVisible(), 1);
        ASSERT_EQ(HeadlessUI().m_Messages.size(), c.messages);
        if (c.messages)
            EXPECT_EQ(HeadlessUI().m_Messages[0], "Error importing crown!");
    }
    // Without "JawMainTrafo" the crown stays where the file put it; an opaque model is the target.
    HeadlessUI().m_FileDialogAnswers.push_back({CrownFile()});
    Run(33709);
    ASSERT_EQ(m_Requests.size(), 1u);
    EXPECT_EQ(m_Requests[0].objects, std::vector<CQNLObject*>{model});
    ASSERT_NE(Crown(), nullptr);
    for (const CQNLPt& p : Crown()->m_Points)
        EXPECT_EQ(p.z, 0.0f);
}
