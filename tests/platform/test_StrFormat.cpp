#include <gtest/gtest.h>

#include <clocale>

#include "platform/StrFormat.h"

// Every "%f" written or parsed by the program uses a decimal point, also when the process
// runs in a locale whose decimal separator is a comma.
TEST(StrFormat, DecimalPointUnderCommaLocale)
{
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved = old ? old : "C";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
    char probe[32];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    EXPECT_STREQ(probe, "1,5") << "the test locale must really use a comma";

    EXPECT_EQ(StrFormat("%.3f", 2.25), "2.250");
    float f = 0;
    ASSERT_TRUE(ParseFloatC("3.75", f));
    EXPECT_FLOAT_EQ(f, 3.75f);
    double d = 0;
    const char* end = nullptr;
    ASSERT_TRUE(ParseDoubleC("-0.5e1 rest", d, &end));
    EXPECT_DOUBLE_EQ(d, -5.0);
    EXPECT_STREQ(end, " rest");
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(StrFormat, LongOutputAndFailedParse)
{
    std::string longText(2000, 'x');
    EXPECT_EQ(StrFormat("%s!", longText.c_str()).size(), 2001u);
    float f = 7;
    EXPECT_FALSE(ParseFloatC("abc", f));
    EXPECT_EQ(f, 7);
}
