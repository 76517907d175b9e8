#pragma once
// The application's shared list: entries that the preparation-line and equator tracking builds
// during a run, one per line part, each owning its polyline object. The list owns the entries
// and, through them, the polylines.

#include <cstddef>
#include <vector>

class CObjPtCloud;

// One entry of the shared list; the tracking adds its own values beside the polyline.
struct CSharedDataEntry {
    // Owned by the entry's list (deleted by CSharedData::Clear); may be null.
    CObjPtCloud* m_pPolyline = nullptr;
};

class CSharedData {
public:
    CSharedData() = default;
    CSharedData(const CSharedData&) = delete;
    CSharedData& operator=(const CSharedData&) = delete;
    // Clears the list.
    virtual ~CSharedData();

    // Appends an entry the list takes ownership of (with its polyline).
    void Append(CSharedDataEntry* entry);
    // Deletes every entry's polyline and every entry, leaving an empty list.
    void Clear();
    int GetCount() const { return static_cast<int>(m_Entries.size()); }
    CSharedDataEntry* GetEntry(int index) const { return m_Entries[static_cast<size_t>(index)]; }

    unsigned char m_bFlag = 0;

private:
    std::vector<CSharedDataEntry*> m_Entries;
};
