#pragma once
// Modal dialog 342 "Preprocess Pixelarray" of the range-image preprocessing: the half size of
// the smoothing square (edit 1345, pixels), the raster thinning step (1094) and "Keep old data"
// (1015). The caller sets the values before DoModal and reads them after IDOK.

#include "tools/parameters/CQNLValueDlg.h"

class CPreProcessPixelArrayDlg : public CQNLValueDlg {
public:
    enum { IDD = 342, IDC_SMOOTHING_MASK = 1345, IDC_SKIP_PIXELS = 1094, IDC_KEEP_OLD_DATA = 1015 };

    CPreProcessPixelArrayDlg() : CQNLValueDlg(IDD)
    {
        BindInt(IDC_SMOOTHING_MASK, &m_nSmoothingMask);
        BindInt(IDC_SKIP_PIXELS, &m_nSkipPixels);
        BindCheck(IDC_KEEP_OLD_DATA, &m_nKeepOldData);
    }

    int m_nSmoothingMask = 3;
    int m_nSkipPixels = 2;
    int m_nKeepOldData = 0;
};
