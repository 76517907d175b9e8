/*
 * Wraps a C stdio stream and, for CMemFile, a byte vector with its own position behind the same
 * virtual calls. A CFile without an open stream answers reads with 0 and writes, seeks and flushes
 * with false. BytesLeft is built on the virtual length and position, so it serves both kinds.
 */
#include "platform/CFile.h"

#include <cstring>

CFile::~CFile()
{
    CFile::Close();
}

bool CFile::Open(const std::filesystem::path& path, unsigned flags)
{
    Close();
    const char* mode = "rb";
    // modeCreate truncates; without it a writable open uses r+b, which keeps the contents and
    // fails when the file does not exist.
    if (flags & modeCreate)
        mode = (flags & modeReadWrite) ? "w+b" : "wb";
    else if (flags & modeReadWrite)
        mode = "r+b";
    else if (flags & modeWrite)
        mode = "r+b";
    m_pFile = std::fopen(path.c_str(), mode);
    if (m_pFile)
        m_Path = path;
    return m_pFile != nullptr;
}

void CFile::Close()
{
    if (m_pFile) {
        std::fclose(m_pFile);
        m_pFile = nullptr;
    }
}

size_t CFile::Read(void* buffer, size_t count)
{
    return m_pFile && count ? std::fread(buffer, 1, count, m_pFile) : 0;
}

bool CFile::Write(const void* buffer, size_t count)
{
    return m_pFile && std::fwrite(buffer, 1, count, m_pFile) == count;
}

uint64_t CFile::GetLength() const
{
    if (!m_pFile)
        return 0;
    long pos = std::ftell(m_pFile);
    // Measuring moves the stream to its end, so the old position is saved first and restored
    // afterwards.
    std::fseek(m_pFile, 0, SEEK_END);
    long len = std::ftell(m_pFile);
    std::fseek(m_pFile, pos, SEEK_SET);
    return len < 0 ? 0 : static_cast<uint64_t>(len);
}

uint64_t CFile::GetPosition() const
{
    long pos = m_pFile ? std::ftell(m_pFile) : 0;
    return pos < 0 ? 0 : static_cast<uint64_t>(pos);
}

bool CFile::Seek(int64_t offset, SeekPosition from)
{
    return m_pFile && std::fseek(m_pFile, static_cast<long>(offset), from) == 0;
}

bool CFile::Flush()
{
    return m_pFile && std::fflush(m_pFile) == 0;
}

uint64_t CFile::BytesLeft() const
{
    uint64_t len = GetLength();
    uint64_t pos = GetPosition();
    // A position beyond the end gives 0 instead of wrapping round in the unsigned subtraction.
    return pos < len ? len - pos : 0;
}

size_t CMemFile::Read(void* buffer, size_t count)
{
    uint64_t left = m_Position < m_Bytes.size() ? m_Bytes.size() - m_Position : 0;
    size_t n = count < left ? count : static_cast<size_t>(left);
    if (n)
        std::memcpy(buffer, m_Bytes.data() + m_Position, n);
    m_Position += n;
    return n;
}

bool CMemFile::Write(const void* buffer, size_t count)
{
    // After a seek past the end the gap is filled with zeros: 4 bytes, position 6, writing 2 gives
    // 8 bytes.
    if (m_Position + count > m_Bytes.size())
        m_Bytes.resize(static_cast<size_t>(m_Position + count));
    if (count)
        std::memcpy(m_Bytes.data() + m_Position, buffer, count);
    m_Position += count;
    return true;
}

bool CMemFile::Seek(int64_t offset, SeekPosition from)
{
    int64_t base = from == begin ? 0 : from == current ? static_cast<int64_t>(m_Position)
                                                       : static_cast<int64_t>(m_Bytes.size());
    // Targets beyond the end are accepted, and reads there return 0; a negative one leaves the
    // position unchanged.
    int64_t target = base + offset;
    if (target < 0)
        return false;
    m_Position = static_cast<uint64_t>(target);
    return true;
}
