#pragma once
// One element (row k, column j) of a match matrix: the corresponding points of one cloud pair
// as coordinates relative to the matching data's centre, x, y, z per point. Point i of the
// first vector lies on cloud k, point i of the second is its partner on cloud j.
#include <memory>
#include <vector>

#include "core/math/CMathFloatVector.h"

class CQNLMatchMatrixElement {
public:
    // Takes ownership of both vectors.
    CQNLMatchMatrixElement(CMathFloatVector* first, CMathFloatVector* second) : m_pFirst(first), m_pSecond(second) {}
    virtual ~CQNLMatchMatrixElement() = default;

    // Number of pairs (floats of the first vector / 3).
    int GetNumPairs() const { return m_pFirst->GetSize() / 3; }

    std::unique_ptr<CMathFloatVector> m_pFirst;
    std::unique_ptr<CMathFloatVector> m_pSecond;
};

template <class T>
class CStorePtrMatrix;
using CQNLMatchMatrix = CStorePtrMatrix<CQNLMatchMatrixElement>;

// Fills the two vectors from flat x, y, z sequences of sample and target points, each triple
// minus the centre; the vectors are as long as their sequences.
void QnlCentredMatchVectors(const std::vector<float>& samples, const std::vector<float>& targets,
                            const float* centre, CMathFloatVector& sampleVector, CMathFloatVector& targetVector);
