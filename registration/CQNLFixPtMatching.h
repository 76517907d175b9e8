#pragma once
// Rigid transform between two point lists whose points correspond by index (picked pairs, ray
// hits): a closed-form start transform from the first two pairs and the pair farthest from
// their axis, kept only when it brings the pairs closer, then one least-squares solve, kept
// only when it brings them closer still. With a parameter mask (for instance 0x38, translation
// only) the start transform is skipped and only the masked solve runs.
#include <cstdint>

#include "registration/CQNLMultiMatching.h"

class CObjPtCloud;

class CQNLFixPtMatching : public CQNLMultiMatching {
public:
    // Show progress off, verbose on.
    CQNLFixPtMatching();
    ~CQNLFixPtMatching() override = default;

    // result: 12 floats, rotation column by column, then translation; p' = R p + t moves the
    // moving list onto the target. 0; -3 when the asked-for start transform cannot be formed;
    // -1 when the lists differ in length.
    int PreRegister(const CObjPtCloud& moving, const CObjPtCloud& target, bool verbose, float* result, uint8_t mask,
                    bool useStartTransform);
    // sqrt(sum |a_i - b_i|^2 / count); 0 when the counts differ or A is empty.
    float CalcAvgPairDistance(const CObjPtCloud& a, const CObjPtCloud& b) const;
    // Start transform (rotation row by row, translation) from the first two pairs and the pair
    // farthest off their axes (the first of equal ones). 0, or -1 for different counts, fewer
    // than three points, coinciding first two points or no pair off the axes.
    int CalcStartTransform(const CObjPtCloud& moving, const CObjPtCloud& target, float* rotation,
                           float* translation) const;
};
