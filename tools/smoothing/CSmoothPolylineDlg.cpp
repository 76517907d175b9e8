/*
 * Keeps filter type and movement limit of the polyline smoothing in step with the controls. Bound
 * fields go through the base class, whereas m_nMedian and m_fLimit are written directly by the
 * click and edit handlers.
 */
#include "tools/smoothing/CSmoothPolylineDlg.h"

#include "platform/StrFormat.h"

CSmoothPolylineDlg::CSmoothPolylineDlg() : CQNLValueDlg(IDD)
{
    BindInt(IDC_MASK_SIZE, &m_nMaskSize);
    BindCheck(IDC_KEEP_OLD_DATA, &m_nKeepOldData);
    BindCheck(IDC_CLOSED, &m_nClosed);
    BindInt(IDC_ITERATIONS, &m_nIterations);
    OnClicked(IDC_LIMIT_ON, [this] { OnLimitOn(); });
    OnClicked(IDC_ARITHMETIC, [this] { OnArithmetic(); });
    OnClicked(IDC_MEDIAN, [this] { OnMedian(); });
    OnEditChange(IDC_LIMIT, [this] { OnLimitUpdate(); });
}

bool CSmoothPolylineDlg::OnInitDialog()
{
    CQNLValueDlg::OnInitDialog();
    // Each opening starts this way, whatever m_nMedian and m_fLimit held before.
    CheckRadioButton(IDC_ARITHMETIC, IDC_MEDIAN, IDC_ARITHMETIC);
    m_nMedian = 0;
    CheckDlgButton(IDC_LIMIT_ON, 0);
    EnableDlgItem(IDC_LIMIT, false);
    SetDlgItemText(IDC_LIMIT, "");
    m_fLimit = -1.0f;
    return true;
}

void CSmoothPolylineDlg::OnLimitOn()
{
    if (IsDlgButtonChecked(IDC_LIMIT_ON)) {
        EnableDlgItem(IDC_LIMIT, true);
        // Unchecking leaves the text in place, so checking again restores the limit: with "0.5" in
        // the field it goes from 0.5 to -1 and back to 0.5.
        OnLimitUpdate();
    } else {
        EnableDlgItem(IDC_LIMIT, false);
        m_fLimit = -1.0f;
    }
}

void CSmoothPolylineDlg::OnArithmetic()
{
    m_nMedian = 0;
    CheckDlgButton(IDC_MEDIAN, 0);
    EnableDlgItem(IDC_LIMIT_ON, true);
}

void CSmoothPolylineDlg::OnMedian()
{
    CheckDlgButton(IDC_ARITHMETIC, 0);
    m_nMedian = 1;
    CheckDlgButton(IDC_LIMIT_ON, 0);
    // Repeats the unchecked branch of OnLimitOn, so that a limit typed for the arithmetic filter
    // can't stay in force.
    EnableDlgItem(IDC_LIMIT_ON, false);
    EnableDlgItem(IDC_LIMIT, false);
    m_fLimit = -1.0f;
}

void CSmoothPolylineDlg::OnLimitUpdate()
{
    const std::string text = GetDlgItemText(IDC_LIMIT);
    float value = 0.0f;
    if (text.empty())
        m_fLimit = -1.0f;
    else if (ParseFloatC(text.c_str(), value))
        m_fLimit = value;
}
