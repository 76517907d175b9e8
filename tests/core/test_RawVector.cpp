// Raw vectors of many megabytes: blocks given back are handed out again for arrays of about
// their size, never to two live arrays at once and never one smaller than asked for.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/model/QnlRawVector.h"

TEST(RawVector, KeptBlocksAreNeverSharedOrTooSmall)
{
    constexpr size_t kMega = size_t{1} << 20;
    // Blocks of several sizes given back, around the sizes asked for below.
    for (size_t megabytes : {5, 8, 9, 8, 16})
        QnlRawVector<uint32_t>(megabytes * kMega / 4);
    // Arrays alive at once, some of the kept sizes and some a little larger: each holds its
    // own values over its whole length.
    const size_t sizes[] = {8 * kMega / 4, 8 * kMega / 4, 8 * kMega / 4 + 1, 5 * kMega / 4 + 7, 16 * kMega / 4};
    std::vector<QnlRawVector<uint32_t>> arrays;
    for (size_t n : sizes)
        arrays.emplace_back(n);
    for (size_t k = 0; k < arrays.size(); ++k)
        for (size_t i = 0; i < arrays[k].size(); ++i)
            arrays[k][i] = static_cast<uint32_t>(k * 0x9e3779b9u + i);
    for (size_t k = 0; k < arrays.size(); ++k) {
        size_t wrong = 0;
        for (size_t i = 0; i < arrays[k].size(); ++i)
            wrong += arrays[k][i] != static_cast<uint32_t>(k * 0x9e3779b9u + i);
        EXPECT_EQ(wrong, 0u) << "array " << k;
    }
}
