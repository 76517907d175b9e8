#pragma once
// Order texts as the order dialogs compare and store them: white space cut off at both ends,
// and lower-cased (ANSI letters) for comparisons that ignore letter case.

#include <algorithm>
#include <cctype>
#include <string>

namespace QnlOrderTexts {

inline std::string Trimmed(const std::string& text)
{
    const char* blanks = " \t\r\n\v\f";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

inline std::string LowerTrimmed(const std::string& text)
{
    std::string lower = Trimmed(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower;
}

} // namespace QnlOrderTexts
