#pragma once
// The mean height (z) of a line's points: how far a zone or band line lies above another.

#include "objects/CObjPtCloud.h"

inline float LineMeanHeight(const CObjPtCloud& line)
{
    float z = 0;
    for (const CQNLPt& p : line.m_Points)
        z += p.z;
    return line.m_Points.empty() ? 0.0f : z / static_cast<float>(line.GetNumPoints());
}
