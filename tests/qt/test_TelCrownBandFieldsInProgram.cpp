// The Telescopic Crown wizard's band page in the real program: on the first molar of the upper
// scan with its gum line as the margin line, the offset road to the "Lingual Band" page, then
// the top of the band height's range typed into "Height:". The band's top line cannot be laid
// that high on this crown: the message says so and names the heights the band can be built at,
// and the field, the value and the band keep what they had; the highest height the message
// names is then taken and raises the band.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTabBar>

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/StrFormat.h"
#include "tests/qt/TelCrownWizardRun.h"
#include "tests/support/LineMeanHeight.h"

TEST(TelCrownBandFieldsInProgram, ABandHeightTheBandCannotReachIsRefusedWithTheHeightsItTakes)
{
    if (!SharedDataAvailable())
        GTEST_SKIP() << "shared scan folder absent";
    CWizardScan scan;
    std::string reason;
    ASSERT_TRUE(scan.Open("upper_16k_b.ply", reason)) << reason;
    const CWizardTooth molar = MolarAndPremolar(scan.jaw).front();
    CCastTelCrownWizardDlg* wizard = OpenWithMarginLine(*scan.run, scan.Margin(molar.which, 0.0f));
    ASSERT_NE(wizard, nullptr);
    {
        const CMessageBoxesFail failures;
        for (const int page : {1, 2}) {
            ClickNext(*wizard);
            ASSERT_EQ(wizard->m_nPage, page);
        }
        auto* tabs = ControlOf<QTabBar>(*wizard, IDC_TCW_OUTER_TAB);
        ASSERT_NE(tabs, nullptr);
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1).center());
        QApplication::processEvents();
        ASSERT_FALSE(wizard->m_bAnatomic) << "the offset road";
        ClickNext(*wizard);
        ASSERT_EQ(wizard->m_nPage, 3) << "the band page";
    }
    ASSERT_NE(wizard->m_pBandLine, nullptr);
    ASSERT_NE(wizard->m_pLingualBand, nullptr);
    const std::string shown = wizard->GetDlgItemText(IDC_TCW_BAND_HEIGHT);
    const float height = wizard->m_fBandHeight;
    const CObjPtCloud line(*wizard->m_pBandLine);
    const int bandPoints = wizard->m_pLingualBand->GetNumPoints();
    const std::string top = StrFormat("%.3f", std::floor(wizard->m_fBandHeightMax * 1000) / 1000);

    const std::string told = MessageOnLeaving(*wizard, IDC_TCW_BAND_HEIGHT, top);
    const std::string what = "The lingual band cannot be built at a height of " + top + " mm on this crown. ";
    ASSERT_EQ(told.rfind(what, 0), 0u) << told;
    double low = 0, high = 0;
    ASSERT_EQ(std::sscanf(told.c_str() + what.size(), "Please enter a number between %lf and %lf.", &low, &high), 2)
        << told;
    EXPECT_LT(low, high) << told;
    EXPECT_LT(high, std::stod(top)) << told;
    EXPECT_EQ(ControlOf<QLineEdit>(*wizard, IDC_TCW_BAND_HEIGHT)->text().toStdString(), shown);
    EXPECT_EQ(wizard->m_fBandHeight, height);
    ASSERT_NE(wizard->m_pBandLine, nullptr);
    EXPECT_EQ(wizard->m_pBandLine->GetNumPoints(), line.GetNumPoints());
    EXPECT_EQ(LineMeanHeight(*wizard->m_pBandLine), LineMeanHeight(line)) << "the band line stays";
    EXPECT_EQ(wizard->m_pLingualBand->GetNumPoints(), bandPoints);

    // The highest height the message names is taken: the band rises to it.
    const std::string reach = StrFormat("%.3f", high);
    {
        const CMessageBoxesFail failures;
        TypeAndTab(*wizard, IDC_TCW_BAND_HEIGHT, reach);
        QTest::qWait(200);
    }
    EXPECT_EQ(ControlOf<QLineEdit>(*wizard, IDC_TCW_BAND_HEIGHT)->text().toStdString(), reach);
    EXPECT_EQ(StrFormat("%.3f", wizard->m_fBandHeight), reach);
    EXPECT_GT(LineMeanHeight(*wizard->m_pBandLine), LineMeanHeight(line) + 0.2f) << "the band line rose";
    AbortWithEscape(*wizard);
}
