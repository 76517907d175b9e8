#pragma once
// Modal dialog 203 "Detect Prepline": the parameters of the preparation-line detection of a
// stump cloud, box size for averaging (1089), neighbourhood size (1086), number of sections
// (1090), minimum separation distance (1091), box size for approximation (1092), each but the
// sections a multiple of the average point distance, and the height of the z cut (1088, share
// of the box height). "Use all original points" (1131) is cleared and disabled.

#include "tools/parameters/CQNLValueDlg.h"

class CDetectPreplineDlg : public CQNLValueDlg {
public:
    enum {
        IDD = 203,
        IDC_NEIGHBOURHOOD = 1086,
        IDC_Z_CUT = 1088,
        IDC_AVERAGE_BOX = 1089,
        IDC_SECTIONS = 1090,
        IDC_SEPARATION = 1091,
        IDC_APPROX_BOX = 1092,
        IDC_ALL_POINTS = 1131,
    };

    CDetectPreplineDlg();
    bool OnInitDialog() override;

    float m_fAverageBox = 6.0f;
    float m_fNeighbourhood = 1.0f;
    int m_nSections = 200;
    float m_fSeparation = 14.0f;
    float m_fApproxBox = 4.5f;
    float m_fZCut = 0.75f;
    int m_nAllPoints = 0;
};
