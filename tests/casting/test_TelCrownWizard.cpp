// The telescopic crown wizard on a real primary crown, driven by control id: the offset run from
// the margin line to the finished element, Edit Element of that element, Cancel, the slider
// fields and the keys.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <set>
#include <string>

#include "casting/archive/CCastIO.h"
#include "casting/archive/CCastLibraryFiles.h"
#include "casting/commands/common/CastLinkTag.h"
#include "casting/library/CCastLibraryArchiveWriter.h"
#include "casting/library/CastLibraryParts.h"
#include "platform/QnlPaths.h"
#include "platform/QnlVirtualKeys.h"
#include "platform/StrFormat.h"
#include "tests/casting/BrokenLibraryArchive.h"
#include "tests/casting/TelCrownWizardSession.h"
#include "tests/support/LogCapture.h"
#include "tests/support/DocumentObjectsState.h"
#include "tests/support/RangedFields.h"
#include "tests/support/ToolWindowFields.h"
#include "tests/support/LineMeanHeight.h"

namespace {

class TelCrownWizard : public TelCrownWizardSession {
protected:
    void SetUp() override
    {
        QNL_REQUIRE_SHARED_DATA();
        TelCrownWizardSession::SetUp();
        ASSERT_TRUE(LoadPrimaryCrown());
    }
    void TearDown() override
    {
        SetQnlProgramFolder({});
        TelCrownWizardSession::TearDown();
    }
    // The generated labelled molar as the library's tooth "16".
    void WriteToothLibrary()
    {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        const std::filesystem::path folder = TestTempDir("telcrown-wizard-" + name);
        SetQnlProgramFolder(folder);
        CObjTriMesh tooth;
        ASSERT_EQ(MakeLibraryTooth(kMolar, &tooth), 0);
        ASSERT_TRUE(WriteLibraryArchive(folder, CCastIO::kDefaultLibraryPassword,
                                        {{LibraryToothFiles[kMolar], CCastLibraryArchiveWriter::EncodePart(tooth, true)}}));
        App().m_fAlignFactor = 1.0f;
    }
    static constexpr int kMolar = 5; // "16" in the tooth list
    // The library tooth "16" placed on page 2 ("Outer Surface"), which lets the anatomic road go
    // Next.
    static void PlaceLibraryTooth(CCastTelCrownWizardDlg& dlg)
    {
        ASSERT_TRUE(dlg.UserSelect(IDC_TCW_TOOTH, kMolar));
        ASSERT_NE(dlg.m_pLibraryCrown, nullptr);
    }
    // A new crown in offset mode on page 2 ("Outer Surface").
    CCastTelCrownWizardDlg* OffsetCrownOnPage2()
    {
        CCastTelCrownWizardDlg* dlg = OpenNew();
        EXPECT_NE(dlg, nullptr);
        if (!dlg)
            return nullptr;
        Next(*dlg, 1);
        Next(*dlg, 2);
        EXPECT_TRUE(dlg->UserSelect(IDC_TCW_OUTER_TAB, 1));
        EXPECT_FALSE(dlg->m_bAnatomic);
        return dlg;
    }
    // The names of the work objects the wizard may leave behind.
    static const std::set<std::string>& WorkNames()
    {
        static const std::set<std::string> names = {"TelCrownPL", "ZoneLine1", "ZoneLine2", "InnerCrown", "DrawCap",
                                                    "MinWallThickness", "Outer Crown", "Library Crown", "Lingual Band",
                                                    "FreeFormedCrown", "ReducedCrown", "DrawRedArea", "TranspaHull",
                                                    "TelCrownRedArea", ""};
        return names;
    }
    int CountWorkObjects()
    {
        int n = 0;
        for (const std::string& name : Names())
            n += static_cast<int>(WorkNames().count(name));
        return n;
    }
};

} // namespace

