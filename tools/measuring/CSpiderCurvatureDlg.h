#pragma once
// Modal dialog 400 "Spider Curvature": the number of sections of the section curvature (edit
// 1702, at least 1) and the length of each section in mm (edit 1704). The caller presets both
// before DoModal and reads them after IDOK.

#include "tools/parameters/CQNLValueDlg.h"

class CSpiderCurvatureDlg : public CQNLValueDlg {
public:
    enum {
        IDD = 400,
        IDC_SECTIONS = 1436,
        IDC_LENGTH = 1437,
    };

    CSpiderCurvatureDlg() : CQNLValueDlg(IDD)
    {
        BindInt(IDC_SECTIONS, &m_nSections);
        BindFloat(IDC_LENGTH, &m_fLength);
    }

    int m_nSections = 4;
    float m_fLength = 0.8f;
};
