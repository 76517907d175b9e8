/*
 * Tests the settings store through its file on disk: values written by one CQNLProfile must be
 * found by another opened on the same path, and some checks read the raw text as well. The first
 * test covers round trips, letter case and deletion. The second puts one text after another under
 * the same key and reads each as a number and as a colour, with a log callback showing whether the
 * text was refused. The last loads a large file written by hand and looks at how it is saved
 * again.
 */
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/CQNLProfile.h"
#include "tests/support/TestSupport.h"

TEST(Profile, ValuesSurviveAReopenAndKeysIgnoreCase)
{
    auto dir = TestTempDir("profile");
    // Nothing here creates the folder "sub", so the first write has to succeed without it.
    auto path = dir / "sub" / "Casting.ini";
    {
        // This object is gone before the next one opens the path, so the later reads can only be
        // answered from the file.
        CQNLProfile p(path);
        EXPECT_EQ(p.GetProfileInt("Settings", "Language", 3), 3);
        EXPECT_EQ(p.GetProfileString("Settings", "DataPath", "none"), "none");
        ASSERT_TRUE(p.WriteProfileInt("CASTCONST", "DefOkRetWidth", 12));
        ASSERT_TRUE(p.WriteProfileString("Settings", "DataPath", "/home/lab/scans with blanks"));
        // A line break or backslash inside a value must not end or alter its entry in a file made
        // of lines.
        ASSERT_TRUE(p.WriteProfileString("Settings", "Note", "two\nlines\\x"));
    }
    CQNLProfile p(path);
    EXPECT_EQ(p.GetProfileInt("castconst", "defokretwidth", 0), 12);
    EXPECT_EQ(p.GetProfileString("SETTINGS", "datapath"), "/home/lab/scans with blanks");
    EXPECT_EQ(p.GetProfileString("Settings", "Note"), "two\nlines\\x");
    ASSERT_TRUE(p.WriteProfileInt("castconst", "DEFOKRETWIDTH", 13));

    // Read while p is still alive: a write has to be in the file when it returns, not only once
    // the object is destroyed.
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("[CASTCONST]\nDefOkRetWidth=13\n"), std::string::npos)
        << "keys keep the case they were first written with:\n" << text;

    ASSERT_TRUE(p.DeleteProfileEntry("Settings", "Note"));
    EXPECT_EQ(p.GetProfileString("Settings", "Note", "gone"), "gone");
}

