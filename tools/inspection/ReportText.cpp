/*
 * Turns text into bytes for an HTML report: markup characters into entities, UTF-8 into
 * ISO-8859-15, the clock into a time string and a path into a file URL. The functions share no
 * state. Text that needs both escaping and conversion has to be escaped first, since the
 * conversion writes "&#N;" and a later escape would turn its "&" into "&amp;".
 */
#include "tools/inspection/ReportText.h"

#include <cstdint>
#include <ctime>

std::string QnlHtmlEscape(const std::string& text)
{
    std::string out;
    for (char c : text)
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    return out;
}

namespace {

// The ISO-8859-15 byte of a code point, or -1 when it has none. It differs from Latin-1 in
// eight places (the euro sign and seven letters).
int Latin9Byte(uint32_t cp)
{
    switch (cp) {
    case 0x20AC: return 0xA4;
    case 0x0160: return 0xA6;
    case 0x0161: return 0xA8;
    case 0x017D: return 0xB4;
    case 0x017E: return 0xB8;
    case 0x0152: return 0xBC;
    case 0x0153: return 0xBD;
    case 0x0178: return 0xBE;
    // ISO-8859-15 gives these eight byte values to the characters above, so the Latin-1 signs at
    // the same code points have no byte left: U+00A4 becomes "&#164;".
    case 0xA4: case 0xA6: case 0xA8: case 0xB4: case 0xB8: case 0xBC: case 0xBD: case 0xBE: return -1;
    default: return cp < 0x100 ? static_cast<int>(cp) : -1;
    }
}

} // namespace

std::string QnlToLatin9Page(const std::string& utf8)
{
    std::string out;
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const size_t n = utf8.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        if (c == '\n') {
            out += "\r\n";
            ++i;
            continue;
        }
        // The top bits of the lead byte give the length; 0 marks a stray continuation byte or 0xF8
        // and up. E2 82 AC has length 3 and decodes to 0x20AC, which goes out as the byte A4.
        int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        uint32_t cp = length == 1 ? c : length == 2 ? c & 0x1F : length == 3 ? c & 0x0F : c & 0x07;
        bool valid = length > 0 && i + length <= n;
        for (int k = 1; valid && k < length; ++k) {
            valid = (s[i + k] & 0xC0) == 0x80;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        if (!valid) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        const int byte = Latin9Byte(cp);
        if (byte >= 0)
            out += static_cast<char>(byte);
        else
            out += "&#" + std::to_string(cp) + ";";
        i += length;
    }
    return out;
}

std::string QnlLocalTimeText(const char* format)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[256];
    // strftime returns the length written, or 0 when the result does not fit, which gives an empty
    // string.
    return std::string(text, std::strftime(text, sizeof text, format, &local));
}

std::string QnlFileUrl(const std::string& path)
{
    static const char* const kHex = "0123456789ABCDEF";
    std::string url = "file://";
    // Unsigned, so that c >> 4 stays within 0 to 15 for bytes from 0x80 up: 0xE9 becomes "%E9".
    for (unsigned char c : path) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '_' || c == '.' || c == '~' || c == '/';
        if (plain) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 15];
        }
    }
    return url;
}
