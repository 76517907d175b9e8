#include "app/program/CPlenk_OptionsDlg.h"

CPlenk_OptionsDlg::CPlenk_OptionsDlg(CQNLDialog* parent) : CQNLValueDlg(IDD, parent)
{
    m_FloatFormat = "%g";
    BindInt(IDC_BORDERFILTER, &m_nBorderFilter, 0, 10000);
    BindFloat(IDC_CONFIDENCE, &m_fConfidenceFilter);
    BindFloat(IDC_CYL_BOTTOM, &m_fCylBottom);
    BindFloat(IDC_CYL_RADIUS, &m_fCylRadius);
    BindFloat(IDC_MERGE_RADIUS, &m_fMergeRadius);
    BindInt(IDC_SMOOTHING, &m_nSmoothing);
    BindFloat(IDC_CYL_TOP, &m_fCylTop);
    BindCheck(IDC_BOTTOM_IGNORED, &m_nBottomIgnored);
    BindCheck(IDC_RADIUS_IGNORED, &m_nRadiusIgnored);
    BindCheck(IDC_TOP_IGNORED, &m_nTopIgnored);
    BindInt(IDC_SPLIT_LIMIT, &m_nSplitLimit);
    BindCheck(IDC_USE_QUADRICS, &m_nUseQuadrics);
    BindCheck(IDC_KEEP_LARGEST, &m_nKeepLargest);
    BindInt(IDC_SKIP_VALUE, &m_nSkipValue);
    BindFloat(IDC_MAX_HOLE_SIZE, &m_fMaxHoleSize);
    OnClicked(IDC_DEFAULTS, [this] { OnDefaults(); });
    for (int id : {IDC_RADIUS_IGNORED, IDC_BOTTOM_IGNORED, IDC_TOP_IGNORED, IDC_KEEP_LARGEST})
        OnClicked(id, [this] { ApplyEnabling(); });
}

bool CPlenk_OptionsDlg::OnInitDialog()
{
    CQNLValueDlg::OnInitDialog();
    ApplyEnabling();
    return true;
}

void CPlenk_OptionsDlg::ApplyEnabling()
{
    EnableDlgItem(IDC_CYL_RADIUS, !IsDlgButtonChecked(IDC_RADIUS_IGNORED));
    EnableDlgItem(IDC_CYL_TOP, !IsDlgButtonChecked(IDC_TOP_IGNORED));
    EnableDlgItem(IDC_CYL_BOTTOM, !IsDlgButtonChecked(IDC_BOTTOM_IGNORED));
    EnableDlgItem(IDC_SPLIT_LIMIT, !IsDlgButtonChecked(IDC_KEEP_LARGEST));
}

void CPlenk_OptionsDlg::OnDefaults()
{
    struct Text {
        int id;
        const char* text;
    };
    static const Text kDefaults[] = {
        {IDC_BORDERFILTER, "0"}, {IDC_CONFIDENCE, "0.3"},     {IDC_CYL_BOTTOM, "14"},  {IDC_CYL_RADIUS, "-1"},
        {IDC_CYL_TOP, "35"},     {IDC_MERGE_RADIUS, "0.05"},  {IDC_SMOOTHING, "2"},    {IDC_SPLIT_LIMIT, "1000"},
        {IDC_SKIP_VALUE, "1"},   {IDC_MAX_HOLE_SIZE, "5"},
    };
    for (const Text& t : kDefaults)
        SetDlgItemText(t.id, t.text);
    CheckDlgButton(IDC_RADIUS_IGNORED, 1);
    for (int id : {IDC_TOP_IGNORED, IDC_BOTTOM_IGNORED, IDC_KEEP_LARGEST, IDC_USE_QUADRICS})
        CheckDlgButton(id, 0);
    ApplyEnabling();
}

void CPlenk_OptionsDlg::SetOptions(const PlenkOptions& o)
{
    m_nBorderFilter = o.Borderfilter;
    m_fConfidenceFilter = o.ConfidenceFilter;
    m_fCylBottom = o.CylBottom;
    m_fCylRadius = o.CylRad;
    m_fMergeRadius = o.MergeRadius;
    m_nSmoothing = o.Smoothing;
    m_fCylTop = o.CylTop;
    m_nBottomIgnored = o.UseCylBottom == 0 ? 1 : 0;
    m_nTopIgnored = o.UseCylTop == 0 ? 1 : 0;
    m_nRadiusIgnored = o.CylRad < 0.0f ? 1 : 0;
    m_nKeepLargest = o.SplitLimit < 0 ? 1 : 0;
    m_nSplitLimit = o.SplitLimit;
    m_nUseQuadrics = o.UseQuadrics;
    m_nSkipValue = o.SkipValue;
    m_fMaxHoleSize = o.MaxHoleSize;
}

void CPlenk_OptionsDlg::GetOptions(PlenkOptions& o) const
{
    o.Borderfilter = m_nBorderFilter;
    o.ConfidenceFilter = m_fConfidenceFilter;
    o.CylBottom = m_fCylBottom;
    o.CylTop = m_fCylTop;
    o.MergeRadius = m_fMergeRadius;
    o.Smoothing = m_nSmoothing;
    o.UseCylBottom = m_nBottomIgnored ? 0 : 1;
    o.UseCylTop = m_nTopIgnored ? 0 : 1;
    o.CylRad = m_nRadiusIgnored ? -1.0f : m_fCylRadius;
    o.SplitLimit = m_nKeepLargest ? -1 : m_nSplitLimit;
    o.UseQuadrics = m_nUseQuadrics;
    o.SkipValue = m_nSkipValue;
    o.MaxHoleSize = m_fMaxHoleSize;
}
