#pragma once
// Dense double-precision vector used by the registration math and the spline and ellipse fits.

#include <cstddef>
#include <vector>

class CMathVector {
public:
    // A vector of size zeros.
    explicit CMathVector(int size);
    virtual ~CMathVector();

    int GetSize() const { return m_nSize; }
    double* GetData() { return m_Data.data(); }
    const double* GetData() const { return m_Data.data(); }
    double& operator[](int i) { return m_Data[static_cast<std::size_t>(i)]; }
    double operator[](int i) const { return m_Data[static_cast<std::size_t>(i)]; }

    // Takes other's size (reallocating when it differs) and all its elements.
    void Assign(const CMathVector& other);
    // Sum of squares, from the first element to the last.
    double GetSquaredNorm() const;
    // The smallest element and its index (the first on ties). Returns -1 for an empty vector
    // and leaves the outputs unwritten, else 0.
    int GetMin(int& index, double& value) const;
    // The largest element and its index (the first on ties); -1 for an empty vector, else 0.
    int GetMax(int& index, double& value) const;

private:
    std::vector<double> m_Data;
    int m_nSize = 0;
};
