#pragma once
// Modal dialog 407 "Optimize Contour": the method (radio 1010 "Max Gradient Interpolation",
// 1011 "Local Threshold"), the factors of the normal radius (1460), the line half length (1454)
// and the minimum distance of line points (1455), all times the pixel size, the three
// thresholds (1462, 1463, 1464), the calibration factor (1456), the slab buffer in MB (1457)
// and "Keep old data" (1087). The fields show "%.2f" ("%.0f" the buffer); OK reads each with
// "%f", a text that does not parse keeps the value it had, and nothing is range-checked.

#include "platform/CQNLDialog.h"

class CCTContourDlg : public CQNLDialog {
public:
    enum {
        IDD = 407,
        IDC_MAX_GRADIENT = 1010,
        IDC_LOCAL_THRESHOLD = 1011,
        IDC_KEEP_OLD_DATA = 1087,
        IDC_MIN_DIST = 1455,
        IDC_LINE_HALF_LENGTH = 1454,
        IDC_CALIBRATION = 1456,
        IDC_MAX_BUFFER = 1457,
        IDC_THRESHOLD_S1 = 1462,
        IDC_THRESHOLD_S2 = 1463,
        IDC_THRESHOLD_S3 = 1464,
        IDC_NORMAL_RADIUS = 1460,
    };

    CCTContourDlg() : CQNLDialog(IDD) {}

    // The presets the command sets before every run.
    void SetDefaults();

    bool OnInitDialog() override;
    bool SetKeptNumber(int id, double value) override;
    void OnOK() override;

    float m_fNormalRadius = 0;
    float m_fLineHalfLength = 0;
    float m_fMinDistLinePoints = 0;
    float m_fThresholdS1 = 0;
    float m_fThresholdS2 = 0;
    float m_fThresholdS3 = 0;
    float m_fCalibration = 0;
    float m_fMaxBufferSize = 0;
    int m_nKeepOldData = 0;
    int m_nMethod = 0;

private:
    struct Field {
        int id;
        float CCTContourDlg::*value;
        const char* format;
    };
    static const Field kFields[8];
};
