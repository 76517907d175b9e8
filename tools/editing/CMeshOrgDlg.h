#pragma once
// Modal dialog 371 "Mesh Cloud", also opened as "Find Border" and "Patch Mesh": search radius
// (1359, a multiple of the average point distance), maximum angle (1380, degrees), relative
// radius (1360, a multiple of the edge length, below 0 off), "Limited Radius:" (1522),
// "Postprocessing:" (1005) and "Keep old data" (1087). A caption given by the opener replaces
// the template's.

#include <string>

#include "tools/parameters/CQNLValueDlg.h"

class CMeshOrgDlg : public CQNLValueDlg {
public:
    enum {
        IDD = 371,
        IDC_SEARCH_RADIUS = 1359,
        IDC_MAX_ANGLE = 1380,
        IDC_RELATIVE_RADIUS = 1360,
        IDC_LIMITED_RADIUS = 1522,
        IDC_POSTPROCESSING = 1005,
        IDC_KEEP_OLD_DATA = 1087,
    };

    CMeshOrgDlg();

    // The values the commands open it with, by their caption: "Find Border" (4, 120, 0, 0,
    // postprocessing 1), "Patch Mesh" (2, 120, 0, 0, 0), else "Mesh Cloud" (4, 120, -1, 0, 0).
    void SetDefaults(const std::string& caption);
    bool OnInitDialog() override;

    std::string m_Caption;
    float m_fSearchRadius = 4.0f;
    float m_fMaxAngle = 120.0f;
    float m_fRelativeRadius = -1.0f;
    int m_nLimitedRadius = 0;
    int m_nPostprocessing = 0;
    int m_nKeepOldData = 0;
};
