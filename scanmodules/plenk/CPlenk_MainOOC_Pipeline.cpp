// The out-of-core pipeline of CPlenk_MainOOC: matching on the small clouds, the merge file of
// the full scans, its split by x into five parts, the part merges and the final processing.

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <cstdint>
#include <memory>
#include <system_error>

#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "objects/CObjPtCloud.h"
#include "platform/CFile.h"
#include "platform/CQNLProfile.h"
#include "platform/QnlPaths.h"
#include "scanmodules/CPlenk_Main.h"
#include "scanmodules/plenk/CPlenk_MainOOC.h"
#include "scanmodules/plenk/CPlenk_Matching.h"
#include "scanmodules/plenk/CPlenk_Tools.h"
#include "scanmodules/plenk/PscRecords.h"

namespace {

using psc::kChunk;
using psc::kRecordBytes;

void Status(const char* text) { QnlProgress().SetStatusText(text, 0); }

float XOf(const unsigned char* record)
{
    // x is the record's first float; copying the bytes avoids reading a float from an address that
    // may not be aligned.
    float x = 0.0f;
    std::memcpy(&x, record, sizeof(x));
    return x;
}

} // namespace

std::filesystem::path CPlenk_MainOOC::ScanFolder() const
{
    if (!m_ScanFolder.empty())
        return m_ScanFolder;
    const std::string data = QnlProfile().GetProfileString("Settings", "DataPath", "");
    return data.empty() ? QnlDataFolder() : std::filesystem::path(data);
}

bool CPlenk_MainOOC::MakeWorkFolder()
{
    m_WorkFolder = QnlMakeWorkFolder(QnlDataFolder() / "work", "plenk-");
    if (m_WorkFolder.empty()) {
        m_pMonitor->Log("No work folder for the point files\n");
        return false;
    }
    return true;
}

std::filesystem::path CPlenk_MainOOC::Written(const std::string& stem, int k)
{
    std::filesystem::path path = PscPath(m_WorkFolder, stem, k);
    // Noted before the file is opened, so that DeleteFiles can also remove a file left half
    // written.
    m_Written.insert(path);
    return path;
}

int CPlenk_MainOOC::WriteMergeFile(const std::vector<CObjPtCloud*>& scans, const float* transforms)
{
    // The point count stands at the head of the file, before the first record, so it is summed
    // from the scan ids before any scan is read. 64 bits keep the sum from overflowing before the
    // int32 limit is tested.
    int64_t total = 0;
    for (const CObjPtCloud* scan : scans)
        total += scan->m_nScanId;
    if (total < 0 || total > INT32_MAX)
        return -1;
    CFile file;
    if (!file.Open(Written("merge"), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary))
        return -1;
    const int32_t count = static_cast<int32_t>(total);
    bool ok = file.WriteValue(count);
    CObjPtCloud work;
    for (size_t i = 0; ok && i < scans.size(); ++i) {
        work.Clear();
        const std::filesystem::path path = PscPath(ScanFolder(), "scan", static_cast<int>(i));
        // The ids made up the count in the header, so a scan file with another number of points
        // would make that count wrong. The index i ties together the list entry, its scan file and
        // its 12 floats at 12 * i.
        if (ReadPsc(path, &work) != 0 || work.GetNumPoints() != scans[i]->m_nScanId) {
            m_pMonitor->LogFormat("Scan file %s is missing, broken or does not hold the %d points of its scan\n",
                                  path.string().c_str(), scans[i]->m_nScanId);
            ok = false;
            break;
        }
        CPlenk_Main::ApplyTransforms({&work}, transforms + 12 * i);
        ok = psc::WriteRecords(file, work.m_Points);
    }
    work.Clear();
    work.m_Points.shrink_to_fit();
    file.Close();
    return ok ? 0 : -1;
}

