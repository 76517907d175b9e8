#pragma once
// A static text of a dialog that works as a hyperlink: shown underlined, blue until it has been
// opened and purple afterwards; a click opens its target (a web or mail-to address; the
// control's text when the target is empty) with the desktop's browser or mail program, and
// beeps when nothing could open it. The control needs the notify style (kStyleNotify) in its
// template to report clicks.

#include <string>

#include "platform/CQNLDialog.h"

class CStaticLink {
public:
    static constexpr COLORREF kUnvisitedColor = 0xFF0000; // blue (Windows colour order)
    static constexpr COLORREF kVisitedColor = 0x800080;   // purple

    // Attaches the link to the control id of the dialog (both outlive this object's use).
    void SubclassDlgItem(int id, CQNLDialog& dialog);
    // The click: opens the target; marks the link visited on success, beeps otherwise.
    void OnClicked();

    std::string m_Link;
    bool m_bVisited = false;

private:
    void ShowState();

    CQNLDialog* m_pDialog = nullptr;
    int m_nId = 0;
};
