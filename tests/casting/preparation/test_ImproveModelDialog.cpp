// The Improve Model tool on a headless session, driven by its buttons, the element's picks and
// its keys: the working model (the upper arch turned occlusal side up, one crown's top missing)
// is completed with a cut-out of the whole arch moved by a known motion and written as a scan
// file; complete crowns are picked into "SegInfoCld"; the gingiva mask is imported; the crown
// extensions are set.

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "casting/preparation/CCastCrownExtensionsDlg.h"
#include "casting/preparation/CCastImproveModelDlg.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "objects/io/CQNLExportData.h"
#include "platform/CQNLNumberFields.h"
#include "platform/CQNLProfile.h"
#include "platform/QnlVirtualKeys.h"
#include "platform/StrFormat.h"
#include "platform/headless/CHeadlessDialogPeer.h"
#include "tests/casting/preparation/PreparationFixtures.h"
#include "tests/casting/preparation/PreparationOrder.h"
#include "tests/support/MeshEdgeCensus.h"

namespace {

using Dlg = CCastImproveModelDlg;

// The triangles of the mesh with all corners within (inside) or not all within the radius.
void Region(const CObjTriMesh& mesh, const CQNLPt& c, float radius, bool inside, CObjTriMesh& out)
{
    CObjTriMesh work(mesh);
    for (CQNLMeshTri& t : work.m_Triangles) {
        bool in = true;
        for (int v : t.v) {
            const CQNLPt& p = work.m_Points[static_cast<size_t>(v)];
            in = in && std::hypot(p.x - c.x, p.y - c.y, p.z - c.z) < radius;
        }
        t.flag = in == inside ? 0 : -1;
    }
    out.Clear();
    work.CopyUnmarkedTo(&out);
    out.CalcBoundingBox();
    out.CalcNormals();
}

// The triangle of the mesh nearest to p and the point on it.
int NearestTriangle(CObjTriMesh& mesh, const float* p, float* hit)
{
    mesh.CalcBoundingBox();
    mesh.UpdateMeshGrid(3.0f * mesh.GetAverageEdgeLength());
    float s = 0.0f, t = 0.0f, d = 0.0f;
    int code = 0;
    const CQNLMeshTri* tri = mesh.GetMeshGrid()->FindClosestTriangle(p, 5.0f, s, t, d, code, 0);
    if (!tri)
        return -1;
    const CQNLPt foot = mesh.PointAt(*tri, s, t);
    hit[0] = foot.x, hit[1] = foot.y, hit[2] = foot.z;
    return static_cast<int>(tri - mesh.m_Triangles.data());
}

class ImproveModelDialog : public PreparationOrder {
protected:
    void SetUp() override
    {
        PreparationOrder::SetUp();
        HeadlessDialogs().Reset();
        if (!SharedDataAvailable())
            GTEST_SKIP() << "shared scan folder is absent";
        CObjTriMesh arch;
        ASSERT_TRUE(ReadOrientedScan("upper_gap_16k.ply", arch));
        m_Cusp = arch.m_Points[static_cast<size_t>(HighestVertexIn(arch, -12.0f, -8.0f))];
        // The working model lacks the crown's top; the separate scan holds the whole crown,
        // moved.
        auto* model = new CObjTriMesh;
        Region(arch, m_Cusp, 3.0f, false, *model);
        model->m_bVertexColors = false;
        Doc().AddObject(nullptr, model, 0);
        model->SetName("WorkModel");
        model->SetColor(0x306090);
        model->SetDisplayMode(6);
        m_pModel = model;
        CObjTriMesh crown, scan;
        Region(arch, m_Cusp, 9.0f, true, crown);
        RotationAboutZ(0.12f, m_R);
        CQNLMeshFunc().TransformMesh(&crown, &scan, m_R, m_T);
        m_ScanFile = (m_Root / "crown.stl").string();
        ASSERT_EQ(CQNLExportData().WriteBinarySTL(m_ScanFile, &scan), 0);
        m_Broken = (m_Root / "broken.stl").string();
        WriteBytes(m_Broken, {'s', 'o', 'l', 'i', 'd'});
        // Three pick places on the crown around the missing top.
        for (const float angle : {0.3f, 2.4f, 4.4f})
            m_Places.push_back({m_Cusp.x + 5.0f * std::cos(angle), m_Cusp.y + 5.0f * std::sin(angle), m_Cusp.z});
    }
    void TearDown() override
    {
        if (m_pDlg)
            Close();
        OrderFixture::TearDown();
    }
    // The window's close box: the tool ends and deletes itself.
    void Close()
    {
        m_pDlg->OnClose();
        m_pDlg = nullptr;
    }
    Dlg& Open()
    {
        m_pDlg = new Dlg();
        EXPECT_TRUE(m_pDlg->Create(Dlg::IDD));
        return *m_pDlg;
    }
    bool Import(int button, const std::string& path)
    {
        HeadlessUI().m_FileDialogAnswers.push_back(path.empty() ? std::vector<std::string>{} : std::vector<std::string>{path});
        return m_pDlg->UserClick(button);
    }
    // A SHIFT pick on the mesh near the place (moved by the scan's motion when asked).
    void PickNear(CObjTriMesh* mesh, const std::array<float, 3>& place, bool moved)
    {
        float p[3] = {place[0], place[1], place[2]};
        if (moved) {
            const float q[3] = {p[0], p[1], p[2]};
            for (int r = 0; r < 3; ++r)
                p[r] = m_R[3 * r] * q[0] + m_R[3 * r + 1] * q[1] + m_R[3 * r + 2] * q[2] + m_T[r];
        }
        // Down onto the surface below the place.
        float hit[3];
        const int tri = NearestTriangle(*mesh, p, hit);
        ASSERT_GE(tri, 0);
        m_pDlg->OnPick(mesh, 0, tri, hit, MK_SHIFT);
    }
    void Key(unsigned key) { m_pDlg->OnKeyDown(key, 1, 0); }
    std::string Hint() { return HeadlessUI().m_StatusText[1]; }

