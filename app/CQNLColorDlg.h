#pragma once
// The colour chooser: the caller sets the starting colour, runs DoModal and on IDOK reads the
// chosen colour (a Windows colour reference, red in the low byte).

#include "app/CQNLModalScript.h"

class CQNLColorDlg {
public:
    explicit CQNLColorDlg(int color = 0) : m_Color(color) {}
    virtual ~CQNLColorDlg() = default;

    // IDOK or IDCANCEL; the colour keeps its starting value when cancelled.
    int DoModal() { return CQNLModalScript<CQNLColorDlg>::Run(*this, "Color"); }
    int GetColor() const { return m_Color; }

    int m_Color;
};
