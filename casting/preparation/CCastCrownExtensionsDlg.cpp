/*
 * Ties the two input fields to the floats the caller reads.
 */
#include "casting/preparation/CCastCrownExtensionsDlg.h"

CCastCrownExtensionsDlg::CCastCrownExtensionsDlg() : CQNLValueDlg(IDD)
{
    BindFloat(IDC_DIAMETER, &m_fDiameter);
    BindFloat(IDC_ANGLE, &m_fAngle);
}
