#include "tests/app/AppFixture.h"

#include "platform/StrFormat.h"
#include "tests/app/StoredSettingsAtEnds.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ProfileSection.h"

namespace {
using ConstructionDefaults = AppFixture;
const char kCast[] = "CASTCONST";
} // namespace

TEST_F(ConstructionDefaults, FirstStartGivesTheTableAndExitWritesSixDecimals)
{
    CQNLApp app;
    app.LoadConstructionDefaults();
    // The two keys whose built-in values have three decimals take their two-decimal texts.
    EXPECT_FLOAT_EQ(app.m_fDefConnectorXRad, 0.62f);
    EXPECT_FLOAT_EQ(app.m_fDefTransSpacing, 0.03f);
    EXPECT_FLOAT_EQ(app.m_fDefOkRetAreaDiameter, 2.0f);
    EXPECT_FLOAT_EQ(app.m_fDefUpperBaseEnhanceWidth, 10.0f);
    EXPECT_FLOAT_EQ(app.m_fDefLowerBaseHeight, 1.5f);
    EXPECT_FLOAT_EQ(app.m_fDefFinishLineOffset, 0.0f);
    EXPECT_FLOAT_EQ(app.m_fDefCrownDiameter, 16.0f);
    EXPECT_FLOAT_EQ(app.m_fDefDistRedDepth, 0.1f);
    EXPECT_EQ(app.m_nStoreDimensions, 1);
    EXPECT_EQ(app.m_nPeekDefaults, 0);
    EXPECT_EQ(app.m_nDefColRA, 0xDFCDD6);
    EXPECT_EQ(app.m_nCompareBase, 111);
    EXPECT_EQ(app.m_nDefColFL, 0xE3F9FE);
    EXPECT_EQ(app.m_nCompareFL, 25);

    ASSERT_TRUE(app.SaveConstructionDefaults());
    CQNLProfile& p = QnlProfile();
    EXPECT_EQ(p.GetProfileString(kCast, "DefClaspDiameter"), "2.000000");
    EXPECT_EQ(p.GetProfileString(kCast, "DefConnectorXRad"), "0.620000");
    EXPECT_EQ(p.GetProfileString(kCast, "DefFinIntensity"), "50.000000");
    EXPECT_EQ(p.GetProfileInt(kCast, "DefColClasp", 0), 0x4B53FE);
    EXPECT_EQ(p.GetProfileInt(kCast, "CompareOR", 0), 90);

    CQNLApp again;
    again.m_fDefClaspHeight = -1;
    again.LoadConstructionDefaults();
    EXPECT_FLOAT_EQ(again.m_fDefClaspHeight, 1.0f) << "a written profile reads back the same";
    EXPECT_FLOAT_EQ(again.m_fDefConnectorXRad, 0.62f);
}

TEST_F(ConstructionDefaults, StoredValuesCrownResetAndBadTexts)
{
    CQNLProfile& p = QnlProfile();
    p.WriteProfileInt(kCast, "StoreDimensions", 0);
    p.WriteProfileString(kCast, "DefCrownAngle", "45.000000");
    p.WriteProfileString(kCast, "DefCrownDiameter", "12.5");
    p.WriteProfileString(kCast, "DefClaspDiameter", "2.5");
    p.WriteProfileString(kCast, "DefFinRad", "wide");
    p.WriteProfileInt(kCast, "CompareRA", -50);
    p.WriteProfileInt(kCast, "PeekDefaults", 5);
    CQNLApp app;
    app.LoadConstructionDefaults();
    EXPECT_FLOAT_EQ(app.m_fDefCrownAngle, 60.0f) << "StoreDimensions 0 restores the crown values";
    EXPECT_FLOAT_EQ(app.m_fDefCrownDiameter, 16.0f);
    EXPECT_FLOAT_EQ(app.m_fDefClaspDiameter, 2.5f) << "other stored dimensions stay in the members";
    EXPECT_FLOAT_EQ(app.m_fDefFinRad, 1.5f) << "an unreadable text gives the built-in value";
    EXPECT_EQ(app.m_nCompareRA, -50) << "marking off, tolerance 50";

    // PEEK toggles: 5 (edited by hand) becomes 1, then 0, then 1.
    app.OnTogglePeekDefaults();
    EXPECT_EQ(app.m_nPeekDefaults, 1);
    app.OnTogglePeekDefaults();
    EXPECT_EQ(app.m_nPeekDefaults, 0);
}

TEST_F(ConstructionDefaults, ResetDimensionsTakesTheBuiltInValuesAndLeavesIntegers)
{
    CQNLApp app;
    app.LoadConstructionDefaults();
    app.m_fDefConnectorXRad = 3;
    app.m_fDefTransSpacing = 3;
    app.m_fDefMWTPL = 9;
    app.m_nDefColOR = 0x123456;
    app.m_nStoreDimensions = 0;
    app.ResetDimensions();
    EXPECT_FLOAT_EQ(app.m_fDefConnectorXRad, 0.618f);
    EXPECT_FLOAT_EQ(app.m_fDefTransSpacing, 0.025f);
    EXPECT_FLOAT_EQ(app.m_fDefMWTPL, 0.3f);
    EXPECT_EQ(app.m_nDefColOR, 0x123456);
    EXPECT_EQ(app.m_nStoreDimensions, 0);
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_EQ(HeadlessUI().m_Messages[0], "Dimensions resetted!");
}

