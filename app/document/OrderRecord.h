#pragma once
// The order the document is working on: its processing state (0 "Undefined", 1 "Preparing",
// 2 "Constructing", 3 "Exported") and its nine texts.

#include <cstdint>
#include <string>

class OrderRecord {
public:
    OrderRecord() = default;
    virtual ~OrderRecord() = default;

    // State 0 and all nine texts empty.
    void Clear();

    int m_nState = 0;
    std::string m_JobId;
    std::string m_Patient;
    std::string m_CreationDate;
    std::string m_Dentist;
    std::string m_Technician;
    std::string m_SaveDate;
    std::string m_SaveTime;
    std::string m_ArchiveFileName;
    std::string m_Comment;

    // The order's archive file as this session last read or wrote it, so that a save can tell
    // the order's own edits from an archive that changed since or that the session never read
    // (an order taken from the autosave). Not stored in the index.
    struct ArchiveStamp {
        bool known = false;
        uintmax_t size = 0;
        int64_t writeTime = 0;
        bool operator==(const ArchiveStamp&) const = default;
    };
    ArchiveStamp m_ArchiveSeen;
};
