/*
 * Keeps one shared list of the existing value windows and fills each window from the texts its
 * derived class returns.
 */
#include "tools/measuring/CValueListWindow.h"

#include <algorithm>

namespace {
std::vector<CValueListWindow*>& Windows()
{
    static std::vector<CValueListWindow*> windows;
    return windows;
}
} // namespace

CValueListWindow::CValueListWindow(int templateId) : CQNLDialog(templateId)
{
    Windows().push_back(this);
}

CValueListWindow::~CValueListWindow()
{
    std::erase(Windows(), this);
}

const std::vector<CValueListWindow*>& CValueListWindow::OpenWindows()
{
    return Windows();
}

bool CValueListWindow::OnInitDialog()
{
    CQNLDialog::OnInitDialog();
    // Summary and Lines are pure virtual here, so they cannot be called from the base constructor.
    SetDlgItemText(IDC_SUMMARY, Summary());
    SetRedraw(IDC_LIST, false);
    for (const std::string& line : Lines())
        AddString(IDC_LIST, line);
    SetRedraw(IDC_LIST, true);
    return true;
}
