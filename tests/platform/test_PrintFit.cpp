// Where a view's image lands on the printed page: as large as the page allows, aspect kept,
// centred along the other side.
#include <gtest/gtest.h>

#include "platform/CQNLViewHost.h"

TEST(PrintFit, ImageFillsOneSideOfThePageAndIsCentredAlongTheOther)
{
    struct Case {
        int pageW, pageH, imageW, imageH;
        int x, y, w, h;
    };
    const Case cases[] = {
        // A wide view on a portrait page: full page width, centred vertically.
        {4800, 6600, 800, 400, 0, 2100, 4800, 2400},
        // A tall view on a landscape page: full page height, centred horizontally.
        {6600, 4800, 400, 800, 2100, 0, 2400, 4800},
        // Same aspect: the whole page (sy == sx takes the page height).
        {1000, 500, 200, 100, 0, 0, 1000, 500},
        // Sizes truncated to whole pixels: 301 x 200 on 1000 x 1000 -> 1000 x 664, y = 168.
        {1000, 1000, 301, 200, 0, 168, 1000, 664},
        // Nothing to place.
        {1000, 1000, 0, 200, 0, 0, 0, 0},
        {0, 1000, 301, 200, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        int x = -1, y = -1, w = -1, h = -1;
        QnlFitImageToPage(c.pageW, c.pageH, c.imageW, c.imageH, x, y, w, h);
        EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{c.x, c.y, c.w, c.h}))
            << c.pageW << "x" << c.pageH << " page, " << c.imageW << "x" << c.imageH << " image";
    }
}