TEST_F(TelCrownWizard, OffsetRunFinishesTheElementAndEditReopensIt)
{
    CCastTelCrownWizardDlg* dlg = OpenNew();
    ASSERT_NE(dlg, nullptr);
    // Page 0 with its defaults and the zone lines.
    EXPECT_EQ(dlg->GetWindowText(), "Inner Surface");
    const std::pair<int, const char*> defaults[] = {{IDC_CROWN_SPACING_OCCLUSAL, "0.040"},
                                                    {IDC_CROWN_SPACING_TRANSITIONAL, "0.025"},
                                                    {IDC_CROWN_SPACING_LATERAL, "0.000"},
                                                    {IDC_CROWN_SPACING_ADDITIONAL, "0.000"},
                                                    {IDC_CROWN_OCCLUSAL_LIMIT, "0.000"}};
    for (const auto& [id, text] : defaults)
        EXPECT_EQ(dlg->GetDlgItemText(id), text) << id;
    EXPECT_GT(dlg->m_fLateralLimit, 0.0f);
    EXPECT_EQ(dlg->m_fLateralLimitMax, 2 * dlg->m_fLateralLimit);
    EXPECT_EQ(dlg->GetPos(IDC_CROWN_LATERAL_SLIDER), 15);
    EXPECT_EQ(dlg->GetPos(IDC_CROWN_OCCLUSAL_SLIDER), 15);
    ASSERT_NE(Named("ZoneLine1"), nullptr);
    ASSERT_NE(Named("ZoneLine2"), nullptr);
    EXPECT_EQ(Named("TelCrownPL")->GetColor(), 128);
    EXPECT_FALSE(dlg->IsDlgItemEnabled(IDC_TCW_BACK));
    EXPECT_TRUE(dlg->IsDlgItemVisible(IDC_CROWN_SPACING_OCCLUSAL));
    EXPECT_FALSE(dlg->IsDlgItemVisible(IDC_TCW_WALL_GENERAL));

    Next(*dlg, 1);
    EXPECT_EQ(dlg->GetWindowText(), "Minimum Wallthickness");
    ASSERT_NE(dlg->m_pInnerCrown, nullptr);
    EXPECT_NE(dlg->m_pWallAreaLine, nullptr);
    EXPECT_EQ(dlg->m_pInnerCrown->IsVisible(), 1);
    EXPECT_EQ(Named("ZoneLine1")->IsVisible(), 0);
    Next(*dlg, 2);
    ASSERT_NE(dlg->m_pMinWall, nullptr);
    ASSERT_TRUE(dlg->UserSelect(IDC_TCW_OUTER_TAB, 1));
    Next(*dlg, 3);
    EXPECT_EQ(dlg->GetWindowText(), "Lingual Band");
    EXPECT_EQ(dlg->GetDlgItemText(IDC_TCW_NEXT), "Finish");
    EXPECT_EQ(dlg->m_btnNext.m_nIconId, 560);
    ASSERT_NE(dlg->m_pLingualBand, nullptr);
    ASSERT_NE(dlg->m_pOuterCrown, nullptr);

    // Back and Next again keep every result (nothing is computed twice).
    CObjTriMesh* outer = dlg->m_pOuterCrown;
    ASSERT_TRUE(dlg->UserClick(IDC_TCW_BACK));
    EXPECT_EQ(dlg->m_nPage, 2);
    EXPECT_EQ(dlg->GetDlgItemText(IDC_TCW_NEXT), "Next");
    Next(*dlg, 3);
    EXPECT_EQ(dlg->m_pOuterCrown, outer);

    // A tag made this second for another element must not be taken again.
    auto* other = new CObjPtCloud;
    Doc().AddObject(nullptr, other, 0);
    other->SetName("Other");
    other->SetLinkTag(NewLinkTag(Doc().m_Objects));
    const int modelId = m_pModel->GetId();
    ASSERT_TRUE(dlg->UserClick(IDC_TCW_NEXT));
    ASSERT_EQ(QnlActiveElement(), nullptr) << "Finish closes the wizard";

    CQNLObject* crown = Named("Telescopic Crown");
    ASSERT_NE(crown, nullptr);
    EXPECT_EQ(crown->GetGroupName(), "CastConst");
    EXPECT_EQ(crown->GetColor(), 0x4A9543);
    EXPECT_EQ(crown->m_ConstructionRecord.m_nElementType, CQNLConstructionRecord::kTelescopicCrown);
    CQNLObject* done = Named("MinWallThicknessDone");
    CQNLObject* gap = Named("GapNoGo");
    ASSERT_NE(done, nullptr);
    ASSERT_NE(gap, nullptr);
    EXPECT_EQ(done->IsVisible(), 0);
    EXPECT_EQ(done->GetColor(), 0x40FF);
    EXPECT_EQ(gap->IsVisible(), 0);
    EXPECT_EQ(gap->GetGroupName(), "Defined");
    EXPECT_FALSE(crown->GetLinkTag().empty());
    EXPECT_EQ(done->GetLinkTag(), crown->GetLinkTag());
    EXPECT_EQ(gap->GetLinkTag(), crown->GetLinkTag());
    EXPECT_NE(crown->GetLinkTag(), other->GetLinkTag());
    EXPECT_EQ(CountWorkObjects(), 0) << "only the element and its companions stay";
    EXPECT_EQ(Doc().m_Objects.FindById(modelId), m_pModel);
    // The values become the next crown's defaults.
    EXPECT_FLOAT_EQ(App().m_fDefOccSpacing, 0.04f);
    EXPECT_FLOAT_EQ(App().m_fDefLingBandWidth, 0.5f);

    // Edit Element reopens on page 3 with the stored values, although the defaults changed.
    App().m_nStoreDimensions = 1;
    App().m_fDefOccSpacing = 0.2f;
    App().m_fDefMWTGeneral = 0.9f;
    const int crownId = crown->GetId();
    CCastTelCrownWizardDlg* edit = OpenEdit(crown);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->m_nPage, 3);
    EXPECT_FALSE(edit->m_bAnatomic);
    EXPECT_EQ(edit->GetDlgItemText(IDC_CROWN_SPACING_OCCLUSAL), "0.040");
    EXPECT_EQ(edit->GetDlgItemText(IDC_TCW_WALL_GENERAL), "0.500");
    EXPECT_EQ(edit->GetDlgItemText(IDC_TCW_NEXT), "Finish");
    EXPECT_EQ(crown->m_nEditLock, 1);
    EXPECT_EQ(done->m_nEditLock, 1);
    ASSERT_NE(edit->m_pOuterCrown, nullptr);
    ASSERT_NE(edit->m_pLingualBand, nullptr);
    ASSERT_TRUE(edit->UserClick(IDC_TCW_NEXT));
    ASSERT_EQ(QnlActiveElement(), nullptr);
    EXPECT_EQ(Doc().m_Objects.FindById(crownId), nullptr) << "the edited element was replaced";
    std::vector<CQNLObject*> crowns, dones, gaps;
    Doc().m_Objects.CollectByName("Telescopic Crown", crowns);
    Doc().m_Objects.CollectByName("MinWallThicknessDone", dones);
    Doc().m_Objects.CollectByName("GapNoGo", gaps);
    ASSERT_EQ(crowns.size(), 1u);
    ASSERT_EQ(dones.size(), 1u);
    ASSERT_EQ(gaps.size(), 1u);
    EXPECT_EQ(dones[0]->GetLinkTag(), crowns[0]->GetLinkTag());
    EXPECT_EQ(gaps[0]->GetLinkTag(), crowns[0]->GetLinkTag());
    EXPECT_EQ(crowns[0]->m_nEditLock, 0);
    EXPECT_EQ(CountWorkObjects(), 0);
}

