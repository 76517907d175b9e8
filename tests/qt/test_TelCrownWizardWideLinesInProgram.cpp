// The Telescopic Crown wizard in the real program, on every real jaw scan.
//
// Margin lines drawn wide (1.5 and 2 mm outside the gum line, over a flat band of gum) round
// the molar and both premolars: the wizard opens with its zone lines, a lateral area limit above
// 0 and open ranges, and Next on Inner Surface passes with the defaults.
//
// A margin line that encloses nothing: the wizard says so and offers "Back"; the slider fields
// still name open ranges; Back leaves the wizard, with nothing of it in the document, for the
// curve definition of a new margin line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/qt/TelCrownWizardRun.h"
#include "tools/curves/CPreplineDlg.h"

class TelCrownWizardWideLinesInProgram : public ::testing::TestWithParam<const char*> {};

TEST_P(TelCrownWizardWideLinesInProgram, AWideMarginLineGivesZoneLinesAndOpenRanges)
{
    if (!SharedDataAvailable())
        GTEST_SKIP() << "shared scan folder absent";
    CWizardScan scan;
    std::string reason;
    ASSERT_TRUE(scan.Open(GetParam(), reason)) << reason;
    std::vector<CWizardTooth> teeth = MolarAndPremolar(scan.jaw);
    const size_t next = static_cast<size_t>(scan.jaw.premolar + 1);
    if (next + 1 < scan.jaw.chain.size() && !scan.jaw.chain[next].crown.m_Points.empty())
        teeth.push_back({static_cast<int>(next), 3, "first premolar"});
    for (const CWizardTooth& tooth : teeth)
        for (const float outside : {1.5f, 2.0f}) {
            SCOPED_TRACE(std::string(tooth.name) + ", " + std::to_string(outside) + " mm outside the gum line");
            CCastTelCrownWizardDlg* wizard = nullptr;
            {
                const CMessageBoxesFail failures;
                wizard = OpenWithMarginLine(*scan.run, scan.Margin(tooth.which, outside));
            }
            ASSERT_NE(wizard, nullptr);
            EXPECT_TRUE(wizard->m_bZonesValid);
            EXPECT_GT(wizard->m_fLateralLimit, 0.0f);
            ASSERT_NO_FATAL_FAILURE(ExpectOpenRanges(*wizard));
            {
                const CMessageBoxesFail failures;
                ClickNext(*wizard);
            }
            EXPECT_EQ(wizard->m_nPage, 1) << "Next on Inner Surface with the defaults";
            ASSERT_NO_FATAL_FAILURE(ExpectOpenRanges(*wizard));
            ASSERT_NO_FATAL_FAILURE(AbortWithEscape(*wizard));
        }
}

INSTANTIATE_TEST_SUITE_P(Scans, TelCrownWizardWideLinesInProgram,
                         ::testing::Values("upper_gap_16k.ply", "upper_ios_100k.ply", "lower_full_16k.ply",
                                           "upper_16k_b.ply", "arch_12k.obj"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

// A margin line that goes half round the molar's neck and back along itself encloses nothing:
// the wizard says to draw it again and that Back does so; the fields still name open ranges;
// Back leaves the wizard (its margin line and everything it made gone) for the curve
// definition of the margin line, as the "Telescopic Crown" command opens it.
TEST(TelCrownWizardDeadEndInProgram, BackAfterARefusedMarginLineDrawsItAnew)
{
    if (!SharedDataAvailable())
        GTEST_SKIP() << "shared scan folder absent";
    CWizardScan scan;
    std::string reason;
    ASSERT_TRUE(scan.Open("upper_gap_16k.ply", reason)) << reason;
    CObjPtCloud line = GumLine(scan.jaw.chain[static_cast<size_t>(scan.jaw.molar)]);
    const size_t half = line.m_Points.size() / 2;
    line.m_Points.resize(half);
    for (size_t i = half; i-- > 0;)
        line.m_Points.push_back(line.m_Points[i]);
    line.CalcBoundingBox();
    const int held = scan.run->Doc().m_Objects.GetCount();

    std::string refusal;
    TakeNextMessage(refusal);
    CCastTelCrownWizardDlg* wizard = OpenWithMarginLine(*scan.run, line);
    ASSERT_NE(wizard, nullptr);
    EXPECT_FALSE(wizard->m_bZonesValid);
    EXPECT_NE(refusal.find("Draw the margin line again"), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("\"Back\" on the first page draws it anew."), std::string::npos) << refusal;
    EXPECT_FALSE(ControlOf<QPushButton>(*wizard, IDC_TCW_NEXT)->isEnabled());
    ASSERT_NO_FATAL_FAILURE(ExpectOpenRanges(*wizard));

    auto* back = ControlOf<QPushButton>(*wizard, IDC_TCW_BACK);
    ASSERT_TRUE(back->isEnabled()) << "Back offers a new margin line";
    {
        const CMessageBoxesFail noQuestion;
        QTest::mouseClick(back, Qt::LeftButton);
        QApplication::processEvents();
    }
    auto* curve = dynamic_cast<CPreplineDlg*>(QnlActiveElement());
    ASSERT_NE(curve, nullptr) << "the curve definition of the margin line";
    EXPECT_EQ(curve->m_nMode, 10);
    EXPECT_EQ(scan.run->Doc().m_Objects.FindByName("TelCrownPL", 1), nullptr);
    EXPECT_EQ(scan.run->Doc().m_Objects.GetCount(), held) << "the model alone, as before the line was drawn";
    QTest::mouseClick(ControlOf<QPushButton>(*curve, IDCANCEL), Qt::LeftButton);
    QApplication::processEvents();
}
