#pragma once
// The colour chooser (template 10): the caller sets the starting colour into m_Color, adds
// CC_RGBINIT to m_nFlags to start from it, runs DoModal and on IDOK reads the chosen colour (a
// Windows colour reference, red in the low byte). The dialog keeps its right edge on the
// active view's right edge and its top on the view's top, also after a resize.

#include "platform/CQNLDialog.h"

class CQNLColorDlg : public CQNLDialog {
public:
    enum { IDD = 10, IDC_COLOR = 709 };
    // Start from m_Color (without it the chooser starts from black).
    enum : unsigned { CC_RGBINIT = 1 };

    explicit CQNLColorDlg(int color = 0, unsigned flags = 0) : CQNLDialog(IDD), m_Color(color), m_nFlags(flags) {}

    bool OnInitDialog() override;
    // Takes the chooser's colour.
    void OnOK() override;
    void OnSize(int cx, int cy) override;
    // The colour after IDOK; the starting colour after Cancel.
    int GetColor() const { return m_Color; }

    int m_Color;
    unsigned m_nFlags;
};
