// The labels of the generated tool-bar images: short initials, and different from each other
// within every bar of the program.
#include <gtest/gtest.h>

#include <set>

#include "platform/CQNLFrameTemplate.h"
#include "platform/QnlButtonLabels.h"

TEST(ButtonLabels, InitialsAndLongerLabelsWhereTheyClash)
{
    // The first three tips give the first character of each word, so "Point Distance 3D" becomes
    // P, D, 3. An empty tip still gets a label, "?".
    EXPECT_EQ(QnlButtonLabels({"Save Order", "Open Order", "Point Distance 3D", ""}),
              (std::vector<std::string>{"SO", "OO", "PD3", "?"}));
    // "Clasp" and "Connector" would both be "C", so single words that clash take a second letter.
    // "Connector (Crowns)" has two initials, its parenthesis skipped, and needs no more.
    EXPECT_EQ(QnlButtonLabels({"Clasp", "Connector", "Connector (Crowns)", "Top", "Transparent"}),
              (std::vector<std::string>{"Cl", "Co", "CC", "To", "Tr"}));
    // Equal tips are numbered.
    EXPECT_EQ(QnlButtonLabels({"Undo", "Undo"}), (std::vector<std::string>{"Undo", "Undo2"}));
}

TEST(ButtonLabels, EveryToolBarOfTheProgramHasDistinctImages)
{
    for (const CQNLToolBarTemplate& bar : QnlToolBars()) {
        SCOPED_TRACE(bar.controlId);
        std::vector<std::string> tips;
        // Id 0 has no command, so it gets no tip and no label. Any other id must have a tip, or
        // its image would be a bare "?".
        for (unsigned id : bar.buttons)
            if (id != 0) {
                tips.push_back(QnlCommandTip(id));
                EXPECT_FALSE(tips.back().empty()) << id;
            }
        const std::vector<std::string> labels = QnlButtonLabels(tips);
        ASSERT_EQ(labels.size(), tips.size());
        // A set keeps equal labels once, so the sizes match only if no two buttons share one.
        EXPECT_EQ(std::set<std::string>(labels.begin(), labels.end()).size(), labels.size());
        for (const std::string& label : labels)
            EXPECT_LE(label.size(), 5u) << label;
    }
}
