#pragma once
// Fields whose range follows a dialog's state, typed into and left as the user does. A clamping
// field takes the nearest end of its range for a number outside it, shows the value taken and
// says so in the status bar; a refusing field names its range in a message and keeps its value;
// both refuse text that is no number with the range message and keep what they showed.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/CQNLDialog.h"
#include "platform/StrFormat.h"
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

// A number inside the field's range that the geometry it rebuilds at once cannot be built with
// (a line or band of one crown): typed and left, it is refused with one message that begins
// with what ("The line cannot be moved to 1.500 mm on this crown.") and names the range the
// geometry takes, and the field shows kept. The bounds the message names, as it shows them
// (empty when the message gives none).
inline std::pair<std::string, std::string> ExpectRefusedOutOfReach(CQNLDialog& dialog, int id, const std::string& typed,
                                                                   const std::string& what, const std::string& kept)
{
    CHeadlessUserInterface& ui = HeadlessUI();
    ui.m_Messages.clear();
    TypeAndLeave(dialog, id, typed);
    EXPECT_EQ(dialog.GetDlgItemText(id), kept) << "field " << id << " typed " << typed;
    if (ui.m_Messages.size() != 1u) {
        ADD_FAILURE() << "field " << id << ": " << typed << " is refused with one message, not "
                      << ui.m_Messages.size();
        return {};
    }
    const std::string message = ui.m_Messages.front();
    ui.m_Messages.clear();
    EXPECT_EQ(message.rfind(what + " Please enter a number between ", 0), 0u) << message;
    const size_t between = message.find("between "), andAt = message.find(" and ", between);
    if (between == std::string::npos || andAt == std::string::npos || message.back() != '.') {
        ADD_FAILURE() << "no range in: " << message;
        return {};
    }
    return {message.substr(between + 8, andAt - between - 8), message.substr(andAt + 5, message.size() - andAt - 6)};
}

// A field with a slider of 30 steps (position 0 the low end, 30 the high end) whose geometry is
// rebuilt at once, and what the test knows of it: whether the geometry can be built with a value
// (tried on copies), what the refusal says of a value, the dialog's value and a print of the
// geometry (points, first point) that changes when the geometry moves.
struct CReachingField {
    int field;
    int slider;
    float low;
    float high;
    std::function<bool(float)> takes;
    std::function<std::string(float)> what;
    std::function<float()> value;
    std::function<std::string()> geometry;
};

// Each end of the field's range that the geometry cannot be built with: typed, it is refused
// with the range the geometry takes (ExpectRefusedOutOfReach) and field, slider, value and
// geometry stay; slid there, the slider goes back, the status bar says what cannot be done and
// nothing else changes; the end of the range the message names is typed and taken, and the
// geometry moves to it. The number of ends refused.
inline int ExpectUnreachableEndsRefused(CQNLDialog& dialog, const CReachingField& f)
{
    CHeadlessUserInterface& ui = HeadlessUI();
    int refused = 0;
    for (const int pos : {0, 30}) {
        const float end = pos == 0 ? f.low : f.high;
        // The end as the field shows it, inside the range.
        const float typed = pos == 0 ? std::ceil(end * 1000) / 1000 : std::floor(end * 1000) / 1000;
        if (f.takes(end) || f.takes(typed))
            continue;
        ++refused;
        const std::string typedText = StrFormat("%.3f", typed);
        SCOPED_TRACE("field " + std::to_string(f.field) + " at " + typedText);
        const std::string shown = dialog.GetDlgItemText(f.field), geometry = f.geometry();
        const float kept = f.value();
        const int slider = dialog.GetPos(f.slider);
        const auto [lo, hi] = ExpectRefusedOutOfReach(dialog, f.field, typedText, f.what(typed), shown);
        EXPECT_EQ(f.value(), kept);
        EXPECT_EQ(dialog.GetPos(f.slider), slider);
        EXPECT_EQ(f.geometry(), geometry) << "the geometry stays";
        if (lo.empty())
            continue;
        const std::string reach = pos == 0 ? lo : hi;
        EXPECT_TRUE(pos == 0 ? std::stof(reach) > typed : std::stof(reach) < typed) << lo << " to " << hi;
        const float other = pos == 0 ? f.high : f.low;
        if (f.takes(other))
            EXPECT_EQ(pos == 0 ? hi : lo, StrFormat("%.3f", other)) << "the geometry reaches the other end";
        // Slid to the end: the slider goes back and the status bar says why.
        ui.m_StatusText[0].clear();
        EXPECT_TRUE(dialog.UserMoveSlider(f.slider, pos));
        EXPECT_EQ(dialog.GetPos(f.slider), slider);
        EXPECT_EQ(dialog.GetDlgItemText(f.field), shown);
        EXPECT_EQ(f.value(), kept);
        EXPECT_EQ(ui.m_StatusText[0], f.what(end));
        EXPECT_EQ(f.geometry(), geometry);
        // The end the message names is taken, and the geometry moves to it.
        ui.m_Messages.clear();
        TypeAndLeave(dialog, f.field, reach);
        EXPECT_TRUE(ui.m_Messages.empty()) << ui.m_Messages.front();
        EXPECT_EQ(dialog.GetDlgItemText(f.field), reach);
        EXPECT_EQ(StrFormat("%.3f", f.value()), reach);
        EXPECT_NE(f.geometry(), geometry) << "the geometry moved to " << reach;
    }
    return refused;
}

// The print of a line or mesh's points that CReachingField compares: their number and the first.
template <class Points>
std::string PointsPrint(const Points& points)
{
    return points.empty() ? "0" : StrFormat("%zu %.5f %.5f %.5f", points.size(), points.front().x, points.front().y,
                                            points.front().z);
}
