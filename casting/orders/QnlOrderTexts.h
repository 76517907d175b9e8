#pragma once
// Texts as the order and library services compare and store them: white space cut off at both
// ends, and lower-cased (ANSI letters) for comparisons that ignore letter case (order masks,
// archive entry names, file extensions).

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

inline std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

inline std::string LowerTrimmed(const std::string& text)
{
    return Lower(Trimmed(text));
}

} // namespace QnlOrderTexts
