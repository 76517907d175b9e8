/*
 * Formats and parses numbers under one shared "C" locale object. vsnprintf takes no locale, so
 * formatting switches the calling thread for its duration, while parsing hands the object straight
 * to strtof_l and strtod_l.
 */
#include "platform/StrFormat.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <vector>

namespace {

// One "C" locale object for the whole process, used with the _l variants and uselocale.
locale_t CLocale()
{
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

// Switches the calling thread to the "C" locale for the lifetime of the guard.
class CThreadLocaleGuard {
public:
    // uselocale returns the locale it replaces, which the destructor puts back; other threads are
    // unaffected.
    CThreadLocaleGuard() : m_old(uselocale(CLocale())) {}
    ~CThreadLocaleGuard() { uselocale(m_old); }
    CThreadLocaleGuard(const CThreadLocaleGuard&) = delete;
    CThreadLocaleGuard& operator=(const CThreadLocaleGuard&) = delete;

private:
    locale_t m_old;
};

} // namespace

std::string StrFormatV(const char* format, va_list args)
{
    CThreadLocaleGuard guard;
    char small[512];
    va_list copy;
    // The first pass uses up its argument list, so it runs on a copy and args stays fresh for the
    // second.
    va_copy(copy, args);
    int n = std::vsnprintf(small, sizeof(small), format, copy);
    va_end(copy);
    if (n < 0)
        return std::string();
    // n leaves out the closing NUL: 511 characters still fit, 512 take the second pass.
    if (static_cast<size_t>(n) < sizeof(small))
        return std::string(small, static_cast<size_t>(n));
    std::vector<char> big(static_cast<size_t>(n) + 1);
    std::vsnprintf(big.data(), big.size(), format, args);
    return std::string(big.data(), static_cast<size_t>(n));
}

std::string StrFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string s = StrFormatV(format, args);
    va_end(args);
    return s;
}

bool ParseFloatC(const char* text, float& value, const char** end)
{
    char* stop = nullptr;
    float v = strtof_l(text, &stop, CLocale());
    if (stop == text)
        return false;
    value = v;
    if (end)
        *end = stop;
    return true;
}

bool ParseDoubleC(const char* text, double& value, const char** end)
{
    char* stop = nullptr;
    double v = strtod_l(text, &stop, CLocale());
    // Nothing was converted. Trailing text is no failure: "12abc" gives 12, with end at the "a".
    if (stop == text)
        return false;
    value = v;
    if (end)
        *end = stop;
    return true;
}

void SetNumericLocaleC()
{
    std::setlocale(LC_NUMERIC, "C");
}