    Dlg* m_pDlg = nullptr;
    CObjTriMesh* m_pModel = nullptr;
    CQNLPt m_Cusp;
    float m_R[9];
    const float m_T[3] = {2.0f, -1.5f, 1.0f};
    std::vector<std::array<float, 3>> m_Places;
    std::string m_ScanFile, m_Broken;
};

TEST_F(ImproveModelDialog, PrimaryCrownIsRegisteredAndMergedIntoTheWorkingModel)
{
    Dlg& dlg = Open();
    EXPECT_EQ(dlg.GetWindowText(), "Improve Model");
    ASSERT_TRUE(Import(Dlg::IDC_PRIMARY_CROWN, m_ScanFile));
    CObjTriMesh* scan = Mesh("PrimCrowns");
    ASSERT_NE(scan, nullptr);
    EXPECT_EQ(scan->GetGroupName(), "Imported");
    EXPECT_EQ(HeadlessUI().m_FileDialogs.back().title, "Import Primary Crowns");
    EXPECT_EQ(dlg.m_nState, Dlg::kFirstPicks);
    for (int id : {1626, 1627, 1628, 1629})
        EXPECT_FALSE(dlg.IsDlgItemEnabled(id)) << id;
    EXPECT_TRUE(dlg.IsDlgItemEnabled(1630));
    EXPECT_EQ(m_pModel->GetColor(), 0x102030) << "dimmed: each channel / 3";
    EXPECT_EQ(m_pModel->GetDisplayMode(), 11);
    EXPECT_EQ(Hint(), "SHIFT + LMB to pick on each primary crown, mouse to transform view, ENTER to finish, ESC to abort");
    // ENTER before any pick does nothing.
    Key(VK_RETURN);
    EXPECT_EQ(dlg.m_nState, Dlg::kFirstPicks);
    for (const auto& place : m_Places)
        PickNear(scan, place, true);
    EXPECT_EQ(dlg.m_FirstPicks.GetNumPoints(), 3);
    Key(VK_RETURN);
    EXPECT_EQ(dlg.m_nState, Dlg::kModelPicks);
    EXPECT_EQ(m_pModel->GetColor(), 0x306090);
    EXPECT_EQ(m_pModel->GetDisplayMode(), 6);
    EXPECT_EQ(scan->GetDisplayMode(), 11);
    EXPECT_EQ(Hint(), "SHIFT + LMB to pick corresponding points on model, mouse to transform view, ESC to abort");
    PickNear(m_pModel, m_Places[0], false);
    PickNear(m_pModel, m_Places[1], false);
    Key(VK_RETURN);
    EXPECT_EQ(dlg.m_nState, Dlg::kModelPicks) << "ENTER waits for the last model pick";
    PickNear(m_pModel, m_Places[2], false);
    // The last pick registered the scan.
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
    EXPECT_EQ(dlg.m_nState, Dlg::kRegistered);
    EXPECT_EQ(scan->GetColor(), 13565790);
    EXPECT_EQ(Hint(), "ENTER to improve model, ESC to abort");
    const float P[3] = {m_Cusp.x, m_Cusp.y, m_Cusp.z};
    float hit[3];
    ASSERT_GE(NearestTriangle(*scan, P, hit), 0);
    EXPECT_LT(std::hypot(hit[0] - P[0], hit[1] - P[1], hit[2] - P[2]), 0.05f) << "the crown is back in place";
    // ENTER merges: a new working model with the crown's top, one undo step, "SegInfoCld".
    Key(VK_RETURN);
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
    EXPECT_EQ(dlg.m_nState, Dlg::kIdle);
    EXPECT_EQ(Mesh("PrimCrowns"), nullptr);
    CObjTriMesh* improved = Mesh("WorkModel");
    ASSERT_NE(improved, nullptr);
    EXPECT_NE(improved, m_pModel);
    EXPECT_EQ(improved->GetColor(), 0x306090);
    ASSERT_GE(NearestTriangle(*improved, P, hit), 0);
    EXPECT_LT(std::hypot(hit[0] - P[0], hit[1] - P[1], hit[2] - P[2]), 0.2f);
    auto* crowns = dynamic_cast<CObjPtCloud*>(Doc().m_Objects.FindByName("SegInfoCld", 1));
    ASSERT_NE(crowns, nullptr);
    EXPECT_EQ(crowns->GetNumPoints(), 3);
    EXPECT_EQ(crowns->IsVisible(), 0);
    for (int id : {1626, 1627, 1628, 1629})
        EXPECT_TRUE(dlg.IsDlgItemEnabled(id)) << id;
    EXPECT_EQ(Hint(), "");
    // Once the tool is closed, one Undo takes the whole improvement back.
    Close();
    std::string undo;
    ASSERT_TRUE(Doc().OnUpdateUndo(undo));
    EXPECT_EQ(undo, "Undo Improve Working Model\tCtrl+Z");
    Doc().OnUndo();
    EXPECT_EQ(Mesh("WorkModel"), m_pModel);
    EXPECT_EQ(Doc().m_Objects.FindByName("SegInfoCld", 1), nullptr);
}

TEST_F(ImproveModelDialog, AdjacentTeethLeaveNoCrownPositionsAndEscapeEndsEachStep)
{
    Dlg& dlg = Open();
    // ESC while picking on the scan: the scan goes, the model looks as before.
    ASSERT_TRUE(Import(Dlg::IDC_ADJACENT_TEETH, m_ScanFile));
    EXPECT_EQ(Hint(), "SHIFT + LMB to pick on each adjacent tooth, mouse to transform view, ENTER to finish, ESC to abort");
    dlg.OnEscape(VK_ESCAPE, 1, 0);
    EXPECT_EQ(dlg.m_nState, Dlg::kIdle);
    EXPECT_EQ(CountNamed("AdjacentTeeth"), 0);
    EXPECT_EQ(m_pModel->GetColor(), 0x306090);
    EXPECT_TRUE(dlg.IsDlgItemEnabled(1627));
    // ESC in the dialog window while picking on the model.
    ASSERT_TRUE(Import(Dlg::IDC_ADJACENT_TEETH, m_ScanFile));
    PickNear(Mesh("AdjacentTeeth"), m_Places[0], true);
    Key(VK_RETURN);
    ASSERT_EQ(dlg.m_nState, Dlg::kModelPicks);
    dlg.OnDialogKey(VK_ESCAPE);
    EXPECT_EQ(dlg.m_nState, Dlg::kIdle);
    EXPECT_EQ(CountNamed("AdjacentTeeth"), 0);
    EXPECT_TRUE(dlg.IsWindow()) << "ESC ends the step, not the tool";
    // A whole run with one pick pair (the turn search): merged, no "SegInfoCld".
    ASSERT_TRUE(Import(Dlg::IDC_ADJACENT_TEETH, m_ScanFile));
    PickNear(Mesh("AdjacentTeeth"), m_Places[0], true);
    Key(VK_RETURN);
    PickNear(m_pModel, m_Places[0], false);
    ASSERT_EQ(dlg.m_nState, Dlg::kRegistered);
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
    Key(VK_RETURN);
    EXPECT_NE(Mesh("WorkModel"), m_pModel);
    EXPECT_EQ(Doc().m_Objects.FindByName("SegInfoCld", 1), nullptr);
    EXPECT_EQ(CountNamed("AdjacentTeeth"), 0);
    // Closing the tool while a scan is held removes it.
    ASSERT_TRUE(Import(Dlg::IDC_ADJACENT_TEETH, m_ScanFile));
    EXPECT_EQ(CountNamed("AdjacentTeeth"), 1);
    Close();
    EXPECT_EQ(CountNamed("AdjacentTeeth"), 0);
    EXPECT_EQ(Doc().m_nToolActive, 0);
}

TEST_F(ImproveModelDialog, FailedMatchingMergesNothingAndAFailedImportChangesNothing)
{
    Dlg& dlg = Open();
    // A cancelled file dialog and an unreadable file: state 0, nothing added.
    const int objects = Doc().m_Objects.GetCount();
    ASSERT_TRUE(Import(Dlg::IDC_PRIMARY_CROWN, ""));
    ASSERT_TRUE(Import(Dlg::IDC_PRIMARY_CROWN, m_Broken));
    EXPECT_EQ(dlg.m_nState, Dlg::kIdle);
    EXPECT_EQ(Doc().m_Objects.GetCount(), objects);
    // A pick whose point lies away from the scan (a stray pick) cannot be matched.
    ASSERT_TRUE(Import(Dlg::IDC_PRIMARY_CROWN, m_ScanFile));
    CObjTriMesh* scan = Mesh("PrimCrowns");
    float hit[3] = {m_Cusp.x, m_Cusp.y, m_Cusp.z + 40.0f};
    dlg.OnPick(scan, 0, 0, hit, MK_SHIFT);
    Key(VK_RETURN);
    PickNear(m_pModel, m_Places[0], false);
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_EQ(HeadlessUI().m_Messages[0], "Matching failed!");
    EXPECT_EQ(dlg.m_nState, Dlg::kRegistered);
    // ENTER now merges nothing: the model stays, the scan goes, no undo step.
    Key(VK_RETURN);
    EXPECT_EQ(Mesh("WorkModel"), m_pModel);
    EXPECT_EQ(CountNamed("PrimCrowns"), 0);
    EXPECT_EQ(dlg.m_nState, Dlg::kIdle);
    std::string undo;
    EXPECT_FALSE(Doc().OnUpdateUndo(undo));
}

TEST_F(ImproveModelDialog, CompleteCrownsGingivaMaskAndCrownExtensions)
{
    Dlg& dlg = Open();
    // Pick Complete Crown: the model is not dimmed; ENTER stores the picks in an undo step.
    ASSERT_TRUE(dlg.UserClick(Dlg::IDC_PICK_CROWN));
    EXPECT_EQ(m_pModel->GetColor(), 0x306090);
    EXPECT_FALSE(dlg.IsDlgItemEnabled(Dlg::IDC_GINGIVA_MASK));
    PickNear(m_pModel, m_Places[0], false);
    PickNear(m_pModel, m_Places[1], false);
    Key(VK_RETURN);
    auto* first = dynamic_cast<CObjPtCloud*>(Doc().m_Objects.FindByName("SegInfoCld", 1));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetNumPoints(), 2);
    EXPECT_EQ(first->IsVisible(), 0);
    EXPECT_EQ(dlg.m_nState, Dlg::kIdle);
    // A second run replaces it; Undo brings the first back.
    ASSERT_TRUE(dlg.UserClick(Dlg::IDC_PICK_CROWN));
    PickNear(m_pModel, m_Places[2], false);
    Key(VK_RETURN);
    EXPECT_EQ(CountNamed("SegInfoCld"), 1);
    EXPECT_EQ(dynamic_cast<CObjPtCloud*>(Doc().m_Objects.FindByName("SegInfoCld", 1))->GetNumPoints(), 1);
    Doc().OnUndo();
    EXPECT_EQ(CountNamed("SegInfoCld"), 1);
    EXPECT_EQ(Doc().m_Objects.FindByName("SegInfoCld", 1), first);

