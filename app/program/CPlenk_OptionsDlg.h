#pragma once
// "Options" (dialog 377) of the Plenk scan module. The block's flags are shown inverted as
// "Ignored" boxes (bottom 1397, top 1398), the radius as "Ignored" (1396) when it is negative
// and the split limit as "Keep Largest" (1400) when it is negative; a set box disables its
// edit. Defaults (3) fills the controls; only OK stores them (the border filter 0 .. 10000, the
// other numbers must be numbers: the dialog's number fields refuse OK otherwise).

#include "scanmodules/plenk/PlenkOptions.h"
#include "platform/CQNLDialog.h"

class CPlenk_OptionsDlg : public CQNLDialog {
public:
    enum {
        IDD = 377,
        IDC_DEFAULTS = 3,
        IDC_BORDERFILTER = 1282,
        IDC_MERGE_RADIUS = 1283,
        IDC_SMOOTHING = 1284,
        IDC_CYL_BOTTOM = 1285,
        IDC_CONFIDENCE = 1286,
        IDC_CYL_TOP = 1287,
        IDC_SPLIT_LIMIT = 1288,
        IDC_MAX_HOLE_SIZE = 1290,
        IDC_CYL_RADIUS = 1329,
        IDC_SKIP_VALUE = 1350,
        IDC_RADIUS_IGNORED = 1396,
        IDC_BOTTOM_IGNORED = 1397,
        IDC_TOP_IGNORED = 1398,
        IDC_USE_QUADRICS = 1399,
        IDC_KEEP_LARGEST = 1400,
    };

    explicit CPlenk_OptionsDlg(CQNLDialog* parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;
    void OnDefaults();
    // Disables each edit whose "Ignored" or "Keep Largest" box is set.
    void ApplyEnabling();

    // Block to dialog and back.
    void SetOptions(const PlenkOptions& options);
    void GetOptions(PlenkOptions& options) const;

    int m_nBorderFilter = 0;
    float m_fConfidenceFilter = 0.0f;
    float m_fCylBottom = 0.0f;
    float m_fCylRadius = 0.0f;
    float m_fMergeRadius = 0.0f;
    int m_nSmoothing = 0;
    float m_fCylTop = 0.0f;
    int m_nBottomIgnored = 0;
    int m_nRadiusIgnored = 0;
    int m_nTopIgnored = 0;
    int m_nSplitLimit = 0;
    int m_nUseQuadrics = 0;
    int m_nKeepLargest = 0;
    int m_nSkipValue = 0;
    float m_fMaxHoleSize = 0.0f;
};
