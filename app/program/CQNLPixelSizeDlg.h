#pragma once
// Modal dialog 328 "Set Pixelsize": a size from 1 to 10 chosen with a track bar or typed; every
// change is applied at once to the listed objects and the views are redrawn. The caller keeps or
// restores the sizes after DoModal.

#include <vector>

#include "app/dispatch/CQNLModalScript.h"

class CQNLDoc;
class CQNLObject;

class CQNLPixelSizeDlg {
public:
    CQNLPixelSizeDlg() = default;
    virtual ~CQNLPixelSizeDlg() = default;

    int DoModal() { return CQNLModalScript<CQNLPixelSizeDlg>::Run(*this, "Set Pixelsize"); }

    // The user moved the track bar or typed value: a value from 1 to 10 that differs from the
    // current size becomes the size and is applied to every listed object; any other value leaves
    // the size as it is. True when the size changed.
    bool OnSizeChanged(int value);

    int m_nSize = 1;
    std::vector<CQNLObject*> m_Objects;
    CQNLDoc* m_pDoc = nullptr;
};
