#pragma once
// What a dialog refuses of the values it opened with: each enabled, visible number field of the
// number-field tables checked against the text it shows, as OK checks it; then OK pressed and a
// range message it answers with noted. The template walks open each dialog with the program's
// start values and with every stored value at the lowest and at the highest end of its field.

#include <set>
#include <string>
#include <vector>

#include "platform/CQNLDialog.h"
#include "platform/CQNLNumberFields.h"
#include "platform/headless/CHeadlessUserInterface.h"

// Notes each refusal in refused, each line starting with where (the dialog named after it);
// counts the fields checked into fields.
inline void NoteOpeningValueRefusals(const std::string& where, const CQNLDialog& d, std::set<std::string>& refused,
                                     int& fields)
{
    const std::string dialog = where + ": dialog " + std::to_string(d.GetTemplateId()) + " \"" + d.GetWindowText() + "\"";
    for (const CQNLControlState& c : d.GetControls()) {
        const CQNLNumberField* f = QnlFindNumberField(d.GetTemplateId(), c.tmpl.id, d.GetWindowText());
        if (!f || !c.enabled || !c.visible)
            continue;
        ++fields;
        const std::string refusal = QnlNumberFieldRefusal(*f, c.text);
        if (!refusal.empty())
            refused.insert(dialog + " field " + std::to_string(c.tmpl.id) + " shows \"" + c.text + "\": " + refusal);
    }
}

// The same for the edits whose range follows the dialog's state (no declared field, the dialog
// checks them as the user leaves them): each enabled, visible one is left as it shows, and a
// message or a text put back or clamped is noted.
inline void NoteOtherEditRefusals(const std::string& where, CQNLDialog& d, std::set<std::string>& refused, int& fields)
{
    const std::string dialog = where + ": dialog " + std::to_string(d.GetTemplateId()) + " \"" + d.GetWindowText() + "\"";
    std::vector<std::pair<int, std::string>> edits;
    for (const CQNLControlState& c : d.GetControls())
        if (QnlFindOtherEdit(d.GetTemplateId(), c.tmpl.id) && c.enabled && c.visible)
            edits.push_back({c.tmpl.id, c.text});
    for (const auto& [id, text] : edits) {
        ++fields;
        HeadlessUI().m_Messages.clear();
        d.UserSetText(id, text);
        d.UserLeaveEdit(id);
        const std::string now = d.GetDlgItemText(id);
        if (!HeadlessUI().m_Messages.empty())
            refused.insert(dialog + " field " + std::to_string(id) + " shows \"" + text + "\": " + HeadlessUI().m_Messages.front());
        else if (now != text)
            refused.insert(dialog + " field " + std::to_string(id) + " shows \"" + text + "\" and takes \"" + now + "\"");
        HeadlessUI().m_Messages.clear();
    }
}

// The end of a field's range at which a walk puts the stored value the field edits.
enum class EFieldEnd { kLowest, kHighest };
inline double FieldEnd(const CQNLNumberField& f, EFieldEnd end)
{
    return end == EFieldEnd::kLowest ? f.lo : f.hi;
}

// Each value the dialog keeps for a declared number field set at that field's end and shown
// (OnInitDialog runs again, as when the dialog opens); the ids of the declared fields whose value
// it does not keep.
inline std::vector<int> SetKeptNumbersAtEnds(CQNLDialog& d, EFieldEnd end)
{
    std::vector<int> notKept;
    bool set = false;
    for (const CQNLControlState& c : d.GetControls())
        if (const CQNLNumberField* f = QnlFindNumberField(d.GetTemplateId(), c.tmpl.id, d.GetWindowText())) {
            if (d.SetKeptNumber(c.tmpl.id, FieldEnd(*f, end)))
                set = true;
            else
                notKept.push_back(c.tmpl.id);
        }
    if (set)
        d.OnInitDialog();
    return notKept;
}

// The refusals of the values the dialog shows (both above), then, with confirm, OK: a message it
// answers with that names a range or asks for a number is noted as OK's refusal. The messages
// shown so far are cleared.
inline void ConfirmNotingRefusals(const std::string& where, CQNLDialog& d, std::set<std::string>& refused, int& fields,
                                  bool confirm = true)
{
    NoteOpeningValueRefusals(where, d, refused, fields);
    NoteOtherEditRefusals(where, d, refused, fields);
    const std::string dialog = where + ": dialog " + std::to_string(d.GetTemplateId());
    HeadlessUI().m_Messages.clear();
    if (!confirm)
        return;
    d.UserClick(IDOK);
    for (const std::string& m : HeadlessUI().m_Messages)
        if (m.find("between") != std::string::npos || m.find("Please enter") != std::string::npos)
            refused.insert(dialog + " OK: " + m);
    HeadlessUI().m_Messages.clear();
}
