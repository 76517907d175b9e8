#pragma once
// Modal dialog 190 "Cross Section": the neighbourhood of the section (1086, a multiple of the
// average point distance, 0 to 1000) and "Keep old data" (1015). The members start with the values
// the commands open it with; an opener may set others.

#include "tools/parameters/CQNLValueDlg.h"

class CEditIsectDlg : public CQNLValueDlg {
public:
    enum {
        IDD = 190,
        IDC_NEIGHBORHOOD = 1086,
        IDC_KEEP_OLD_DATA = 1015,
    };

    CEditIsectDlg();

    float m_fNeighborhood = 1.0f;
    int m_nKeepOldData = 0;
};
