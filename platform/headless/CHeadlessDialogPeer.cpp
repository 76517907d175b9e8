/*
 * Plays the user for dialogs without windows: RunModal records the dialog, lets the next script
 * entry act on it and returns the result left by EndModal. Script, records and the modeless count
 * are shared by all peers through one process-wide object.
 */
#include "platform/headless/CHeadlessDialogPeer.h"

// The modeless count is kept, since windows still open will lower it when destroyed.
void CHeadlessDialogs::Reset()
{
    m_ModalScript.clear();
    m_ModalTemplates.clear();
    m_ModalCaptions.clear();
    m_WorkArea = CQNLRect{0, 0, 1920, 1080};
    m_nLastFocus = 0;
}

CHeadlessDialogs& HeadlessDialogs()
{
    static CHeadlessDialogs dialogs;
    return dialogs;
}

CHeadlessDialogPeer::~CHeadlessDialogPeer()
{
    Destroy();
}

bool CHeadlessDialogPeer::Create(bool modal)
{
    m_bModal = modal;
    m_bCreated = true;
    const CQNLDialogTemplate& t = m_Dialog.GetTemplate();
    // A template of 200 x 80 units becomes 300 x 130 pixels.
    m_Rect[2] = t.cx * 3 / 2;
    m_Rect[3] = t.cy * 13 / 8;
    if (!modal)
        ++HeadlessDialogs().m_nOpenModeless;
    return true;
}

int CHeadlessDialogPeer::RunModal()
{
    CHeadlessDialogs& dialogs = HeadlessDialogs();
    dialogs.m_ModalTemplates.push_back(m_Dialog.GetTemplateId());
    dialogs.m_ModalCaptions.push_back(m_Dialog.GetWindowText());
    m_bShown = true;
    if (!dialogs.m_ModalScript.empty()) {
        // The entry leaves the queue before it runs, so a modal dialog opened from inside it takes
        // the next one.
        auto answer = std::move(dialogs.m_ModalScript.front());
        dialogs.m_ModalScript.pop_front();
        if (answer)
            answer(m_Dialog);
    }
    // A dialog the script left open is closed by the user.
    if (!m_bEnded)
        m_Dialog.UserClose();
    // Without a call to EndModal even now, the result is cancel.
    if (!m_bEnded)
        m_nResult = IDCANCEL;
    m_bShown = false;
    return m_nResult;
}

void CHeadlessDialogPeer::EndModal(int result)
{
    m_bEnded = true;
    m_nResult = result;
}

void CHeadlessDialogPeer::Destroy()
{
    // Lets an explicit Destroy be followed by the destructor's, lowering the count only once.
    if (!m_bCreated)
        return;
    m_bCreated = false;
    m_bShown = false;
    if (!m_bModal)
        --HeadlessDialogs().m_nOpenModeless;
}

void CHeadlessDialogPeer::GetWindowRect(int& left, int& top, int& right, int& bottom) const
{
    left = m_Rect[0];
    top = m_Rect[1];
    right = m_Rect[0] + m_Rect[2];
    bottom = m_Rect[1] + m_Rect[3];
}

void CHeadlessDialogPeer::MoveWindow(int left, int top, int cx, int cy)
{
    m_Rect[0] = left;
    m_Rect[1] = top;
    // A negative width or height keeps the present one.
    if (cx >= 0)
        m_Rect[2] = cx;
    if (cy >= 0)
        m_Rect[3] = cy;
}

void CHeadlessDialogPeer::ClientResized(int cx, int cy)
{
    m_Rect[2] = cx;
    m_Rect[3] = cy;
}
