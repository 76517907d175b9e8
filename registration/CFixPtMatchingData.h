#pragma once
// Working data of the fixed-point pre-registration: two point lists whose points correspond by
// index go straight into a 2 x 2 match matrix (element (0, 1): the fixed list, then the moving
// list, both relative to the mean of all their points). Cloud 0 is the fixed list.
#include "core/model/CQNLBase.h"
#include "registration/CQNLMatchMatrixElement.h"
#include "registration/CStorePtrMatrix.h"

class CObjPtCloud;

class CFixPtMatchingData : public CQNLBase {
public:
    CFixPtMatchingData() = default;
    ~CFixPtMatchingData() override = default;

    // Fills the match matrix from the moving list A and the fixed list B. Returns 0, or -1 when
    // the lists differ in length (the pairs would not correspond; the matrix stays empty).
    int Prepare(const CObjPtCloud& moving, const CObjPtCloud& fixed, bool verbose);
    CQNLMatchMatrix* GetMatchMatrix() { return &m_MatchMatrix; }
    // The six solved parameters (about the centre) as a world transform of 12 floats: rotation
    // column by column, then translation (t + c - R c).
    void GetTransform(const float* parameters, float* result) const;

    float m_Centre[3] = {0, 0, 0};
    bool m_bVerbose = false;
    CQNLMatchMatrix m_MatchMatrix;
};
