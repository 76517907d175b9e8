#pragma once
// The point-list object (type code 1): a point list or polyline of CQNLPt records.
//
// Data layout fixed here so that the toolboxes can be written against it; the class's
// operations are added beside it.

#include <vector>

#include "core/CQNLObject.h"
#include "core/CQNLPt.h"

class CObjPtCloud : public CQNLObject {
public:
    std::vector<CQNLPt> m_Points;
};
