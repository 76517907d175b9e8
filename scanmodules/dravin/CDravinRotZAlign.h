#pragma once
// The camera displacement of a turntable scan set: the distance h by which every scan's points
// must be shifted along the calibrated displacement direction d so that the scans, each turned
// by its angle about the calibrated axis, meet. Point pairs between scans whose angles differ
// by 1 to 45 degrees each give one value of h; the result is the mean of the middle third of
// all values.
#include <vector>

#include "core/model/CQNLBase.h"

class CDravinRotZAlignData;
class CObjPtCloud;

class CDravinRotZAlign : public CQNLBase {
public:
    CDravinRotZAlign() = default;
    ~CDravinRotZAlign() override = default;

    // 0 with h written; -1 when no two scans overlap ("JUST SINGLE OBJECTS, NO MATCHING!!!!")
    // or fewer than 3 values were found.
    int Align(const std::vector<CObjPtCloud*>& scans, int pairsPerPair, float radiusFactor, const float* direction,
              float& h);
    // The mean of the sorted values at positions int(0.33 n) up to int(0.66 n), written into
    // every record. 0, or -1 with fewer than 3 values.
    int CalcFilteredDeltaH(CDravinRotZAlignData& data, std::vector<float>& values);

    bool m_bVerbose = true;
};
