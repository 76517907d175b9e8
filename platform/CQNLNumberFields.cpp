#include "platform/CQNLNumberFields.h"

#include <cmath>

#include "platform/CQNLStringTable.h"
#include "platform/StrFormat.h"

const CQNLNumberField* QnlFindNumberField(int templateId, int id)
{
    for (const CQNLNumberField& f : QnlProgramNumberFields())
        if (f.templateId == templateId && f.id == id)
            return &f;
    return nullptr;
}

bool QnlParseWholeNumber(const std::string& text, double& value)
{
    const char* begin = text.c_str();
    while (*begin == ' ' || *begin == '\t')
        ++begin;
    const char* end = nullptr;
    double v = 0.0;
    if (!ParseDoubleC(begin, v, &end) || !end || end == begin || !std::isfinite(v))
        return false;
    while (*end == ' ' || *end == '\t')
        ++end;
    if (*end != '\0')
        return false;
    value = v;
    return true;
}

std::string QnlNumberRefusal(bool integer, bool number, bool outOfRange, double lo, double hi)
{
    if (!number)
        return integer ? "Please enter an integer." : "Please enter a number.";
    if (!outOfRange)
        return {};
    return StrFormat(integer ? "Please enter an integer between %g and %g." : "Please enter a number between %g and %g.",
                     lo, hi);
}

std::string QnlNumberFieldRefusal(const CQNLNumberField& field, const std::string& text)
{
    double v = 0.0;
    const bool number = QnlParseWholeNumber(text, v) && (!field.integer || v == std::floor(v));
    if (number && v >= field.lo && v <= field.hi)
        return {};
    // A dialog's own message names the range: it answers text without a number as well.
    if (field.rangeText)
        return field.rangeText;
    if (field.rangeMessage)
        return StrFormat(QnlLoadString(static_cast<unsigned>(field.rangeMessage)).c_str(), field.lo, field.hi);
    return QnlNumberRefusal(field.integer, number, true, field.lo, field.hi);
}
