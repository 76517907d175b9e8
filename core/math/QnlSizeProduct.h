#pragma once
// Sizes declared by a file, multiplied without overflow: a reader compares the product with
// the bytes it has before it sizes anything by the factors. A product that does not fit into
// 64 bits is larger than any file.

#include <cstdint>
#include <initializer_list>

// The product of the factors; false (product left alone) when it does not fit into 64 bits.
// A zero factor makes the product 0 whatever the others are.
inline bool QnlSizeProduct(std::initializer_list<uint64_t> factors, uint64_t& product)
{
    for (const uint64_t f : factors)
        if (f == 0) {
            product = 0;
            return true;
        }
    uint64_t p = 1;
    for (const uint64_t f : factors)
        if (__builtin_mul_overflow(p, f, &p))
            return false;
    product = p;
    return true;
}

// The 32-bit pattern low + 65536 x high as an int, the packing of a grid position (column and
// row, or width and height) that scan ids and point states use. Computed in unsigned
// arithmetic: a high part of 32,768 and more wraps into the sign bit instead of overflowing.
inline int QnlPackGridPosition(int low, int high)
{
    return static_cast<int>(static_cast<uint32_t>(low) + 65536u * static_cast<uint32_t>(high));
}
