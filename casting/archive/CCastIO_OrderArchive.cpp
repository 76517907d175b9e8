// The order archive "%lu.zvc" and the autosave "autosave.tmp": the whole document and the order
// record in a password-protected zip archive, written through a temporary file and read all or
// nothing.
#include "casting/archive/CCastIO.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <set>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "casting/archive/CCastOrderContents.h"
#include "casting/orders/CCastOrderDialogs.h"
#include "casting/orders/QnlOrderTexts.h"
#include "core/model/CQNLDataStructure.h"
#include "core/services/CQNLMonitor.h"
#include "core/model/CQNLObject.h"
#include "objects/CObjTriMesh.h"
#include "objects/QnlFiniteObject.h"
#include "platform/CFile.h"
#include "platform/CQNLStringTable.h"
#include "platform/CQNLUserInterface.h"
#include "platform/CQNLZipArchive.h"
#include "platform/StrFormat.h"

namespace {
bool StartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

std::string FormatLocalTime(std::time_t t, const char* format)
{
    std::tm local{};
    char text[128];
    if (!localtime_r(&t, &local) || std::strftime(text, sizeof(text), format, &local) == 0)
        return {};
    return text;
}
} // namespace

std::string CCastIO::AutosavePath() const
{
    return OrderFolderPath("autosave.tmp");
}

bool CCastIO::AutosaveExists() const
{
    const std::string path = AutosavePath();
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

void CCastIO::StampSaveTime(const std::string& timeFormat)
{
    if (!m_pDoc)
        return;
    const std::time_t now = std::time(nullptr);
    m_pDoc->m_Order.m_SaveDate = FormatLocalTime(now, "%A, %B %d, %Y");
    m_pDoc->m_Order.m_SaveTime = StrFormat(timeFormat.c_str(), FormatLocalTime(now, "%H:%M").c_str());
}

std::string CCastIO::SaveFailureMessage(int text) const
{
    return m_Refusal.empty() ? QnlLoadString(text) : QnlLoadString(text) + "\n" + m_Refusal;
}

bool CCastIO::ObjectEntryReadsBack(std::vector<unsigned char>& buffer, const CQNLObject* object, int index)
{
    const char* why = nullptr;
    if (!QnlHasFiniteCoordinates(*object)) {
        why = "holds coordinates that are not numbers (NaN or infinite)";
    } else if (buffer.empty() || buffer.size() > kMaxOrderObjectBytes) {
        why = "is larger than an order's object may be (1 GiB)";
    } else {
        CMemFile entry(std::move(buffer));
        std::vector<CReadObject> read;
        const bool ok = ReadObjectEntry(entry, 37, read);
        for (CReadObject& r : read)
            delete r.object;
        buffer = entry.ReleaseBytes();
        if (!ok)
            why = "would not be read back (its counts or its record disagree)";
    }
    if (!why)
        return true;
    m_Refusal = StrFormat("Object %d \"%s\" %s: nothing was saved.", index, object->GetName().c_str(), why);
    if (m_pMonitor)
        m_pMonitor->LogFormat("Order archive: %s\n", m_Refusal.c_str());
    return false;
}

bool CCastIO::ArchiveWithinReaderBounds(const std::string& path)
{
    CQNLZipReader zip;
    if (!zip.Open(path, OrderArchivePassword())) {
        m_Refusal = "The written archive could not be opened again: nothing was saved.";
        return false;
    }
    const std::vector<CQNLZipReader::Entry>& entries = zip.Entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string name = QnlOrderTexts::Lower(entries[i].name);
        const bool info = name == "info" || name == "info2";
        if (StartsWith(name, "ofn: ") || zip.WithinBounds(i, info ? kMaxOrderInfoBytes : kMaxOrderObjectBytes))
            continue;
        m_Refusal = StrFormat("Entry \"%s\" would be taken for a damaged one when read (%llu bytes, %llu stored): "
                              "nothing was saved.",
                              entries[i].name.c_str(), static_cast<unsigned long long>(entries[i].size),
                              static_cast<unsigned long long>(entries[i].stored));
        return false;
    }
    return true;
}

