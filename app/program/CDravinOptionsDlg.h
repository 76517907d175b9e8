#pragma once
// "Dravin Einstellungen" (dialog 345): the nine settings of the rotation-scanner module, each in
// its edit; the opener sets the fields before DoModal and takes them back after IDOK. The
// numbers go through the plain numeric exchange (whole numbers for the pixel counts), without
// range checks; a text that is not a number keeps the dialog open.

#include "platform/CQNLDialog.h"
#include "scanmodules/dravin/DravinOptions.h"

class CDravinOptionsDlg : public CQNLDialog {
public:
    enum {
        IDD = 345,
        IDC_RESOLUTION = 1279,
        IDC_WIDTH = 1280,
        IDC_HEIGHT = 1281,
        IDC_BORDER_FILTER = 1282,
        IDC_OVERLAP = 1283,
        IDC_XY_CALIBRATION = 1284,
        IDC_ROT_CALIBRATION = 1285,
        IDC_GUIDE_X = 1286,
        IDC_GUIDE_Y = 1287,
    };

    explicit CDravinOptionsDlg(CQNLDialog* parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;

    // The block as the fields hold it, and the fields from a block.
    DravinOptions GetOptions() const;
    void SetOptions(const DravinOptions& options);

    int m_nBorderFilter = 0;
    int m_nOverlap = 0;
    int m_nHeight = 0;
    float m_fResolution = 0.0f;
    float m_fRotCalibRadius = 0.0f;
    int m_nWidth = 0;
    float m_fGuideDistX = 0.0f;
    float m_fXYCalibRadius = 0.0f;
    float m_fGuideDistY = 0.0f;

private:
    struct FloatField {
        int id;
        float CDravinOptionsDlg::*member;
    };
    struct IntField {
        int id;
        int CDravinOptionsDlg::*member;
    };
    static const FloatField kFloatFields[];
    static const IntField kIntFields[];
};
