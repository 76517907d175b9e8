#pragma once
// The 28-byte point record of the ".psc" point files (position and normal as float32, the
// point's int value) and a reader that streams a file's records in chunks.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

#include "core/model/CQNLPt.h"
#include "platform/CFile.h"

namespace psc {

constexpr size_t kRecordBytes = 28;
// Records per chunk of the streaming reads and writes.
constexpr size_t kChunk = 1 << 15;

inline void Encode(const CQNLPt& p, unsigned char* out)
{
    const float values[6] = {p.x, p.y, p.z, p.nx, p.ny, p.nz};
    std::memcpy(out, values, sizeof(values));
    const int32_t value = p.state;
    std::memcpy(out + 24, &value, sizeof(value));
}

// The point of a record; colour 0xC0C0C0.
inline CQNLPt Decode(const unsigned char* in)
{
    CQNLPt p;
    float values[6];
    std::memcpy(values, in, sizeof(values));
    p.x = values[0], p.y = values[1], p.z = values[2];
    p.nx = values[3], p.ny = values[4], p.nz = values[5];
    int32_t value = 0;
    std::memcpy(&value, in + 24, sizeof(value));
    p.state = value;
    p.colour = 0xC0C0C0;
    return p;
}

// Writes the points as records (after the header the caller wrote); false when not all could
// be written.
inline bool WriteRecords(CFile& file, const std::vector<CQNLPt>& points)
{
    std::vector<unsigned char> buffer(std::min(kChunk, points.size()) * kRecordBytes);
    for (size_t done = 0; done < points.size();) {
        const size_t n = std::min(kChunk, points.size() - done);
        for (size_t i = 0; i < n; ++i)
            Encode(points[done + i], &buffer[i * kRecordBytes]);
        if (!file.Write(buffer.data(), n * kRecordBytes))
            return false;
        done += n;
    }
    return true;
}

// A point file opened for streaming: its header checked against the file's length, so that a
// file shorter than its header says is refused before anything is read or reserved.
class CReader {
public:
    bool Open(const std::filesystem::path& path)
    {
        return m_File.Open(path, CFile::modeRead | CFile::typeBinary) && m_File.ReadValue(m_nCount) && m_nCount >= 0 &&
               m_File.GetLength() >= 4 + kRecordBytes * static_cast<uint64_t>(m_nCount);
    }
    size_t Count() const { return static_cast<size_t>(m_nCount); }
    // The next n records into the buffer; false at a short read or when a record's position
    // or normal holds a value that is not a finite number (no point any step may take).
    bool Next(size_t n, std::vector<unsigned char>& buffer)
    {
        buffer.resize(n * kRecordBytes);
        if (m_File.Read(buffer.data(), buffer.size()) != buffer.size())
            return false;
        for (size_t i = 0; i < n; ++i) {
            float values[6];
            std::memcpy(values, &buffer[i * kRecordBytes], sizeof(values));
            for (float v : values)
                if (!std::isfinite(v))
                    return false;
        }
        return true;
    }

private:
    CFile m_File;
    int32_t m_nCount = 0;
};

} // namespace psc
