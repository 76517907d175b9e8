#pragma once
// Binary files for the object records and file formats: a file on disk (CFile) and a file in
// memory (CMemFile, for archive entries). Reads return the number of bytes actually read so
// that readers can check every count against what is left; nothing here throws.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

class CFile {
public:
    enum OpenFlags : unsigned {
        modeRead = 0x0,
        modeWrite = 0x1,
        modeReadWrite = 0x2,
        modeCreate = 0x1000,
        typeBinary = 0x8000,
    };
    enum SeekPosition { begin = SEEK_SET, current = SEEK_CUR, end = SEEK_END };

    CFile() = default;
    virtual ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Opens path; modeCreate truncates or creates. False when the file cannot be opened.
    virtual bool Open(const std::filesystem::path& path, unsigned flags);
    virtual void Close();
    virtual bool IsOpen() const { return m_pFile != nullptr; }

    // Reads up to count bytes into buffer; returns the number read (less at the end of file).
    virtual size_t Read(void* buffer, size_t count);
    // Writes count bytes; false when not all could be written.
    virtual bool Write(const void* buffer, size_t count);
    virtual uint64_t GetLength() const;
    virtual uint64_t GetPosition() const;
    // Moves the position; false when the target lies outside what the file allows.
    virtual bool Seek(int64_t offset, SeekPosition from);
    virtual bool Flush();

    // Bytes left between the position and the end.
    uint64_t BytesLeft() const;
    const std::filesystem::path& GetFilePath() const { return m_Path; }

    // Typed helpers on Read and Write: true when the whole value was transferred.
    template <class T> bool ReadValue(T& value) { return Read(&value, sizeof(T)) == sizeof(T); }
    template <class T> bool WriteValue(const T& value) { return Write(&value, sizeof(T)); }

private:
    FILE* m_pFile = nullptr;
    std::filesystem::path m_Path;
};

// A growable file in memory; starts empty or with given bytes.
class CMemFile : public CFile {
public:
    CMemFile() = default;
    explicit CMemFile(std::vector<unsigned char> bytes) : m_Bytes(std::move(bytes)) {}

    bool Open(const std::filesystem::path&, unsigned) override { return true; }
    void Close() override {}
    bool IsOpen() const override { return true; }
    size_t Read(void* buffer, size_t count) override;
    bool Write(const void* buffer, size_t count) override;
    uint64_t GetLength() const override { return m_Bytes.size(); }
    uint64_t GetPosition() const override { return m_Position; }
    bool Seek(int64_t offset, SeekPosition from) override;
    bool Flush() override { return true; }

    const std::vector<unsigned char>& GetBytes() const { return m_Bytes; }
    // Hands the bytes back to the caller; the file is then empty.
    std::vector<unsigned char> ReleaseBytes()
    {
        m_Position = 0;
        return std::move(m_Bytes);
    }

private:
    std::vector<unsigned char> m_Bytes;
    uint64_t m_Position = 0;
};
