#pragma once
// The single-object selection dialog (template 398): the multi-object dialog with selection
// mode 1, a list whose one current entry is the choice, no "Select All", and hidden objects
// always left out.

#include "app/dispatch/CObjectSelectionDlg.h"

class CObjectSelectionSinDlg : public CObjectSelectionDlg {
public:
    explicit CObjectSelectionSinDlg(CQNLDoc* doc);
};
