#pragma once
// Little-endian building blocks of the order files (index records and archive entries): int32
// and float32 values, raw bytes, and the record shape both files use for the order's texts
// (all lengths, then the state, then the texts back to back).

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace QnlCastIO {

inline void PutInt(std::vector<unsigned char>& buffer, int32_t value)
{
    for (int i = 0; i < 4; ++i)
        buffer.push_back(static_cast<unsigned char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF));
}

inline void PutFloat(std::vector<unsigned char>& buffer, float value)
{
    uint32_t bits = 0;
    static_assert(sizeof(bits) == sizeof(value));
    std::memcpy(&bits, &value, sizeof(bits));
    PutInt(buffer, static_cast<int32_t>(bits));
}

inline void PutBytes(std::vector<unsigned char>& buffer, const void* data, size_t length)
{
    const auto* p = static_cast<const unsigned char*>(data);
    buffer.insert(buffer.end(), p, p + length);
}

// Appends the texts' lengths, the state and the texts.
inline void PutTextRecord(std::vector<unsigned char>& buffer, const std::vector<const std::string*>& texts, int32_t state)
{
    for (const std::string* text : texts)
        PutInt(buffer, static_cast<int32_t>(text->size()));
    PutInt(buffer, state);
    for (const std::string* text : texts)
        PutBytes(buffer, text->data(), text->size());
}

} // namespace QnlCastIO
