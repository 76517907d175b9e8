#pragma once
// The order archive service: the order index "Index.tlb" of the order folder, the
// password-protected order archives "%lu.zvc" and the autosave copy "autosave.tmp"; also the
// library archive "SurfData.bin" of prepared parts and the scan and geometry import. A function
// class: a caller constructs it on its stack, calls one operation and destroys it; its only
// field tells why the last save refused to write. The document, the application (order folder "ArchivePath") and the active view
// come from the application context (CQNLBase).
//
// Every file is written to a temporary file beside it and renamed over the old one only when
// all of it was written, so a failed save or index update never destroys the last good copy.
// A save writes nothing that its own reader would refuse: every entry is read back by the
// entry readers, and the written archive's directory checked against the reader's bounds,
// before the archive replaces the old one.
// Reading an archive is all or nothing: the document changes only when every entry was read.
// File names taken from an archive or from the index must name a file inside the order folder.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/document/OrderRecord.h"
#include "core/model/CQNLBase.h"

class CMemFile;
class CObjPtCloud;
class CCastOrderContents;
class CObjTriMesh;
class CQNLObject;
class CQNLZipReader;
class CQNLZipWriter;

class CCastIO : public CQNLBase {
public:
    CCastIO() = default;
    ~CCastIO() override = default;

    // Default of the order-archive password (the setting "OrderArchivePassword" in "Settings").
    static constexpr const char* kDefaultOrderPassword = "Kp8vQ2#wNm5tRx7LbYc4J";
    // The order-archive password: the setting, or the default when it is missing or empty.
    static std::string OrderArchivePassword();
    // True when the name is one plain file name (no folder part, not "." or "..", no
    // separator of either platform), so that folder / name stays inside the folder.
    static bool IsPlainFileName(const std::string& name);
    // True for the names of the order folder's own files: "autosave.tmp", "Index.tlb" and the
    // temporary files "*.part" (letter case not regarded). No order is read from or saved to
    // such a name.
    static bool IsBookkeepingName(const std::string& name);
    // A name an order archive may have: a plain file name that is no bookkeeping name.
    static bool IsOrderFileName(const std::string& name) { return IsPlainFileName(name) && !IsBookkeepingName(name); }

    // Bounds of the entries read from archives (inflated bytes): the order record's texts, one
    // object (a scan of ten million triangles with colours needs about half of it) and one
    // library part (a tooth or a retention element, a few hundred thousand triangles at most).
    // A larger entry, or one that inflates more than the zip reader's ratio allows, is damaged.
    static constexpr uint64_t kMaxOrderInfoBytes = 1u << 20;
    static constexpr uint64_t kMaxOrderObjectBytes = 1u << 30;
    static constexpr uint64_t kMaxLibraryPartBytes = 64u << 20;

    // ---- Order index (CCastIO_OrderIndex.cpp) --------------------------------------------
    // "Index.tlb" in the order folder.
    std::string OrderIndexPath() const;
    // Appends every complete record of a current-format index to records (file order; the
    // first int32 is skipped unexamined; records naming a bookkeeping file are left out).
    // Returns the position of the last record whose archive file name equals the document's,
    // or -1 (also when the file cannot be read or is shorter than 4 bytes). A record cut short,
    // or one whose lengths run past the end of the file, ends the reading; the records before
    // it remain.
    int ReadOrderIndex(const std::string& indexPath, std::vector<OrderRecord>& records) const;
    // The same for the older format (no marker, seven texts without dentist and comment).
    void ReadOrderIndexOld(const std::string& indexPath, std::vector<OrderRecord>& records) const;
    // Replaces the buffer's content by one current-format index record of the order.
    static void BuildIndexRecord(std::vector<unsigned char>& buffer, const OrderRecord& order);
    // Appends the document's order to the index (the index gets the marker when it is new or
    // empty). 0, or -1 when the index could not be written.
    int AppendIndexRecord();
    // Rewrites the index with the last record of the document's archive file name replaced by
    // the document's order. -1 when no record has that name (file unchanged) or writing failed.
    int UpdateOrderIndex();
    // Converts an index of the older format (first int32 not 1893) to the current one with
    // empty dentist and comment; an empty file becomes the marker alone. Failures are silent.
    void CheckOrderIndex();
    // Offers back the orders that a save interrupted before their index record was written:
    // every order archive "<digits>.zvc" of the order folder that no index record names gets a
    // record from its "Info" and "Info2" entries, appended to the index (archives that cannot be
    // read are left alone). Returns the number of records added, -1 when the index could not be
    // written (CCastIO_OrderRecovery.cpp).
    int RecoverUnindexedOrders();
    // Reads only the order record ("Info" and "Info2") of an order archive, and when asked
    // counts its object entries; false when the archive cannot be opened, has no "Info" or one
    // of the two is damaged.
    bool ReadOrderRecord(const std::string& path, OrderRecord& order, int* objectEntries = nullptr) const;
    // Removes the temporary files ("*.part") that a save interrupted by a kill left in the
    // order folder; called once at start, before anything is saved.
    static void RemoveLeftoverParts(const std::string& orderFolder);
    // Deletes the archive of that name in the order folder and its first index record (the
    // last record moves into its place). Nothing happens when no record has the name or the
    // name is no order file name.
    void DeleteOrder(const std::string& archiveFileName);

