// The ASCII STL reader: the file is read in blocks of whole lines, each block is parsed in
// parallel pieces (each piece collects its vertices in file order, the pieces are joined in
// order), and the vertices are welded as in the binary reader.
#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <omp.h>
#include <string>

#include "core/services/CQNLProgress.h"
#include "core/services/CQNLMonitor.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "objects/io/ImportSupport.h"
#include "platform/CFile.h"
#include "platform/CQNLUserInterface.h"
#include "platform/QnlMemory.h"
#include "platform/StrFormat.h"

namespace {

constexpr size_t kBlockSize = size_t(16) << 20;
constexpr int kPiecesPerBlock = 64;
// A line longer than this cannot be a sensible vertex line: a longer vertex line makes the file
// unreadable, other long lines are skipped unread, so memory stays bounded.
constexpr size_t kMaxLine = 65536;

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\n';
}

// True when the line (leading white space removed) starts with the word "vertex" in any case,
// ending at a blank or at the end of the line.
bool IsVertexLine(const char* s, const char* e)
{
    static const char kWord[] = "vertex";
    if (e - s < 6)
        return false;
    for (int i = 0; i < 6; ++i)
        if ((s[i] | 0x20) != kWord[i])
            return false;
    return s + 6 == e || s[6] == ' ';
}

// Reads one number as "%f" does (white space, an optional sign, a decimal or special value).
bool ParseNumber(const char*& s, const char* e, float& value)
{
    while (s < e && IsSpace(*s))
        ++s;
    if (s < e && *s == '+' && s + 1 < e && *(s + 1) != '-')
        ++s;
    const std::from_chars_result r = std::from_chars(s, e, value);
    if (r.ec == std::errc::result_out_of_range) {
        // Beyond the float range: what "%f" gives (infinity, or zero and denormals).
        const std::string token(s, r.ptr);
        if (!ParseFloatC(token.c_str(), value))
            return false;
    } else if (r.ec != std::errc()) {
        return false;
    }
    s = r.ptr;
    return true;
}

// Appends the vertices of the whole lines in [s, e); false at a vertex line without three
// readable numbers.
bool ParseLines(const char* s, const char* e, std::vector<float>& out)
{
    while (s < e) {
        const char* lineEnd = static_cast<const char*>(std::memchr(s, '\n', e - s));
        if (!lineEnd)
            lineEnd = e;
        const char* p = s;
        while (p < lineEnd && IsSpace(*p))
            ++p;
        if (IsVertexLine(p, lineEnd)) {
            if (static_cast<size_t>(lineEnd - p) > kMaxLine)
                return false;
            p += 6;
            float v[3];
            for (float& x : v)
                if (!ParseNumber(p, lineEnd, x))
                    return false;
            out.insert(out.end(), v, v + 3);
        }
        s = lineEnd + 1;
    }
    return true;
}

// Parses a block of whole lines in pieces cut at line ends; the pieces' vertices are appended
// in order. False when any piece fails.
bool ParseBlock(const char* s, const char* e, std::vector<float>& out)
{
    const char* cuts[kPiecesPerBlock + 1];
    cuts[0] = s;
    for (int i = 1; i < kPiecesPerBlock; ++i) {
        const char* at = std::max(cuts[i - 1], s + (e - s) * i / kPiecesPerBlock);
        const char* nl = e > at ? static_cast<const char*>(std::memchr(at, '\n', e - at)) : nullptr;
        cuts[i] = nl ? nl + 1 : e;
    }
    cuts[kPiecesPerBlock] = e;
    std::vector<float> pieces[kPiecesPerBlock];
    bool ok[kPiecesPerBlock];
    const int threads = (e - s) < 65536 ? 1 : std::max(1, omp_get_max_threads());
#pragma omp parallel for num_threads(threads) schedule(dynamic)
    for (int i = 0; i < kPiecesPerBlock; ++i)
        ok[i] = ParseLines(cuts[i], cuts[i + 1], pieces[i]);
    for (int i = 0; i < kPiecesPerBlock; ++i) {
        if (!ok[i])
            return false;
        out.insert(out.end(), pieces[i].begin(), pieces[i].end());
    }
    return true;
}

} // namespace

int CQNLImportData::ReadSTLAscii(std::string path, CObjTriMesh* mesh)
{
    m_LastError.clear();
    CFile file;
    if (!OpenForReading(file, path))
        return -1;
    const uint64_t length = file.GetLength();
    QnlUI().SetStatusText(StrFormat("Loading %s (%llu Bytes)", std::filesystem::path(path).filename().c_str(),
                                    static_cast<unsigned long long>(length)),
                          0);

    std::vector<float> coords;
    // About one triangle per 188 bytes; only a first guess, so it is capped.
    QnlReservePrefaulted(coords, static_cast<size_t>(std::min<uint64_t>(length / 188, uint64_t(1) << 24)) * 9);
    std::vector<char> block;
    // A block never larger than the file: a small file does not pay for a 16 MB buffer (one
    // byte more than the file, so that its first read already reports the end).
    std::vector<char> chunk(static_cast<size_t>(std::min<uint64_t>(kBlockSize, length + 1)));
    bool skipping = false; // inside an over-long line that is not a vertex line
    const char* failure = nullptr;
    for (;;) {
        const size_t got = file.Read(chunk.data(), chunk.size());
        const bool last = got < chunk.size();
        const char* data = chunk.data();
        size_t size = got;
        if (skipping) {
            const char* nl = static_cast<const char*>(std::memchr(data, '\n', size));
            if (!nl) {
                if (last)
                    break;
                continue;
            }
            skipping = false;
            size -= nl + 1 - data;
            data = nl + 1;
        }
        block.insert(block.end(), data, data + size);
        // Whole lines are parsed now; an unfinished last line waits for the next read.
        size_t whole = block.size();
        if (!last) {
            while (whole > 0 && block[whole - 1] != '\n')
                --whole;
        }
        if (!ParseBlock(block.data(), block.data() + whole, coords)) {
            failure = "a vertex line without three numbers";
            break;
        }
        block.erase(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(whole));
        if (block.size() > kMaxLine) {
            // The unfinished line may be nothing but blanks: the scan stops at the block's end.
            const char* p = block.data();
            const char* end = p + block.size();
            while (p < end && IsSpace(*p))
                ++p;
            if (IsVertexLine(p, end)) {
                failure = "an over-long vertex line";
                break;
            }
            block.clear();
            skipping = true;
        }
        if (QnlProgress().SetProgress(static_cast<int>(file.GetPosition() * 1000 / std::max<uint64_t>(length, 1)))) {
            failure = "reading cancelled";
            break;
        }
        if (last)
            break;
    }
    file.Close();
    QnlProgress().SetProgress(0);

    const size_t vertices = coords.size() / 3;
    if (!failure && vertices == 0)
        failure = "no vertex lines";
    else if (!failure && vertices % 3 != 0)
        failure = "a vertex count that is not a multiple of three";
    else if (!failure && !QnlImport::AllFinite(coords))
        failure = QnlImport::kNotNumbers;
    if (failure) {
        m_pMonitor->LogFormat("STL import: %s is not a readable STL file (%s)\n", path.c_str(), failure);
        m_LastError = std::string("it is not a readable STL file (") + failure + ")";
        QnlUI().SetStatusText("Ready", 0);
        return -1;
    }
    coords.shrink_to_fit();
    QnlUI().SetStatusText("Calculating normals...", 0);
    BuildWeldedMesh(coords, mesh);
    QnlUI().SetStatusText("Ready", 0);
    return 0;
}
