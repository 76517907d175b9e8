#pragma once
// The recent-file list of the File menu: at most ten paths, the newest first, kept in the
// profile section "Recent File List" as "File1" ... "File10".

#include <string>
#include <vector>

class CQNLRecentFileList {
public:
    static constexpr int kSize = 10;

    // Reads the entries from the profile (empty values end the list).
    void ReadList();
    // Writes the entries, removing keys of entries that are gone. False when not saved.
    bool WriteList() const;
    // Puts path first; an entry with the same path moves up, the eleventh falls off.
    void Add(const std::string& path);
    // Removes entry index (0-based); later entries move up. Nothing when out of range.
    void Remove(int index);
    int GetSize() const { return static_cast<int>(m_Paths.size()); }
    const std::string& operator[](int index) const { return m_Paths[static_cast<size_t>(index)]; }
    const std::vector<std::string>& Paths() const { return m_Paths; }

private:
    std::vector<std::string> m_Paths;
};