    // ---- Order archive and autosave (CCastIO_OrderArchive.cpp) ---------------------------
    // Saves the document as the order's archive (named "%lu.zvc" from the current time at the
    // first save; the name stays in the order record whatever follows) and adds or updates the
    // order's index record. 0; -1 when the archive could not be written (an object that the
    // order reader would refuse is named in m_Refusal and nothing is written); or
    // kSavedWithoutIndex when the archive was written but the index was not, with m_Refusal
    // saying so (the next start lists the archive again).
    // Before it replaces an archive that this session did not write or read as it is now (an
    // order taken from the autosave, an archive another program run saved since), a save that
    // would keep fewer objects, or empty a text the archive or the order index holds, asks the
    // technician with Yes and No, naming what would be lost; No saves nothing and returns
    // kSaveDeclined with archive and index untouched.
    int SaveOrder();
    static constexpr int kSavedWithoutIndex = 1;
    static constexpr int kSaveDeclined = -2;
    // Writes the document to "autosave.tmp" in the order folder with the entry "Ofn: " and the
    // order's archive file name; the index is not touched. 0 or -1 (m_Refusal as for
    // SaveOrder).
    int AutosaveOrder();
    // Why the last SaveOrder or AutosaveOrder refused to write (the object that would not read
    // back, and what is wrong with it); empty when nothing was refused.
    std::string m_Refusal;
    // The message of a failed save: the caller's text (string 190 or 221), with the refusal on
    // the next line when there is one.
    std::string SaveFailureMessage(int text) const;
    // Reads an order or autosave archive into the document (added to what it holds) and fills
    // the order record from "Info" and "Info2"; archiveName receives the name of an "Ofn: "
    // entry (unchanged without one; a bookkeeping name is not taken). All or nothing: on -1
    // document and order are unchanged and m_ArchiveFault says why. An archive opens only with
    // every entry it names (CCastOrderContents); one without objects opens as an empty order.
    // An autosave (autosave true) must also hold its "Ofn: " entry, written last.
    int OpenOrderArchive(const std::string& path, std::string& archiveName, bool autosave = false);
    // Why the last OpenOrderArchive refused its archive (the archive's name and what is damaged
    // or missing); empty after a read.
    std::string m_ArchiveFault;
    // Loads the autosave (path, or "autosave.tmp" of the order folder when empty) as the
    // current order; on failure the document is emptied and the views reset. 0 or -1 (the
    // caller shows "Error loading data!"). The file itself is left where it is.
    int LoadAutosave(const std::string& path = std::string());
    // True when "autosave.tmp" exists in the order folder.
    bool AutosaveExists() const;
    // "autosave.tmp" in the order folder (empty when no order folder is set).
    std::string AutosavePath() const;
    // The question of the autosave offer: "Autosave file dectected", the file's time when it
    // can be read, then "Do you want to load this file?".
    std::string GetAutosavePrompt() const;
    // The same question for the autosave file at path (its date left out when unreadable).
    static std::string AutosavePromptFor(const std::string& path);
    // Opens the order archive of that name in the order folder as the current order (the
    // document is expected empty): on failure the document is emptied and "Error reading
    // order!" shown. 0 or -1.
    int OpenOrderFile(const std::string& archiveFileName);
    // Open Order after the document was emptied: the order list (CCastOrderDialogs); Cancel
    // leaves the document empty, a chosen archive is opened with OpenOrderFile.
    void OpenOrder();

