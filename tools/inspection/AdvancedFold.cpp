/*
 * Folds and unfolds a dialog by taking one recorded height difference off the window or adding it
 * back. Record has to run at full height, before the first Apply.
 */
#include "tools/inspection/AdvancedFold.h"

#include "platform/CQNLDialog.h"

void CQNLAdvancedFold::Record(CQNLDialog& dialog, int groupId, int fullEndId)
{
    int left, top, right, bottom;
    dialog.GetWindowRect(left, top, right, bottom);
    int full = bottom - top;
    if (fullEndId) {
        full = dialog.ClientToScreen({0, dialog.GetDlgItemRect(fullEndId).top}).y - top;
        dialog.MoveWindow(left, top, right - left, full);
    }
    // A full height of 500 with the group box 320 below the window's top gives 180.
    m_nDifference = full - (dialog.ClientToScreen({0, dialog.GetDlgItemRect(groupId).top}).y - top);
    m_bExpanded = true;
}

void CQNLAdvancedFold::Apply(CQNLDialog& dialog, int buttonId, bool expanded)
{
    dialog.SetDlgItemText(buttonId, expanded ? "<< Less" : "More >>");
    // A repeated call must not change the height a second time.
    if (expanded == m_bExpanded)
        return;
    int left, top, right, bottom;
    dialog.GetWindowRect(left, top, right, bottom);
    dialog.MoveWindow(left, top, right - left, bottom - top + (expanded ? m_nDifference : -m_nDifference));
    m_bExpanded = expanded;
}
