// The upper base dialog on upper_gap_16k (turned palate up): opening after
// the border with its defaults, the skeleton hole and enhancement lines drawn through the
// curve definition, OK with the plate, a failed OK that keeps the dialog, Edit Element.
#include <gtest/gtest.h>

#include "app/program/CQNLApp.h"
#include "casting/commands/common/CCastOKBaseDlg.h"
#include "casting/finishing/CCastMeshChecks.h"
#include "core/model/CQNLConstructionRecord.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "platform/QnlPaths.h"
#include "tests/casting/AreaFixtures.h"
#include "tests/casting/AreaSession.h"

namespace {

// The palate vault of the scan turned palate up lies around here.
constexpr float kPalateX = -12.0f, kPalateY = -1.0f;

class UpperBaseDialog : public AreaSession {
protected:
    // "Upper Base": the border drawn around the palate and accepted.
    CCastOKBaseDlg* Open(float radius = 6.0f)
    {
        if (!m_bTurned) {
            TurnOver(*m_pModel);
            m_bTurned = true;
        }
        EXPECT_TRUE(Doc().OnCommand(33630));
        DrawAndAccept(LaidOn(*m_pModel, CirclePath(kPalateX, kPalateY, radius), false));
        return OpenDialog<CCastOKBaseDlg>();
    }
    bool m_bTurned = false;
    int Borders(CObjTriMesh& mesh)
    {
        std::vector<CObjPtCloud*> borders;
        CQNLMeshFunc().GetBorders(&mesh, borders);
        for (CObjPtCloud* b : borders)
            delete b;
        return static_cast<int>(borders.size());
    }
    // The preview vertex nearest to the point (x, y) seen from below, and its distance to the
    // segment's x-y line.
    static size_t Nearest(const CObjTriMesh& mesh, float x, float y)
    {
        size_t best = 0;
        float bestD = 1e30f;
        for (size_t i = 0; i < mesh.m_Points.size(); ++i) {
            const float d = std::hypot(mesh.m_Points[i].x - x, mesh.m_Points[i].y - y);
            if (d < bestD)
                bestD = d, best = i;
        }
        return best;
    }
};

} // namespace

TEST_F(UpperBaseDialog, OpensOnTheBorderWithItsDefaults)
{
    QNL_REQUIRE_SCANS(false);
    struct Case {
        int store, peek;
        const char *thickness, *enhanceThickness, *enhanceWidth;
    } cases[] = {
        {0, 0, "0.600", "0.300", "10.000"},
        {0, 1, "2.000", "0.300", "10.000"},
        {1, 1, "1.250", "0.500", "6.000"},
    };
    App().m_fDefUpperBaseThickness = 1.25f;
    App().m_fDefUpperBaseEnhanceThickness = 0.5f;
    App().m_fDefUpperBaseEnhanceWidth = 6.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.store) + " " + std::to_string(c.peek));
        App().m_nStoreDimensions = c.store;
        App().m_nPeekDefaults = c.peek;
        CCastOKBaseDlg* dlg = Open();
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->GetWindowText(), "Upper Base");
        EXPECT_EQ(dlg->GetDlgItemText(IDC_OKBASE_THICKNESS), c.thickness);
        EXPECT_EQ(dlg->GetDlgItemText(IDC_OKBASE_ENHANCE_THICKNESS), c.enhanceThickness);
        EXPECT_EQ(dlg->GetDlgItemText(IDC_OKBASE_ENHANCE_WIDTH), c.enhanceWidth);
        EXPECT_EQ(dlg->GetLBText(IDC_OKBASE_TEXTURE, dlg->GetCurSel(IDC_OKBASE_TEXTURE)), "Without Texture");
        EXPECT_FALSE(dlg->IsDlgItemEnabled(IDC_OKBASE_CLEAR_SKELETON));
        EXPECT_FALSE(dlg->IsDlgItemEnabled(IDC_OKBASE_CLEAR_ENHANCEMENT));
        EXPECT_TRUE(dlg->IsDlgItemEnabled(IDOK));
        // The patch inside the border, and its preview 0.05 mm off it in the document.
        ASSERT_NE(dlg->m_pPreview, nullptr);
        EXPECT_EQ(Borders(dlg->m_Patch), 1);
        EXPECT_EQ(dlg->m_pPreview->GetNumPoints(), dlg->m_Patch.GetNumPoints());
        EXPECT_EQ(dlg->m_pPreview->GetColor(), 0xFFC0C0);
        EXPECT_EQ(dlg->m_pPreview->m_DisplayFlags, 8);
        EXPECT_EQ(Doc().m_Objects.FindById(dlg->m_pPreview->GetId()), dlg->m_pPreview);
        const CQNLPt &p = dlg->m_Patch.m_Points[7], &q = dlg->m_pPreview->m_Points[7];
        EXPECT_NEAR(std::hypot(std::hypot(q.x - p.x, q.y - p.y), q.z - p.z), 0.05, 1e-4);
        dlg->UserClick(IDCANCEL);
        EXPECT_EQ(QnlActiveElement(), nullptr);
        EXPECT_EQ(Doc().m_Objects.FindByName("OKBaseBorder", 0), nullptr);
        EXPECT_TRUE(Group("CastConst").empty());
    }
    EXPECT_FLOAT_EQ(App().m_fDefUpperBaseThickness, 1.25f) << "Cancel stores nothing";
}