bool CCastIO::WriteArchive(const std::string& path, bool autosave)
{
    m_Refusal.clear();
    if (path.empty() || !m_pDoc)
        return false;
    const std::string temporary = TemporaryPath(path);
    CQNLZipWriter zip;
    std::error_code ignored;
    if (!zip.Create(temporary, OrderArchivePassword())) {
        std::filesystem::remove(temporary, ignored);
        return false;
    }
    const OrderRecord& order = m_pDoc->m_Order;
    std::vector<unsigned char> buffer;
    bool ok = true;
    int index = 0;
    for (CQNLObject* o = m_pDoc->m_Objects.GetFirst(); ok && o; o = o->GetNext(), ++index) {
        BuildObjectEntry(buffer, o);
        ok = ObjectEntryReadsBack(buffer, o, index) &&
             zip.AddEntry(StrFormat("37Object%d", index), buffer.data(), buffer.size());
        if (!ok && m_Refusal.empty() && m_pMonitor)
            m_pMonitor->LogFormat("Order archive: object %d (%s) could not be written\n", index,
                                  o->GetName().c_str());
    }
    if (ok) {
        BuildInfoRecord(buffer, order, index); // every object's entry was written
        ok = zip.AddEntry("Info", buffer.data(), buffer.size());
    }
    if (ok) {
        BuildInfo2Record(buffer, order.m_Dentist, order.m_Comment);
        ok = zip.AddEntry("Info2", buffer.data(), buffer.size());
    }
    if (ok && autosave) {
        const unsigned char marker = 1;
        ok = zip.AddEntry("Ofn: " + order.m_ArchiveFileName, &marker, 1);
    }
    ok = zip.Close() && ok && ArchiveWithinReaderBounds(temporary);
    if (!ok) {
        std::filesystem::remove(temporary, ignored);
        return false;
    }
    return ReplaceWithTemporary(path);
}

int CCastIO::SaveOrder()
{
    m_Refusal.clear();
    if (!m_pDoc || !m_pApp || m_pApp->m_ArchivePath.empty())
        return -1;
    OrderRecord& order = m_pDoc->m_Order;
    // An order without a name of its own (never saved, or a name that would write into one of
    // the folder's own files) is saved under a new name.
    const bool firstSave = !IsOrderFileName(order.m_ArchiveFileName);
    if (!firstSave && !MayReplaceArchive(OrderFolderPath(order.m_ArchiveFileName)))
        return kSaveDeclined;
    BeginBusy(191);
    if (firstSave) {
        // Named after the current time; a name another order already took in the same second
        // moves on to the next free number instead of overwriting that order.
        unsigned long stamp = static_cast<unsigned long>(std::time(nullptr));
        std::error_code error;
        while (std::filesystem::exists(OrderFolderPath(StrFormat("%lu.zvc", stamp)), error))
            ++stamp;
        order.m_ArchiveFileName = StrFormat("%lu.zvc", stamp);
    }
    StampSaveTime(QnlLoadString(260));
    if (!WriteArchive(OrderFolderPath(order.m_ArchiveFileName), false)) {
        EndBusy();
        return -1;
    }
    order.m_ArchiveSeen = StampOf(OrderFolderPath(order.m_ArchiveFileName));
    int result = -1;
    if (!firstSave) {
        result = UpdateOrderIndex();
        // An order that never entered the index (its first index step failed) enters it now.
        std::vector<OrderRecord> records;
        if (result < 0 && ReadOrderIndex(OrderIndexPath(), records) < 0)
            result = AppendIndexRecord();
    } else {
        result = AppendIndexRecord();
    }
    EndBusy();
    if (result < 0) {
        // The order itself is in its archive; only its line in the index is missing or old, and
        // the next start lists the archive again. Saying "Error saving changes!" would make the
        // user believe the work is lost.
        m_Refusal = StrFormat("The order was saved as %s, but the order index could not be written: the order "
                              "is listed again when the program starts next time.",
                              order.m_ArchiveFileName.c_str());
        if (m_pMonitor)
            m_pMonitor->LogFormat("Order archive: %s\n", m_Refusal.c_str());
        return kSavedWithoutIndex;
    }
    return result;
}

int CCastIO::AutosaveOrder()
{
    if (!m_pDoc)
        return -1;
    BeginBusy(222);
    StampSaveTime("%s Uhr");
    const bool ok = WriteArchive(AutosavePath(), true);
    EndBusy();
    return ok ? 0 : -1;
}

