// "Optimize Contour" (33323) as the user runs it through the dispatcher: the voxel model's file
// dialog, dialog 407 with its presets, the results of group "Optimized" beside or in place of
// their sources, a mesh outside the model reported by its index, and Undo.
#include "tests/app/ViewTestSupport.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <unistd.h>

#include "ct/CQNLCTContour.h"
#include "objects/CObjTriMesh.h"
#include "platform/headless/CHeadlessDialogPeer.h"
#include "platform/headless/CHeadlessUserInterface.h"
#include "tests/support/CtVolumes.h"
#include "tests/support/TriMeshFixtures.h"
#include "tools/ct/CCTContourDlg.h"

namespace {

namespace fs = std::filesystem;
using namespace ct_volume;
using Script = std::function<void(CQNLDialog&)>;

class CTContourCommand : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        m_Dir = fs::temp_directory_path() / ("qnl_ctcontourcommand_" + std::to_string(::getpid()));
        fs::create_directories(m_Dir / "models");
        // A sphere of radius 8 voxels of 0.1 mm in a 24^3 volume, centred at (-0.4, -0.4, 0), with
        // a sharp logistic edge (grey 0.5 on the surface).
        const Volume sphere = MakeVolume(24, 24, 24, 16, [](int i, int j, int k) {
            return 1.0f / (1.0f + std::exp(SphereDistance(i, j, k, 11.5f, 11.5f, 11.5f, 8.0f) / 0.4f));
        });
        WriteBytes(m_Dir / "models" / "sphere.rek", RekBytes(sphere, 100, 100));
        App().m_DataPath = m_Dir.string();
    }
    void TearDown() override
    {
        ViewFixture::TearDown();
        fs::remove_all(m_Dir);
    }
    CObjTriMesh* AddMesh(const char* name, float cx, float radius = 0.83f)  // 0.3 voxel too large
    {
        auto* mesh = new CObjTriMesh;
        MakeIcosphere(*mesh, 2, radius, {cx, -0.4f, 0});
        mesh->CalcBoundingBox();
        mesh->SetName(name);
        Doc().AddObject(nullptr, mesh, 0);
        return mesh;
    }
    // Sends the command with the meshes chosen; the file dialog answers with the model (or is
    // cancelled), the script answers dialog 407.
    void Run(const std::vector<CQNLObject*>& meshes, bool chooseFile, Script script = {},
             const char* model = "sphere.rek")
    {
        HeadlessDialogs().Reset();
        HeadlessUI().m_Messages.clear();
        HeadlessUI().m_FileDialogs.clear();
        if (chooseFile)
            HeadlessUI().m_FileDialogAnswers.push_back({(m_Dir / "models" / model).string()});
        if (script)
            HeadlessDialogs().m_ModalScript.push_back(std::move(script));
        Doc().m_Selection1 = meshes;
        Doc().m_nPendingCommand = 33323;
        Doc().ExecutePendingCommand();
    }
    std::vector<CObjTriMesh*> Group(const std::string& group)
    {
        std::vector<CObjTriMesh*> found;
        for (CQNLObject* o = Doc().GetObjectList().GetFirst(); o; o = o->GetNext())
            if (auto* m = dynamic_cast<CObjTriMesh*>(o); m && m->GetGroupName() == group)
                found.push_back(m);
        return found;
    }
    int Meshes()
    {
        int n = 0;
        for (CQNLObject* o = Doc().GetObjectList().GetFirst(); o; o = o->GetNext())
            n += dynamic_cast<CObjTriMesh*>(o) != nullptr;
        return n;
    }
    static Script Ok(std::function<void(CQNLDialog&)> before = {})
    {
        return [before](CQNLDialog& d) {
            if (before)
                before(d);
            d.UserClick(IDOK);
        };
    }

    fs::path m_Dir;
};

} // namespace

TEST_F(CTContourCommand, TheDialogAlwaysOpensWithThePresetsAndKeepsValuesThatDoNotParse)
{
    CQNLCTContour contour;
    std::string shown;
    int maxGradient = -1, localThreshold = -1, keep = -1;
    auto look = [&](CQNLDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Optimize Contour");
        shown.clear();
        for (int id : {1460, 1454, 1455, 1462, 1463, 1464, 1456, 1457})
            shown += d.GetDlgItemText(id) + " ";
        maxGradient = d.IsDlgButtonChecked(1010);
        localThreshold = d.IsDlgButtonChecked(1011);
        keep = d.IsDlgButtonChecked(1087);
    };
    CObjTriMesh* mesh = AddMesh("Contour", -0.4f);
    // The first run: the user picks "Local Threshold", types a calibration of 2.5, a line half
    // length that is no number, and cancels; the second run shows the presets again.
    Run({mesh}, true, [&](CQNLDialog& d) {
        look(d);
        d.UserClick(1011);
        d.UserSetText(1456, "2.5");
        d.UserSetText(1454, "abc");
        d.UserClick(IDCANCEL);
    });
    EXPECT_EQ(shown, "3.00 3.00 0.01 0.01 0.01 0.01 1.00 20 ");
    EXPECT_EQ(maxGradient * 100 + localThreshold * 10 + keep, 100);
    EXPECT_EQ(Meshes(), 1) << "Cancel changes nothing";
    Run({mesh}, true, Ok(look));
    EXPECT_EQ(shown, "3.00 3.00 0.01 0.01 0.01 0.01 1.00 20 ");
    EXPECT_EQ(maxGradient * 100 + localThreshold * 10 + keep, 100);

    // What OK takes back; a calibration outside 0 < f < 2 or a length that is no number is
    // refused with the range and the dialog stays open.
    CCTContourDlg dlg;
    dlg.SetDefaults();
    HeadlessDialogs().Reset();
    std::vector<std::string> refused;
    HeadlessDialogs().m_ModalScript.push_back(Ok([&refused](CQNLDialog& d) {
        d.UserClick(1011);
        for (const char* typed : {"2.5", "abc"}) {
            d.UserSetText(typed[0] == '2' ? 1456 : 1454, typed);
            d.UserClick(IDOK);
            refused.push_back(HeadlessUI().m_Messages.empty() ? "" : HeadlessUI().m_Messages.back());
            d.UserSetText(typed[0] == '2' ? 1456 : 1454, typed[0] == '2' ? "1.5" : "2.5");
        }
        d.UserClick(1087);
    }));
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(refused, (std::vector<std::string>{"Please enter a number between 0.01 and 1.99.",
                                                 "Please enter a number between 0.01 and 20."}));
    EXPECT_FLOAT_EQ(dlg.m_fCalibration, 1.5f);
    EXPECT_FLOAT_EQ(dlg.m_fLineHalfLength, 2.5f);
    EXPECT_EQ(dlg.m_nMethod, 1);
    EXPECT_EQ(dlg.m_nKeepOldData, 1);
}

