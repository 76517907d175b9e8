#pragma once
// Modal dialog 356 "Smooth Cloud" of the cloud smoothings that work with a search radius, an
// iteration count and a limit: "Keep old data" (1015), iterations (edit 1362, 1 to 1000000),
// search radius (edit 1359, a multiple of the average point distance, 0 to 1000) and limit in
// mm (edit 1357, any number). All four start at 0; the opener sets them (the Set... calls give
// the values each smoothing opens with) and reads them back after IDOK. It opens at the top
// right of the main window.

#include "tools/parameters/CQNLValueDlg.h"

class CVeltSmoothingDlg : public CQNLValueDlg {
public:
    enum {
        IDD = 356,
        IDC_LIMIT = 1357,
        IDC_SEARCH_RADIUS = 1359,
        IDC_ITERATIONS = 1362,
        IDC_KEEP_OLD_DATA = 1015,
        IDC_RADIUS_UNIT = 1321,
        IDC_LIMIT_UNIT = 1326,
    };

    CVeltSmoothingDlg();

    bool OnInitDialog() override;

    // The start values of each caller; keep old data from the application's setting.
    // Velt Smooth Cloud with the Velt option Smoothing s: 2 + 0.3 s, s, 0.1 + 0.05 s.
    void SetVeltValues(int smoothing);
    // Plenk Smooth Cloud with the Plenk option Smoothing p: 2.4 + 0.3 p, p, 0.01 + 0.02 p.
    void SetPlenkValues(int smoothing);
    // The Laplacian cloud smoothing: 3.5, 20, 0.1.
    void SetLaplacianValues();
    // The shape smoothing of the coping design: 3, 5, 0.3.
    void SetShapeValues();

    int m_nKeepOldData = 0;
    int m_nIterations = 0;
    float m_fSearchRadius = 0.0f;
    float m_fLimit = 0.0f;

private:
    void SetValues(float searchRadius, int iterations, float limit);
};
