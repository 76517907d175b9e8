#pragma once
// The settings a dialog opens with, for the template walks: a first start's (no stored
// construction default), or every stored construction default that a dialog field edits at the
// lowest (or highest) end of that field's range (the number-field tables', or the field's own
// where its range follows the dialog's mode), read into the application as at start.

#include <optional>

#include "app/program/CQNLApp.h"
#include "app/program/QnlStoredNumber.h"
#include "platform/CQNLProfile.h"
#include "platform/StrFormat.h"
#include "tests/support/OpeningValueRefusals.h"

inline void PutConstructionDefaults(CQNLApp& app, std::optional<EFieldEnd> end)
{
    CQNLProfile& p = QnlProfile();
    p.DeleteProfileEntry("CASTCONST", "");
    if (end)
        for (const CQNLStoredSetting& s : QnlConstructionDefaultSettings()) {
            const CQNLNumberField* f = QnlFindNumberField(s.field.templateId, s.field.controlId);
            double v = 0.0;
            if (f)
                v = FieldEnd(*f, *end);
            else if (s.field.templateId && s.field.lo <= s.field.hi)
                v = *end == EFieldEnd::kLowest ? s.field.lo : s.field.hi;
            else
                continue;
            if (s.integer)
                p.WriteProfileInt(s.section, s.key, static_cast<int>(v));
            else
                p.WriteProfileString(s.section, s.key, StrFormat("%f", v));
        }
    app.LoadConstructionDefaults();
}
