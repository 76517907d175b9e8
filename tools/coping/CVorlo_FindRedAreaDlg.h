#pragma once
// Modal dialog 420 "Find Reduction Area": the horizontal and vertical threshold angles in
// degrees and the tooth axes read from the view, shown as text.

#include <string>

#include "tools/parameters/CQNLValueDlg.h"

class CVorlo_FindRedAreaDlg : public CQNLValueDlg {
public:
    enum { IDD = 420, IDC_HORIZONTAL = 1487, IDC_VERTICAL = 1488, IDC_OCCLUSAL_AXIS = 1467, IDC_BUCCAL_AXIS = 1468,
           IDC_MESIAL_AXIS = 1469 };

    CVorlo_FindRedAreaDlg() : CQNLValueDlg(IDD)
    {
        BindFloat(IDC_HORIZONTAL, &m_fHorizontal);
        BindFloat(IDC_VERTICAL, &m_fVertical);
        BindText(IDC_BUCCAL_AXIS, &m_strBuccal);
        BindText(IDC_MESIAL_AXIS, &m_strMesial);
        BindText(IDC_OCCLUSAL_AXIS, &m_strOcclusal);
    }

    float m_fHorizontal = 0, m_fVertical = 0;
    std::string m_strBuccal, m_strMesial, m_strOcclusal;
};
