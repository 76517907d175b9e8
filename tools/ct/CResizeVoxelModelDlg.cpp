/*
 * Ties the three resolution edits to the members holding their values.
 */
#include "tools/ct/CResizeVoxelModelDlg.h"

CResizeVoxelModelDlg::CResizeVoxelModelDlg() : CQNLValueDlg(IDD)
{
    BindInt(IDC_RES_X, &m_nResX);
    BindInt(IDC_RES_Y, &m_nResY);
    BindInt(IDC_RES_Z, &m_nResZ);
}
