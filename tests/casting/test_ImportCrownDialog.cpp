// Import Crown's spacing dialog on the upper scan: a crown made for one of its molars is written
// to a file away from its tooth, read by the command and seated with one pick; Enter, ESC, Skip
// and OK as ways out, the area limits and spacings, and a failed alignment.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>
#include <filesystem>
#include <memory>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "casting/commands/crowns/CCastImportCrownDlg.h"
#include "objects/io/CQNLExportData.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "platform/QnlVirtualKeys.h"
#include "platform/StrFormat.h"
#include "tests/casting/ConstructionSession.h"
#include "tests/casting/ImportedCrownScene.h"
#include "tests/support/DocumentObjectsState.h"
#include "tests/support/RangedFields.h"
#include "tests/support/ToolWindowFields.h"

namespace {

// The scene is the same in every test and only read (the model and the crown are copied into
// the document and the file): made once for the suite, null when the scan is absent.
const ImportedCrownScene* SharedScene()
{
    static const std::unique_ptr<const ImportedCrownScene> scene = [] {
        auto made = std::make_unique<ImportedCrownScene>();
        return MakeImportedCrownScene(*made) ? std::move(made) : nullptr;
    }();
    return scene.get();
}

class ImportCrownDialog : public ConstructionSession {
protected:
    // The scan as "FixedModel" and the crown file (the crown shifted by 8 mm and turned 20
    // degrees about z); false when the scan is absent.
    bool LoadScene(bool withCrown = true)
    {
        const ImportedCrownScene* shared = SharedScene();
        if (!shared)
            return false;
        m_pScene = shared;
        auto* model = new CObjTriMesh(m_pScene->model);
        Doc().AddObject(nullptr, model, 0);
        model->SetName("FixedModel");
        m_pModel = model;
        CObjTriMesh crown;
        if (withCrown) {
            crown = m_pScene->crown;
            const float c = std::cos(0.35f), s = std::sin(0.35f);
            const float R[9] = {c, -s, 0, s, c, 0, 0, 0, 1}, t[3] = {8, 0, 3};
            CQNLMeshFunc().TransformMesh(&crown, &crown, R, t);
        } else {
            MakeBall(crown, 3, 4.0f, 0.0f);
        }
        m_CrownFile = (TestTempDir("import-crown-dialog-" + std::string(::testing::UnitTest::GetInstance()
                                                                               ->current_test_info()
                                                                               ->name())) /
                       "crown.stl")
                          .string();
        EXPECT_EQ(CQNLExportData().WriteBinarySTL(m_CrownFile, &crown), 0);
        Fit();
        return true;
    }
    CCastImportCrownDlg* Open()
    {
        HeadlessUI().m_FileDialogAnswers.push_back({m_CrownFile});
        EXPECT_TRUE(Doc().OnCommand(33709));
        return OpenDialog<CCastImportCrownDlg>();
    }
    CObjTriMesh* Crown() { return dynamic_cast<CObjTriMesh*>(Doc().m_Objects.FindByName("Telescopic Crown")); }
    CQNLObject* Named(const char* name) { return Doc().m_Objects.FindByName(name); }
    // The crown kept in the construction with its hidden "GapNoGo" sharing one link tag.
    void ExpectKeptWithGapNoGo()
    {
        CObjTriMesh* crown = Crown();
        ASSERT_NE(crown, nullptr);
        EXPECT_EQ(crown->GetGroupName(), "CastConst");
        EXPECT_EQ(crown->GetDisplayMode(), CQNLObject::kGouraud);
        CQNLObject* gap = Named("GapNoGo");
        ASSERT_NE(gap, nullptr);
        EXPECT_EQ(gap->GetGroupName(), "Defined");
        EXPECT_EQ(gap->IsVisible(), 0);
        EXPECT_FALSE(crown->GetLinkTag().empty());
        EXPECT_EQ(gap->GetLinkTag(), crown->GetLinkTag());
        for (const char* line : {"PL", "ZoneLine1", "ZoneLine2"})
            EXPECT_EQ(Named(line), nullptr) << line;
        EXPECT_EQ(QnlActiveElement(), nullptr);
        EXPECT_EQ(HeadlessUI().m_StatusText[0], "Ready");
    }
    void Pick(CCastImportCrownDlg& dlg)
    {
        float tip[3] = {m_pScene->tip[0], m_pScene->tip[1], m_pScene->tip[2]};
        dlg.OnPick(m_pModel, 0, 0, tip, MK_SHIFT);
    }

