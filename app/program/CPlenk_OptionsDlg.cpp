#include "app/program/CPlenk_OptionsDlg.h"

namespace {

struct FloatField {
    int id;
    float CPlenk_OptionsDlg::*member;
};
struct IntField {
    int id;
    int CPlenk_OptionsDlg::*member;
};
using D = CPlenk_OptionsDlg;
const FloatField kFloats[] = {
    {D::IDC_CONFIDENCE, &D::m_fConfidenceFilter}, {D::IDC_CYL_BOTTOM, &D::m_fCylBottom},
    {D::IDC_CYL_RADIUS, &D::m_fCylRadius},        {D::IDC_MERGE_RADIUS, &D::m_fMergeRadius},
    {D::IDC_CYL_TOP, &D::m_fCylTop},              {D::IDC_MAX_HOLE_SIZE, &D::m_fMaxHoleSize},
};
const IntField kInts[] = {
    {D::IDC_BORDERFILTER, &D::m_nBorderFilter}, {D::IDC_SMOOTHING, &D::m_nSmoothing},
    {D::IDC_SPLIT_LIMIT, &D::m_nSplitLimit},    {D::IDC_SKIP_VALUE, &D::m_nSkipValue},
};
const IntField kChecks[] = {
    {D::IDC_BOTTOM_IGNORED, &D::m_nBottomIgnored}, {D::IDC_RADIUS_IGNORED, &D::m_nRadiusIgnored},
    {D::IDC_TOP_IGNORED, &D::m_nTopIgnored},       {D::IDC_USE_QUADRICS, &D::m_nUseQuadrics},
    {D::IDC_KEEP_LARGEST, &D::m_nKeepLargest},
};

} // namespace

CPlenk_OptionsDlg::CPlenk_OptionsDlg(CQNLDialog* parent) : CQNLDialog(IDD, parent)
{
    m_FloatFormat = "%g";
    OnClicked(IDC_DEFAULTS, [this] { OnDefaults(); });
    for (int id : {IDC_RADIUS_IGNORED, IDC_BOTTOM_IGNORED, IDC_TOP_IGNORED, IDC_KEEP_LARGEST})
        OnClicked(id, [this] { ApplyEnabling(); });
}

bool CPlenk_OptionsDlg::OnInitDialog()
{
    for (const FloatField& f : kFloats)
        SetDlgItemFloat(f.id, this->*f.member);
    for (const IntField& f : kInts)
        SetDlgItemInt(f.id, this->*f.member);
    for (const IntField& f : kChecks)
        CheckDlgButton(f.id, this->*f.member ? 1 : 0);
    ApplyEnabling();
    return true;
}

void CPlenk_OptionsDlg::OnOK()
{
    // The number fields have refused every edit without a number in its range already.
    for (const FloatField& f : kFloats) {
        float value = 0.0f;
        if (GetDlgItemFloat(f.id, value))
            this->*f.member = value;
    }
    for (const IntField& f : kInts)
        this->*f.member = GetDlgItemInt(f.id);
    for (const IntField& f : kChecks)
        this->*f.member = IsDlgButtonChecked(f.id);
    CQNLDialog::OnOK();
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
