#pragma once
// Modal dialog 354 "Match Scans" of the scan matchings: the initial search radius (edit 1093, a
// multiple of the average point distance, 0 to 100) and, in the part "Advanced Parameters"
// (group 1317), the sample size (1089), the overlap minimum (1094), both 0 to 1000000, and the
// precision preset (1190, 0 to 10000). It opens folded (only the search radius shown) at the
// top right of the main window; "More >>" (1316) unfolds it, "<< Less" folds it again. OK takes
// all four values in either state. The opener sets the values and reads them after IDOK.

#include "tools/inspection/AdvancedFold.h"
#include "tools/parameters/CQNLValueDlg.h"

class CVeltMatchingDlg : public CQNLValueDlg {
public:
    enum {
        IDD = 354,
        IDC_SAMPLE_SIZE = 1089,
        IDC_SEARCH_RADIUS = 1093,
        IDC_OVERLAP_MINIMUM = 1094,
        IDC_PRECISION = 1190,
        IDC_MORE_LESS = 1316,
        IDC_ADVANCED_GROUP = 1317,
    };

    explicit CVeltMatchingDlg(CQNLDialog* parent = nullptr);

    bool OnInitDialog() override;
    // "More >>" / "<< Less".
    void OnMoreLess();

    float m_fSearchRadiusFactor = 0.0f;
    int m_nSampleSize = 0;
    int m_nPrecision = 0;
    int m_nOverlapMinimum = 0;
    int m_bExpanded = 0;

private:
    void Collapse();
    void Expand();
    void EnableAdvanced(bool enable);

    CQNLAdvancedFold m_Fold;
};