TEST_F(UpperBaseDialog, SkeletonAndEnhancementLinesShapeThePlate)
{
    QNL_REQUIRE_SCANS(false);
    App().m_nStoreDimensions = 0;
    CCastOKBaseDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    const int fullPatch = dlg->m_Patch.GetNumTriangles();

    // The skeleton hole: drawn in mode 5 on the patch, cut with the other orientation.
    ASSERT_TRUE(dlg->UserClick(IDC_OKBASE_SKELETONIZE));
    EXPECT_FALSE(dlg->IsWindowVisible());
    ASSERT_NE(dlg->m_pCurveDialog, nullptr);
    EXPECT_EQ(dlg->m_pCurveDialog->m_nMode, 5);
    DrawAndAccept(LaidOn(dlg->m_Patch, CirclePath(kPalateX, kPalateY, 2.0f), false));
    EXPECT_TRUE(dlg->IsWindowVisible());
    EXPECT_EQ(Borders(dlg->m_Patch), 2);
    EXPECT_LT(dlg->m_Patch.GetNumTriangles(), fullPatch);
    EXPECT_FALSE(dlg->IsDlgItemEnabled(IDC_OKBASE_SKELETONIZE));
    EXPECT_TRUE(dlg->IsDlgItemEnabled(IDC_OKBASE_CLEAR_SKELETON));
    ASSERT_NE(Doc().m_Objects.FindByName("OKBaseSkelBorder", 0), nullptr);

    // An enhancement line 2 mm wide at 0.4 mm, then a crossing one at 0.2 mm.
    dlg->UserSetText(IDC_OKBASE_ENHANCE_WIDTH, "2");
    dlg->UserSetText(IDC_OKBASE_ENHANCE_THICKNESS, "0.4");
    ASSERT_TRUE(dlg->UserClick(IDC_OKBASE_START_ENHANCEMENT));
    ASSERT_NE(dlg->m_pCurveDialog, nullptr);
    EXPECT_EQ(dlg->m_pCurveDialog->m_nMode, 6);
    const CObjPtCloud line = LaidOn(dlg->m_Patch, SegmentPath(kPalateX - 4, kPalateY - 3, kPalateX - 4, kPalateY + 4), false);
    DrawAndAccept(line);
    const CObjTriMesh& preview = *dlg->m_pPreview;
    const size_t on = Nearest(preview, kPalateX - 4, kPalateY);
    const size_t off = Nearest(preview, kPalateX - 2.5f, kPalateY);
    EXPECT_GT(dlg->m_AccumulatedWeights[on], 0.6f);
    EXPECT_NEAR(dlg->m_ExtraThickness[on], 0.4f * dlg->m_AccumulatedWeights[on], 1e-5f);
    EXPECT_EQ(dlg->m_AccumulatedWeights[off], 0.0f) << "beyond half the width";
    EXPECT_EQ(preview.m_Points[on].state, static_cast<int>(1000 * dlg->m_AccumulatedWeights[on]));
    EXPECT_EQ(Doc().m_Objects.FindByName("OKBaseEnhanceLine", 0), nullptr);
    EXPECT_TRUE(dlg->IsDlgItemEnabled(IDC_OKBASE_CLEAR_ENHANCEMENT));

    dlg->UserSetText(IDC_OKBASE_ENHANCE_THICKNESS, "0.2");
    dlg->UserClick(IDC_OKBASE_START_ENHANCEMENT);
    const float first = dlg->m_AccumulatedWeights[on];
    DrawAndAccept(LaidOn(dlg->m_Patch, SegmentPath(kPalateX - 6, kPalateY, kPalateX - 1, kPalateY), false));
    // Where both lines reach, the larger extra thickness stays; beside the first only the second.
    EXPECT_NEAR(dlg->m_ExtraThickness[on], std::max(0.4f * first, 0.2f * dlg->m_AccumulatedWeights[on]), 1e-5f);
    const size_t second = Nearest(preview, kPalateX - 5.5f, kPalateY);
    EXPECT_GT(dlg->m_AccumulatedWeights[second], 0.6f);
    EXPECT_NEAR(dlg->m_ExtraThickness[second], 0.2f * dlg->m_AccumulatedWeights[second], 1e-5f);
    // A rejected line leaves the accepted weights alone.
    const std::vector<float> accepted = dlg->m_AccumulatedWeights;
    dlg->UserClick(IDC_OKBASE_START_ENHANCEMENT);
    DrawAndAccept(LaidOn(dlg->m_Patch, SegmentPath(kPalateX + 3, kPalateY - 3, kPalateX + 3, kPalateY + 3), false), false);
    EXPECT_EQ(dlg->m_AccumulatedWeights, accepted);
    EXPECT_EQ(preview.m_Points[on].state, static_cast<int>(1000 * accepted[on]));

    // OK: a ring-shaped plate joined along both borders.
    const std::vector<float> extra = dlg->m_ExtraThickness;
    ASSERT_TRUE(dlg->UserClick(IDOK));
    EXPECT_EQ(QnlActiveElement(), nullptr);
    CObjTriMesh* base = ElementNamed("Upper Base");
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->GetColor(), 0x4A9543);
    EXPECT_TRUE(CheckCastingMesh(base).Passes());
    EXPECT_GT(EnclosedVolume(*base), 0.0);
    std::string step;
    Doc().m_Undo.GetMenuName(step);
    EXPECT_EQ(step, "Upper Base");
    EXPECT_EQ(Doc().m_Objects.FindByName("OKBaseBorder", 0), nullptr);
    EXPECT_EQ(Doc().m_Objects.FindByName("OKBaseSkelBorder", 0), nullptr);
    float t = 0, te = 0, tw = 0;
    int texture = -1;
    CObjPtCloud border, skeleton;
    std::vector<float> storedExtra;
    ASSERT_EQ(base->m_ConstructionRecord.GetUpperBase(&t, &te, &tw, &texture, &border, &skeleton, nullptr, nullptr,
                                                      nullptr, nullptr, &storedExtra),
              CQNLConstructionRecord::kRead);
    EXPECT_FLOAT_EQ(t, 0.6f);
    EXPECT_FLOAT_EQ(te, 0.2f);
    EXPECT_FLOAT_EQ(tw, 2.0f);
    EXPECT_EQ(texture, 0);
    EXPECT_GT(skeleton.GetNumPoints(), 0);
    EXPECT_EQ(storedExtra, extra) << "the extra thickness without the plate's";
    EXPECT_FLOAT_EQ(App().m_fDefUpperBaseThickness, 0.6f);

    Doc().m_Undo.Undo();
    EXPECT_EQ(ElementNamed("Upper Base"), nullptr) << "Undo removes the base";
}

