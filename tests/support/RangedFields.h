#pragma once
// Fields whose range follows a dialog's state, typed into and left as the user does. A clamping
// field takes the nearest end of its range for a number outside it, shows the value taken and
// says so in the status bar; a refusing field names its range in a message and keeps its value;
// both refuse text that is no number with the range message and keep what they showed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/CQNLDialog.h"
#include "platform/headless/CHeadlessUserInterface.h"

// One typed text and what the field shows after it was left; outside: the number lay outside
// the range (the status bar must name the typed text and the value taken).
struct CRangedFieldCase {
    std::string typed;
    std::string shown;
    bool outside = false;
};

// The field typed into with the text and left (Enter takes it as leaving would).
inline void TypeAndLeave(CQNLDialog& dialog, int id, const std::string& text)
{
    ASSERT_TRUE(dialog.UserSetText(id, text)) << "field " << id << " takes typing";
    dialog.UserLeaveEdit(id);
}

// Text that is no number: one message naming the range, the field showing kept (the value it
// holds; empty: the text it showed).
inline void ExpectTextRefused(CQNLDialog& dialog, int id, std::string kept = {})
{
    CHeadlessUserInterface& ui = HeadlessUI();
    if (kept.empty())
        kept = dialog.GetDlgItemText(id);
    ui.m_Messages.clear();
    TypeAndLeave(dialog, id, "abc");
    ASSERT_EQ(ui.m_Messages.size(), 1u) << "field " << id << ": text that is no number is refused";
    EXPECT_NE(ui.m_Messages.front().find("between"), std::string::npos) << ui.m_Messages.front();
    EXPECT_EQ(dialog.GetDlgItemText(id), kept);
    ui.m_Messages.clear();
}

// A clamping field: every case shows its value without a message; one outside the range says in
// the status bar what was typed and what was taken; then "abc" is refused.
inline void ExpectClampingField(CQNLDialog& dialog, int id, const std::vector<CRangedFieldCase>& cases)
{
    CHeadlessUserInterface& ui = HeadlessUI();
    for (const CRangedFieldCase& c : cases) {
        SCOPED_TRACE("field " + std::to_string(id) + " typed " + c.typed);
        ui.m_Messages.clear();
        ui.m_StatusText[0].clear();
        TypeAndLeave(dialog, id, c.typed);
        EXPECT_TRUE(ui.m_Messages.empty()) << ui.m_Messages.front();
        EXPECT_EQ(dialog.GetDlgItemText(id), c.shown);
        if (c.outside) {
            EXPECT_NE(ui.m_StatusText[0].find(c.typed + " is outside"), std::string::npos) << ui.m_StatusText[0];
            EXPECT_NE(ui.m_StatusText[0].find(c.shown + " was taken"), std::string::npos) << ui.m_StatusText[0];
        } else {
            EXPECT_EQ(ui.m_StatusText[0].find("was taken"), std::string::npos) << ui.m_StatusText[0];
        }
    }
    ExpectTextRefused(dialog, id);
}

// A refusing field: a number outside the range and text that is no number are refused with the
// range message (which names the bounds as lo and hi) and the field shows kept, its value.
inline void ExpectRefusingField(CQNLDialog& dialog, int id, const std::string& outside, const std::string& lo,
                                const std::string& hi, const std::string& kept)
{
    CHeadlessUserInterface& ui = HeadlessUI();
    ui.m_Messages.clear();
    TypeAndLeave(dialog, id, outside);
    ASSERT_EQ(ui.m_Messages.size(), 1u) << "field " << id << ": " << outside << " is refused";
    EXPECT_NE(ui.m_Messages.front().find("between " + lo + " and " + hi), std::string::npos) << ui.m_Messages.front();
    EXPECT_EQ(dialog.GetDlgItemText(id), kept);
    ui.m_Messages.clear();
    ExpectTextRefused(dialog, id, kept);
}