TEST_F(TelCrownWizard, CancelAsksAndRemovesEveryWorkObject)
{
    const std::vector<std::string> before = Names();
    CCastTelCrownWizardDlg* dlg = OffsetCrownOnPage2();
    ASSERT_NE(dlg, nullptr);
    ASSERT_NE(Named("MinWallThickness"), nullptr);
    // Escape in the dialog and in the view and the close box ask the same question; No keeps
    // the wizard as it is.
    const char question[] = "Do you really want to abort the construction?";
    HeadlessUI().m_Answers.push_back(IDNO);
    EXPECT_TRUE(dlg->UserKey(VK_ESCAPE));
    ASSERT_EQ(QnlActiveElement(), dlg);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages().back(), question);
    HeadlessUI().m_Answers.push_back(IDNO);
    dlg->OnKeyDown(VK_ESCAPE, 1, 0);
    ASSERT_EQ(QnlActiveElement(), dlg);
    ASSERT_EQ(Messages().size(), 2u);
    EXPECT_EQ(Messages().back(), question);
    HeadlessUI().m_Answers.push_back(IDNO);
    EXPECT_TRUE(dlg->UserClose());
    ASSERT_EQ(QnlActiveElement(), dlg);
    ASSERT_EQ(Messages().size(), 3u);
    EXPECT_EQ(Messages().back(), question);
    // Yes to Escape aborts.
    HeadlessUI().m_Answers.push_back(IDYES);
    EXPECT_TRUE(dlg->UserKey(VK_ESCAPE));
    ASSERT_EQ(QnlActiveElement(), nullptr);
    std::vector<std::string> after = Names();
    std::vector<std::string> expected = before;
    expected.erase(std::remove(expected.begin(), expected.end(), "TelCrownPL"), expected.end());
    EXPECT_EQ(after, expected) << "every work object and the margin line are gone";
    std::string step;
    EXPECT_EQ(Doc().m_Undo.GetMenuName(step), -1) << "the undo step is empty";
}

TEST_F(TelCrownWizard, AConfirmedAbortIsNotAskedAgain)
{
    CCastTelCrownWizardDlg* dlg = OpenNew();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->CanClose(0));
    EXPECT_EQ(QnlActiveElement(), dlg) << "without close-now the window stays";
    EXPECT_TRUE(dlg->CanClose(1));
    EXPECT_EQ(QnlActiveElement(), nullptr);
    EXPECT_EQ(Messages().size(), 2u);
}

TEST_F(TelCrownWizard, SliderFieldsRefuseOutOfRangeValuesAndKeepLaterResults)
{
    CCastTelCrownWizardDlg* dlg = OpenNew();
    ASSERT_NE(dlg, nullptr);
    // The signed occlusal limit: 1.6 and a non-number bring the old value back; 1.5 is taken.
    struct Case {
        const char* typed;
        const char* shown;
        int pos;
    };
    const Case cases[] = {{"1.6", "0.000", 15}, {"abc", "0.000", 15}, {"1.5", "1.5", 30}};
    for (const Case& c : cases) {
        ASSERT_TRUE(dlg->UserSetText(IDC_CROWN_OCCLUSAL_LIMIT, c.typed));
        dlg->OnEditFocusLost(IDC_CROWN_OCCLUSAL_LIMIT);
        EXPECT_EQ(dlg->GetDlgItemText(IDC_CROWN_OCCLUSAL_LIMIT), c.shown) << c.typed;
        EXPECT_EQ(dlg->GetPos(IDC_CROWN_OCCLUSAL_SLIDER), c.pos) << c.typed;
    }
    // Out of range or no number, the message names the range and the field keeps its value.
    ExpectRefusingField(*dlg, IDC_CROWN_OCCLUSAL_LIMIT, "1.6", "-1.500", "1.500", "1.500");
    // -1.5 is in range, but this crown's occlusal line cannot be moved that far down: it is
    // refused with one message naming the range the line takes, and the line, field, slider
    // and member keep the value it has.
    const CObjPtCloud zone1(*dlg->m_pZoneLine1);
    Messages().clear();
    ASSERT_TRUE(dlg->UserSetText(IDC_CROWN_OCCLUSAL_LIMIT, "-1.5"));
    dlg->OnEditFocusLost(IDC_CROWN_OCCLUSAL_LIMIT);
    EXPECT_EQ(dlg->GetDlgItemText(IDC_CROWN_OCCLUSAL_LIMIT), "1.500");
    EXPECT_EQ(dlg->m_fOcclusalLimit, 1.5f);
    EXPECT_EQ(dlg->GetPos(IDC_CROWN_OCCLUSAL_SLIDER), 30);
    ASSERT_EQ(dlg->m_pZoneLine1->GetNumPoints(), zone1.GetNumPoints());
    EXPECT_EQ(dlg->m_pZoneLine1->m_Points.front().z, zone1.m_Points.front().z);
    ASSERT_EQ(Messages().size(), 1u) << "the refusal is said";
    const std::string refusal = Messages().front();
    const size_t between = refusal.find("between ");
    ASSERT_NE(between, std::string::npos) << refusal;
    const std::string lineLow = refusal.substr(between + 8, refusal.find(' ', between + 8) - between - 8);
    EXPECT_GT(std::stof(lineLow), -1.5f) << refusal;
    EXPECT_NE(refusal.find("and 1.500."), std::string::npos) << "the line takes the top of the range: " << refusal;
    // The low end the message names is taken: the line goes down to it.
    ASSERT_TRUE(dlg->UserSetText(IDC_CROWN_OCCLUSAL_LIMIT, lineLow));
    dlg->OnEditFocusLost(IDC_CROWN_OCCLUSAL_LIMIT);
    EXPECT_EQ(dlg->GetDlgItemText(IDC_CROWN_OCCLUSAL_LIMIT), lineLow);
    EXPECT_EQ(Messages().size(), 1u) << Messages().back();
    EXPECT_LT(LineMeanHeight(*dlg->m_pZoneLine1), LineMeanHeight(zone1) - 0.1f) << "the occlusal line went down to " << lineLow;
    ASSERT_TRUE(dlg->UserSetText(IDC_CROWN_OCCLUSAL_LIMIT, "-0.2"));
    dlg->OnEditFocusLost(IDC_CROWN_OCCLUSAL_LIMIT);
    EXPECT_EQ(dlg->m_fOcclusalLimit, -0.2f);
    EXPECT_EQ(dlg->GetPos(IDC_CROWN_OCCLUSAL_SLIDER), 13);
    EXPECT_LT(LineMeanHeight(*dlg->m_pZoneLine1), LineMeanHeight(zone1) - 0.1f) << "the occlusal line went down";
    // The lateral slider moves "ZoneLine2" and writes its value into the field.
    CObjPtCloud* zone2 = dlg->m_pZoneLine2;
    const CObjPtCloud before(*zone2);
    ASSERT_TRUE(dlg->UserMoveSlider(IDC_CROWN_LATERAL_SLIDER, 5));
    EXPECT_FLOAT_EQ(dlg->m_fLateralLimit, 5 * dlg->m_fLateralLimitMax / 30);
    EXPECT_EQ(dlg->GetDlgItemText(IDC_CROWN_LATERAL_LIMIT), StrFormat("%.3f", dlg->m_fLateralLimit));
    EXPECT_LT(LineMeanHeight(*zone2), LineMeanHeight(before) - 0.1f) << "a lower lateral limit lies nearer the margin";

    // The same value again keeps the results of later pages; a new spacing deletes them all
    // from "InnerCrown" on, but the zone lines stay.
    Next(*dlg, 1);
    Next(*dlg, 2);
    ASSERT_TRUE(dlg->UserClick(IDC_TCW_BACK));
    ASSERT_TRUE(dlg->UserClick(IDC_TCW_BACK));
    ASSERT_EQ(dlg->m_nPage, 0);
    ASSERT_TRUE(dlg->UserSetText(IDC_CROWN_LATERAL_LIMIT, dlg->GetDlgItemText(IDC_CROWN_LATERAL_LIMIT)));
    dlg->OnEditFocusLost(IDC_CROWN_LATERAL_LIMIT);
    EXPECT_NE(dlg->m_pInnerCrown, nullptr);
    EXPECT_NE(dlg->m_pMinWall, nullptr);
    ASSERT_TRUE(dlg->UserSetText(IDC_CROWN_SPACING_OCCLUSAL, "0.050"));
    EXPECT_EQ(dlg->m_pInnerCrown, nullptr);
    EXPECT_EQ(dlg->m_pMinWall, nullptr);
    EXPECT_EQ(dlg->m_pOffsetAreaLine, nullptr);
    EXPECT_EQ(Named("InnerCrown"), nullptr);
    EXPECT_EQ(Named("MinWallThickness"), nullptr);
    EXPECT_NE(Named("ZoneLine1"), nullptr);
    EXPECT_NE(Named("ZoneLine2"), nullptr);
    HeadlessUI().m_Answers.push_back(IDYES);
    dlg->OnCancel();
}

