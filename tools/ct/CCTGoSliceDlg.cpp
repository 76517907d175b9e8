/*
 * Wraps the modal slice-number dialog in a callback. The number is written back only after OK, so
 * a cancelled prompt leaves the caller's value alone.
 */
#include "tools/ct/CCTGoSliceDlg.h"

#include "platform/CQNLUserInterface.h"

CQNLCTImageStack::SliceNumberPrompt CCTGoSliceDlg::Prompt()
{
    return [](int& number, const std::string& outOf) {
        CCTGoSliceDlg dialog;
        dialog.m_nNumber = number;
        dialog.m_OutOf = outOf;
        if (dialog.DoModal() != IDOK)
            return false;
        number = dialog.m_nNumber;
        return true;
    };
}
