#include <gtest/gtest.h>

#include <fstream>

#include "platform/CQNLProfile.h"
#include "tests/support/TestSupport.h"

TEST(Profile, ValuesSurviveAReopenAndKeysIgnoreCase)
{
    auto dir = TestTempDir("profile");
    auto path = dir / "sub" / "Casting.ini";
    {
        CQNLProfile p(path);
        EXPECT_EQ(p.GetProfileInt("Settings", "Language", 3), 3);
        EXPECT_EQ(p.GetProfileString("Settings", "DataPath", "none"), "none");
        ASSERT_TRUE(p.WriteProfileInt("CASTCONST", "DefOkRetWidth", 12));
        ASSERT_TRUE(p.WriteProfileString("Settings", "DataPath", "/home/lab/scans with blanks"));
        ASSERT_TRUE(p.WriteProfileString("Settings", "Note", "two\nlines\\x"));
    }
    CQNLProfile p(path);
    EXPECT_EQ(p.GetProfileInt("castconst", "defokretwidth", 0), 12);
    EXPECT_EQ(p.GetProfileString("SETTINGS", "datapath"), "/home/lab/scans with blanks");
    EXPECT_EQ(p.GetProfileString("Settings", "Note"), "two\nlines\\x");
    ASSERT_TRUE(p.WriteProfileInt("castconst", "DEFOKRETWIDTH", 13));

    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("[CASTCONST]\nDefOkRetWidth=13\n"), std::string::npos)
        << "keys keep the case they were first written with:\n" << text;

    ASSERT_TRUE(p.DeleteProfileEntry("Settings", "Note"));
    EXPECT_EQ(p.GetProfileString("Settings", "Note", "gone"), "gone");
}

TEST(Profile, BadNumbersGiveTheDefault)
{
    auto dir = TestTempDir("profile-bad");
    std::ofstream(dir / "p.ini") << "[Settings]\nJobCounter=abc\nReduce= 1\ngarbage line\n";
    CQNLProfile p(dir / "p.ini");
    EXPECT_EQ(p.GetProfileInt("Settings", "JobCounter", 5), 5);
    EXPECT_EQ(p.GetProfileInt("Settings", "Reduce", 0), 1);
}

TEST(Profile, ManySectionsAllLoadAndARepeatedHeaderGoesOnWithItsSection)
{
    // 100,000 sections (how fast they load is measured by bench_profile); the header of the first
    // comes again in other letter case at the end and adds to it.
    auto dir = TestTempDir("profile-many");
    {
        std::ofstream out(dir / "p.ini");
        for (int i = 0; i < 100000; ++i)
            out << "[Section" << i << "]\nValue=" << i << "\n";
        out << "[SECTION0]\nMore=yes\n";
    }
    CQNLProfile p(dir / "p.ini");
    for (int i : {0, 1, 4711, 99999})
        EXPECT_EQ(p.GetProfileInt("Section" + std::to_string(i), "Value", -1), i) << i;
    EXPECT_EQ(p.GetProfileString("section0", "More"), "yes");
    ASSERT_TRUE(p.WriteProfileInt("Section99999", "Value", 1));
    std::ifstream in(dir / "p.ini");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("[Section0]\nValue=0\nMore=yes\n"), std::string::npos) << "one section, first name kept";
    EXPECT_EQ(text.find("[SECTION0]"), std::string::npos);
}
