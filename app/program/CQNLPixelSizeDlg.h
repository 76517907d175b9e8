#pragma once
// Modal dialog 328 "Set Pixelsize": a size from 1 to 10 chosen with the track bar (1067) or
// typed into the field (1017); every change is applied at once to the listed objects and the
// views are redrawn. A typed value outside 1 to 10 (or no number) puts the current size back
// into the field. The caller keeps or restores the sizes after DoModal. The dialog opens with
// its right edge 3 pixels left of the main window's right edge, one pixel above the view's top.

#include <vector>

#include "platform/CQNLDialog.h"

class CQNLDoc;
class CQNLObject;

class CQNLPixelSizeDlg : public CQNLDialog {
public:
    enum { IDD = 328, IDC_SLIDER = 1067, IDC_SIZE = 1017 };

    CQNLPixelSizeDlg();

    bool OnInitDialog() override;
    void OnSliderMoved(int id, int pos) override;
    void OnEditChanged(int id) override;

    int m_nSize = 1;
    std::vector<CQNLObject*> m_Objects;
    CQNLDoc* m_pDoc = nullptr;

private:
    // A value from 1 to 10 that differs from the current size becomes the size and is applied
    // to every listed object; true when the size changed.
    bool ApplySize(int value);
};