TEST_F(TelCrownWizard, SliderMappingOfTheBandAngle)
{
    CCastTelCrownWizardDlg* dlg = OffsetCrownOnPage2();
    ASSERT_NE(dlg, nullptr);
    Next(*dlg, 3);
    const std::pair<int, const char*> positions[] = {{0, "-30.000"}, {15, "0.000"}, {30, "30.000"}};
    for (const auto& [pos, text] : positions) {
        ASSERT_TRUE(dlg->UserMoveSlider(IDC_TCW_BAND_ANGLE_SLIDER, pos));
        EXPECT_EQ(dlg->GetDlgItemText(IDC_TCW_BAND_ANGLE), text) << pos;
    }
    // The band height 99 lies above twice the crown's half height: refused with that range.
    const std::string height = StrFormat("%.3f", dlg->m_fBandHeight);
    ExpectRefusingField(*dlg, IDC_TCW_BAND_HEIGHT, "99", "0.000", StrFormat("%.3f", dlg->m_fBandHeightMax), height);
    // Skip disables the band controls and keeps them so on the way back and forth.
    ASSERT_TRUE(dlg->UserClick(IDC_TCW_SKIP));
    EXPECT_TRUE(dlg->m_bBandSkipped);
    EXPECT_FALSE(dlg->IsDlgItemEnabled(IDC_TCW_BAND_WIDTH));
    EXPECT_EQ(dlg->m_pLingualBand->IsVisible(), 0);
    ASSERT_TRUE(dlg->UserClick(IDC_TCW_BACK));
    Next(*dlg, 3);
    EXPECT_FALSE(dlg->IsDlgItemEnabled(IDC_TCW_BAND_ANGLE_SLIDER));
    // A new offset thickness clears the skip: the band controls come back with the new band.
    ASSERT_TRUE(dlg->UserClick(IDC_TCW_BACK));
    ASSERT_TRUE(dlg->UserSetText(IDC_TCW_OFFSET_GENERAL, "0.600"));
    EXPECT_FALSE(dlg->m_bBandSkipped);
    Next(*dlg, 3);
    EXPECT_TRUE(dlg->IsDlgItemEnabled(IDC_TCW_BAND_WIDTH));
    HeadlessUI().m_Answers.push_back(IDYES);
    dlg->OnCancel();
}

TEST_F(TelCrownWizard, KeysOfTheDialog)
{
    CCastTelCrownWizardDlg* dlg = OpenNew();
    ASSERT_NE(dlg, nullptr);
    // Page Down acts like Next, Page Up like Back; Enter never closes, Escape asks first.
    EXPECT_TRUE(dlg->UserPreviewKey(VK_NEXT));
    EXPECT_EQ(dlg->m_nPage, 1);
    EXPECT_TRUE(dlg->UserPreviewKey(VK_PRIOR));
    EXPECT_EQ(dlg->m_nPage, 0);
    EXPECT_TRUE(dlg->UserPreviewKey(VK_PRIOR)) << "Back is disabled on page 0";
    EXPECT_EQ(dlg->m_nPage, 0);
    HeadlessUI().m_Answers.push_back(IDNO);
    EXPECT_TRUE(dlg->UserKey(VK_ESCAPE));
    EXPECT_TRUE(dlg->UserKey(VK_RETURN));
    EXPECT_EQ(QnlActiveElement(), dlg);
    HeadlessUI().m_Answers.push_back(IDYES);
    dlg->OnCancel();
}

