#pragma once
// Modal dialog 363 "Quadric Filter" of the Velt artefact filters: the search radius (edit 1182)
// and the maximum distance (edit 1183), both multiples of the average point distance, and
// "Keep Old Data" (1087). No range checks; the opener sets the values and reads them after IDOK.

#include "tools/parameters/CQNLValueDlg.h"

class CVeltQuadFilterDlg : public CQNLValueDlg {
public:
    enum {
        IDD = 363,
        IDC_KEEP_OLD_DATA = 1087,
        IDC_SEARCH_RADIUS = 1182,
        IDC_MAX_DISTANCE = 1183,
    };

    explicit CVeltQuadFilterDlg(CQNLDialog* parent = nullptr) : CQNLValueDlg(IDD, parent)
    {
        BindFloat(IDC_SEARCH_RADIUS, &m_fSearchRadius);
        BindFloat(IDC_MAX_DISTANCE, &m_fMaxDistance);
        BindCheck(IDC_KEEP_OLD_DATA, &m_nKeepOldData);
    }

    float m_fSearchRadius = 0.0f;
    float m_fMaxDistance = 0.0f;
    int m_nKeepOldData = 0;
};
