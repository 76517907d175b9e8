// The point files of the out-of-core matching: reading, writing and deleting ".psc" files.

#include <cstdint>
#include <cstring>
#include <system_error>

#include "core/services/CQNLMonitor.h"
#include "objects/CObjPtCloud.h"
#include "platform/CFile.h"
#include "scanmodules/plenk/CPlenk_MainOOC.h"
#include "scanmodules/plenk/PscRecords.h"

namespace {

// Whether the name matches the pattern, '*' standing for any text.
bool Matches(const std::string& name, const std::string& pattern)
{
    // Greedy scan with one step back: a '*' first takes no text, and at each later mismatch the
    // latest '*' takes one character more and the rest is tried again. With "merge*.psc" on
    // "merge_0.psc" the '*' grows over "_0" until ".psc" fits; "merge.psc" fits as well, with an
    // empty '*'.
    size_t n = 0, p = 0, star = std::string::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (p < pattern.size() && pattern[p] == name[n]) {
            ++p, ++n;
        } else if (star != std::string::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    // A trailing '*' may stand for empty text; anything else left of the pattern means no match.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

// Reads the file's points onto the cloud's end; -1 (nothing appended) when the file cannot be
// opened or is shorter than its header announces.
int ReadPoints(const std::filesystem::path& path, CObjPtCloud* cloud, bool reserve)
{
    psc::CReader reader;
    if (!reader.Open(path))
        return -1;
    const size_t count = reader.Count(), start = cloud->m_Points.size();
    if (reserve)
        cloud->m_Points.reserve(start + count);
    std::vector<unsigned char> buffer;
    for (size_t done = 0; done < count;) {
        const size_t n = std::min(psc::kChunk, count - done);
        if (!reader.Next(n, buffer)) {
            // Chunks read before the failure are already on the cloud, so it is cut back to its
            // former length.
            cloud->m_Points.resize(start);
            return -1;
        }
        for (size_t i = 0; i < n; ++i)
            cloud->m_Points.push_back(psc::Decode(&buffer[i * psc::kRecordBytes]));
        done += n;
    }
    // Every record carries a normal, and a grid built over the former points would not know the
    // new ones.
    cloud->m_bHasNormals = true;
    cloud->DeleteGrid();
    return 0;
}

} // namespace

std::filesystem::path CPlenk_MainOOC::PscPath(const std::filesystem::path& folder, const std::string& stem, int k)
{
    return folder / (k < 0 ? stem + ".psc" : stem + "_" + std::to_string(k) + ".psc");
}

int CPlenk_MainOOC::WritePsc(const std::filesystem::path& path, const CObjPtCloud* cloud)
{
    CFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary))
        return -1;
    const int32_t count = cloud->GetNumPoints();
    const bool ok = file.WriteValue(count) && psc::WriteRecords(file, cloud->m_Points);
    file.Close();
    return ok ? 0 : -1;
}

int CPlenk_MainOOC::ReadPsc(const std::filesystem::path& path, CObjPtCloud* cloud)
{
    if (ReadPoints(path, cloud, true) != 0)
        return -1;
    cloud->CalcBoundingBox();
    return 0;
}

int CPlenk_MainOOC::AppendPsc(const std::filesystem::path& path, CObjPtCloud* cloud)
{
    // The box is out of date after this; a caller that appends several files recomputes it once at
    // the end, as ProcessParts does.
    return ReadPoints(path, cloud, false);
}

int CPlenk_MainOOC::DeleteFiles(const std::string& pattern)
{
    int count = 0;
    for (auto it = m_Written.begin(); it != m_Written.end();) {
        std::error_code ec;
        if (Matches(it->filename().string(), pattern)) {
            if (std::filesystem::remove(*it, ec))
                ++count;
            // The path leaves the set even when the removal fails, so it is tried once and only
            // real deletions are counted. Erasing invalidates the iterator, hence the loop goes on
            // with the one returned.
            it = m_Written.erase(it);
        } else {
            ++it;
        }
    }
    m_pMonitor->LogFormat("Deleted %d files with parameter %s\n", count, pattern.c_str());
    return count;
}