    // ---- Entries (CCastIO_OrderEntries.cpp) -----------------------------------------------
    // The entry of one object: head, names, attributes, construction record, flags, geometry.
    static void BuildObjectEntry(std::vector<unsigned char>& buffer, CQNLObject* object);
    // "Info": the order's texts and state, then the number of object entries the archive holds
    // ("37Object0" up to one less than it), by which a reader knows an archive that lost some.
    // objects kObjectsNotStated leaves the number out, as the saves before it was written did.
    static void BuildInfoRecord(std::vector<unsigned char>& buffer, const OrderRecord& order, int objects);
    static constexpr int kObjectsNotStated = -1;
    static void BuildInfo2Record(std::vector<unsigned char>& buffer, const std::string& dentist,
                                 const std::string& comment);
    static void WritePointCloudGeometry(std::vector<unsigned char>& buffer, const CObjPtCloud* cloud);
    static void WriteMeshGeometry(std::vector<unsigned char>& buffer, const CObjTriMesh* mesh, bool colours);

    // An object read from an entry, not yet in the document.
    struct CReadObject {
        CQNLObject* object = nullptr; // owned until handed to the document
        bool keepStoredId = false;    // "37object" and "35object": the stored id replaces the new one
        int storedId = 0;
        int storedVisible = 1;
        int storedColorIndex = 0;
    };
    // Entry readers: fill the order or append the object; false when the entry is damaged
    // (a count or length beyond the bytes left, a vertex index out of range, trailing data
    // where none may be). layout: 1 "object", 35 "35object", 37 "37object".
    // objects (when given) receives the number of object entries "Info" states, or
    // kObjectsNotStated for an entry of an older save that ends with the texts.
    static bool ReadInfoEntry(CMemFile& entry, OrderRecord& order, int* objects = nullptr);
    static bool ReadInfo2Entry(CMemFile& entry, OrderRecord& order);
    static bool ReadObjectEntry(CMemFile& entry, int layout, std::vector<CReadObject>& objects);
    static bool ReadPointCloudGeometry(CMemFile& entry, CObjPtCloud* cloud);
    static bool ReadMeshGeometry(CMemFile& entry, CObjTriMesh* mesh, bool colours);

