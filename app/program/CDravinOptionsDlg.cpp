#include "app/program/CDravinOptionsDlg.h"

const CDravinOptionsDlg::FloatField CDravinOptionsDlg::kFloatFields[] = {
    {IDC_RESOLUTION, &CDravinOptionsDlg::m_fResolution},
    {IDC_XY_CALIBRATION, &CDravinOptionsDlg::m_fXYCalibRadius},
    {IDC_ROT_CALIBRATION, &CDravinOptionsDlg::m_fRotCalibRadius},
    {IDC_GUIDE_X, &CDravinOptionsDlg::m_fGuideDistX},
    {IDC_GUIDE_Y, &CDravinOptionsDlg::m_fGuideDistY},
};

const CDravinOptionsDlg::IntField CDravinOptionsDlg::kIntFields[] = {
    {IDC_WIDTH, &CDravinOptionsDlg::m_nWidth},
    {IDC_HEIGHT, &CDravinOptionsDlg::m_nHeight},
    {IDC_BORDER_FILTER, &CDravinOptionsDlg::m_nBorderFilter},
    {IDC_OVERLAP, &CDravinOptionsDlg::m_nOverlap},
};

CDravinOptionsDlg::CDravinOptionsDlg(CQNLDialog* parent) : CQNLDialog(IDD, parent)
{
    m_FloatFormat = "%g";
}

bool CDravinOptionsDlg::OnInitDialog()
{
    for (const FloatField& f : kFloatFields)
        SetDlgItemFloat(f.id, this->*f.member);
    for (const IntField& f : kIntFields)
        SetDlgItemInt(f.id, this->*f.member);
    return true;
}

void CDravinOptionsDlg::OnOK()
{
    // The dialog base has refused every field without a number already.
    for (const FloatField& f : kFloatFields) {
        float value = 0.0f;
        if (GetDlgItemFloat(f.id, value))
            this->*f.member = value;
    }
    for (const IntField& f : kIntFields)
        this->*f.member = GetDlgItemInt(f.id);
    CQNLDialog::OnOK();
}

DravinOptions CDravinOptionsDlg::GetOptions() const
{
    DravinOptions o;
    o.Resolution = m_fResolution;
    o.Height = m_nHeight;
    o.Width = m_nWidth;
    o.BorderFilter = m_nBorderFilter;
    o.Overlap = m_nOverlap;
    o.XYCalibRadius = m_fXYCalibRadius;
    o.RotCalibRadius = m_fRotCalibRadius;
    o.GuideDistX = m_fGuideDistX;
    o.GuideDistY = m_fGuideDistY;
    return o;
}

void CDravinOptionsDlg::SetOptions(const DravinOptions& o)
{
    m_fResolution = o.Resolution;
    m_nHeight = o.Height;
    m_nWidth = o.Width;
    m_nBorderFilter = o.BorderFilter;
    m_nOverlap = o.Overlap;
    m_fXYCalibRadius = o.XYCalibRadius;
    m_fRotCalibRadius = o.RotCalibRadius;
    m_fGuideDistX = o.GuideDistX;
    m_fGuideDistY = o.GuideDistY;
}
