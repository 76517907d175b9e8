#pragma once
// The single-object selection dialog (template 398): the multi-object dialog's protocol with
// selection mode 1, a list that allows one chosen entry and hidden objects always left out.

#include "app/CObjectSelectionDlg.h"

class CObjectSelectionSinDlg : public CObjectSelectionDlg {
public:
    explicit CObjectSelectionSinDlg(CQNLDoc* doc);

    // Chooses the first listed one of the objects as the current entry (none when none is listed).
    int ChooseObjects(const std::vector<CQNLObject*>& objects) override;

protected:
    bool IgnoresHidden() const override { return true; }
};