int CPlenk_MainOOC::SplitMergeFile(std::vector<CoordIdx>& records)
{
    // Two passes over the merge file: the first keeps only x and index of every point, which are
    // sorted to find the bounds; the second copies the full records to their parts. Both go chunk
    // by chunk, so only one chunk of full records is in work at a time.
    const std::filesystem::path mergePath = PscPath(m_WorkFolder, "merge");
    std::vector<unsigned char> buffer;
    {
        psc::CReader reader;
        if (!reader.Open(mergePath))
            return -1;
        const size_t n = reader.Count();
        if (n == 0) {
            m_pMonitor->Log("The merge file holds no points\n");
            return -1;
        }
        records.assign(n, CoordIdx{});
        for (size_t done = 0; done < n;) {
            const size_t m = std::min(kChunk, n - done);
            if (!reader.Next(m, buffer))
                return -1;
            for (size_t i = 0; i < m; ++i)
                records[done + i] = {XOf(&buffer[i * kRecordBytes]), static_cast<int>(done + i)};
            done += m;
        }
    }
    const size_t n = records.size();
    std::sort(records.begin(), records.end(),
              [](const CoordIdx& a, const CoordIdx& b) { return a.coordinate < b.coordinate; });
    // With 12 points d is 2 and the bounds are the sorted x at 2, 4, 6 and 8: distinct values give
    // parts of 2, 2, 2, 2 and 4 points, the last one taking the remainder. With 4 points d is 0
    // and every bound is the smallest x, so no point lies below a bound.
    const size_t d = n / kPartCount;
    float bounds[kPartCount - 1];
    for (int j = 0; j < kPartCount - 1; ++j)
        bounds[j] = records[static_cast<size_t>(j + 1) * d].coordinate;
    std::array<int32_t, kPartCount> counts{};
    for (CoordIdx& record : records) {
        int k = 0;
        // The part depends on the value alone, so points of equal x stay together, and many equal
        // values can make the parts uneven or leave some empty.
        while (k < kPartCount - 1 && !(bounds[k] > record.coordinate))
            ++k;
        ++counts[static_cast<size_t>(k)];
        // From here on the field holds the part number; the cast to an index in the second pass
        // cuts the added 0.1 off again.
        record.coordinate = static_cast<float>(k) + 0.1f;
    }
    // Back to file order, so that records[done + i] belongs to the i-th record of the chunk being
    // copied.
    std::sort(records.begin(), records.end(), [](const CoordIdx& a, const CoordIdx& b) { return a.index < b.index; });

    std::array<CFile, kPartCount> parts;
    bool ok = true;
    // The counts have to be complete by now, since each part file begins with its own.
    for (int k = 0; k < kPartCount; ++k)
        ok = ok && parts[static_cast<size_t>(k)].Open(Written("merge", k), CFile::modeCreate | CFile::modeWrite |
                                                                                 CFile::typeBinary) &&
             parts[static_cast<size_t>(k)].WriteValue(counts[static_cast<size_t>(k)]);
    psc::CReader reader;
    ok = ok && reader.Open(mergePath) && reader.Count() == n;
    std::array<std::vector<unsigned char>, kPartCount> out;
    for (size_t done = 0; ok && done < n;) {
        const size_t m = std::min(kChunk, n - done);
        if (!reader.Next(m, buffer)) {
            ok = false;
            break;
        }
        for (auto& o : out)
            o.clear();
        for (size_t i = 0; i < m; ++i) {
            auto& o = out[static_cast<size_t>(records[done + i].coordinate)];
            o.insert(o.end(), &buffer[i * kRecordBytes], &buffer[(i + 1) * kRecordBytes]);
        }
        for (int k = 0; ok && k < kPartCount; ++k)
            ok = out[static_cast<size_t>(k)].empty() ||
                 parts[static_cast<size_t>(k)].Write(out[static_cast<size_t>(k)].data(), out[static_cast<size_t>(k)].size());
        done += m;
    }
    for (CFile& part : parts)
        part.Close();
    if (!ok)
        return -1;
    m_pMonitor->LogFormat("Split %d points into %d files\n", static_cast<int>(n), kPartCount);
    return kPartCount;
}