bool CCastIO::RefuseArchive(const std::string& path, const std::string& why)
{
    m_ArchiveFault = StrFormat("The order archive \"%s\" %s.", std::filesystem::path(path).filename().string().c_str(),
                               why.c_str());
    if (m_pMonitor)
        m_pMonitor->LogFormat("Order archive %s: %s\n", path.c_str(), m_ArchiveFault.c_str());
    return false;
}

std::string CCastIO::ArchiveMissing(const std::string& path, const CCastOrderContents& contents) const
{
    // The order index's record of an archive of the order folder says what the order held too.
    std::vector<OrderRecord> records;
    const OrderRecord* indexRecord = nullptr;
    const std::filesystem::path file(path);
    std::error_code error;
    if (m_pApp && !m_pApp->m_ArchivePath.empty() && file.has_parent_path() &&
        std::filesystem::equivalent(file.parent_path(), m_pApp->m_ArchivePath, error)) {
        ReadOrderIndex(OrderIndexPath(), records);
        for (const OrderRecord& r : records)
            if (r.m_ArchiveFileName == file.filename().string())
                indexRecord = &r;
    }
    return contents.Missing(indexRecord);
}

int CCastIO::OpenOrderArchive(const std::string& path, std::string& archiveName, bool autosave)
{
    m_ArchiveFault.clear();
    if (!m_pDoc)
        return -1;
    CQNLZipReader zip;
    if (!zip.Open(path, OrderArchivePassword())) {
        RefuseArchive(path, "cannot be opened: the archive " + zip.Error());
        return -1;
    }
    OrderRecord order = m_pDoc->m_Order;
    std::vector<CReadObject> objects;
    CCastOrderContents contents;
    if (autosave)
        contents.RequireArchiveName();
    std::string ofn;
    bool ok = true;
    std::vector<unsigned char> bytes;
    const std::vector<CQNLZipReader::Entry>& entries = zip.Entries();
    for (size_t i = 0; ok && i < entries.size(); ++i) {
        const std::string name = QnlOrderTexts::Lower(entries[i].name);
        int kind = 0; // -1 "info", -2 "info2", else the object layout 1, 35 or 37; 0 not read
        if (name == "info")
            kind = -1;
        else if (name == "info2")
            kind = -2;
        else if (StartsWith(name, "object"))
            kind = 1;
        else if (StartsWith(name, "35object"))
            kind = 35;
        else if (StartsWith(name, "37object"))
            kind = 37;
        else if (StartsWith(name, "ofn: ") && name.size() > 5)
            ofn = name.substr(5);
        contents.AddEntry(name);
        if (kind == 0)
            continue;
        const uint64_t bound = kind < 0 ? kMaxOrderInfoBytes : kMaxOrderObjectBytes;
        if (!zip.Extract(i, bytes, bound) || bytes.empty()) {
            ok = RefuseArchive(path, StrFormat(zip.WithinBounds(i, bound)
                                                   ? "holds a damaged entry \"%s\" (it cannot be extracted)"
                                                   : "holds an entry \"%s\" larger than such an entry may be",
                                               entries[i].name.c_str()));
            break;
        }
        CMemFile entry(std::move(bytes));
        if (kind == -1) {
            int statedObjects = kObjectsNotStated;
            ok = ReadInfoEntry(entry, order, &statedObjects);
            contents.SetInfo(statedObjects);
        } else if (kind == -2) {
            ok = ReadInfo2Entry(entry, order);
            contents.SetInfo2();
        } else {
            ok = ReadObjectEntry(entry, kind, objects);
        }
        if (!ok)
            RefuseArchive(path, StrFormat("holds a damaged entry \"%s\"", entries[i].name.c_str()));
    }
    zip.Close();
    // Only an archive with every record and object it names is the order that was saved.
    if (ok) {
        const std::string missing = ArchiveMissing(path, contents);
        if (!missing.empty())
            ok = RefuseArchive(path, "is not whole: " + missing + "; it is not opened, so that no save replaces the "
                                     "order by less");
    }
    if (!ok) {
        for (CReadObject& read : objects)
            delete read.object;
        return -1;
    }

    // Every entry was read: now the document takes the objects and the order record.
    std::set<int> usedIds;
    for (CQNLObject* o = m_pDoc->m_Objects.GetFirst(); o; o = o->GetNext())
        usedIds.insert(o->GetId());
    for (CReadObject& read : objects) {
        m_pDoc->AddObject(nullptr, read.object, 0);
        read.object->SetVisible(read.storedVisible);
        read.object->SetColorIndex(read.storedColorIndex);
        // A stored id that another object already has would make two objects one; one beyond
        // the bound would run the id counter out of its range.
        if (read.keepStoredId && read.storedId > 0 && CQNLDataStructure::IsStorableId(read.storedId) &&
            usedIds.count(read.storedId) == 0)
            read.object->SetId(read.storedId);
        usedIds.insert(read.object->GetId());
    }
    m_pDoc->m_Objects.RecalcNextId();
    order.m_ArchiveFileName = m_pDoc->m_Order.m_ArchiveFileName;
    m_pDoc->m_Order = order;
    if (!ofn.empty()) {
        if (IsOrderFileName(ofn))
            archiveName = ofn;
        else if (m_pMonitor)
            m_pMonitor->LogFormat("Order archive %s: archive name %s ignored\n", path.c_str(), ofn.c_str());
    }
    return 0;
}

