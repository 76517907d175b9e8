#pragma once
// Modal dialog 418 "Fully Reduced Coping": the reduction value of each tooth region in mm and
// the tooth axes the regions are taken from, shown as text.

#include <string>

#include "tools/parameters/CQNLValueDlg.h"

class CVorlo_FullyRedCopingDlg : public CQNLValueDlg {
public:
    enum {
        IDD = 418,
        IDC_MESIAL = 1470, IDC_ORAL = 1021, IDC_OCCLUSAL = 1472, IDC_DISTAL = 1471, IDC_BUCCAL = 1473,
        IDC_APICAL = 1474, IDC_OCCLUSAL_AXIS = 1467, IDC_BUCCAL_AXIS = 1468, IDC_MESIAL_AXIS = 1469,
    };

    CVorlo_FullyRedCopingDlg() : CQNLValueDlg(IDD)
    {
        BindFloat(IDC_MESIAL, &m_fMesial);
        BindFloat(IDC_ORAL, &m_fOral);
        BindFloat(IDC_OCCLUSAL, &m_fOcclusal);
        BindFloat(IDC_DISTAL, &m_fDistal);
        BindFloat(IDC_BUCCAL, &m_fBuccal);
        BindFloat(IDC_APICAL, &m_fApical);
        BindText(IDC_OCCLUSAL_AXIS, &m_strOcclusal);
        BindText(IDC_BUCCAL_AXIS, &m_strBuccal);
        BindText(IDC_MESIAL_AXIS, &m_strMesial);
    }

    float m_fMesial = 0, m_fOral = 0, m_fOcclusal = 0, m_fDistal = 0, m_fBuccal = 0, m_fApical = 0;
    std::string m_strOcclusal, m_strBuccal, m_strMesial;
};
