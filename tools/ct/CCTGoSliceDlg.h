#pragma once
// Modal dialog 376 "Goto Slice": the slice number counted from 1 (edit 1137, any integer: the
// stack checks the range) and a text set by the caller behind it (static 1381, "out of N").

#include <string>

#include "ct/CQNLCTImageStack.h"
#include "tools/parameters/CQNLValueDlg.h"

class CCTGoSliceDlg : public CQNLValueDlg {
public:
    enum { IDD = 376, IDC_NUMBER = 1137, IDC_OUT_OF = 1381 };

    CCTGoSliceDlg() : CQNLValueDlg(IDD)
    {
        BindInt(IDC_NUMBER, &m_nNumber);
        BindText(IDC_OUT_OF, &m_OutOf);
    }

    // The stack's prompt for GotoImage: this dialog, modal, preset with the number and text.
    static CQNLCTImageStack::SliceNumberPrompt Prompt();

    int m_nNumber = 0;
    std::string m_OutOf;
};
