// What an interrupted save leaves behind in the order folder: an order archive without its
// index record (the program ended between the archive and the index) is offered back through a
// record read from the archive itself, and temporary files are removed at the next start.
#include "casting/archive/CCastIO.h"
#include "casting/archive/CCastOrderContents.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>

#include "app/program/CQNLApp.h"
#include "casting/orders/QnlOrderTexts.h"
#include "core/services/CQNLMonitor.h"
#include "platform/CFile.h"
#include "platform/CQNLZipArchive.h"

namespace {

// Whether the name ends with the suffix, letter case not regarded (the suffix in lower case).
bool EndsWithNoCase(const std::string& name, const char* suffix)
{
    const std::string lower = QnlOrderTexts::Lower(name);
    const size_t n = std::char_traits<char>::length(suffix);
    return lower.size() >= n && lower.compare(lower.size() - n, n, suffix) == 0;
}

// "<digits>.zvc", the names the first save gives.
bool IsSavedOrderName(const std::string& name)
{
    return name.size() > 4 && EndsWithNoCase(name, ".zvc") &&
           std::all_of(name.begin(), name.end() - 4, [](unsigned char c) { return std::isdigit(c) != 0; });
}

// The files of the folder (names only); empty when it cannot be listed.
std::vector<std::string> FilesOf(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file(error))
            names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

bool CCastIO::IsBookkeepingName(const std::string& name)
{
    const std::string lower = QnlOrderTexts::Lower(name);
    return lower == "autosave.tmp" || lower == "index.tlb" || EndsWithNoCase(lower, ".part");
}

int CCastIO::RecoverUnindexedOrders()
{
    if (!m_pApp || m_pApp->m_ArchivePath.empty())
        return 0;
    std::vector<OrderRecord> records;
    ReadOrderIndex(OrderIndexPath(), records);
    std::set<std::string> indexed;
    for (const OrderRecord& r : records)
        indexed.insert(QnlOrderTexts::Lower(r.m_ArchiveFileName));
    int added = 0;
    for (const std::string& name : FilesOf(m_pApp->m_ArchivePath)) {
        if (!IsSavedOrderName(name) || indexed.count(QnlOrderTexts::Lower(name)))
            continue;
        OrderRecord order;
        if (!ReadOrderRecord(OrderFolderPath(name), order))
            continue;
        order.m_ArchiveFileName = name;
        records.push_back(std::move(order));
        ++added;
        if (m_pMonitor)
            m_pMonitor->LogFormat("Order archive %s was missing from the order index and is listed again\n",
                                  name.c_str());
    }
    if (added == 0)
        return 0;
    return WriteOrderIndex(records) ? added : -1;
}

bool CCastIO::ReadOrderRecord(const std::string& path, OrderRecord& order, int* objectEntries) const
{
    CQNLZipReader zip;
    if (!zip.Open(path, OrderArchivePassword()))
        return false;
    bool info = false;
    std::vector<unsigned char> bytes;
    CCastOrderContents contents;
    for (size_t i = 0; i < zip.Entries().size(); ++i) {
        const std::string name = QnlOrderTexts::Lower(zip.Entries()[i].name);
        contents.AddEntry(name);
        if (name != "info" && name != "info2")
            continue;
        if (!zip.Extract(i, bytes, kMaxOrderInfoBytes))
            return false;
        CMemFile entry(std::move(bytes));
        if (name == "info" ? !ReadInfoEntry(entry, order) : !ReadInfo2Entry(entry, order))
            return false;
        info = info || name == "info";
    }
    if (objectEntries)
        *objectEntries = contents.ObjectEntries();
    return info;
}

void CCastIO::RemoveLeftoverParts(const std::string& orderFolder)
{
    if (orderFolder.empty())
        return;
    for (const std::string& name : FilesOf(orderFolder)) {
        if (!EndsWithNoCase(name, ".part"))
            continue;
        std::error_code ignored;
        std::filesystem::remove(std::filesystem::path(orderFolder) / name, ignored);
        CQNLMonitor::GetInstance()->LogFormat("Temporary file %s of an interrupted save removed\n", name.c_str());
    }
}