TEST_F(UpperBaseDialog, FailedOkKeepsTheDialogAndEditReopensTheElement)
{
    QNL_REQUIRE_SCANS(false);
    // A library without the rough tile: texture 3 cannot be built.
    const std::filesystem::path folder = TestTempDir("upperbase-notile");
    CObjTriMesh tile;
    MakeReliefTile(tile);
    ASSERT_TRUE(WriteLibraryArchive(folder, {{"PlatteMittelTex.ois", &tile}}));
    SetQnlProgramFolder(folder);
    App().m_nStoreDimensions = 0;
    CCastOKBaseDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    // A thickness of 0 or less, a huge one and text without a number are refused with the
    // field's range.
    for (const char* bad : {"0", "-1", "50", "thick"}) {
        HeadlessUI().m_Messages.clear();
        dlg->UserSetText(IDC_OKBASE_THICKNESS, bad);
        dlg->UserClick(IDOK);
        ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u) << bad;
        EXPECT_EQ(HeadlessUI().m_Messages[0], "Please enter a number between 0.01 and 5.");
    }
    dlg->UserSetText(IDC_OKBASE_THICKNESS, "0.6");
    HeadlessUI().m_Messages.clear();
    dlg->UserSelect(IDC_OKBASE_TEXTURE, 3);
    dlg->UserClick(IDOK);
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_EQ(HeadlessUI().m_Messages[0], "Finalizing failed!\nThe library archive \"" +
                                              (folder / "SurfData.bin").string() +
                                              "\" holds no library part \"PlatteGrobTex.ois\".");
    EXPECT_EQ(OpenDialog<CCastOKBaseDlg>(), dlg) << "the dialog stays";
    EXPECT_NE(Doc().m_Objects.FindByName("OKBaseBorder", 0), nullptr) << "with its border";
    EXPECT_EQ(ElementNamed("Upper Base"), nullptr) << "and nothing added";

    dlg->UserSelect(IDC_OKBASE_TEXTURE, 2);
    dlg->UserClick(IDOK);
    SetQnlProgramFolder({});
    CObjTriMesh* base = ElementNamed("Upper Base");
    ASSERT_NE(base, nullptr);
    EXPECT_TRUE(CheckCastingMesh(base).Passes());
    const int id = base->GetId();

    // Edit Element: the stored values and border come back, the element is out of the name
    // searches while edited; Cancel keeps it and gives it back.
    Doc().EditConstructionElement(base);
    CCastOKBaseDlg* edit = OpenDialog<CCastOKBaseDlg>();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetDlgItemText(IDC_OKBASE_THICKNESS), "0.600");
    EXPECT_EQ(edit->GetCurSel(IDC_OKBASE_TEXTURE), 2);
    ASSERT_NE(Doc().m_Objects.FindByName("OKBaseBorder", 0), nullptr);
    EXPECT_FALSE(edit->IsDlgItemEnabled(IDC_OKBASE_CLEAR_ENHANCEMENT));
    EXPECT_EQ(Doc().m_Objects.FindByName("Upper Base", 0), nullptr) << "locked while edited";
    EXPECT_EQ(Doc().m_Objects.FindByName("Upper Base", 1), base);
    edit->UserClick(IDCANCEL);
    EXPECT_EQ(Doc().m_Objects.FindById(id), base);
    EXPECT_EQ(Doc().m_Objects.FindByName("Upper Base", 0), base) << "released on Cancel";
    EXPECT_EQ(Doc().m_Objects.FindByName("OKBaseBorder", 0), nullptr);

    // Edit, a thicker plate, OK: the element is replaced; Undo brings the old one back,
    // unlocked.
    const double oldVolume = EnclosedVolume(*base);
    Doc().EditConstructionElement(base);
    edit = OpenDialog<CCastOKBaseDlg>();
    ASSERT_NE(edit, nullptr);
    edit->UserSelect(IDC_OKBASE_TEXTURE, 0);
    edit->UserSetText(IDC_OKBASE_THICKNESS, "1.0");
    edit->UserClick(IDOK);
    CObjTriMesh* thicker = ElementNamed("Upper Base");
    ASSERT_NE(thicker, nullptr);
    EXPECT_NE(thicker->GetId(), id);
    EXPECT_EQ(Group("CastConst").size(), 1u);
    EXPECT_GT(EnclosedVolume(*thicker), 1.3 * oldVolume);
    Doc().m_Undo.Undo();
    CObjTriMesh* back = ElementNamed("Upper Base");
    ASSERT_NE(back, nullptr) << "the old base is back and found by name";
    EXPECT_NEAR(EnclosedVolume(*back), oldVolume, 1e-6 * oldVolume);
}
