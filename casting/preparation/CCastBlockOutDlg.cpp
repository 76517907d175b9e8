/*
 * Binds the dialog's one control to its draft angle member.
 */
#include "casting/preparation/CCastBlockOutDlg.h"

CCastBlockOutDlg::CCastBlockOutDlg() : CQNLValueDlg(IDD)
{
    BindFloat(IDC_DRAFT_ANGLE, &m_fDraftAngle);
}
