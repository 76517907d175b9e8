/*
 * Keeps the radius edit, the box and the OK button in step while the dialog is open, and writes
 * the radius and box fields only when OK succeeds. Clearing the box moves the edit's text to
 * m_KeptRadius and ticking it brings the text back.
 */
#include "tools/fitting/CFitCylinderDlg.h"

#include "platform/CQNLNumberFields.h"
#include "platform/StrFormat.h"

CFitCylinderDlg::CFitCylinderDlg() : CQNLDialog(IDD)
{
    OnClicked(IDC_FIXED_RADIUS, [this] { OnFixedRadius(); });
    OnEditChange(IDC_RADIUS, [this] { OnUpdateRadius(); });
}

bool CFitCylinderDlg::OnInitDialog()
{
    CheckDlgButton(IDC_FIXED_RADIUS, m_nFixedRadius ? 1 : 0);
    SetDlgItemText(IDC_RADIUS_LABEL, m_RadiusLabel);
    SetDlgItemText(IDC_FIXED_LABEL, m_FixedLabel);
    SetWindowText(m_WindowTitle);
    m_KeptRadius.clear();
    SetDlgItemText(IDC_RADIUS, StrFormat("%.5f", m_fRadius));
    // Must follow the line that fills the edit, because FreeRadius takes its kept copy from there.
    if (!m_nFixedRadius)
        FreeRadius();
    return true;
}

void CFitCylinderDlg::FreeRadius()
{
    // Read before the edit is blanked, or the empty string would be kept.
    m_KeptRadius = GetDlgItemText(IDC_RADIUS);
    SetDlgItemText(IDC_RADIUS, "");
    EnableDlgItem(IDC_RADIUS, false);
    // OnUpdateRadius turns OK off for an empty edit, so OK is turned on last.
    EnableDlgItem(IDOK, true);
}

void CFitCylinderDlg::OnFixedRadius()
{
    if (IsDlgButtonChecked(IDC_FIXED_RADIUS)) {
        SetDlgItemText(IDC_RADIUS, m_KeptRadius);
        EnableDlgItem(IDC_RADIUS, true);
        EnableDlgItem(IDOK, !m_KeptRadius.empty());
    } else {
        FreeRadius();
    }
}

void CFitCylinderDlg::OnUpdateRadius()
{
    EnableDlgItem(IDOK, !GetDlgItemText(IDC_RADIUS).empty());
}

void CFitCylinderDlg::OnOK()
{
    const bool fixed = IsDlgButtonChecked(IDC_FIXED_RADIUS) != 0;
    float radius = -1.0f;
    // The edit is read only for a ticked box; with a clear box the blank edit is not parsed and -1
    // stays.
    if (fixed && !GetDlgItemFloat(IDC_RADIUS, radius)) {
        // A radius that is no number is refused rather than silently replaced by the preset.
        AfxMessageBox(QnlNumberRefusal(false, false, false, 0.0, 0.0));
        GotoDlgCtrl(IDC_RADIUS);
        return;
    }
    m_fRadius = radius;
    m_nFixedRadius = fixed ? 1 : 0;
    EndDialog(IDOK);
}
