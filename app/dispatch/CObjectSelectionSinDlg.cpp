#include "app/dispatch/CObjectSelectionSinDlg.h"

CObjectSelectionSinDlg::CObjectSelectionSinDlg(CQNLDoc* doc) : CObjectSelectionDlg(doc, IDD_OBJECT_SELECTION_SIN)
{
    SetSelectionMode(1);
}
