/*
 * Holds a sized array of doubles and answers norm and extreme-value queries on it.
 */
#include "core/math/CMathVector.h"

#include <algorithm>

// A negative size gives an empty vector, for which GetMin and GetMax return -1 and the squared
// norm is 0.
CMathVector::CMathVector(int size) : m_Data(static_cast<size_t>(std::max(size, 0)), 0.0), m_nSize(std::max(size, 0)) {}

CMathVector::~CMathVector() = default;

void CMathVector::Assign(const CMathVector& other)
{
    if (this == &other)
        return;
    // The vector assignment copies the elements, so later changes to other do not show here.
    m_Data = other.m_Data;
    m_nSize = other.m_nSize;
}

double CMathVector::GetSquaredNorm() const
{
    double sum = 0.0;
    for (double v : m_Data)
        sum += v * v;
    return sum;
}

int CMathVector::GetMin(int& index, double& value) const
{
    if (m_Data.empty())
        return -1;
    auto it = std::min_element(m_Data.begin(), m_Data.end());
    index = static_cast<int>(it - m_Data.begin());
    value = *it;
    return 0;
}

int CMathVector::GetMax(int& index, double& value) const
{
    if (m_Data.empty())
        return -1;
    auto it = std::max_element(m_Data.begin(), m_Data.end());
    index = static_cast<int>(it - m_Data.begin());
    value = *it;
    return 0;
}
