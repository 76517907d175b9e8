// The order index "Index.tlb": one record per saved order, in the current format (marker 1893,
// nine texts and the state per record) or the older one (no marker, seven texts).
#include "casting/archive/CCastIO.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "casting/archive/CCastIORecord.h"
#include "core/services/CQNLMonitor.h"

using namespace QnlCastIO;

namespace {
constexpr int32_t kIndexMarker = 1893;

// Reads the whole file; false when it cannot be opened.
bool ReadWholeFile(const std::string& path, std::vector<unsigned char>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Reads index records from the bytes starting at offset: `texts` lengths, the state, then the
// texts. A record whose head or texts run past the end (or whose length is negative) ends the
// reading, and it is dropped with everything after it.
void ParseIndexRecords(const std::vector<unsigned char>& bytes, size_t offset, int texts,
                       std::vector<OrderRecord>& records)
{
    for (;;) {
        int32_t head[10];
        const size_t headBytes = 4u * static_cast<size_t>(texts + 1);
        if (bytes.size() - offset < headBytes)
            return;
        std::memcpy(head, bytes.data() + offset, headBytes);
        size_t pos = offset + headBytes;
        std::string values[9];
        for (int i = 0; i < texts; ++i) {
            if (head[i] < 0 || static_cast<uint64_t>(head[i]) > bytes.size() - pos)
                return;
            values[i].assign(reinterpret_cast<const char*>(bytes.data() + pos), static_cast<size_t>(head[i]));
            pos += static_cast<size_t>(head[i]);
        }
        OrderRecord record;
        record.m_JobId = values[0];
        record.m_Patient = values[1];
        record.m_CreationDate = values[2];
        record.m_Technician = values[3];
        record.m_SaveDate = values[4];
        record.m_SaveTime = values[5];
        record.m_ArchiveFileName = values[6];
        record.m_Dentist = values[7];
        record.m_Comment = values[8];
        record.m_nState = head[texts];
        // A record that names one of the folder's own files (the autosave, the index, a
        // temporary file) is no order: opening or saving it would work on that file.
        if (!CCastIO::IsBookkeepingName(record.m_ArchiveFileName))
            records.push_back(std::move(record));
        offset = pos;
    }
}

} // namespace

std::string CCastIO::OrderIndexPath() const
{
    return OrderFolderPath("Index.tlb");
}

int CCastIO::ReadOrderIndex(const std::string& indexPath, std::vector<OrderRecord>& records) const
{
    std::vector<unsigned char> bytes;
    if (!ReadWholeFile(indexPath, bytes) || bytes.size() < 4)
        return -1;
    const size_t first = records.size();
    ParseIndexRecords(bytes, 4, 9, records);
    const std::string current = m_pDoc ? m_pDoc->m_Order.m_ArchiveFileName : std::string();
    int found = -1;
    for (size_t i = first; i < records.size(); ++i)
        if (records[i].m_ArchiveFileName == current)
            found = static_cast<int>(i - first);
    return found;
}

void CCastIO::ReadOrderIndexOld(const std::string& indexPath, std::vector<OrderRecord>& records) const
{
    std::vector<unsigned char> bytes;
    if (ReadWholeFile(indexPath, bytes))
        ParseIndexRecords(bytes, 0, 7, records);
}

void CCastIO::BuildIndexRecord(std::vector<unsigned char>& buffer, const OrderRecord& order)
{
    buffer.clear();
    PutTextRecord(buffer,
                  {&order.m_JobId, &order.m_Patient, &order.m_CreationDate, &order.m_Technician, &order.m_SaveDate,
                   &order.m_SaveTime, &order.m_ArchiveFileName, &order.m_Dentist, &order.m_Comment},
                  order.m_nState);
}

bool CCastIO::WriteOrderIndex(const std::vector<OrderRecord>& records) const
{
    const std::string path = OrderIndexPath();
    if (path.empty())
        return false;
    std::vector<unsigned char> bytes;
    PutInt(bytes, kIndexMarker);
    std::vector<unsigned char> record;
    for (const OrderRecord& r : records) {
        BuildIndexRecord(record, r);
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    const std::string temporary = TemporaryPath(path);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            out.close();
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
    }
    return ReplaceWithTemporary(path);
}

int CCastIO::AppendIndexRecord()
{
    if (!m_pDoc)
        return -1;
    // The whole index is written anew with the record added, so that a record torn by an
    // earlier crash cannot hide the records appended after it.
    CheckOrderIndex();
    std::vector<OrderRecord> records;
    ReadOrderIndex(OrderIndexPath(), records);
    records.push_back(m_pDoc->m_Order);
    return WriteOrderIndex(records) ? 0 : -1;
}

int CCastIO::UpdateOrderIndex()
{
    if (!m_pDoc)
        return -1;
    std::vector<OrderRecord> records;
    const int found = ReadOrderIndex(OrderIndexPath(), records);
    if (found < 0)
        return -1;
    records[static_cast<size_t>(found)] = m_pDoc->m_Order;
    return WriteOrderIndex(records) ? 0 : -1;
}

void CCastIO::CheckOrderIndex()
{
    const std::string path = OrderIndexPath();
    std::vector<unsigned char> bytes;
    if (path.empty() || !ReadWholeFile(path, bytes))
        return;
    int32_t first = 0;
    if (bytes.size() >= 4)
        std::memcpy(&first, bytes.data(), 4);
    if (first == kIndexMarker)
        return;
    std::vector<OrderRecord> records;
    ReadOrderIndexOld(path, records);
    if (!WriteOrderIndex(records) && m_pMonitor)
        m_pMonitor->LogFormat("Order index %s could not be converted\n", path.c_str());
}

void CCastIO::DeleteOrder(const std::string& archiveFileName)
{
    if (!IsOrderFileName(archiveFileName))
        return;
    std::vector<OrderRecord> records;
    ReadOrderIndex(OrderIndexPath(), records);
    size_t found = records.size();
    for (size_t i = 0; i < records.size() && found == records.size(); ++i)
        if (records[i].m_ArchiveFileName == archiveFileName)
            found = i;
    if (found == records.size())
        return;
    std::error_code ignored;
    std::filesystem::remove(OrderFolderPath(archiveFileName), ignored);
    if (found + 1 != records.size())
        records[found] = records.back();
    records.pop_back();
    WriteOrderIndex(records);
}
