// The library entry names behind the "Tooth:" and "Retention:" combo boxes.
#include <gtest/gtest.h>

#include <string>

#include "casting/archive/CCastLibraryFiles.h"

TEST(LibraryFiles, ComboItemsNameTheirLibraryEntries)
{
    EXPECT_STREQ(LibraryToothFiles[17], "A6-U23E-34-V01.lit");
    EXPECT_STREQ(LibraryToothFiles[14], "A6-L2M-31-V01.lit");
    EXPECT_STREQ(RetentionElementFiles[1], "Mero_RetBalls.ois"); // "Balls"
    // Every tooth entry: quadrants 1 to 4, teeth 1 to 7, the group by jaw and tooth kind.
    for (int i = 0; i < 28; ++i) {
        const int quadrant = i / 7 + 1, tooth = i % 7 + 1;
        const bool upper = quadrant <= 2, front = tooth <= 3;
        const char* group = upper ? (front ? "T2S" : "O23E") : (front ? "L2M" : "U23E");
        EXPECT_EQ(LibraryToothFiles[i], "A6-" + std::string(group) + "-" + std::to_string(quadrant * 10 + tooth) + "-V01.lit");
    }
}
