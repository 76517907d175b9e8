#pragma once
// What a dialog refuses of the values it opened with: each enabled, visible number field of the
// number-field tables checked against the text it shows, as OK checks it.

#include <set>
#include <string>

#include "platform/CQNLDialog.h"
#include "platform/CQNLNumberFields.h"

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
