#pragma once
// Simultaneous matching of a series of Velt scans: every scan gets the rigid transform that
// makes the overlapping areas of all scans coincide. Two levels, a coarse one with the given
// search radius and a fine one with one average point distance, each ended by a stop criterion
// on the average point distance; per iteration the samples are projected, grouped into parts
// and each part solved (CVeltMatchingData, CQNLMatchingFunc).
//
// Transform arrays hold 12 floats per scan in list order: rotation column by column, then the
// translation; p' = R p + t maps the scan onto the common result.
//
// The command body (Matching) and the convergence windows (ShowConvergence) stand on the
// document and the windows: they are in commands/scanmodules.

#include <vector>

#include "core/model/CQNLBase.h"
#include "registration/CQNLMatchingFunc.h"
#include "scanmodules/ScanMatchingLoop.h"

class CQNLObject;

using CVeltPrecision = CScanMatchingPrecision;

class CVeltMatching : public CQNLBase {
public:
    CVeltMatching() = default;
    ~CVeltMatching() override = default;

    // Matches the scans; transforms receives 12 floats per scan, quality 0 .. 10. 0, or -3
    // when no two scans overlap ("JUST SINGLE OBJECTS, NO MATCHING!!!!", nothing written).
    // The convergence curve of the run is kept in m_Curve (level 1 up to m_nLastLevel1).
    int Match(const std::vector<CQNLObject*>& scans, float searchRadiusFactor, int sampleSize, int preset,
              int overlapMinimum, bool verbose, float* transforms, int& quality);
    // The preset's settings (1 .. 5 tabled, 6 from the number of scans, any other 20
    // iterations), logged under "Precision:".
    void SetPrecision(int preset, int scanCount, int& total, int* minimum, int* maximum, int* stable, float* limit);
    CVeltPrecision GetPrecision(int preset, int scanCount);
    // Default sample size: 300 up to 10 scans, 100 from 30, linear between.
    static int GetSampleSize(int scanCount);
    // Quality 0 .. 10 of a final average distance when the scans formed one part (0 else).
    static int QualityOf(float distance, int parts);

    // Command 33154: the "Match Scans" dialog, the matching of the selection and the moved
    // scans in group "Matched" in place of their sources (one undo step "Matching"). -3 with
    // fewer than two objects or after Cancel; a failed matching is reported and changes
    // nothing.
    int Matching(const std::vector<CQNLObject*>& selection);
    // Opens the two convergence windows of the last run.
    void ShowConvergence();

    CQNLMatchingFunc m_Solver;
    int m_nLevel = 1;
    float m_fSearchRadiusFactor = 0.0f;
    bool m_bVerbose = true;
    std::vector<float> m_Curve;
    int m_nLastLevel1 = -1;
};
