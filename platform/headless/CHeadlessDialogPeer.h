#pragma once
// Headless back end of the dialog layer: a dialog has no window, its control values live in
// the dialog itself. A modal dialog is answered by the next entry of a script (a function that
// sets controls and clicks buttons through the dialog's User... operations as the user would);
// without one, or when the entry leaves the dialog open, the user closes it.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/CQNLDialog.h"

class CHeadlessDialogs {
public:
    // Forgets scripts and records.
    void Reset();

    // Script: the answers of the next modal dialogs, in order.
    std::deque<std::function<void(CQNLDialog&)>> m_ModalScript;

    // Records: template id and caption of every modal dialog run.
    std::vector<int> m_ModalTemplates;
    std::vector<std::string> m_ModalCaptions;
    // Number of modeless dialog windows that exist now.
    int m_nOpenModeless = 0;
    // The control the focus was last given to (GotoDlgCtrl), 0 none.
    int m_nLastFocus = 0;
    // The screen's work area the headless windows see.
    CQNLRect m_WorkArea{0, 0, 1920, 1080};
};

// The process-wide script and records of the headless dialogs.
CHeadlessDialogs& HeadlessDialogs();

class CHeadlessDialogPeer : public CQNLDialogPeer {
public:
    explicit CHeadlessDialogPeer(CQNLDialog& dialog) : m_Dialog(dialog) {}
    ~CHeadlessDialogPeer() override;

    bool Create(bool modal) override;
    int RunModal() override;
    void EndModal(int result) override;
    void Show(bool show) override { m_bShown = show; }
    bool IsShown() const override { return m_bShown; }
    void Destroy() override;
    void ControlChanged(int, unsigned) override {}
    void CaptionChanged() override {}
    void SetFocusTo(int id) override
    {
        m_nFocus = id;
        HeadlessDialogs().m_nLastFocus = id;
    }
    void StartTimer(int, int) override {}
    void KillTimer(int) override {}
    void GetWindowRect(int& left, int& top, int& right, int& bottom) const override;
    void MoveWindow(int left, int top, int cx, int cy) override;
    // The headless window has no frame: its client area is the whole window.
    void ClientResized(int cx, int cy) override;

private:
    CQNLDialog& m_Dialog;
    bool m_bModal = false;
    bool m_bCreated = false;
    bool m_bShown = false;
    bool m_bEnded = false;
    int m_nResult = IDCANCEL;
    int m_nFocus = 0;
    // The window rectangle: the template size at 1.5 x 1.625 pixels per dialog unit.
    int m_Rect[4] = {0, 0, 0, 0};
};