    const ImportedCrownScene* m_pScene = nullptr;
    std::string m_CrownFile;
};

#define QNL_REQUIRE_CROWN_SCENE(...) QNL_LOAD_SHARED_SCANS(LoadScene(__VA_ARGS__), "dental/upper_ios_100k.stl")

} // namespace

TEST_F(ImportCrownDialog, EnterRightAfterTheCommandKeepsTheCrownWithGapNoGoFromItsRing)
{
    QNL_REQUIRE_CROWN_SCENE();
    CCastImportCrownDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    EXPECT_FALSE(dlg->IsWindowVisible()) << "the user picks first";
    EXPECT_EQ(HeadlessUI().m_StatusText[1],
              "SHIFT + LMB to pick position, mouse to transform view, ENTER to skip alignment, ESC to abort");
    float before[6];
    Crown()->GetBoundingBox(before[0], before[1], before[2], before[3], before[4], before[5]);
    dlg->OnKeyDown(VK_RETURN, 1, 0);
    ExpectKeptWithGapNoGo();
    float after[6];
    Crown()->GetBoundingBox(after[0], after[1], after[2], after[3], after[4], after[5]);
    for (int k = 0; k < 6; ++k)
        EXPECT_FLOAT_EQ(after[k], before[k]) << "the crown stays where the file put it";
    EXPECT_EQ(Named("FixedModel")->IsVisible(), 1);
}

TEST_F(ImportCrownDialog, EscBeforeThePickRemovesTheCrown)
{
    QNL_REQUIRE_CROWN_SCENE();
    const int objects = Doc().m_Objects.GetCount();
    CCastImportCrownDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(Doc().m_Objects.GetCount(), objects + 1);
    dlg->OnEscape(VK_ESCAPE, 1, 0);
    EXPECT_EQ(QnlActiveElement(), nullptr);
    EXPECT_EQ(Crown(), nullptr);
    EXPECT_EQ(Named("GapNoGo"), nullptr);
    EXPECT_EQ(Doc().m_Objects.GetCount(), objects);
}

// A crown without a margin ring cannot be seated: the pick changes nothing more, the pick state
// stays and the status is "Ready" again.
TEST_F(ImportCrownDialog, FailedAlignmentKeepsWaitingForAPick)
{
    QNL_REQUIRE_CROWN_SCENE(false);
    CCastImportCrownDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    Pick(*dlg);
    EXPECT_FALSE(dlg->IsWindowVisible());
    EXPECT_FALSE(dlg->m_bZoneLinesDefined);
    EXPECT_EQ(HeadlessUI().m_StatusText[0], "Ready");
    EXPECT_EQ(Named("PL"), nullptr);
    EXPECT_EQ(QnlActiveElement(), dlg);
    dlg->OnKeyDown(VK_ESCAPE, 1, 0);
    EXPECT_EQ(Crown(), nullptr);
}