int CPlenk_MainOOC::MergeNearPoints(CObjPtCloud* source, CObjPtCloud* destination, float r, float h)
{
    if (source->GetNumPoints() > 0)
        CPlenk_Tools().DoMergeScansEx({source}, destination, r, h);
    destination->CalcBoundingBox();
    return 0;
}

int CPlenk_MainOOC::MergePart(int part, float r)
{
    CObjPtCloud work, merged;
    if (ReadPsc(PscPath(m_WorkFolder, "merge", part), &work) != 0)
        return -1;
    MergeNearPoints(&work, &merged, r, 3.0f * r);
    m_pMonitor->LogFormat("Merged cloud contains %d points\n", merged.GetNumPoints());
    return WritePsc(Written("part", part), &merged);
}

int CPlenk_MainOOC::ProcessParts(int smoothing)
{
    CObjPtCloud a, b;
    for (int k = 0; k < kPartCount; ++k)
        if (AppendPsc(PscPath(m_WorkFolder, "part", k), &a) != 0)
            return -1;
    a.CalcBoundingBox();
    // Filtering, sampling and smoothing as the in-memory pipeline does them.
    if (CPlenk_Main().FinishMergedCloud(&a, &b, smoothing) != 0)
        return -1;
    a.Clear();
    a.m_Points.shrink_to_fit();
    // The path does not go through Written, so no DeleteFiles pattern can reach the result.
    return WritePsc(PscPath(ScanFolder(), "fincloud"), &b);
}

int CPlenk_MainOOC::ExecuteMatching(const std::vector<CObjPtCloud*>& scans, float r, int smoothing, int& quality)
{
    m_pMonitor->Log("*** ExecuteMatching ***\n");
    m_pMonitor->LogFormat("Real MergeRadius: %.5f\niSmoothing: %d\n", r, smoothing);
    // Written as a negation so that a NaN radius is refused as well.
    if (!(r > 0.0f))
        return -1;
    auto transforms = std::make_unique<float[]>(12 * scans.size());
    std::vector<CoordIdx> records;

    int timer = m_pMonitor->StartTimer();
    Status("Matching scans...");
    const std::vector<CQNLObject*> objects(scans.begin(), scans.end());
    if (CPlenk_Matching().Match(objects, 10.0f, 200, 4, 5, true, transforms.get(), quality) < 0)
        return -1;
    // The work folder is made only once the matching has succeeded, so a failed matching leaves
    // none behind.
    if (!MakeWorkFolder() || WriteMergeFile(scans, transforms.get()) != 0)
        return -1;
    transforms.reset();
    m_pMonitor->LogElapsed(timer, "Matching");

    timer = m_pMonitor->StartTimer();
    m_pMonitor->Log("\n*** Merging:\n");
    Status("Merging scans...");
    const int count = SplitMergeFile(records);
    // The sort keys take 8 bytes per point and are freed before the part merges load their clouds.
    records.clear();
    records.shrink_to_fit();
    // Deleted before the count is looked at, so the merge file goes even when the split failed.
    DeleteFiles("merge.psc");
    if (count < 1)
        return -1;
    m_pMonitor->LogElapsed(timer, "Merging");

    timer = m_pMonitor->StartTimer();
    m_pMonitor->Log("\n*** Merging:\n");
    Status("Merging scans...");
    for (int k = 0; k < count; ++k)
        if (MergePart(k, r) != 0)
            return -1;
    // The split files are kept until every part is merged; an early return above leaves them and
    // the folder in place.
    DeleteFiles("merge*.psc");
    if (ProcessParts(smoothing) != 0)
        return -1;
    DeleteFiles("part*.psc");
    m_pMonitor->LogElapsed(timer, "Processing");
    std::error_code ec;
    // Removes the folder only if it is empty; an error lands in ec and does not turn the finished
    // run into a failure.
    std::filesystem::remove(m_WorkFolder, ec);
    return count;
}
