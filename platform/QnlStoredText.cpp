#include "platform/QnlStoredText.h"

#include <climits>
#include <cmath>
#include <cstdint>

#include "platform/StrFormat.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The text between the blanks at both ends.
std::string Inner(const std::string& text)
{
    size_t a = 0, b = text.size();
    while (a < b && IsBlank(text[a]))
        ++a;
    while (b > a && IsBlank(text[b - 1]))
        --b;
    return text.substr(a, b - a);
}

int DigitValue(char c, int base)
{
    int v = -1;
    if (c >= '0' && c <= '9')
        v = c - '0';
    else if (c >= 'a' && c <= 'f')
        v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        v = c - 'A' + 10;
    return v < base ? v : -1;
}

} // namespace

bool QnlParseStoredInt(const std::string& text, int& value, bool hexAllowed)
{
    const std::string t = Inner(text);
    size_t i = 0;
    const bool negative = i < t.size() && t[i] == '-';
    if (negative)
        ++i;
    int base = 10;
    if (hexAllowed && !negative && t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        base = 16;
        i = 2;
    }
    if (i == t.size())
        return false;
    // The magnitude, stopped as soon as it passes what an int holds (so no digit count overflows).
    const int64_t limit = negative ? -static_cast<int64_t>(INT_MIN) : INT_MAX;
    int64_t magnitude = 0;
    for (; i < t.size(); ++i) {
        const int d = DigitValue(t[i], base);
        if (d < 0)
            return false;
        magnitude = magnitude * base + d;
        if (magnitude > limit)
            return false;
    }
    value = static_cast<int>(negative ? -magnitude : magnitude);
    return true;
}

bool QnlParseStoredDecimal(const std::string& text, double& value)
{
    const std::string t = Inner(text);
    // Digits, signs, the point and the exponent only: this leaves out "0x1p3", "inf", "nan" and
    // "1,5", which strtod would read in part or in another notation.
    bool digit = false;
    for (char c : t) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c != '+' && c != '-' && c != '.' && c != 'e' && c != 'E')
            return false;
    }
    if (!digit)
        return false;
    double v = 0.0;
    const char* end = nullptr;
    if (!ParseDoubleC(t.c_str(), v, &end) || !end || *end != '\0' || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

std::string QnlSettingSetAsideText(const std::string& section, const std::string& key, const std::string& text,
                                   const std::string& why, const std::string& builtIn)
{
    // A text edited by hand may be of any length: the line shows its start.
    constexpr size_t kShown = 80;
    std::string shown = text;
    if (shown.size() > kShown) {
        shown.resize(kShown);
        shown.append("...");
    }
    return StrFormat("Settings: %s %s = \"%s\" %s: the built-in %s is used\n", section.c_str(), key.c_str(),
                     shown.c_str(), why.c_str(), builtIn.c_str());
}
