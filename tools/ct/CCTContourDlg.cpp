/*
 * Moves contour settings between float members and the edits of a modal dialog. One table ties
 * each edit id to its member and print format; set-up, OK and the by-id setter all loop over it,
 * so a new number needs a row there and a larger array size. The method and the keep flag are
 * handled separately.
 */
#include "tools/ct/CCTContourDlg.h"

#include <cstdio>

const CCTContourDlg::Field CCTContourDlg::kFields[8] = {
    {IDC_NORMAL_RADIUS, &CCTContourDlg::m_fNormalRadius, "%.2f"},
    {IDC_LINE_HALF_LENGTH, &CCTContourDlg::m_fLineHalfLength, "%.2f"},
    {IDC_MIN_DIST, &CCTContourDlg::m_fMinDistLinePoints, "%.2f"},
    {IDC_THRESHOLD_S1, &CCTContourDlg::m_fThresholdS1, "%.2f"},
    {IDC_THRESHOLD_S2, &CCTContourDlg::m_fThresholdS2, "%.2f"},
    {IDC_THRESHOLD_S3, &CCTContourDlg::m_fThresholdS3, "%.2f"},
    {IDC_CALIBRATION, &CCTContourDlg::m_fCalibration, "%.2f"},
    {IDC_MAX_BUFFER, &CCTContourDlg::m_fMaxBufferSize, "%.0f"},
};

void CCTContourDlg::SetDefaults()
{
    m_fNormalRadius = 3;
    m_fLineHalfLength = 3;
    m_fMinDistLinePoints = 0.01f;
    m_fThresholdS1 = 0.01f;
    m_fThresholdS2 = 0.01f;
    m_fThresholdS3 = 0.01f;
    m_fCalibration = 1;
    m_fMaxBufferSize = 20;
    m_nKeepOldData = 0;
    m_nMethod = 0;
}

bool CCTContourDlg::SetKeptNumber(int id, double value)
{
    for (const Field& f : kFields)
        if (f.id == id) {
            this->*f.value = static_cast<float>(value);
            return true;
        }
    return false;
}

bool CCTContourDlg::OnInitDialog()
{
    CQNLDialog::OnInitDialog();
    for (const Field& f : kFields) {
        char text[64];
        // OK reads this text back, so a preset finer than the format is rounded even if the user
        // changes nothing: 0.014 shows as "0.01" and returns as 0.01.
        std::snprintf(text, sizeof text, f.format, double(this->*f.value));
        SetDlgItemText(f.id, text);
    }
    CheckDlgButton(IDC_MAX_GRADIENT, m_nMethod == 0);
    CheckDlgButton(IDC_LOCAL_THRESHOLD, m_nMethod == 1);
    CheckDlgButton(IDC_KEEP_OLD_DATA, m_nKeepOldData);
    return true;
}

void CCTContourDlg::OnOK()
{
    for (const Field& f : kFields) {
        float value = 0;
        if (std::sscanf(GetDlgItemText(f.id).c_str(), "%f", &value) == 1)
            this->*f.value = value;
    }
    m_nKeepOldData = IsDlgButtonChecked(IDC_KEEP_OLD_DATA) ? 1 : 0;
    // With neither radio checked, m_nMethod keeps its value.
    if (IsDlgButtonChecked(IDC_MAX_GRADIENT))
        m_nMethod = 0;
    else if (IsDlgButtonChecked(IDC_LOCAL_THRESHOLD))
        m_nMethod = 1;
    EndDialog(IDOK);
}