    // Gingiva mask: imported in its colour without vertex colours; a second one replaces the
    // first; an unreadable file keeps the mask held.
    ASSERT_TRUE(Import(Dlg::IDC_GINGIVA_MASK, m_ScanFile));
    EXPECT_EQ(HeadlessUI().m_FileDialogs.back().title, "Import Gingiva Mask");
    CObjTriMesh* mask = Mesh("GingivaMask");
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->GetColor(), 9079501);
    EXPECT_EQ(mask->GetGroupName(), "Imported");
    EXPECT_FALSE(mask->m_bVertexColors);
    ASSERT_TRUE(Import(Dlg::IDC_GINGIVA_MASK, m_ScanFile));
    EXPECT_EQ(CountNamed("GingivaMask"), 1);
    CObjTriMesh* second = Mesh("GingivaMask");
    ASSERT_TRUE(Import(Dlg::IDC_GINGIVA_MASK, m_Broken));
    EXPECT_EQ(Mesh("GingivaMask"), second);
    EXPECT_EQ(dlg.m_nState, Dlg::kIdle);

    // Crown extensions: the application's values shown, typed ones kept on OK.
    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Crown Extensions");
        EXPECT_EQ(d.GetDlgItemText(CCastCrownExtensionsDlg::IDC_DIAMETER), "16.000");
        EXPECT_EQ(d.GetDlgItemText(CCastCrownExtensionsDlg::IDC_ANGLE), "60.000");
        d.UserSetText(CCastCrownExtensionsDlg::IDC_DIAMETER, "14");
        d.UserSetText(CCastCrownExtensionsDlg::IDC_ANGLE, "45");
        d.UserClick(IDOK);
    });
    ASSERT_TRUE(dlg.UserClick(Dlg::IDC_CROWN_EXTENSIONS));
    EXPECT_FLOAT_EQ(App().m_fDefCrownDiameter, 14.0f);
    EXPECT_FLOAT_EQ(App().m_fDefCrownAngle, 45.0f);
    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) {
        d.UserSetText(CCastCrownExtensionsDlg::IDC_DIAMETER, "3");
        d.UserClick(IDCANCEL);
    });
    ASSERT_TRUE(dlg.UserClick(Dlg::IDC_CROWN_EXTENSIONS));
    EXPECT_FLOAT_EQ(App().m_fDefCrownDiameter, 14.0f);
}