int CCastIO::LoadAutosave(const std::string& path)
{
    if (!m_pDoc)
        return -1;
    BeginBusy(193);
    std::string archiveName;
    const int result = OpenOrderArchive(path.empty() ? AutosavePath() : path, archiveName, true);
    EndBusy();
    if (result < 0) {
        DiscardDocument();
        return -1;
    }
    m_pDoc->UpdateAllViews(0);
    m_pDoc->m_Order.m_ArchiveFileName = archiveName;
    // The order's own archive was not read: a save over it first looks at what it holds.
    m_pDoc->m_Order.m_ArchiveSeen = {};
    // The recovered state is not in the order's archive yet: it stays marked as unsaved, so
    // that closing the program asks to save it before the autosave file is removed.
    m_pDoc->m_bOrderModified = true;
    return 0;
}

std::string CCastIO::GetAutosavePrompt() const
{
    return AutosavePromptFor(AutosavePath());
}

std::string CCastIO::AutosavePromptFor(const std::string& path)
{
    std::string prompt = QnlLoadString(225);
    std::error_code error;
    const auto written = std::filesystem::last_write_time(path, error);
    if (!error) {
        const auto system = std::chrono::file_clock::to_sys(written);
        const std::time_t t = std::chrono::system_clock::to_time_t(
            std::chrono::time_point_cast<std::chrono::system_clock::duration>(system));
        prompt += FormatLocalTime(t, ", created on %x, %X");
    }
    return prompt + ".\n" + QnlLoadString(224);
}

int CCastIO::OpenOrderFile(const std::string& archiveFileName)
{
    if (!m_pDoc)
        return -1;
    const std::string path = IsOrderFileName(archiveFileName) ? OrderFolderPath(archiveFileName) : std::string();
    int result = -1;
    OrderRecord::ArchiveStamp read;
    if (!path.empty()) {
        BeginBusy(193);
        std::string ignored;
        read = StampOf(path);
        result = OpenOrderArchive(path, ignored);
        // Changed while it was read: what was read is not known to be what the file holds.
        if (!(StampOf(path) == read))
            read = {};
        EndBusy();
    }
    if (result < 0) {
        DiscardDocument();
        AfxMessageBox(m_ArchiveFault.empty() ? QnlLoadString(192) : QnlLoadString(192) + "\n" + m_ArchiveFault);
        return -1;
    }
    // The finished model's display list is built anew in its display mode at its next draw.
    if (auto* fixed = dynamic_cast<CObjTriMesh*>(m_pDoc->m_Objects.FindByName("FixedModel")))
        fixed->InvalidateDisplayList();
    m_pDoc->UpdateAllViews(0);
    m_pDoc->m_bOrderModified = false;
    m_pDoc->m_Order.m_ArchiveFileName = archiveFileName;
    m_pDoc->m_Order.m_ArchiveSeen = read;
    return 0;
}

void CCastIO::OpenOrder()
{
    std::string archiveFileName;
    const auto& choose = QnlCastOrderDialogs().m_ChooseOrder;
    if (choose && choose(archiveFileName))
        OpenOrderFile(archiveFileName);
}
