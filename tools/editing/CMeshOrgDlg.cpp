/*
 * Fills the dialog's start values by caption and binds them to the controls; SetDefaults has to
 * run before the dialog opens, because OnInitDialog reads the caption it stores.
 */
#include "tools/editing/CMeshOrgDlg.h"

#include "commands/geometry/CQNLToolboxCommand.h"

CMeshOrgDlg::CMeshOrgDlg() : CQNLValueDlg(IDD)
{
    m_nKeepOldData = CQNLToolboxCommand::KeepOldDataDefault();
    BindFloat(IDC_SEARCH_RADIUS, &m_fSearchRadius);
    BindFloat(IDC_MAX_ANGLE, &m_fMaxAngle);
    BindFloat(IDC_RELATIVE_RADIUS, &m_fRelativeRadius);
    BindCheck(IDC_LIMITED_RADIUS, &m_nLimitedRadius);
    BindCheck(IDC_POSTPROCESSING, &m_nPostprocessing);
    BindCheck(IDC_KEEP_OLD_DATA, &m_nKeepOldData);
}

void CMeshOrgDlg::SetDefaults(const std::string& caption)
{
    m_Caption = caption;
    // The caption is compared as exact text, so a different spelling gets the general values, such
    // as radius 4 and relative radius -1.
    m_fSearchRadius = caption == "Patch Mesh" ? 2.0f : 4.0f;
    m_fMaxAngle = 120.0f;
    m_fRelativeRadius = caption == "Find Border" || caption == "Patch Mesh" ? 0.0f : -1.0f;
    m_nLimitedRadius = 0;
    m_nPostprocessing = caption == "Find Border" ? 1 : 0;
}

bool CMeshOrgDlg::OnInitDialog()
{
    CQNLValueDlg::OnInitDialog();
    if (!m_Caption.empty())
        SetWindowText(m_Caption);
    return true;
}