TEST_F(CTContourCommand, TheVoxelModelIsChosenInTheDataFolderWhichThenFollowsTheChoice)
{
    CObjTriMesh* mesh = AddMesh("Contour", -0.4f);
    Run({mesh}, false);
    ASSERT_EQ(HeadlessUI().m_FileDialogs.size(), 1u);
    const CQNLFileDialogRequest& request = HeadlessUI().m_FileDialogs.front();
    EXPECT_TRUE(request.open);
    EXPECT_EQ(request.title, "Read Voxelmodel");
    EXPECT_NE(request.filter.find("Voxelmodel (*.rek)|*.rek"), std::string::npos);
    EXPECT_EQ(request.folder, m_Dir.string());
    EXPECT_TRUE(HeadlessDialogs().m_ModalTemplates.empty()) << "a cancelled file choice asks nothing more";
    EXPECT_EQ(Meshes(), 1);

    Run({mesh}, true, Ok());
    EXPECT_EQ(App().m_DataPath, (m_Dir / "models").string());
}

TEST_F(CTContourCommand, EachMeshGetsAnOptimizedResultAndAMeshOutsideTheModelIsReportedByItsIndex)
{
    CObjTriMesh* first = AddMesh("First", -0.4f);
    CObjTriMesh* outside = AddMesh("Outside", 30.0f);
    CObjTriMesh* third = AddMesh("Third", -0.4f);
    // The local threshold finds the middle of the sphere's edge.
    Run({first, outside, third}, true, Ok([](CQNLDialog& d) { d.UserClick(1011); }));
    EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>({"Error in contour calculation 1"}));
    const std::vector<CObjTriMesh*> results = Group("Optimized");
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(Meshes(), 3) << "unchecked \"Keep old data\": the results replace their sources";
    for (CObjTriMesh* r : results) {
        EXPECT_TRUE(r->GetName() == "First" || r->GetName() == "Third") << r->GetName();
        // The surface lies 0.8 mm from the centre.
        float worst = 0;
        for (const CQNLPt& p : r->m_Points)
            worst = std::max(worst, std::fabs(std::sqrt((p.x + 0.4f) * (p.x + 0.4f) + (p.y + 0.4f) * (p.y + 0.4f) +
                                                        p.z * p.z) - 0.8f));
        EXPECT_LT(worst, 0.01f) << "moved onto the material edge, within 0.1 voxel";
    }
    Doc().OnUndo();
    EXPECT_TRUE(Group("Optimized").empty());
    EXPECT_EQ(Meshes(), 3) << "Undo brings the sources back";

    // Checked, the sources stay beside their results.
    Run({first}, true, Ok([](CQNLDialog& d) { d.UserClick(1087); }));
    EXPECT_EQ(Group("Optimized").size(), 1u);
    EXPECT_EQ(Meshes(), 4);
}

TEST_F(CTContourCommand, AMeshWithNoVertexNearTheModelsEdgeIsToldAndStaysWithoutAnUndoStep)
{
    // A sphere of 3 mm around the model's cube of 2.4 mm: their boxes overlap, but the lines of
    // 0.3 mm along the normals stay outside the model, so no vertex moves.
    CObjTriMesh* mesh = AddMesh("Contour", -0.4f, 3.0f);
    Doc().m_Undo.Clear();
    Run({mesh}, true, Ok());
    EXPECT_EQ(HeadlessUI().m_Messages,
              std::vector<std::string>({"No vertex of Contour found an edge in the voxel model: it is left as it was"}));
    EXPECT_TRUE(Group("Optimized").empty());
    EXPECT_EQ(Doc().GetObjectList().GetFirst(), mesh) << "the mesh stays in place of a copy equal to it";
    EXPECT_EQ(Meshes(), 1);
    std::string step;
    EXPECT_NE(Doc().m_Undo.GetMenuName(step), 1) << "no undo step";
}
