#pragma once
// Tool windows held to the rules of dialogs, driven as the user drives them. Every editable edit
// of an open tool window must be a declared number field (resources/NumberFields*.cpp), with
// the range the window holds now (CQNLDialog::NumberField); as the window opens each field's
// range holds more than one value and takes the value the field shows. Each is typed into with "-1", "0",
// "1e9", "abc", "", "nan" and its range's two ends and left. What the field refuses gets the
// range message and the field shows its value again; what it takes (its ends among them) passes
// without a message. Each refused text is then typed again and each of the window's push
// buttons pressed (Cancel aside): the range message shows and nothing happens (the document,
// its undo list and the window stay as they were). An edit on the program's list of edits whose
// range follows the window (QnlFindOtherEdit) refuses text the same way, and a number outside
// its range ("-1" among them) it either refuses with the range message or takes at the range's
// nearest end, shows and names in the status bar. A window's advanced part ("More >>") is
// unfolded first.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/CQNLDialog.h"
#include "platform/CQNLNumberFields.h"
#include "platform/QnlModelessDialogs.h"
#include "platform/StrFormat.h"
#include "platform/headless/CHeadlessUserInterface.h"

class CToolWindowFieldDriver {
public:
    // documentState: what the document holds and its undo step, to tell that nothing acted.
    explicit CToolWindowFieldDriver(std::function<std::string()> documentState)
        : m_DocumentState(std::move(documentState))
    {
    }

    // Drives every editable edit of the open window; the edits that are no declared field (nor
    // on the list of edits whose range follows the window) go to undeclared. Returns the number
    // of edits driven.
    int DriveWindow(CQNLDialog& window, std::vector<std::string>& undeclared)
    {
        int driven = 0;
        const int templateId = window.GetTemplateId();
        // The window's advanced part ("More >>") is unfolded first, so that its fields are
        // driven too.
        for (const CQNLControlState& c : window.GetControls())
            if (PushButton(c) && c.tmpl.text.find(">>") != std::string::npos) {
                window.UserClick(c.tmpl.id);
                break;
            }
        std::vector<int> ids;
        for (const CQNLControlState& c : window.GetControls())
            if (EditableEdit(c))
                ids.push_back(c.tmpl.id);
        // Every field as the window opens, before any is typed into (a range that follows
        // another field is seen as the user first meets it).
        for (int id : ids)
            if (QnlFindNumberField(templateId, id, window.GetWindowText()))
                if (const CQNLNumberField* f = window.NumberField(id))
                    CheckOpening(window, *f);
        for (int id : ids) {
            SCOPED_TRACE("field " + std::to_string(id));
            if (!QnlFindNumberField(templateId, id, window.GetWindowText())) {
                // An edit on the program's short list of edits whose range follows the window
                // (a slider's or track bar's, where a number outside is taken at the nearest
                // end) refuses text all the same.
                if (!QnlFindOtherEdit(templateId, id)) {
                    undeclared.push_back(std::to_string(templateId) + " field " + std::to_string(id));
                    continue;
                }
                std::cout << "[ tool     ] " << templateId << " field " << id << ": its range follows the window\n";
                bool open = FollowOutside(window, id, "-1") && FollowOutside(window, id, "1e9") &&
                            FollowOutside(window, id, "-1e9");
                for (const char* text : {"abc", "", "nan"})
                    open = open && RefuseText(window, id, text, {});
                if (!open)
                    break;
                ++driven;
                continue;
            }
            // The field as the window holds it now (a range that follows the window's state).
            const CQNLNumberField* f = window.NumberField(id);
            if (!f) {
                ADD_FAILURE() << "the window has no number field " << id;
                continue;
            }
            std::cout << "[ field    ] " << templateId << " field " << id << ": " << Typed(f->lo) << " to "
                      << Typed(f->hi) << "\n";
            if (!DriveField(window, *f))
                break;
            ++driven;
        }
        return driven;
    }

    static bool EditableEdit(const CQNLControlState& c)
    {
        return c.tmpl.kind == CQNLControlKind::kEdit && !(c.tmpl.style & (kStyleReadOnly | kStyleMultiLine)) &&
               c.enabled && c.visible;
    }

    static bool PushButton(const CQNLControlState& c)
    {
        return (c.tmpl.kind == CQNLControlKind::kPushButton || c.tmpl.kind == CQNLControlKind::kIconButton) &&
               c.tmpl.id != IDCANCEL && c.enabled && c.visible;
    }

    // A bound as the user types it.
    static std::string Typed(double v)
    {
        return StrFormat("%.15g", v);
    }

    static bool StillOpen(const CQNLDialog* window)
    {
        const std::vector<CQNLDialog*> open = QnlModelessDialogs();
        return std::find(open.begin(), open.end(), window) != open.end();
    }

    // The text typed into the window's edit and the edit left, the messages cleared before;
    // false (a failure) when the window closed.
    static bool TypeAndLeave(CQNLDialog& window, int id, const std::string& text)
    {
        HeadlessUI().m_Messages.clear();
        EXPECT_TRUE(window.UserSetText(id, text));
        window.UserLeaveEdit(id);
        if (StillOpen(&window))
            return true;
        ADD_FAILURE() << "leaving the field closed the window";
        return false;
    }