TEST_F(TelCrownWizard, WithoutZoneLinesNextStaysDisabled)
{
    // A margin line far off the model: no zone lines.
    auto* line = dynamic_cast<CObjPtCloud*>(Named("TelCrownPL"));
    for (CQNLPt& p : line->m_Points)
        p.x += 100.0f;
    line->CalcBoundingBox();
    CCastTelCrownWizardDlg* dlg = OpenNew();
    ASSERT_NE(dlg, nullptr);
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().front(), "Error generating areas!\nThe step \"dividing the model at the margin line\" failed. "
                                  "Draw the margin line again, round the neck of the tooth. \"Back\" on the first "
                                  "page draws it anew.");
    EXPECT_FALSE(dlg->m_bZonesValid);
    EXPECT_EQ(Named("ZoneLine1"), nullptr);
    EXPECT_FALSE(dlg->IsDlgItemEnabled(IDC_TCW_NEXT));
    EXPECT_TRUE(dlg->UserPreviewKey(VK_NEXT));
    EXPECT_EQ(dlg->m_nPage, 0);
    HeadlessUI().m_Answers.push_back(IDYES);
    dlg->OnCancel();
    EXPECT_EQ(QnlActiveElement(), nullptr);
    EXPECT_EQ(Named("TelCrownPL"), nullptr);
}

TEST_F(TelCrownWizard, ABadRecordIsRefusedWithNothingChanged)
{
    // A crown element from an archive whose record is cut short.
    auto* element = new CObjTriMesh(*m_pModel);
    Doc().AddObject(nullptr, element, 0);
    element->SetName("Telescopic Crown");
    element->SetGroupName("CastConst");
    CQNLConstructionRecord::CTelCrownHeader header;
    element->m_ConstructionRecord.SetTelescopicCrown(header, nullptr, nullptr, nullptr, nullptr, nullptr);
    element->m_ConstructionRecord.m_Data.resize(element->m_ConstructionRecord.m_Data.size() - 3);
    const std::vector<std::string> before = Names();
    EXPECT_EQ(OpenEdit(element), nullptr);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages().front(), "Editing not possible!\nPlease delete and create the element once again.");
    EXPECT_EQ(QnlActiveElement(), nullptr);
    EXPECT_EQ(Names(), before);
    EXPECT_EQ(element->m_nEditLock, 0);
    std::string step;
    EXPECT_EQ(Doc().m_Undo.GetMenuName(step), -1);
}

TEST_F(TelCrownWizard, AnatomicRunThroughFreeformingAndReductionToFinish)
{
    WriteToothLibrary();
    CCastTelCrownWizardDlg* dlg = OpenNew();
    ASSERT_NE(dlg, nullptr);
    Next(*dlg, 1);
    Next(*dlg, 2);
    EXPECT_EQ(dlg->GetWindowText(), "Outer Surface");
    EXPECT_FALSE(dlg->IsDlgItemEnabled(IDC_TCW_NEXT)) << "no library crown yet";
    ASSERT_NO_FATAL_FAILURE(PlaceLibraryTooth(*dlg));
    EXPECT_TRUE(dlg->IsDlgItemEnabled(IDC_TCW_NEXT));
    Next(*dlg, 4);
    EXPECT_EQ(dlg->GetWindowText(), "Anatomic Freeforming");
    ASSERT_NE(dlg->m_pOuterCrown, nullptr);
    EXPECT_EQ(dlg->m_FreeformHistory.size(), 1u);
    EXPECT_FALSE(dlg->IsDlgItemEnabled(IDC_TCW_UNDO));
    // Back from page 4 returns to page 2; page 3 never shows in the anatomic run.
    ASSERT_TRUE(dlg->UserClick(IDC_TCW_BACK));
    EXPECT_EQ(dlg->m_nPage, 2);
    Next(*dlg, 4);
    Next(*dlg, 5);
    EXPECT_EQ(dlg->GetWindowText(), "Anatomic Reduction");
    ASSERT_NE(dlg->m_pFreeFormedCrown, nullptr);
    EXPECT_GT(dlg->m_ReductionSurface.GetNumTriangles(), 0);
    EXPECT_TRUE(dlg->IsDlgItemVisible(IDC_TCW_DEFINE_AREA));
    EXPECT_FALSE(dlg->IsDlgItemVisible(IDC_TCW_RED_OCCLUSAL));
    // A partial reduction without a drawn area keeps the freeformed crown as it is.
    Next(*dlg, 6);
    EXPECT_EQ(dlg->GetWindowText(), "Evaluation");
    EXPECT_EQ(dlg->GetDlgItemText(IDC_TCW_NEXT), "Finish");
    ASSERT_NE(dlg->m_pReducedCrown, nullptr);
    EXPECT_EQ(dlg->m_pReducedCrown->GetNumTriangles(), dlg->m_pFreeFormedCrown->GetNumTriangles());
    EXPECT_EQ(dlg->m_pTranspaHull, nullptr);
    // The full reduction is a computed one with its hull.
    ASSERT_TRUE(dlg->UserClick(IDC_TCW_BACK));
    ASSERT_TRUE(dlg->UserSelect(IDC_TCW_REDUCTION_TAB, 1));
    EXPECT_EQ(dlg->m_pReducedCrown, nullptr);
    EXPECT_TRUE(dlg->IsDlgItemVisible(IDC_TCW_RED_OCCLUSAL));
    Next(*dlg, 6);
    ASSERT_NE(dlg->m_pTranspaHull, nullptr);
    ASSERT_TRUE(dlg->UserClick(IDC_TCW_NEXT));
    ASSERT_EQ(QnlActiveElement(), nullptr);
    CQNLObject* crown = Named("Telescopic Crown");
    ASSERT_NE(crown, nullptr);
    EXPECT_EQ(CountWorkObjects(), 0);

    // Edit Element lands on page 6; Back walks 5, 4, 2.
    CCastTelCrownWizardDlg* edit = OpenEdit(crown);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->m_nPage, 6);
    EXPECT_TRUE(edit->m_bAnatomic);
    EXPECT_FALSE(edit->m_bAreaReduction);
    EXPECT_EQ(edit->GetCurSel(IDC_TCW_TOOTH), kMolar);
    for (const int page : {5, 4, 2}) {
        ASSERT_TRUE(edit->UserClick(IDC_TCW_BACK));
        EXPECT_EQ(edit->m_nPage, page);
    }
    EXPECT_TRUE(edit->IsDlgItemEnabled(IDC_TCW_NEXT)) << "the stored library crown is back";
    HeadlessUI().m_Answers.push_back(IDYES);
    ASSERT_TRUE(edit->UserClose());
    EXPECT_EQ(QnlActiveElement(), nullptr);
    EXPECT_EQ(Named("Telescopic Crown"), crown) << "Cancel keeps the element under its id";
    EXPECT_EQ(crown->m_nEditLock, 0);
    EXPECT_NE(Named("MinWallThicknessDone"), nullptr);
    EXPECT_EQ(CountWorkObjects(), 0);
}

