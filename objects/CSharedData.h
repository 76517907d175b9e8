#pragma once
// The application's shared list: the line parts that the preparation-line and equator
// trackers publish during a run, for the debug viewers to draw. The list owns its entries and,
// through them, their point lists, until the next publisher clears it.
//
// Algorithms reach the application's list through QnlSharedData(); the application installs
// its own list at start. Without an installed list (tests, batch runs) a process-wide list
// serves. The list is not locked: publishers and viewers run on the user-interface thread.

#include <memory>
#include <vector>

#include "objects/PLTrackPart.h"

class CSharedData {
public:
    CSharedData() = default;
    CSharedData(const CSharedData&) = delete;
    CSharedData& operator=(const CSharedData&) = delete;
    virtual ~CSharedData() = default;

    // Appends an entry the list takes ownership of; a null entry is ignored.
    void Append(std::unique_ptr<PLTrackPart> entry);
    // Deletes every entry with its point list, leaving an empty list.
    void Clear() { m_Entries.clear(); }
    void Reserve(int count);
    int GetCount() const { return static_cast<int>(m_Entries.size()); }
    PLTrackPart* GetEntry(int index) const { return m_Entries[static_cast<size_t>(index)].get(); }

    unsigned char m_bFlag = 0;

private:
    std::vector<std::unique_ptr<PLTrackPart>> m_Entries;
};

// The installed list, or the process-wide one.
CSharedData& QnlSharedData();
// Installs a list (not owned); null goes back to the process-wide one.
void SetQnlSharedData(CSharedData* data);
