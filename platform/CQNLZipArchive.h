#pragma once
// Password-protected zip archives (deflate, traditional PKWARE encryption) as the order and
// library archives use them: a writer that adds whole entries from memory and a reader that
// lists the entries and extracts one whole entry into memory. Standard zip tools open the
// archives with the same password.
//
// minizip writes and reads the zip container; compression and the traditional encryption are
// done here on the raw entry data, because the distribution's minizip build reads zlib's CRC
// table with the wrong element size and so encrypts with wrong keys on 64-bit machines.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

class CQNLZipWriter {
public:
    CQNLZipWriter() = default;
    // Closes the archive when still open (its result is then lost: call Close to know it).
    ~CQNLZipWriter();
    CQNLZipWriter(const CQNLZipWriter&) = delete;
    CQNLZipWriter& operator=(const CQNLZipWriter&) = delete;

    // Creates (or replaces) the archive file; entries are encrypted with the password (none
    // when it is empty). False when the file cannot be created.
    bool Create(const std::string& path, const std::string& password);
    // Adds one entry, deflate-compressed, from a buffer. False when it could not be written.
    bool AddEntry(const std::string& name, const void* bytes, size_t length);
    // Writes the central directory and closes the file. False when that failed or nothing is
    // open.
    bool Close();

private:
    void* m_pZip = nullptr;
    std::string m_Password;
};

class CQNLZipReader {
public:
    struct Entry {
        std::string name;
        uint64_t size = 0;       // uncompressed size from the archive directory
        uint64_t stored = 0;     // compressed (stored) size from the archive directory
        uint64_t position[2] = {0, 0};
        unsigned long crc = 0;
        unsigned long flag = 0;  // general-purpose flags (bit 0 encrypted, bit 3 data descriptor)
        unsigned long dosDate = 0;
        int method = 0;          // 0 stored, 8 deflate
    };

    CQNLZipReader() = default;
    ~CQNLZipReader();
    CQNLZipReader(const CQNLZipReader&) = delete;
    CQNLZipReader& operator=(const CQNLZipReader&) = delete;

    // Opens the archive and reads its directory. False when the file is missing, is not a zip
    // archive, or its directory is damaged: an entry that cannot be read, fewer entries than
    // the end record counts, entries that do not fill the directory size the end record
    // states (counts lowered to hide entries), or a directory name that differs from its
    // entry's local header.
    // Error() then says which, to follow "The archive ".
    bool Open(const std::string& path, const std::string& password);
    const std::string& Error() const { return m_Error; }
    void Close();
    const std::vector<Entry>& Entries() const { return m_Entries; }
    // Bounds of one extraction: the most bytes the entry may inflate to (what the caller's kind
    // of entry can hold), and the most bytes one stored byte may inflate to once an entry is
    // larger than kRatioFreeSize (real data compresses far less; a bomb far more).
    static constexpr uint64_t kRatioFreeSize = 1u << 20;
    static constexpr uint64_t kMaxRatio = 100;
    // Extracts the whole entry. False for a wrong password, damaged data (check sum), data
    // whose length differs from the directory's size, or an entry whose declared size is above
    // maxSize or whose declared size per stored byte is above kMaxRatio (zip64 sizes alike),
    // refused before anything is inflated. Memory grows only with data actually decompressed,
    // up to the declared size, so a lying directory cannot make it allocate more.
    bool Extract(size_t index, std::vector<unsigned char>& bytes, uint64_t maxSize);
    // Whether the entry's declared sizes lie within the bounds that Extract applies.
    bool WithinBounds(size_t index, uint64_t maxSize) const;

private:
    bool LocalNameMatches(std::ifstream& file, const std::string& name);

    void* m_pZip = nullptr;
    std::string m_Password;
    std::string m_Error;
    std::vector<Entry> m_Entries;
};
