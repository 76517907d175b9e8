/*
 * Splits a file into lines through a growing buffer and scans numbers and words from the front of
 * string views. ReadLine looks for a line end in the unread bytes between m_nStart and m_nEnd and
 * calls Refill when there is none, which moves that tail to the front and reads more behind it.
 * Returned lines point into the buffer, so they must be used or copied before the next ReadLine.
 * The scanning functions are static and work on any view, moving it forward past what they took.
 */
#include "objects/io/CQNLTextLineReader.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "platform/CFile.h"
#include "platform/StrFormat.h"

namespace {

constexpr size_t kChunk = size_t(1) << 20;

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

void SkipSpace(std::string_view& s)
{
    size_t i = 0;
    while (i < s.size() && IsSpace(s[i]))
        ++i;
    s.remove_prefix(i);
}

// from_chars reads no leading '+' (which "%f" and "%d" accept); a value beyond the range is
// read the way "%f" reads it.
template <class T> bool ScanNumber(std::string_view& s, T& value)
{
    // Work is done on a copy, so s stays unchanged on every failing path, including its leading
    // white space.
    std::string_view t = s;
    SkipSpace(t);
    // "+5" is read as 5; "+-5" keeps its plus sign and is then refused by from_chars.
    if (t.size() > 1 && t[0] == '+' && t[1] != '-' && t[1] != '+')
        t.remove_prefix(1);
    T v{};
    const std::from_chars_result r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (r.ec == std::errc::result_out_of_range) {
        if constexpr (std::is_floating_point_v<T>) {
            // The parser needs a terminated string, which the view is not. For a float, "1e-50"
            // becomes 0 here; an integer out of range is refused instead.
            const std::string token(t.data(), r.ptr);
            double d = 0;
            if (!ParseDoubleC(token.c_str(), d))
                return false;
            v = static_cast<T>(d);
        } else {
            return false;
        }
    } else if (r.ec != std::errc()) {
        return false;
    }
    value = v;
    // The view now starts right behind the number: "12 7" leaves " 7", and "1.5abc" gives 1.5 and
    // leaves "abc".
    s = std::string_view(r.ptr, static_cast<size_t>(t.data() + t.size() - r.ptr));
    return true;
}

} // namespace

CQNLTextLineReader::CQNLTextLineReader(CFile& file, size_t maxLine) : m_File(file), m_nMaxLine(maxLine) {}

bool CQNLTextLineReader::Refill()
{
    if (m_bEof)
        return false;
    // Keep the unread tail at the front and append a chunk behind it.
    if (m_nStart > 0) {
        std::memmove(m_Buffer.data(), m_Buffer.data() + m_nStart, m_nEnd - m_nStart);
        m_nEnd -= m_nStart;
        m_nStart = 0;
    }
    // A chunk no larger than what is left of the file (one byte more, so that a read of the
    // whole rest also finds its end), at least a page: a small file does not pay for a
    // megabyte of buffer.
    const size_t chunk = static_cast<size_t>(std::clamp<uint64_t>(m_File.BytesLeft() + 1, 4096, kChunk));
    if (m_Buffer.size() < m_nEnd + chunk)
        m_Buffer.resize(m_nEnd + chunk);
    const size_t got = m_File.Read(m_Buffer.data() + m_nEnd, chunk);
    // Only a read that returns nothing sets the end flag, so the final bytes of a file are
    // followed by one more Refill.
    if (got == 0)
        m_bEof = true;
    m_nEnd += got;
    return got > 0;
}

bool CQNLTextLineReader::ReadLine(std::string_view& line)
{
    // The error is final: after an over-long line no further lines are returned.
    if (m_bTooLong)
        return false;
    // Counts the bytes already searched from the line start, so a long line is not searched again
    // after each Refill. It stays valid when the tail moves because it is relative to m_nStart.
    size_t searched = 0;
    for (;;) {
        const char* begin = m_Buffer.data() + m_nStart;
        const size_t avail = m_nEnd - m_nStart;
        const char* nl =
            avail > searched ? static_cast<const char*>(std::memchr(begin + searched, '\n', avail - searched)) : nullptr;
        // A last line without a line end is returned only once the end of the file is known;
        // before that it may be incomplete.
        if (nl || (m_bEof && avail > 0)) {
            const size_t length = nl ? static_cast<size_t>(nl - begin) : avail;
            if (length > m_nMaxLine) {
                m_bTooLong = true;
                return false;
            }
            line = std::string_view(begin, length);
            // For "1 2\r\n" the length is 4 and 5 bytes are consumed, while the caller sees "1 2".
            const size_t used = nl ? length + 1 : length;
            m_nStart += used;
            m_nConsumed += used;
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            return true;
        }
        // Stops before more is read for a line already over the limit, which keeps the buffer
        // bounded.
        if (avail > m_nMaxLine) {
            m_bTooLong = true;
            return false;
        }
        searched = avail;
        // When Refill fails but bytes remain, the loop runs once more and returns them as the last
        // line.
        if (!Refill() && m_nEnd == m_nStart)
            return false;
    }
}

bool CQNLTextLineReader::ScanFloat(std::string_view& s, float& value)
{
    return ScanNumber(s, value);
}

bool CQNLTextLineReader::ScanDouble(std::string_view& s, double& value)
{
    return ScanNumber(s, value);
}

// Reads whole digits only: "3.5" gives 3 and leaves ".5" in s.
bool CQNLTextLineReader::ScanInt(std::string_view& s, long long& value)
{
    return ScanNumber(s, value);
}

std::string_view CQNLTextLineReader::NextWord(std::string_view& s)
{
    SkipSpace(s);
    size_t i = 0;
    while (i < s.size() && !IsSpace(s[i]))
        ++i;
    const std::string_view word = s.substr(0, i);
    s.remove_prefix(i);
    return word;
}

std::string_view CQNLTextLineReader::Trim(std::string_view s)
{
    SkipSpace(s);
    while (!s.empty() && IsSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

std::string CQNLTextLineReader::Lower(std::string_view s)
{
    std::string out(s);
    // Only A to Z are changed, independent of the locale; bytes of other characters pass through
    // as they are.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    return out;
}
