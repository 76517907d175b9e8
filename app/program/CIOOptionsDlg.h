#pragma once
// Intraoral "Options" (dialog 396): the five intraoral processing values of the application —
// maximum side length and inverted normals of the meshing, smoothing iterations, the aligning
// search radius (a factor of the average point distance) and the data directory. The opener
// sets the members and reads them back after IDOK; "Defaults" fills in 0.4, 5 and 15, clears
// the check and leaves the directory.

#include <string>

#include "platform/CQNLDialog.h"

class CIOOptionsDlg : public CQNLDialog {
public:
    explicit CIOOptionsDlg(CQNLDialog* parent = nullptr);

    bool OnInitDialog() override;
    // Takes the five values (the number fields were checked before) and closes with IDOK.
    void OnOK() override;
    void OnButtonClicked(int id) override;
    // Button 3: the default values into the controls; the dialog stays open.
    void OnDefaults();

    float m_fMaxSideLength = 0.0f;
    int m_nInvertNormals = 0;
    int m_nSmoothIterations = 0;
    float m_fSearchRadius = 0.0f;
    std::string m_DataDirectory;
};