TEST_F(ConstructionDefaults, MarkingColoursAreWrittenAloneDuringTheRun)
{
    CQNLApp app;
    app.LoadConstructionDefaults();
    app.m_nDefColBase = 0x00FF00;
    app.m_nCompareBase = -111;
    app.m_fDefClaspDiameter = 7;
    ASSERT_TRUE(app.SaveMarkingColors());
    CQNLProfile& p = QnlProfile();
    EXPECT_EQ(p.GetProfileInt(kCast, "DefColBase", 0), 0x00FF00);
    EXPECT_EQ(p.GetProfileInt(kCast, "CompareBase", 0), -111);
    EXPECT_EQ(p.GetProfileInt(kCast, "CompareFL", 0), 25);
    EXPECT_EQ(p.GetProfileString(kCast, "DefClaspDiameter", "missing"), "missing");
    EXPECT_EQ(p.GetProfileString(kCast, "StoreDimensions", "missing"), "missing");
}

// A stored dimension or tolerance that is no number, or lies outside the range of the field that
// edits it, gives the built-in value (what a first start reads) and a line in the log; one
// inside the range is taken.
TEST_F(ConstructionDefaults, StoredValuesOutsideTheirFieldsRangeOrNoNumberGiveTheBuiltInValue)
{
    CQNLApp builtIn;
    builtIn.LoadConstructionDefaults();
    ASSERT_TRUE(builtIn.SaveConstructionDefaults());
    CQNLProfile& p = QnlProfile();
    std::vector<std::pair<std::string, std::string>> written;
    const std::vector<std::string> keys = ProfileSectionKeys(kCast);
    for (const std::string& key : keys)
        written.emplace_back(key, p.GetProfileString(kCast, key));
    ASSERT_GT(written.size(), 60u);
    for (const char* bad : {"nan", "inf", "-inf", "-1e30", "wide", "2mm"}) {
        SCOPED_TRACE(bad);
        for (const std::string& key : keys)
            if (key.rfind("Def", 0) == 0 && key.rfind("DefCol", 0) != 0)
                p.WriteProfileString(kCast, key, bad);
        p.WriteProfileInt(kCast, "CompareClasp", 100000);
        CMonitorLogCapture log;
        CQNLApp app;
        app.LoadConstructionDefaults();
        ASSERT_TRUE(app.SaveConstructionDefaults());
        for (const auto& [key, value] : written)
            EXPECT_EQ(p.GetProfileString(kCast, key), value) << key;
        EXPECT_TRUE(log.Has("Settings: CASTCONST DefClaspDiameter = \"" + std::string(bad) + "\"")) << log.Text();
        EXPECT_TRUE(log.Has("Settings: CASTCONST CompareClasp = \"100000\" lies outside the range 0 to 765"));
    }
    // Inside the field's range (0.2 to 20 for a clasp's width) a value is taken as it stands; a
    // switched-off marking keeps its negative tolerance.
    p.WriteProfileString(kCast, "DefClaspDiameter", "19.5");
    p.WriteProfileInt(kCast, "CompareClasp", -700);
    CQNLApp app;
    app.LoadConstructionDefaults();
    EXPECT_FLOAT_EQ(app.m_fDefClaspDiameter, 19.5f);
    EXPECT_EQ(app.m_nCompareClasp, -700);
    // Finalize Casting's depth field checks its own range (0.01 to 10 mm): a stored depth it would
    // refuse on leaving the field is not where the tool starts.
    for (const char* depth : {"0", "0.001", "10.5"}) {
        SCOPED_TRACE(depth);
        p.WriteProfileString(kCast, "DefFinDepth", depth);
        CMonitorLogCapture log;
        CQNLApp fin;
        fin.LoadConstructionDefaults();
        EXPECT_FLOAT_EQ(fin.m_fDefFinDepth, 0.5f);
        EXPECT_TRUE(log.Has("DefFinDepth = \"" + std::string(depth) + "\" lies outside the range 0.01 to 10"))
            << log.Text();
    }
    p.WriteProfileString(kCast, "DefFinDepth", "7");
    CQNLApp deep;
    deep.LoadConstructionDefaults();
    EXPECT_FLOAT_EQ(deep.m_fDefFinDepth, 7.0f);
}

// A value at an end of its field's range, as the program writes it (six decimals), is read back
// at the next start: its float (0.01 is 0.0099999998) is not taken for one outside the range.
TEST_F(ConstructionDefaults, ValuesAtTheirFieldsEndsAreReadBackAsWritten)
{
    for (EFieldEnd end : {EFieldEnd::kLowest, EFieldEnd::kHighest}) {
        SCOPED_TRACE(end == EFieldEnd::kLowest ? "lowest" : "highest");
        CMonitorLogCapture log;
        CQNLApp app;
        PutConstructionDefaults(app, end);
        EXPECT_FLOAT_EQ(app.m_fDefUpperBaseThickness, end == EFieldEnd::kLowest ? 0.01f : 5.0f);
        ASSERT_TRUE(app.SaveConstructionDefaults());
        CQNLApp again;
        again.LoadConstructionDefaults();
        EXPECT_FLOAT_EQ(again.m_fDefOccSpacing, end == EFieldEnd::kLowest ? 0.0f : 0.3f);
        EXPECT_FLOAT_EQ(again.m_fDefFinRad, end == EFieldEnd::kLowest ? 0.1187f : 5.935f);
        EXPECT_FALSE(log.Has("Settings: ")) << log.Text();
    }
}
