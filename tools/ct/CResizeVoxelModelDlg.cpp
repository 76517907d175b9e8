#include "tools/ct/CResizeVoxelModelDlg.h"

CResizeVoxelModelDlg::CResizeVoxelModelDlg() : CQNLValueDlg(IDD)
{
    BindInt(IDC_RES_X, &m_nResX, 2, 10000);
    BindInt(IDC_RES_Y, &m_nResY, 2, 10000);
    BindInt(IDC_RES_Z, &m_nResZ, 2, 10000);
}
