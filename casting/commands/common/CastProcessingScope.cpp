/*
 * Ties the busy display to the lifetime of a local object, so that early returns and exceptions
 * end it too.
 */
#include "casting/commands/common/CastProcessingScope.h"

#include "app/program/CQNLApp.h"
#include "app/view/CQNLView.h"
#include "platform/CQNLStringTable.h"
#include "platform/CQNLUserInterface.h"

// Either pointer may be null. Neither object is owned, and both must outlive the scope because the
// destructor uses them again.
CCastProcessingScope::CCastProcessingScope(CQNLView* view, CQNLApp* app) : m_pView(view), m_pApp(app)
{
    QnlUI().BeginWaitCursor();
    if (m_pView)
        m_pView->SetCursorKind(2);
    if (m_pApp)
        m_pApp->SetStatusText(QnlLoadString(204), 0);
}

CCastProcessingScope::~CCastProcessingScope()
{
    if (m_pView)
        m_pView->SetCursorKind(0);
    QnlUI().EndWaitCursor();
    if (m_pApp) {
        m_pApp->SetStatusText(QnlLoadString(201), 0);
        m_pApp->SetProgress(0);
    }
}
