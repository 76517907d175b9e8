#pragma once
// Line-by-line reading of the text file formats (PLY headers and bodies, OBJ, point lists,
// grid scans) through a buffer, with the "%f" / "%d" style number scanning they share. Lines
// end at "\n" (a "\r" before it is dropped); a line longer than the limit is an error, so a
// binary or broken file cannot make the reader hold more than the limit in memory.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CFile;

class CQNLTextLineReader {
public:
    // Reads the file from its current position; lines of more than maxLine bytes are refused.
    explicit CQNLTextLineReader(CFile& file, size_t maxLine = size_t(1) << 20);

    // The next line without its end; false at the end of the file or for a line over the
    // limit (then TooLong() is true). The view is valid until the next call.
    bool ReadLine(std::string_view& line);
    bool TooLong() const { return m_bTooLong; }
    // Bytes of the file consumed so far (up to and including the last line end returned).
    uint64_t Consumed() const { return m_nConsumed; }

    // Number scanning from the front of s, skipping white space first, as "%f" and "%d" read:
    // true and s moved behind the number, or false (s unchanged) when s does not start with one.
    static bool ScanFloat(std::string_view& s, float& value);
    static bool ScanDouble(std::string_view& s, double& value);
    static bool ScanInt(std::string_view& s, long long& value);
    // The next white-space separated word (empty at the end).
    static std::string_view NextWord(std::string_view& s);
    // s without leading and trailing white space.
    static std::string_view Trim(std::string_view s);
    // Lower-case copy (ASCII letters).
    static std::string Lower(std::string_view s);

private:
    bool Refill();

    CFile& m_File;
    size_t m_nMaxLine;
    std::vector<char> m_Buffer;
    size_t m_nStart = 0; // first unread byte in the buffer
    size_t m_nEnd = 0;   // end of the valid bytes in the buffer
    bool m_bEof = false;
    bool m_bTooLong = false;
    uint64_t m_nConsumed = 0;
};

// Numbers read one by one across lines, as "%f" reads them from a stream: Next is false at the
// end of the file or at the first word that is not a number.
class CQNLNumberStream {
public:
    explicit CQNLNumberStream(CQNLTextLineReader& lines) : m_Lines(lines) {}
    bool Next(float& value)
    {
        for (;;) {
            if (CQNLTextLineReader::ScanFloat(m_Rest, value))
                return true;
            if (!CQNLTextLineReader::Trim(m_Rest).empty() || !m_Lines.ReadLine(m_Rest))
                return false;
        }
    }

private:
    CQNLTextLineReader& m_Lines;
    std::string_view m_Rest;
};
