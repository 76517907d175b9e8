/*
 * Creates the empty rows, with a negative count treated as zero.
 */
#include "core/math/CMathFloatSpMatrix.h"

#include <algorithm>

CMathFloatSpMatrix::CMathFloatSpMatrix(int rowCount) : m_Rows(static_cast<size_t>(std::max(rowCount, 0))) {}

CMathFloatSpMatrix::~CMathFloatSpMatrix() = default;
