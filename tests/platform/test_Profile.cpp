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
