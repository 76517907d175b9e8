#include "platform/CQNLNumberFields.h"

#include <cmath>

#include "platform/CQNLStringTable.h"
#include "platform/StrFormat.h"

namespace {

template <class T>
std::vector<T> Joined(const std::vector<T>& a, const std::vector<T>& b)
{
    std::vector<T> all = a;
    all.insert(all.end(), b.begin(), b.end());
    return all;
}

} // namespace

const std::vector<CQNLNumberField>& QnlProgramNumberFields()
{
    static const std::vector<CQNLNumberField> fields = Joined(QnlCastingNumberFields(), QnlFrameworkNumberFields());
    return fields;
}

const std::vector<CQNLOtherEdit>& QnlProgramOtherEdits()
{
    static const std::vector<CQNLOtherEdit> edits = Joined(QnlCastingOtherEdits(), QnlFrameworkOtherEdits());
    return edits;
}

const CQNLNumberField* QnlFindNumberField(int templateId, int id, const std::string& caption)
{
    const CQNLNumberField* any = nullptr;
    for (const CQNLNumberField& f : QnlProgramNumberFields()) {
        if (f.templateId != templateId || f.id != id)
            continue;
        if (!f.caption)
            any = any ? any : &f;
        else if (caption == f.caption)
            return &f;
    }
    return any;
}

const CQNLOtherEdit* QnlFindOtherEdit(int templateId, int id)
{
    for (const CQNLOtherEdit& e : QnlProgramOtherEdits())
        if (e.templateId == templateId && e.id == id)
            return &e;
    return nullptr;
}

const CQNLNumberField* CQNLStateNumberField::Now(const CQNLNumberField* declared, double lo, double hi,
                                                 std::string message)
{
    if (!declared)
        return nullptr;
    m_Field = *declared;
    m_Field.lo = lo;
    m_Field.hi = hi;
    m_Message = std::move(message);
    if (!m_Message.empty()) {
        m_Field.rangeText = m_Message.c_str();
        m_Field.rangeMessage = 0;
    }
    return &m_Field;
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

namespace {

// A bound as the user reads it: a whole one written out in full, so that it can be typed as
// read, a fraction in its shortest form.
std::string Bound(double v)
{
    return v == std::floor(v) && std::fabs(v) < 1e15 ? StrFormat("%.0f", v) : StrFormat("%g", v);
}

// A field that takes any number (of its kind) has no range to name.
bool Unbounded(const CQNLNumberField& f)
{
    return f.integer ? f.lo <= -2147483648.0 && f.hi >= 2147483647.0 : f.lo <= -3.0e38 && f.hi >= 3.0e38;
}

} // namespace

std::string QnlNumberRangeMessage(bool integer, double lo, double hi)
{
    return QnlNumberRangeMessage(integer, Bound(lo), Bound(hi));
}

std::string QnlNumberRangeMessage(bool integer, const std::string& lo, const std::string& hi)
{
    return StrFormat(integer ? "Please enter an integer between %s and %s." : "Please enter a number between %s and %s.",
                     lo.c_str(), hi.c_str());
}

std::string QnlClampedNumberStatus(const std::string& typed, const std::string& lo, const std::string& hi,
                                   const std::string& taken)
{
    return StrFormat("%s is outside %s to %s: %s was taken.", typed.c_str(), lo.c_str(), hi.c_str(), taken.c_str());
}

std::string QnlNumberRefusal(bool integer, bool number, bool outOfRange, double lo, double hi)
{
    if (!number)
        return integer ? "Please enter an integer." : "Please enter a number.";
    if (!outOfRange)
        return {};
    return QnlNumberRangeMessage(integer, lo, hi);
}

bool QnlNumberFieldTakes(const CQNLNumberField& field, const std::string& text, double* value)
{
    double v = 0.0;
    if (!QnlParseWholeNumber(text, v) || (field.integer && v != std::floor(v)) || v < field.lo || v > field.hi)
        return false;
    if (value)
        *value = v;
    return true;
}

std::string QnlNumberFieldRefusal(const CQNLNumberField& field, const std::string& text)
{
    if (QnlNumberFieldTakes(field, text))
        return {};
    // Whatever is wrong with the text (no number, an empty field, a fraction in a field of
    // whole numbers, a number outside the range), the answer names the range.
    if (Unbounded(field))
        return QnlNumberRefusal(field.integer, false, false, 0.0, 0.0);
    if (field.rangeText)
        return field.rangeText;
    if (field.rangeMessage)
        return StrFormat(QnlLoadString(static_cast<unsigned>(field.rangeMessage)).c_str(), field.lo, field.hi);
    return QnlNumberRangeMessage(field.integer, field.lo, field.hi);
}
