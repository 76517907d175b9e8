#include "app/program/QnlStoredNumber.h"

#include <cfloat>
#include <cmath>

#include "core/services/CQNLMonitor.h"
#include "platform/CQNLNumberFields.h"
#include "platform/QnlStoredText.h"
#include "platform/StrFormat.h"

namespace {

// Why the value is set aside, or null when it is taken.
const char* Refusal(double value, bool parsed, CQNLStoredField field, std::string& range)
{
    if (!parsed || !std::isfinite(value))
        return "is not a number";
    const CQNLNumberField* f = field.templateId ? QnlFindNumberField(field.templateId, field.controlId) : nullptr;
    const bool ownRange = !f && field.lo <= field.hi;
    const double lo = f ? f->lo : field.lo, hi = f ? f->hi : field.hi;
    if ((f || ownRange) && (value < lo || value > hi)) {
        range = StrFormat("%g to %g", lo, hi);
        return "lies outside the range";
    }
    if (!f && !ownRange && field.nonNegative && value < 0)
        return "is negative";
    return nullptr;
}

void LogSetAside(const char* section, const char* key, const std::string& text, const char* why,
                 const std::string& range, const std::string& builtIn)
{
    CQNLMonitor::GetInstance()->Log(
        QnlSettingSetAsideText(section, key, text, range.empty() ? why : std::string(why) + " " + range, builtIn));
}

} // namespace

float QnlStoredFloat(const char* section, const char* key, const std::string& text, float builtIn,
                     CQNLStoredField field)
{
    // The range is checked on the number as written: the program writes a value the field took
    // with six decimals ("0.010000"), and its float (0.0099999998) lies just outside the end it
    // was typed at.
    // Only the whole text in decimal notation is a number: not "2mm", "1,5", "0x1p3" or "inf".
    double value = builtIn;
    const bool parsed = QnlParseStoredDecimal(text, value) && std::fabs(value) <= FLT_MAX;
    std::string range;
    if (const char* why = Refusal(value, parsed, field, range)) {
        LogSetAside(section, key, text, why, range, StrFormat("%g", builtIn));
        return builtIn;
    }
    return static_cast<float>(value);
}

int QnlStoredInt(const char* section, const char* key, int value, int builtIn, CQNLStoredField field,
                 bool signIsSwitch)
{
    std::string range;
    const double checked = signIsSwitch ? std::fabs(static_cast<double>(value)) : static_cast<double>(value);
    if (const char* why = Refusal(checked, true, field, range)) {
        LogSetAside(section, key, std::to_string(value), why, range, std::to_string(builtIn));
        return builtIn;
    }
    return value;
}