// Crown Extensions opens with the application's values and takes them as they stand: with the
// program's defaults (60 degrees, 16 mm) and with a profile holding both values at each end of
// their fields' ranges, OK closes the dialog without a message and keeps the values.
TEST_F(ImproveModelDialog, CrownExtensionsTakeTheValuesTheyOpenWith)
{
    Dlg& dlg = Open();
    const CQNLNumberField* diameter = QnlFindNumberField(CCastCrownExtensionsDlg::IDD, CCastCrownExtensionsDlg::IDC_DIAMETER);
    const CQNLNumberField* angle = QnlFindNumberField(CCastCrownExtensionsDlg::IDD, CCastCrownExtensionsDlg::IDC_ANGLE);
    ASSERT_NE(diameter, nullptr);
    ASSERT_NE(angle, nullptr);
    struct CProfileCase {
        const char* what;
        double diameter, angle;
    };
    const CProfileCase cases[] = {{"the program's defaults", -1.0, -1.0},
                                  {"the lower ends", diameter->lo, angle->lo},
                                  {"the upper ends", diameter->hi, angle->hi}};
    for (const CProfileCase& c : cases) {
        SCOPED_TRACE(c.what);
        CQNLProfile& p = QnlProfile();
        p.WriteProfileInt("CASTCONST", "StoreDimensions", c.diameter < 0 ? 0 : 1);
        p.WriteProfileString("CASTCONST", "DefCrownDiameter", StrFormat("%f", c.diameter < 0 ? 16.0 : c.diameter));
        p.WriteProfileString("CASTCONST", "DefCrownAngle", StrFormat("%f", c.angle < 0 ? 45.0 : c.angle));
        App().LoadConstructionDefaults();
        const float wantDiameter = c.diameter < 0 ? 16.0f : static_cast<float>(c.diameter);
        const float wantAngle = c.angle < 0 ? 60.0f : static_cast<float>(c.angle);
        HeadlessUI().m_Messages.clear();
        HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) { d.UserClick(IDOK); });
        ASSERT_TRUE(dlg.UserClick(Dlg::IDC_CROWN_EXTENSIONS));
        EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{}) << "OK refused the values the dialog opened with";
        EXPECT_FLOAT_EQ(App().m_fDefCrownDiameter, wantDiameter);
        EXPECT_FLOAT_EQ(App().m_fDefCrownAngle, wantAngle);
    }
}

} // namespace
