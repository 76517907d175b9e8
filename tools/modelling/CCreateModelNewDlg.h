#pragma once
// Modal dialog 445 "Create Model" of the stump caps: the cone axis ("Stump" 0, "Z" 1), root
// length and angle, the root enlargement's distance and width, the manufacturing type
// ("Milling" 0, "RP" 1) with its wall thickness and pin-hole radius, and "Keep Old Data". The
// constructor sets both radio members to -1; the caller sets every member before DoModal and
// reads them after IDOK.

#include "resources/ModelCreationIds.h"
#include "tools/parameters/CQNLValueDlg.h"

class CCreateModelNewDlg : public CQNLValueDlg {
public:
    enum { IDD = IDD_CREATE_MODEL_NEW };

    CCreateModelNewDlg();

    bool OnInitDialog() override;
    void OnOK() override;

    int m_nConeAxis = -1;
    float m_fRootLength = 0.0f;
    float m_fRootAngle = 0.0f;
    float m_fDistance = 0.0f;
    float m_fEnlargement = 0.0f;
    int m_nManufacturingType = -1;
    float m_fThickness = 0.0f;
    float m_fHoleRadius = 0.0f;
    int m_nKeepOldData = 0;
};
