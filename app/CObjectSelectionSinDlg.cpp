#include "app/CObjectSelectionSinDlg.h"

CObjectSelectionSinDlg::CObjectSelectionSinDlg(CQNLDoc* doc) : CObjectSelectionDlg(doc, IDD_OBJECT_SELECTION_SIN)
{
    SetSelectionMode(1);
}