    // A text that is no number typed into the window's edit and left, then typed again and each
    // push button pressed: one message naming the range each time, the edit showing what it
    // showed, nothing done. False when the window closed under it.
    bool RefuseText(CQNLDialog& window, int id, const std::string& text, const std::string& refusal)
    {
        SCOPED_TRACE("typed \"" + text + "\"");
        const std::string shown = window.GetDlgItemText(id);
        const auto expectRefused = [&] {
            if (!refusal.empty()) {
                EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{refusal});
            } else {
                ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u) << "text that is no number is refused";
                EXPECT_NE(HeadlessUI().m_Messages.front().find("between"), std::string::npos)
                    << HeadlessUI().m_Messages.front();
            }
            EXPECT_EQ(window.GetDlgItemText(id), shown) << "the field shows its value again";
        };
        if (!TypeAndLeave(window, id, text))
            return false;
        expectRefused();
        for (const CQNLControlState& b : window.GetControls()) {
            if (!PushButton(b))
                continue;
            SCOPED_TRACE("button " + std::to_string(b.tmpl.id) + " \"" + b.tmpl.text + "\"");
            const std::string state = m_DocumentState();
            const int button = b.tmpl.id;
            HeadlessUI().m_Messages.clear();
            window.UserSetText(id, text);
            window.UserClick(button);
            if (!StillOpen(&window)) {
                ADD_FAILURE() << "the button closed the window on a refused value";
                return false;
            }
            expectRefused();
            EXPECT_EQ(m_DocumentState(), state) << "the button did not act";
        }
        return true;
    }

    // A number typed into an edit whose range follows the window and left: either taken as
    // typed (a number within the range), taken at the nearest end of the range (no message, the
    // field shows the value taken, the status bar names what was typed and what was taken) or
    // refused with one message naming the range (the field keeps its value). False when the
    // window closed under it.
    static bool FollowOutside(CQNLDialog& window, int id, const std::string& text)
    {
        SCOPED_TRACE("typed \"" + text + "\"");
        const auto number = [](const std::string& t) { return std::strtod(t.c_str(), nullptr); };
        const std::string shown = window.GetDlgItemText(id);
        HeadlessUI().m_StatusText[0].clear();
        if (!TypeAndLeave(window, id, text))
            return false;
        const std::string now = window.GetDlgItemText(id), status = HeadlessUI().m_StatusText[0];
        if (!HeadlessUI().m_Messages.empty()) {
            EXPECT_EQ(HeadlessUI().m_Messages.size(), 1u);
            EXPECT_NE(HeadlessUI().m_Messages.front().find("between"), std::string::npos) << HeadlessUI().m_Messages.front();
            EXPECT_EQ(number(now), number(shown)) << "a refused number leaves the field's value: " << now;
        } else if (number(now) != number(text)) {
            EXPECT_NE(status.find(text + " is outside"), std::string::npos) << "the status bar says so: " << status;
            EXPECT_NE(status.find(now + " was taken"), std::string::npos) << "the status bar says so: " << status;
        }
        return true;
    }

    // A field as its window opens: its range holds more than one value (a range of one value
    // refuses whatever else the user types, until another field widens it), and the value it
    // shows is one it takes.
    static void CheckOpening(const CQNLDialog& window, const CQNLNumberField& f)
    {
        SCOPED_TRACE("field " + std::to_string(f.id) + " as the window opens");
        EXPECT_LT(f.lo, f.hi) << "the range " << Typed(f.lo) << " to " << Typed(f.hi) << " holds one value";
        const std::string shown = window.GetDlgItemText(f.id);
        EXPECT_TRUE(QnlNumberFieldTakes(f, shown, nullptr))
            << "the field opens with \"" << shown << "\", outside " << Typed(f.lo) << " to " << Typed(f.hi);
    }

    // Drives one number field of the open window; false when the window closed under it.
    bool DriveField(CQNLDialog& window, const CQNLNumberField& f)
    {
        const int id = f.id;
        // Each text and whether the field takes it: a number within the range, never a text.
        const auto within = [&f](double v) { return v >= f.lo && v <= f.hi; };
        const std::vector<std::pair<std::string, bool>> typed = {
            {"-1", within(-1.0)}, {"0", within(0.0)}, {"1e9", within(1e9)}, {"abc", false},
            {"", false},          {"nan", false},     {Typed(f.lo), true},  {Typed(f.hi), true}};
        for (const auto& [text, taken] : typed) {
            if (!taken) {
                if (!RefuseText(window, id, text, QnlNumberFieldRefusal(f, text)))
                    return false;
                continue;
            }
            SCOPED_TRACE("typed \"" + text + "\"");
            if (!TypeAndLeave(window, id, text))
                return false;
            EXPECT_TRUE(HeadlessUI().m_Messages.empty()) << "a value the field takes passes: "
                                                         << HeadlessUI().m_Messages.front();
        }
        return true;
    }
private:
    std::function<std::string()> m_DocumentState;
};