TEST_F(ImportCrownDialog, PickSeatsTheCrownAndOkKeepsTheInnerSpacingAsGapNoGo)
{
    QNL_REQUIRE_CROWN_SCENE();
    App().m_nStoreDimensions = 0;
    CCastImportCrownDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    Pick(*dlg);
    ASSERT_TRUE(dlg->m_bZoneLinesDefined);
    EXPECT_TRUE(dlg->IsWindowVisible());
    // Seated: the crown's box is back over the tooth.
    float seated[6], box[6];
    m_pScene->crown.GetBoundingBox(seated[0], seated[1], seated[2], seated[3], seated[4], seated[5]);
    Crown()->GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(box[k], seated[k], 0.5f) << k;
    const std::pair<int, const char*> shown[] = {{IDC_CROWN_SPACING_LATERAL, "0.000"},
                                                 {IDC_CROWN_SPACING_TRANSITIONAL, "0.025"},
                                                 {IDC_CROWN_SPACING_OCCLUSAL, "0.040"},
                                                 {IDC_CROWN_SPACING_ADDITIONAL, "0.000"},
                                                 {IDC_CROWN_OCCLUSAL_LIMIT, "0.000"}};
    for (const auto& [id, text] : shown)
        EXPECT_EQ(dlg->GetDlgItemText(id), text) << id;
    EXPECT_EQ(dlg->GetPos(IDC_CROWN_LATERAL_SLIDER), 15);
    EXPECT_EQ(dlg->GetPos(IDC_CROWN_OCCLUSAL_SLIDER), 15);
    for (const char* line : {"PL", "ZoneLine1", "ZoneLine2"}) {
        CQNLObject* o = Named(line);
        ASSERT_NE(o, nullptr) << line;
        EXPECT_EQ(o->GetGroupName(), "Defined");
    }
    const float h = dlg->m_fLateralLimit;
    ASSERT_GT(h, 0.0f);
    // ESC is ignored once the zone lines exist.
    dlg->OnKeyDown(VK_ESCAPE, 1, 0);
    EXPECT_EQ(QnlActiveElement(), dlg);

    // Limits: typed values out of range are refused and the field shows the old value.
    struct Typed {
        int id;
        std::string text;
        float lateral, occlusal;
    };
    const std::string tooHigh = StrFormat("%.3f", 2 * h + 0.01f);
    const Typed typed[] = {{IDC_CROWN_LATERAL_LIMIT, tooHigh, h, 0.0f},
                           {IDC_CROWN_LATERAL_LIMIT, "abc", h, 0.0f},
                           {IDC_CROWN_OCCLUSAL_LIMIT, "-1.6", h, 0.0f},
                           {IDC_CROWN_OCCLUSAL_LIMIT, "1.5", h, 1.5f},
                           {IDC_CROWN_OCCLUSAL_LIMIT, "0", h, 0.0f}};
    for (const Typed& t : typed) {
        dlg->UserSetText(t.id, t.text);
        dlg->OnEditFocusLost(t.id);
        EXPECT_FLOAT_EQ(dlg->m_fLateralLimit, t.lateral) << t.text;
        EXPECT_FLOAT_EQ(dlg->m_fOcclusalLimit, t.occlusal) << t.text;
    }
    EXPECT_EQ(dlg->GetDlgItemText(IDC_CROWN_LATERAL_LIMIT), StrFormat("%.3f", h));
    EXPECT_EQ(dlg->GetPos(IDC_CROWN_OCCLUSAL_SLIDER), 15);
    // Refused with the message that names the range; the fields keep their values.
    ExpectRefusingField(*dlg, IDC_CROWN_LATERAL_LIMIT, tooHigh, "0.000", StrFormat("%.3f", dlg->m_fLateralMax),
                        StrFormat("%.3f", h));
    ExpectRefusingField(*dlg, IDC_CROWN_OCCLUSAL_LIMIT, "-1.6", "-1.500", "1.500", "0.000");
    // The lateral slider moves zone line 2: position 10 of 30 puts it at 2h/3.
    const std::vector<CQNLPt> before = dlg->m_pZoneLine2->m_Points;
    ASSERT_TRUE(dlg->UserMoveSlider(IDC_CROWN_LATERAL_SLIDER, 10));
    EXPECT_NEAR(dlg->m_fLateralLimit, 2 * h / 3, 1e-5f);
    EXPECT_EQ(dlg->GetDlgItemText(IDC_CROWN_LATERAL_LIMIT), StrFormat("%.3f", 2 * h / 3));
    EXPECT_NE(dlg->m_pZoneLine2->m_Points.size() == before.size() &&
                  std::equal(before.begin(), before.end(), dlg->m_pZoneLine2->m_Points.begin(),
                             [](const CQNLPt& a, const CQNLPt& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }),
              true)
        << "zone line 2 moved";

    ASSERT_TRUE(dlg->UserClick(IDOK));
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
    ExpectKeptWithGapNoGo();
    // The body is the inner spacing surface: it lies over the tooth, not over the crown's outside.
    float gap[6];
    Named("GapNoGo")->GetBoundingBox(gap[0], gap[1], gap[2], gap[3], gap[4], gap[5]);
    EXPECT_LT(gap[5], box[5]);
}

