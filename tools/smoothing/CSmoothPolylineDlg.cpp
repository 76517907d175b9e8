#include "tools/smoothing/CSmoothPolylineDlg.h"

#include "platform/StrFormat.h"

void CSmoothPolylineDlg::OnMedian()
{
    m_nMedian = 1;
    m_bArithmeticChecked = false;
    m_bOnChecked = false;
    m_bOnEnabled = false;
    m_bLimitEnabled = false;
    m_fLimit = -1.0f;
}

void CSmoothPolylineDlg::OnArithmetic()
{
    m_nMedian = 0;
    m_bArithmeticChecked = true;
    m_bOnEnabled = true;
}

void CSmoothPolylineDlg::OnLimitOn(bool checked)
{
    m_bOnChecked = checked;
    m_bLimitEnabled = checked;
    if (!checked)
        m_fLimit = -1.0f;
}

void CSmoothPolylineDlg::OnLimitChanged(const std::string& text)
{
    m_LimitText = text;
    float value = -1.0f;
    if (text.empty() || !ParseFloatC(text.c_str(), value))
        value = -1.0f;
    m_fLimit = value;
}

bool CSmoothPolylineDlg::OnOK() const
{
    return m_nIterations >= 0 && m_nIterations <= 100000;
}
