#pragma once
// Splitting a scanned point list along a closed preparation line into the cap the line encloses
// and the jaw around it. This build has no segmentation of point lists yet: Segment logs that
// and answers -1, leaving both parts empty, so the callers take their failure path.

#include "core/model/CQNLBase.h"

class CObjPtCloud;

class CQNLPLSegmentation : public CQNLBase {
public:
    // 0 with the cap and jaw point lists filled, or -1.
    int Segment(CObjPtCloud* model, CObjPtCloud* line, CObjPtCloud* cap, CObjPtCloud* jaw);
};