TEST_F(TelCrownWizard, AFailedAnatomicCrownNamesItsStepAndWhatToChange)
{
    WriteToothLibrary();
    CCastTelCrownWizardDlg* dlg = OpenNew();
    ASSERT_NE(dlg, nullptr);
    Next(*dlg, 1);
    Next(*dlg, 2);
    ASSERT_NO_FATAL_FAILURE(PlaceLibraryTooth(*dlg));
    // The tooth dragged far down: wholly below the wall border line, nothing of it to join.
    for (CQNLPt& p : dlg->m_pLibraryCrown->m_Points)
        p.z -= 30.0f;
    dlg->m_pLibraryCrown->CalcBoundingBox();
    Messages().clear();
    ASSERT_TRUE(dlg->UserClick(IDC_TCW_NEXT));
    EXPECT_EQ(dlg->m_nPage, 2) << "the page stays";
    EXPECT_EQ(dlg->m_pOuterCrown, nullptr);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "Error calculating anatomic crown!\nThe step \"trimming the library tooth above the wall "
                             "border line\" failed. Move or scale the library tooth so that it covers the primary "
                             "crown and reaches down over the margin line.");
    EXPECT_EQ(HeadlessUI().m_StatusText[0], "Ready");
    HeadlessUI().m_Answers.push_back(IDYES);
    dlg->OnCancel();
}
// A line a page's operation cannot take, dragged 100 mm off the primary crown: Next refuses with
// the page's heading, the step that failed and what to change, and the log names the step; the
// status bar reads "Ready" and the wizard stays on its page with nothing built.
TEST_F(TelCrownWizard, APageThatFailsNamesTheStepAndWhatToChange)
{
    struct Case {
        const char* name;
        int page;         // the page Next is clicked on
        bool offsetRoad;  // the offset crown on page 2
        CObjPtCloud* CCastTelCrownWizardDlg::*line;
        const char* message;
    } const cases[] = {
        {"occlusal zone line", 0, false, &CCastTelCrownWizardDlg::m_pZoneLine1,
         "Error generating inner crown!\nThe step \"dividing the primary crown along the occlusal zone line\" failed. "
         "Move the zone lines with the area limits \"Occlusal\" and \"Lateral\" (a \"Lateral\" below GAP mm keeps the "
         "lateral line off the occlusal line), or draw the margin line again, round the neck of the tooth."},
        {"margin line under the wall's area limit", 0, false, &CCastTelCrownWizardDlg::m_pMarginLine,
         "Error generating inner crown!\nThe step \"offsetting the margin line over the inner crown to the area limit\" "
         "failed. Draw the margin line again, round the neck of the tooth. \"Back\" on the first page draws it anew."},
        {"wall's area limit", 1, false, &CCastTelCrownWizardDlg::m_pWallAreaLine,
         "Error calculating minimum wall thickness!\nThe step \"dividing the inner crown at the area limit\" failed. "
         "Change the thickness \"General\" or \"Margin Line Area\" or the area limit \"Height\" on this page."},
        {"offset crown's area limit", 2, true, &CCastTelCrownWizardDlg::m_pOffsetAreaLine,
         "Error calculating offset crown!\nThe step \"dividing the inner crown at the area limit\" failed. Change the "
         "thickness \"General\" or \"Margin Line Area\" or the area limit \"Height\" on this page."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCastTelCrownWizardDlg* dlg = OpenNew();
        ASSERT_NE(dlg, nullptr);
        for (int page = 1; page <= c.page; ++page)
            Next(*dlg, page);
        if (c.offsetRoad)
            ASSERT_TRUE(dlg->UserSelect(IDC_TCW_OUTER_TAB, 1));
        // The line off the crown (the page's result is not built yet).
        CObjPtCloud* line = dlg->*c.line;
        ASSERT_NE(line, nullptr);
        for (CQNLPt& p : line->m_Points)
            p.x += 100.0f;
        line->CalcBoundingBox();
        Messages().clear();
        CMonitorLogCapture log;
        ASSERT_TRUE(dlg->UserClick(IDC_TCW_NEXT));
        EXPECT_EQ(dlg->m_nPage, c.page) << "the page stays";
        ASSERT_EQ(Messages().size(), 1u);
        // The lateral limit that keeps the zone lines apart is the crown's own gap.
        std::string expected = c.message;
        if (const size_t gap = expected.find("GAP"); gap != std::string::npos)
            expected.replace(gap, 3, StrFormat("%.3f", dlg->m_TelCrown.m_fZoneGap));
        EXPECT_EQ(Messages()[0], expected);
        EXPECT_TRUE(log.Has(dlg->m_TelCrown.m_FailedStep + " failed")) << log.Text().substr(0, 500);
        EXPECT_EQ(HeadlessUI().m_StatusText[0], "Ready");
        HeadlessUI().m_Answers.push_back(IDYES);
        dlg->OnCancel();
        ASSERT_EQ(QnlActiveElement(), nullptr);
        ASSERT_TRUE(LoadPrimaryCrown());
    }
}
// Without the library tooth the Outer Surface page says why the library crown cannot be
// positioned: the archive's path and what is missing.
TEST_F(TelCrownWizard, AMissingLibraryToothIsNamedWithTheArchivesFault)
{
    WriteToothLibrary();
    CCastTelCrownWizardDlg* dlg = OpenNew();
    ASSERT_NE(dlg, nullptr);
    Next(*dlg, 1);
    Next(*dlg, 2);
    struct Case {
        const char* name;
        int archive; // -1 the archive of tooth 16 alone, else an EBrokenArchive
        int tooth;
        const char* says;
    } const cases[] = {
        {"tooth not in the archive", -1, kMolar - 1, "\" holds no library part \"A6-O23E-15-V01.lit\"."},
        {"archive missing", static_cast<int>(EBrokenArchive::kMissing), kMolar,
         "\" is missing: the library part \"A6-O23E-16-V01.lit\" cannot be read."},
        {"archive cut short", static_cast<int>(EBrokenArchive::kCutShort), kMolar - 1, "\" is damaged ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CBrokenLibraryFolder> broken;
        if (c.archive >= 0)
            broken = std::make_unique<CBrokenLibraryFolder>("telcrown-wizard-broken", static_cast<EBrokenArchive>(c.archive));
        const std::string archive = (QnlProgramFolder() / "SurfData.bin").string();
        HeadlessUI().m_Messages.clear();
        CMonitorLogCapture log;
        ASSERT_TRUE(dlg->UserSelect(IDC_TCW_TOOTH, c.tooth));
        ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
        const std::string& message = HeadlessUI().m_Messages.front();
        EXPECT_EQ(message.rfind("Error positioning library crown!\nThe library ", 0), 0u) << message;
        EXPECT_NE(message.find("library archive \"" + archive + c.says), std::string::npos) << message;
        EXPECT_TRUE(log.Has(message)) << log.Text();
        EXPECT_EQ(dlg->m_pLibraryCrown, nullptr);
        EXPECT_FALSE(dlg->IsDlgItemEnabled(IDC_TCW_NEXT));
        broken.reset();
        WriteToothLibrary();
    }
    HeadlessUI().m_Answers.push_back(IDYES);
    dlg->OnCancel();
    EXPECT_EQ(QnlActiveElement(), nullptr);
}

// The wizard's pages held to the rules of dialogs (tests/support/ToolWindowFields.h): on each
// page reached with Next along both roads, every edit refuses "nan", text, "" and a number
// outside its range with the range message on leaving and on every button (Next and Back among
// them), and no button acts on a refused value. The offset road goes Inner Surface, Minimum
// Wallthickness, Outer Surface by offset and Lingual Band; the anatomic road places the library
// tooth on Outer Surface and goes through the freeforming to the reduction page, whose partial
// and full tabs are each driven.
struct TelCrownRoad {
    const char* name;
    bool anatomic;
};
void PrintTo(const TelCrownRoad& road, std::ostream* os) { *os << road.name; }
class TelCrownWizardRoad : public TelCrownWizard, public ::testing::WithParamInterface<TelCrownRoad> {};

TEST_P(TelCrownWizardRoad, EveryPageRefusesWhatItsFieldsLeaveOutOnLeavingAndOnEveryButton)
{
    const TelCrownRoad road = GetParam();
    if (road.anatomic)
        ASSERT_NO_FATAL_FAILURE(WriteToothLibrary());
    CCastTelCrownWizardDlg* dlg = OpenNew();
    ASSERT_NE(dlg, nullptr);
    CToolWindowFieldDriver driver([this, dlg] { return DocumentObjectsState(Doc()) + " page " + std::to_string(dlg->m_nPage); });
    std::vector<std::string> undeclared;
    std::set<int> pages;
    std::set<int> driven; // the ids of the edits driven
    for (int page = dlg->m_nPage; pages.insert(page).second; page = dlg->m_nPage) {
        SCOPED_TRACE("page " + std::to_string(page) + " \"" + dlg->GetWindowText() + "\"");
        // The tab of each part of the page to drive: Outer Surface by offset or with the
        // library tooth placed; the partial and then the full reduction.
        std::vector<std::pair<int, int>> tabs = {{0, 0}};
        if (dlg->IsDlgItemVisible(IDC_TCW_OUTER_TAB))
            tabs = {{IDC_TCW_OUTER_TAB, road.anatomic ? 0 : 1}};
        if (dlg->IsDlgItemVisible(IDC_TCW_REDUCTION_TAB))
            tabs = {{IDC_TCW_REDUCTION_TAB, 0}, {IDC_TCW_REDUCTION_TAB, 1}};
        for (const auto& [tab, index] : tabs) {
            if (tab)
                ASSERT_TRUE(dlg->UserSelect(tab, index));
            if (tab == IDC_TCW_OUTER_TAB && road.anatomic && !dlg->m_pLibraryCrown)
                ASSERT_NO_FATAL_FAILURE(PlaceLibraryTooth(*dlg));
            // The values as the page showed them, typed back before Next (the ends just
            // driven need not build a crown together).
            std::vector<std::pair<int, std::string>> shown;
            for (const CQNLControlState& c : dlg->GetControls())
                if (CToolWindowFieldDriver::EditableEdit(c)) {
                    shown.emplace_back(c.tmpl.id, dlg->GetDlgItemText(c.tmpl.id));
                    driven.insert(c.tmpl.id);
                }
            driver.DriveWindow(*dlg, undeclared);
            ASSERT_TRUE(CToolWindowFieldDriver::StillOpen(dlg));
            for (const auto& [id, text] : shown)
                ASSERT_TRUE(CToolWindowFieldDriver::TypeAndLeave(*dlg, id, text));
        }
        if (!dlg->IsDlgItemEnabled(IDC_TCW_NEXT) || !dlg->IsDlgItemVisible(IDC_TCW_NEXT) ||
            dlg->GetDlgItemText(IDC_TCW_NEXT) == "Finish")
            break;
        HeadlessUI().m_Messages.clear();
        dlg->UserClick(IDC_TCW_NEXT);
        ASSERT_TRUE(HeadlessUI().m_Messages.empty()) << HeadlessUI().m_Messages.front();
    }
    EXPECT_GE(pages.size(), 3u) << "the wizard's pages were reached";
    if (road.anatomic) {
        EXPECT_EQ(pages, (std::set<int>{0, 1, 2, 4, 5, 6})) << "the road through freeforming and reduction";
        for (const int id : {IDC_TCW_DEPTH, IDC_TCW_RED_OCCLUSAL, IDC_TCW_RED_LABIAL, IDC_TCW_RED_LINGUAL,
                             IDC_TCW_RED_MESIAL, IDC_TCW_RED_DISTAL})
            EXPECT_TRUE(driven.count(id)) << "the reduction depth " << id << " was driven";
    }
    EXPECT_TRUE(undeclared.empty()) << undeclared.front();
    HeadlessUI().m_Answers.push_back(IDYES);
    dlg->OnCancel();
    EXPECT_EQ(QnlActiveElement(), nullptr);
}
INSTANTIATE_TEST_SUITE_P(TelCrownRoads, TelCrownWizardRoad,
                         ::testing::Values(TelCrownRoad{"OffsetCrown", false}, TelCrownRoad{"AnatomicCrown", true}),
                         [](const ::testing::TestParamInfo<TelCrownRoad>& info) { return std::string(info.param.name); });

namespace {

// The wizard on a tooth of a whole jaw scan.
class TelCrownWizardOnJaw : public TelCrownWizardSession {
protected:
    void SetUp() override
    {
        QNL_REQUIRE_SHARED_DATA();
        TelCrownWizardSession::SetUp();
    }
};

} // namespace

// The band page's fields rebuild the lingual band at once. On the first molar of the upper scan
// with its gum line as the margin line, the band's top line cannot be laid at the top of the
// band height's range (it runs off the outer surface): typed, that height is refused with the
// heights the band can be built at, and the field, slider, value, band line and band keep what
// they had; slid there, the slider goes back. Every end of the width's and angle's range that
// the band cannot be built with is refused the same way.
TEST_F(TelCrownWizardOnJaw, ABandValueTheBandCannotBeBuiltWithIsRefusedWithItsRange)
{
    std::string reason;
    ASSERT_TRUE(LoadJawTooth("upper_16k_b.ply", true, reason)) << reason;
    CCastTelCrownWizardDlg* dlg = OpenNewOnBandPage();
    ASSERT_NE(dlg, nullptr);
    ASSERT_FALSE(dlg->SliderParameterTakes(4, dlg->m_fBandHeightMax)) << "the band reaches the top of its range";
    const char* what[] = {"The lingual band cannot be built at a height of %.3f mm on this crown.",
                          "The lingual band cannot be built with a width of %.3f mm on this crown.",
                          "The lingual band cannot be built at an angle of %.3f degrees on this crown."};
    int refused = 0;
    for (int index = 4; index < 7; ++index) {
        const CCastTelCrownWizardDlg::SliderParameter p = dlg->GetSliderParameter(index);
        const char* format = what[index - 4];
        refused += ExpectUnreachableEndsRefused(
            *dlg, {p.fieldId, p.slider->GetDlgCtrlID(), p.isSigned ? -*p.bound : 0.0f, *p.bound,
                   [=](float v) { return dlg->SliderParameterTakes(index, v); },
                   [=](float v) { return StrFormat(format, v); }, [=] { return *p.value; },
                   [=] { return PointsPrint(dlg->m_pBandLine->m_Points) + " / " + PointsPrint(dlg->m_pLingualBand->m_Points); }});
    }
    EXPECT_GE(refused, 1);
    HeadlessUI().m_Answers.push_back(IDYES);
    dlg->OnCancel();
}

// On this crown the occlusal zone line does not go down to -1.5 mm. Slid there with the results
// of later pages made, the slider goes back, the status bar says why, and the inner crown and
// the minimum wall stay; typed, every end of an area limit's range that its line cannot reach
// is refused with the range the line takes.
TEST_F(TelCrownWizard, AZoneLinePositionItsLineCannotReachKeepsTheLaterResults)
{
    CCastTelCrownWizardDlg* dlg = OpenNew();
    ASSERT_NE(dlg, nullptr);
    Next(*dlg, 1);
    Next(*dlg, 2);
    ASSERT_TRUE(dlg->UserClick(IDC_TCW_BACK));
    ASSERT_TRUE(dlg->UserClick(IDC_TCW_BACK));
    ASSERT_EQ(dlg->m_nPage, 0);
    ASSERT_FALSE(dlg->SliderParameterTakes(1, -dlg->m_fOcclusalLimitMax)) << "the occlusal line goes down to -1.5 mm";
    const CObjPtCloud zone1(*dlg->m_pZoneLine1);
    HeadlessUI().m_StatusText[0].clear();
    ASSERT_TRUE(dlg->UserMoveSlider(IDC_CROWN_OCCLUSAL_SLIDER, 0));
    EXPECT_EQ(dlg->GetPos(IDC_CROWN_OCCLUSAL_SLIDER), 15);
    EXPECT_EQ(dlg->GetDlgItemText(IDC_CROWN_OCCLUSAL_LIMIT), "0.000");
    EXPECT_EQ(dlg->m_fOcclusalLimit, 0.0f);
    EXPECT_EQ(HeadlessUI().m_StatusText[0], "The line cannot be moved to -1.500 mm on this crown.");
    EXPECT_EQ(PointsPrint(dlg->m_pZoneLine1->m_Points), PointsPrint(zone1.m_Points));
    EXPECT_NE(dlg->m_pInnerCrown, nullptr) << "the later results stay";
    EXPECT_NE(dlg->m_pMinWall, nullptr) << "the later results stay";
    int refused = 0;
    for (const int index : {0, 1}) {
        const CCastTelCrownWizardDlg::SliderParameter p = dlg->GetSliderParameter(index);
        CObjPtCloud* line = index == 0 ? dlg->m_pZoneLine2 : dlg->m_pZoneLine1;
        refused += ExpectUnreachableEndsRefused(
            *dlg, {p.fieldId, p.slider->GetDlgCtrlID(), p.isSigned ? -*p.bound : 0.0f, *p.bound,
                   [=](float v) { return dlg->SliderParameterTakes(index, v); },
                   [](float v) { return StrFormat("The line cannot be moved to %.3f mm on this crown.", v); },
                   [=] { return *p.value; }, [=] { return PointsPrint(line->m_Points); }});
    }
    EXPECT_GE(refused, 1);
    HeadlessUI().m_Answers.push_back(IDYES);
    dlg->OnCancel();
}