// A limit inside the slider's range that its zone line cannot be moved to on this crown (the
// occlusal line of this molar does not go down over its upper mesh): typed, it is refused with
// the range the line takes, and field, slider, limit and line stay as they were; the ends of
// that range are taken and move the line. Slid there, the slider goes back and the status bar
// says why. The lateral limit the same way for any value its line cannot follow.
TEST_F(ImportCrownDialog, ALimitItsZoneLineCannotReachIsRefusedWithTheRangeTheLineTakes)
{
    QNL_REQUIRE_CROWN_SCENE();
    CCastImportCrownDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    Pick(*dlg);
    ASSERT_TRUE(dlg->m_bZoneLinesDefined);
    int refused = 0;
    for (const bool lateral : {false, true}) {
        CObjPtCloud* line = lateral ? dlg->m_pZoneLine2 : dlg->m_pZoneLine1;
        const float* value = lateral ? &dlg->m_fLateralLimit : &dlg->m_fOcclusalLimit;
        refused += ExpectUnreachableEndsRefused(
            *dlg, {lateral ? IDC_CROWN_LATERAL_LIMIT : IDC_CROWN_OCCLUSAL_LIMIT,
                   lateral ? IDC_CROWN_LATERAL_SLIDER : IDC_CROWN_OCCLUSAL_SLIDER,
                   lateral ? 0.0f : -CCastImportCrownDlg::kOcclusalRange,
                   lateral ? dlg->m_fLateralMax : CCastImportCrownDlg::kOcclusalRange,
                   [&](float v) { return dlg->LimitTakes(lateral, v); },
                   [](float v) { return StrFormat("The line cannot be moved to %.3f mm on this crown.", v); },
                   [=] { return *value; }, [=] { return PointsPrint(line->m_Points); }});
    }
    EXPECT_GT(refused, 0) << "this crown's occlusal line does not go down to -1.5 mm";
    dlg->UserClick(IDCANCEL);
}

// OK fails while the inner crown cannot be built (no zone line left): the message, the dialog
// stays; "Skip" then keeps the crown with a "GapNoGo" from its ring region.
TEST_F(ImportCrownDialog, InnerCrownErrorKeepsTheDialogAndSkipStillCloses)
{
    QNL_REQUIRE_CROWN_SCENE();
    CCastImportCrownDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    Pick(*dlg);
    ASSERT_TRUE(dlg->m_bZoneLinesDefined);
    dlg->m_pZoneLine1->m_Points.clear();
    dlg->m_pZoneLine2->m_Points.clear();
    ASSERT_TRUE(dlg->UserClick(IDOK));
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_EQ(HeadlessUI().m_Messages[0], "Error generating inner crown!");
    EXPECT_EQ(QnlActiveElement(), dlg);
    EXPECT_EQ(Named("GapNoGo"), nullptr);
    EXPECT_EQ(HeadlessUI().m_StatusText[0], "Ready");
    ASSERT_TRUE(dlg->UserClick(IDCANCEL));
    ExpectKeptWithGapNoGo();
}

// The inner spacing's window held to the rules of dialogs (tests/support/ToolWindowFields.h):
// with the crown seated, every spacing refuses "nan", text, "" and a number outside its range
// with the range message on leaving and on every button, and no button acts on a refused value.
TEST_F(ImportCrownDialog, EverySpacingRefusesWhatItsRangeLeavesOutOnLeavingAndOnEveryButton)
{
    QNL_REQUIRE_CROWN_SCENE();
    CCastImportCrownDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    Pick(*dlg);
    CToolWindowFieldDriver driver([this] { return DocumentObjectsState(Doc()); });
    std::vector<std::string> undeclared;
    EXPECT_GT(driver.DriveWindow(*dlg, undeclared), 0);
    EXPECT_TRUE(undeclared.empty()) << undeclared.front();
    if (CToolWindowFieldDriver::StillOpen(dlg))
        dlg->UserClick(IDCANCEL);
}