    // ---- Library archive and scan import (CCastIO_Library.cpp, CCastIO_Import.cpp) -----------
    // Default of the library-archive password (the setting "LibraryArchivePassword" in
    // "Settings"); 20 characters, both percent signs included.
    static constexpr const char* kDefaultLibraryPassword = "Wq5nTb8R%%2xm9HsPa6?";
    // The library-archive password: the setting, or the default when it is missing or empty.
    static std::string LibraryArchivePassword();
    // "SurfData.bin" in the program folder.
    static std::string LibraryArchivePath();
    // Fills the given empty mesh with the library part of that file name (entry names compared
    // without regard to case; the kind ".ois" or ".lit" comes from the requested name). 0, or
    // -1 with the mesh unchanged when the archive cannot be opened, no entry has the name, the
    // kind is another or the entry is damaged; m_LibraryFault then says which (empty after 0).
    int LoadLibraryPart(const std::string& fileName, CObjTriMesh* mesh);
    // What the last LoadLibraryPart of this object could not read, naming the archive's path
    // and the part (LibraryFaultText); empty when it read the part.
    std::string m_LibraryFault;
    // Why a library part cannot be had.
    enum class ELibraryFault { kNone, kArchiveMissing, kArchiveDamaged, kNoSuchPart, kPartDamaged };
    // The archive as a whole: kArchiveMissing when there is no such file, kArchiveDamaged when
    // its directory cannot be read (a copy cut short), else kNone.
    static ELibraryFault CheckLibraryArchive();
    // The sentence for the fault of the part (the archive's path and what is missing), e.g.
    // 'The library archive "/opt/casting/SurfData.bin" is missing: the library part
    // "NormSphere.ois" cannot be read.'; empty for kNone.
    static std::string LibraryFaultText(ELibraryFault fault, const std::string& part);
    // What the program says once at start about an archive that cannot be read; empty when
    // CheckLibraryArchive finds it whole.
    static std::string LibraryArchiveStartNotice();
    // Extract and decode one entry of the open archive into the mesh (vertices and triangles
    // appended, indices as stored); 0, or -1 with the mesh unchanged.
    int ReadOisPart(CQNLZipReader& archive, size_t entryIndex, uint64_t entrySize, CObjTriMesh* mesh);
    int ReadLitPart(CQNLZipReader& archive, size_t entryIndex, uint64_t entrySize, CObjTriMesh* mesh);
    // Modal scan file dialog starting in "DataPath": true with the full path and the file
    // title when a file was chosen ("DataPath" then becomes its folder), false when cancelled.
    bool SelectScanFile(const std::string& title, std::string& path, std::string& fileTitle);
    // Reads a scan (.stl, .ply, .obj) into the given empty mesh and prepares it: single vertex
    // connections and all parts but the largest removed, with fillHoles 1 every hole but the
    // largest filled, a fine scan reduced. 0 or -1 (the mesh is then the caller's to delete).
    int ImportScan(const std::string& path, CObjTriMesh* mesh, int fillHoles);
    // Why the last ImportScan failed: the reader's reason as the log has it, or the step of the
    // preparation that failed; empty after 0.
    std::string m_ImportFailure;
    // Bounds of the refinement of imported parts: edges are split down to the length, in at
    // most the number of passes, and the refinement may add at most the number of triangles
    // (refined to that length a smooth part holds 140 to 165 triangles a mm^2, so about
    // 9,000 mm^2 of coarse surface, far more than any crown, bar or retention part; a part
    // already finer than the length gains none, whatever its count).
    static constexpr float kRefinedEdgeLength = 0.2f;
    static constexpr int kMaxRefinePasses = 10;
    static constexpr int kMaxRefinedTriangles = 1500000;
    // The result of an import or refinement refused for the bound above.
    static constexpr int kRefinementTooLarge = -2;
    // Reads an STL file (whatever its extension) into the given empty mesh, cleans it, refines
    // and reduces it and fills every hole. 0, kRefinementTooLarge (logged with the file's name
    // and the bound) or -1.
    int ImportGeometry(const std::string& path, CObjTriMesh* mesh);
    // Refines the mesh (edges up to kRefinedEdgeLength, at most kMaxRefinePasses passes) and
    // reduces it again in place. 0, -1, or kRefinementTooLarge when the refinement would add
    // more than kMaxRefinedTriangles triangles to the part (judged from its area before the
    // first pass, and for every pass from its edges' pieces before the pass allocates); the
    // mesh is then the caller's to discard. A part whose edges are all shorter gains none.
    int RefineImportedMesh(CObjTriMesh* mesh);

private:
    // ---- Replacing an order's archive (CCastIO_OrderReplace.cpp) ---------------------------
    // The archive file's size and write time (not known when it cannot be queried).
    static OrderRecord::ArchiveStamp StampOf(const std::string& path);
    // What saving the document's order over the archive at path and its index record would
    // lose of what they hold (fewer objects, texts emptied), as a list for a sentence; empty
    // when nothing.
    std::string WhatSaveWouldLose(const std::string& path) const;
    // True when the save may replace the archive at path: this session last read or wrote it
    // as it is, nothing would be lost, or the technician answers Yes to the question naming
    // the loss. On No m_Refusal says what was kept.
    bool MayReplaceArchive(const std::string& path);
    // Sets m_ArchiveFault to the archive's name and why, and logs it; false.
    bool RefuseArchive(const std::string& path, const std::string& why);
    // What the archive at path lacks of the entries it names, judged also by the order index's
    // record of it when it lies in the order folder; empty when it is whole.
    std::string ArchiveMissing(const std::string& path, const CCastOrderContents& contents) const;
    // Writes the whole document (entries "37Object%d", "Info", "Info2" and, for the autosave,
    // "Ofn: <name>") to a temporary file and renames it to path. False when any of it failed
    // or an entry would not read back (the old file at path is then untouched).
    bool WriteArchive(const std::string& path, bool autosave);
    // Whether the entry readers take the object's entry back as it is (moved out and back):
    // within the bound of an object entry, finite coordinates, counts that agree with its
    // bytes. Otherwise m_Refusal names the object.
    bool ObjectEntryReadsBack(std::vector<unsigned char>& buffer, const CQNLObject* object, int index);
    // Whether the written archive's entries lie within the bounds the reader applies (size of
    // each kind, inflation ratio); otherwise m_Refusal names the entry.
    bool ArchiveWithinReaderBounds(const std::string& path);
    // Stamps save date and save time into the order record (timeFormat holds one "%s").
    void StampSaveTime(const std::string& timeFormat);
    // Writes the records as a current-format index through a temporary file.
    bool WriteOrderIndex(const std::vector<OrderRecord>& records) const;
    // The temporary file beside path that a write goes to first.
    static std::string TemporaryPath(const std::string& path);
    // Renames the temporary file over path; on failure the temporary file is removed and the
    // old file stays. False on failure.
    static bool ReplaceWithTemporary(const std::string& path);
    // The order folder joined with a plain file name.
    std::string OrderFolderPath(const std::string& fileName) const;
    // Wait cursor, view cursor kind 2 and a status text; EndBusy undoes it with "Ready" and an
    // empty progress bar.
    void BeginBusy(int statusText);
    void BeginBusy(const std::string& statusText);
    void EndBusy();
    // Empties document, order and modified flag, resets the active view and updates the views.
    void DiscardDocument();
};
