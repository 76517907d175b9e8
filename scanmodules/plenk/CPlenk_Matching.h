#pragma once
// The Plenk simultaneous matching of scan clouds: every scan gets a rigid transform so that the
// overlapping areas of all scans coincide. Two levels, a coarse one with a search radius of a
// factor times each scan's average point distance and a fine one of one average point
// distance, each ended by a stop criterion on the mean pair distance; a full search of all
// scan pairs every tenth iteration, the pairs that overlapped then in between. The command body
// (Matching, 33234) is in commands/scanmodules.
//
// Transform array: 12 floats per scan in list order, the rotation column by column, then the
// translation; p' = R p + t maps the scan onto the common result. The clouds are not moved.
#include <vector>

#include "core/model/CQNLBase.h"
#include "registration/CQNLMatchingFunc.h"
#include "scanmodules/ScanMatchingLoop.h"

class CQNLObject;

using CPlenk_Precision = CScanMatchingPrecision;

class CPlenk_Matching : public CQNLBase {
public:
    CPlenk_Matching() = default;
    ~CPlenk_Matching() override = default;

    static CPlenk_Precision GetPrecision(int preset);
    // 0 when there was not exactly one group of scans (a scan in no part is a group of its
    // own); else 1 above 0.1 mm, trunc((0.12 - d) 100) to 0.05, trunc((0.05 - d) / 0.01 x 2 + 7)
    // to 0.04, 10 below.
    static int QualityOf(float distance, int groups);
    // 0, or -3 when no two scans overlap (transforms unwritten).
    int Match(const std::vector<CQNLObject*>& scans, float radiusFactor, int sampleSize, int preset, int overlapMinimum,
              bool verbose, float* transforms, int& quality);
    // Command 33234 "Matching": 0; -3 for fewer than two objects, Cancel or no overlap.
    int Matching(const std::vector<CQNLObject*>& selection);

    CQNLMatchingFunc m_Solver;
    int m_nLevel = 1;
    float m_fSearchRadiusFactor = 0.0f;
    bool m_bVerbose = true;
    // The iterations of the last run (for the tests of the budget).
    int m_nIterations = 0;
};
