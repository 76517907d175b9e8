// The tool-bar pictures: every button of the program's four bars has a picture of its own, and
// a tip that names its command.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/CQNLFrameTemplate.h"
#include "platform/QnlToolBarPictures.h"

TEST(ToolBarPictures, EveryButtonHasAPictureOfItsOwnAndATip)
{
    std::map<std::string, unsigned> seen;
    int buttons = 0;
    for (const CQNLToolBarTemplate& bar : QnlToolBars())
        for (unsigned id : bar.buttons) {
            if (id == 0)
                continue;
            SCOPED_TRACE(id);
            ++buttons;
            EXPECT_FALSE(QnlCommandTip(id).empty());
            const char* picture = QnlToolBarPicture(id);
            ASSERT_NE(picture, nullptr) << QnlCommandTip(id) << " has no picture";
            const auto [it, fresh] = seen.emplace(picture, id);
            EXPECT_TRUE(fresh) << QnlCommandTip(id) << " looks like " << QnlCommandTip(it->second);
        }
    EXPECT_GT(buttons, 60);
    EXPECT_EQ(QnlToolBarPicture(0), nullptr);
}
