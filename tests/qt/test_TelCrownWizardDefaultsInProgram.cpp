// The Telescopic Crown wizard's defaults in the real program with the program's own library
// archive, on every real jaw scan: the first molar and the premolar next to it (found by the
// scan's tooth labels, or by its shape for the full arch without them), each with its margin
// line at the gum line and 0.5 mm outside it over the gum, and the full arch's second premolar
// (the first molar's neighbour) at both margin lines. Next with every default on every page
// of the anatomic road, the library tooth of its kind chosen in the "Tooth:" list: no
// message, up to the finished "Telescopic Crown". On every page each field with a slider, typed
// past its range and left, names a range whose low end lies below its high end. Each with the
// program as it comes at its first start ("Remember Dimensions" on, so that the wizard's fields
// show the stored dimensions: the transitional spacing 0.03 mm) and with that switched off
// (the wizard's built-in values: 0.025 mm).
#include <gtest/gtest.h>

#include <QLineEdit>

#include <filesystem>
#include <string>

#include "casting/archive/CCastIO.h"
#include "resources/CrownDialogIds.h"
#include "tests/qt/TelCrownWizardRun.h"

namespace {

// Next with every default on every page for the tooth with its margin line the distance outside
// its gum line, up to the finished crown, which is then taken out again (the next crown starts
// from a model without it).
void EveryFirstNext(CWizardScan& scan, const CWizardTooth& tooth, float outside, const char* transitional)
{
    CCastTelCrownWizardDlg* wizard = OpenWithMarginLine(*scan.run, scan.Margin(tooth.which, outside));
    ASSERT_NE(wizard, nullptr);
    ASSERT_EQ(ControlOf<QLineEdit>(*wizard, IDC_CROWN_SPACING_TRANSITIONAL)->text().toStdString(), transitional);
    ASSERT_TRUE(wizard->m_bZonesValid);
    EXPECT_GT(wizard->m_fLateralLimit, 0.0f);
    for (const int page : {1, 2, 4, 5, 6}) {
        ASSERT_NO_FATAL_FAILURE(ExpectOpenRanges(*wizard));
        const CMessageBoxesFail failures;
        if (wizard->m_nPage == 2)
            ASSERT_NO_FATAL_FAILURE(ChooseLibraryToothAt(*wizard, scan.jaw, tooth.which, tooth.position));
        ClickNext(*wizard);
        ASSERT_EQ(wizard->m_nPage, page) << "Next with the defaults";
    }
    {
        const CMessageBoxesFail failures;
        ClickNext(*wizard);
    }
    EXPECT_EQ(QnlActiveElement(), nullptr) << "Finish closed the wizard";
    CQNLObject* crown = scan.run->Doc().m_Objects.FindByName("Telescopic Crown", 0);
    ASSERT_NE(crown, nullptr);
    scan.run->Doc().m_Objects.DeleteById(crown->GetId());
    for (const char* companion : {"MinWallThicknessDone", "GapNoGo"})
        while (CQNLObject* o = scan.run->Doc().m_Objects.FindByName(companion, 1))
            scan.run->Doc().m_Objects.DeleteById(o->GetId());
}

} // namespace

// The scan, and whether the program keeps its first start's settings.
struct CDefaultsCase {
    const char* scan;
    bool firstStart;
};

void PrintTo(const CDefaultsCase& c, std::ostream* os)
{
    *os << c.scan << (c.firstStart ? " with the first start's settings" : " with the built-in values");
}

// The transitional spacing the wizard's field shows.
const char* TransitionalShown(bool firstStart)
{
    return firstStart ? "0.030" : "0.025";
}

// A road through every page of the wizard: each scan and start its own test entry ("Workflow"
// in the name), since under the sanitizers one scan takes a minute or more.
class TelCrownWizardDefaultsWorkflowInProgram : public ::testing::TestWithParam<CDefaultsCase> {};

TEST_P(TelCrownWizardDefaultsWorkflowInProgram, EveryFirstNextPassesOnTheMolarAndItsPremolar)
{
    if (!SharedDataAvailable())
        GTEST_SKIP() << "shared scan folder absent";
    const CDefaultsCase c = GetParam();
    CWizardScan scan;
    std::string reason;
    ASSERT_TRUE(scan.Open(c.scan, reason, false, c.firstStart)) << reason;
    ASSERT_TRUE(std::filesystem::exists(CCastIO::LibraryArchivePath())) << "the program's own library archive";
    for (const CWizardTooth& tooth : MolarAndPremolar(scan.jaw))
        for (const float outside : {0.0f, 0.5f}) {
            SCOPED_TRACE(std::string(tooth.name) + (outside > 0 ? ", 0.5 mm outside the gum line" : ", gum line"));
            ASSERT_NO_FATAL_FAILURE(EveryFirstNext(scan, tooth, outside, TransitionalShown(c.firstStart)));
        }
}

// The full arch without labels: the second premolar in front of its first molar (found by its
// shape), with the margin line at the gum line and 0.5 mm outside it.
TEST(TelCrownWizardDefaultsOnTheFullArch, EveryFirstNextPassesOnTheSecondPremolarAtBothMarginLines)
{
    if (!SharedDataAvailable())
        GTEST_SKIP() << "shared scan folder absent";
    for (const bool firstStart : {false, true}) {
        SCOPED_TRACE(firstStart ? "first start" : "built-in values");
        CWizardScan scan;
        std::string reason;
        ASSERT_TRUE(scan.Open("arch_12k.obj", reason, true, firstStart)) << reason;
        for (const float outside : {0.0f, 0.5f}) {
            SCOPED_TRACE(outside > 0 ? "0.5 mm outside the gum line" : "at the gum line");
            ASSERT_NO_FATAL_FAILURE(EveryFirstNext(scan, {scan.jaw.premolar, 4, "second premolar"}, outside,
                                                   TransitionalShown(firstStart)));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scans, TelCrownWizardDefaultsWorkflowInProgram,
                         ::testing::Values(CDefaultsCase{"upper_gap_16k.ply", false}, CDefaultsCase{"upper_gap_16k.ply", true},
                                           CDefaultsCase{"upper_ios_100k.ply", false}, CDefaultsCase{"upper_ios_100k.ply", true},
                                           CDefaultsCase{"lower_full_16k.ply", false}, CDefaultsCase{"lower_full_16k.ply", true},
                                           CDefaultsCase{"upper_16k_b.ply", false}, CDefaultsCase{"upper_16k_b.ply", true},
                                           CDefaultsCase{"arch_12k.obj", false}, CDefaultsCase{"arch_12k.obj", true}),
                         [](const ::testing::TestParamInfo<CDefaultsCase>& info) {
                             const std::string name = info.param.scan;
                             return name.substr(0, name.find('.')) + (info.param.firstStart ? "_FirstStart" : "_BuiltIn");
                         });
