#pragma once
// Splitting a scanned point list along a closed preparation line into the cap the line encloses
// and the jaw around it.
//
// The sector classification works in the local frame of a stump (z = the stump axis) with a
// line of one point per angular sector, point k in sector k as the radial slicing gives it: a
// point lies on the cap side when it is on the positive side of its sector's side plane
// (through line point k, normal (P[k+1] - P[k]) x the mean normal of the two points).
// The region growing (Segment) is not built yet: it logs that and answers -1, leaving both parts
// empty, so the callers take their failure path.

#include "core/model/CQNLBase.h"

#include <vector>

class CObjPtCloud;
struct CQNLPt;

class CQNLPLSegmentation : public CQNLBase {
public:
    // 0 with the cap and jaw point lists filled, or -1.
    int Segment(CObjPtCloud* model, CObjPtCloud* line, CObjPtCloud* cap, CObjPtCloud* jaw);
    // Sector classification of the cloud: points on the cap side (state 1) are appended to
    // positive, the others (state 0) to negative. 0, or -1 for a line of fewer than 3 points.
    int SplitCloudBySectors(CObjPtCloud* cloud, CObjPtCloud* line, CObjPtCloud* positive, CObjPtCloud* negative);
    // The sector of the point among n around the z axis (0 on the axis).
    static int SectorOf(const CQNLPt& p, int n);
    // The side planes of the closed line: point k and its side direction (unit, zero when
    // degenerate) per line point.
    static void BuildSideFrames(const CObjPtCloud& line, std::vector<CQNLPt>& frames);
};
