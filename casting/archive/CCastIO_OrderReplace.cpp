// Replacing an order's archive and its index record: a save never writes less than they hold
// without the technician's word, unless this session read or wrote the archive as it is (then
// every difference is the technician's own editing of the order).
#include "casting/archive/CCastIO.h"

#include <filesystem>
#include <vector>

#include "app/document/CQNLDoc.h"
#include "casting/archive/CCastOrderContents.h"
#include "core/services/CQNLMonitor.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"

// Both the size and the write time must be readable. If either query fails, a default stamp goes
// back instead of a half-filled one, and known is set only on full success.
OrderRecord::ArchiveStamp CCastIO::StampOf(const std::string& path)
{
    OrderRecord::ArchiveStamp stamp;
    std::error_code sizeError, timeError;
    stamp.size = std::filesystem::file_size(path, sizeError);
    const auto time = std::filesystem::last_write_time(path, timeError);
    if (sizeError || timeError)
        return {};
    stamp.writeTime = static_cast<int64_t>(time.time_since_epoch().count());
    stamp.known = true;
    return stamp;
}

// Returns the losses as one sentence part, or an empty string when a save would drop nothing. The
// index record is looked up by the document's own archive name, so path must be that same archive,
// and m_pDoc must be set.
std::string CCastIO::WhatSaveWouldLose(const std::string& path) const
{
    const OrderRecord& order = m_pDoc->m_Order;
    OrderRecord archived;
    int archivedObjects = 0;
    // A failed read can leave some fields filled, so the record is reset and the index supplies
    // the texts. The object count survives when only "Info" is absent, because ReadOrderRecord
    // sets it before reporting that.
    if (!ReadOrderRecord(path, archived, &archivedObjects))
        archived = OrderRecord();
    std::vector<OrderRecord> records;
    const int found = ReadOrderIndex(OrderIndexPath(), records);
    const OrderRecord indexed = found >= 0 ? records[static_cast<size_t>(found)] : OrderRecord();

    std::vector<std::string> lost;
    const int objects = m_pDoc->m_Objects.GetCount();
    // Only the counts are compared: 5 archived objects against 3 in the document give "2 of the 5
    // objects it holds".
    if (archivedObjects > objects)
        lost.push_back(StrFormat("%d of the %d objects it holds", archivedObjects - objects, archivedObjects));
    const struct {
        const char* what;
        std::string OrderRecord::*text;
    } texts[] = {{"Job-ID", &OrderRecord::m_JobId},           {"patient", &OrderRecord::m_Patient},
                 {"creation date", &OrderRecord::m_CreationDate}, {"dentist", &OrderRecord::m_Dentist},
                 {"technician", &OrderRecord::m_Technician},  {"comment", &OrderRecord::m_Comment}};
    for (const auto& t : texts) {
        // The archive's text wins and the index fills in where it is empty. A text counts as lost
        // only when the order's own is empty; a changed text is not reported.
        const std::string& held = (archived.*t.text).empty() ? indexed.*t.text : archived.*t.text;
        if ((order.*t.text).empty() && !held.empty())
            lost.push_back(StrFormat("the %s \"%s\"", t.what, held.c_str()));
    }
    return CCastOrderContents::Listed(lost);
}

bool CCastIO::MayReplaceArchive(const std::string& path)
{
    const OrderRecord& order = m_pDoc->m_Order;
    // With a matching stamp neither the archive nor the index is read. Testing known first keeps
    // an unset stamp from passing as a match.
    if (order.m_ArchiveSeen.known && StampOf(path) == order.m_ArchiveSeen)
        return true;
    const std::string lost = WhatSaveWouldLose(path);
    if (lost.empty())
        return true;
    const std::string name = order.m_ArchiveFileName;
    const std::string question = StrFormat(
        "The order archive \"%s\" and its index record hold more than this order: saving replaces them and loses "
        "%s.\nSave anyway?",
        name.c_str(), lost.c_str());
    const bool yes = AfxMessageBox(question, MB_YESNO | MB_ICONWARNING) == IDYES;
    if (!yes)
        m_Refusal = StrFormat("Nothing was saved: the order archive \"%s\" and its index record keep %s.",
                              name.c_str(), lost.c_str());
    if (m_pMonitor)
        m_pMonitor->LogFormat("Order archive %s: a save would lose %s; the technician %s\n", name.c_str(), lost.c_str(),
                              yes ? "saved anyway" : "kept the archive");
    return yes;
}
