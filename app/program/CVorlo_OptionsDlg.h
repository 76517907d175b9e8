#pragma once
// "Options" (dialog 413) of the coping module: the maximum distance of the shape generation and
// the three parameters of the fully reduced coping's table smoothing (max averaging, iterations,
// neighbourhood). The opener sets the members and reads them back after IDOK; the edits are
// number fields, so text without a number is refused and the dialog stays open.

#include "platform/CQNLDialog.h"

class CVorlo_OptionsDlg : public CQNLDialog {
public:
    enum {
        IDD = 413,
        IDC_NEIGHBORHOOD = 1084,
        IDC_MAX_DISTANCE = 1129,
        IDC_ITERATIONS = 1359,
        IDC_MAX_AVERAGING = 1519,
    };

    // All four members start at 0.
    explicit CVorlo_OptionsDlg(CQNLDialog* parent = nullptr);

    bool OnInitDialog() override;
    // Takes the four values (the number fields were checked before) and closes with IDOK.
    void OnOK() override;

    float m_fMaxDistance = 0.0f;
    int m_nMaxAveraging = 0;
    int m_nIterations = 0;
    float m_fNeighborhood = 0.0f;
};
