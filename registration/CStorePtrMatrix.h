#pragma once
// Pair matrices over the clouds of a matching run, stored column by column: element (row r,
// column c) sits at index r + c * rows. The row is the target cloud onto whose surface points
// were projected, the column the cloud whose sample points were projected.
//
// CStorePtrMatrix<T> owns its elements (null = no element) and deletes them through their
// virtual destructors; CStoreMatrix<T> holds plain values. Index checks are the owner's task.
#include <cstddef>

template <class T>
class CStorePtrMatrix {
public:
    CStorePtrMatrix() = default;
    virtual ~CStorePtrMatrix() { Free(); }
    CStorePtrMatrix(const CStorePtrMatrix&) = delete;
    CStorePtrMatrix& operator=(const CStorePtrMatrix&) = delete;

    // Deletes every element and sizes the matrix to rows x cols null elements.
    void Resize(int rows, int cols)
    {
        Free();
        m_nRows = rows;
        m_nCols = cols;
        const size_t count = static_cast<size_t>(rows) * static_cast<size_t>(cols);
        m_pElements = count ? new T*[count]() : nullptr;
    }
    // Deletes every element; the size stays.
    void DeleteElements()
    {
        for (size_t i = 0; i < Count(); ++i) {
            delete m_pElements[i];
            m_pElements[i] = nullptr;
        }
    }
    // Element (r, c), null when empty.
    T* Get(int r, int c) const { return m_pElements[r + static_cast<size_t>(c) * m_nRows]; }
    // Replaces element (r, c), deleting the old one.
    void Set(int r, int c, T* element)
    {
        T*& slot = m_pElements[r + static_cast<size_t>(c) * m_nRows];
        delete slot;
        slot = element;
    }
    int GetRows() const { return m_nRows; }
    int GetCols() const { return m_nCols; }

    T** m_pElements = nullptr;
    int m_nRows = 0;
    int m_nCols = 0;

private:
    size_t Count() const { return static_cast<size_t>(m_nRows) * static_cast<size_t>(m_nCols); }
    void Free()
    {
        if (m_pElements)
            DeleteElements();
        delete[] m_pElements;
        m_pElements = nullptr;
        m_nRows = m_nCols = 0;
    }
};

template <class T>
class CStoreMatrix {
public:
    CStoreMatrix() = default;
    virtual ~CStoreMatrix() { delete[] m_pValues; }
    CStoreMatrix(const CStoreMatrix&) = delete;
    CStoreMatrix& operator=(const CStoreMatrix&) = delete;

    // Sizes the matrix to rows x cols values, not initialised.
    void Resize(int rows, int cols)
    {
        delete[] m_pValues;
        m_nRows = rows;
        m_nCols = cols;
        const size_t count = static_cast<size_t>(rows) * static_cast<size_t>(cols);
        m_pValues = count ? new T[count] : nullptr;
    }
    T& At(int r, int c) { return m_pValues[r + static_cast<size_t>(c) * m_nRows]; }
    T At(int r, int c) const { return m_pValues[r + static_cast<size_t>(c) * m_nRows]; }

    T* m_pValues = nullptr;
    int m_nRows = 0;
    int m_nCols = 0;
};