// A stored whole number is read whole, as "%d" writes it (blanks around it pass); a colour also
// in hexadecimal, within 0 to 0xFFFFFF. Any other text gives the default and one line in the
// settings log naming the key and the text; a missing key gives the default without a word.
TEST(Profile, WholeNumbersAreReadWholeOrSetAsideWithALogLine)
{
    struct Case {
        const char* text;
        std::optional<int> number, colour; // what each reader takes; none: the default
    };
    // The limits come in pairs: 2147483647 is a number but lies above 0xFFFFFF, so it is no
    // colour, and 0x1000000 is one past the largest colour.
    const Case cases[] = {
        {"50", 50, 50},
        {"-7", -7, std::nullopt},
        {" 12 ", 12, 12},
        {"0", 0, 0},
        {"-2147483648", INT_MIN, std::nullopt},
        {"2147483647", INT_MAX, std::nullopt},
        {"0xDFCDD6", std::nullopt, 0xDFCDD6},
        {"0X4b53fe", std::nullopt, 0x4B53FE},
        {"0x32", std::nullopt, 0x32},
        {"0xFFFFFF", std::nullopt, 0xFFFFFF},
        {"0x1000000", std::nullopt, std::nullopt},
        {"0x", std::nullopt, std::nullopt},
        {"-0x32", std::nullopt, std::nullopt},
        {"0x1p3", std::nullopt, std::nullopt},
        {"5.9", std::nullopt, std::nullopt},
        {"1e2", std::nullopt, std::nullopt},
        {"50abc", std::nullopt, std::nullopt},
        {"+5", std::nullopt, std::nullopt},
        {"1 2", std::nullopt, std::nullopt},
        {"99999999999", std::nullopt, std::nullopt},
        {"2147483648", std::nullopt, std::nullopt},
        {"-2147483649", std::nullopt, std::nullopt},
        {"0x80000000", std::nullopt, std::nullopt},
        {"nan", std::nullopt, std::nullopt},
        {"inf", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"-", std::nullopt, std::nullopt},
    };
    std::vector<std::string> log;
    SetQnlProfileLog([&](const std::string& line) { log.push_back(line); });
    auto dir = TestTempDir("profile-whole");
    CQNLProfile p(dir / "p.ini");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        ASSERT_TRUE(p.WriteProfileString("Sizes", "CX", c.text));
        // Opened anew for each text, so the readers get what was stored in the file and not what p
        // holds in memory.
        CQNLProfile again(dir / "p.ini");
        for (const bool colour : {false, true}) {
            // Emptied before each reader, so the count below belongs to a single read.
            log.clear();
            const std::optional<int> taken = colour ? c.colour : c.number;
            // 4711 is the value of no case, so a default cannot pass for a number read. For "0x32"
            // the number reader gives 4711 and the colour reader 50.
            const int read = colour ? again.GetProfileColor("Sizes", "CX", 4711) : again.GetProfileInt("Sizes", "CX", 4711);
            EXPECT_EQ(read, taken.value_or(4711)) << (colour ? "colour" : "number");
            if (taken) {
                EXPECT_TRUE(log.empty());
            } else {
                ASSERT_EQ(log.size(), 1u);
                // rfind from position 0 finding 0 means the line starts with this text.
                EXPECT_EQ(log[0].rfind("Settings: Sizes CX = \"" + std::string(c.text) + "\" is no ", 0), 0u) << log[0];
                EXPECT_NE(log[0].find(": the built-in 4711 is used\n"), std::string::npos) << log[0];
            }
        }
    }
    log.clear();
    EXPECT_EQ(p.GetProfileInt("Sizes", "CY", 3), 3);
    EXPECT_EQ(p.GetProfileColor("Sizes", "CY", 3), 3);
    EXPECT_TRUE(log.empty()) << "a missing key is no fault";
    // A long text is named by its start.
    ASSERT_TRUE(p.WriteProfileString("Sizes", "CX", std::string(100000, '7')));
    // 100,000 sevens overflow an int, so the default 1 comes back.
    EXPECT_EQ(p.GetProfileInt("Sizes", "CX", 1), 1);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_LT(log[0].size(), 200u);
    // The callback refers to the local log, so it is detached before that vector goes out of
    // scope.
    SetQnlProfileLog(nullptr);
}

TEST(Profile, ManySectionsAllLoadAndARepeatedHeaderGoesOnWithItsSection)
{
    // 100,000 sections (how fast they load is measured by bench_profile); the header of the first
    // comes again in other letter case at the end and adds to it.
    auto dir = TestTempDir("profile-many");
    {
        // The inner block closes the stream, which flushes the text before the profile loads it.
        std::ofstream out(dir / "p.ini");
        for (int i = 0; i < 100000; ++i)
            out << "[Section" << i << "]\nValue=" << i << "\n";
        out << "[SECTION0]\nMore=yes\n";
    }
    CQNLProfile p(dir / "p.ini");
    for (int i : {0, 1, 4711, 99999})
        EXPECT_EQ(p.GetProfileInt("Section" + std::to_string(i), "Value", -1), i) << i;
    EXPECT_EQ(p.GetProfileString("section0", "More"), "yes");
    // This write makes the profile save the file again; until then it holds the text as streamed
    // above, with the repeated header.
    ASSERT_TRUE(p.WriteProfileInt("Section99999", "Value", 1));
    std::ifstream in(dir / "p.ini");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("[Section0]\nValue=0\nMore=yes\n"), std::string::npos) << "one section, first name kept";
    EXPECT_EQ(text.find("[SECTION0]"), std::string::npos);
}
