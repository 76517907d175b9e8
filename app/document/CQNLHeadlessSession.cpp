#include "app/document/CQNLHeadlessSession.h"

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "core/model/CQNLAfxObject.h"
#include "core/services/CQNLMonitor.h"
#include "platform/QnlModelessDialogs.h"

namespace {
// Points the captured context of the algorithm objects at the given document and application.
void SetCapturedContext(CQNLDoc* doc, CQNLApp* app)
{
    CQNLAfxObject* afx = CQNLAfxObject::GetInstance();
    afx->m_pDoc = doc;
    afx->m_pView = nullptr;
    afx->m_pApp = app;
}
} // namespace

CQNLHeadlessSession::CQNLHeadlessSession() : m_pApp(std::make_unique<CQNLApp>())
{
    m_pApp->ReadSettings();
    m_pApp->LoadConstructionDefaults();
    m_pApp->m_pMonitor = CQNLMonitor::GetInstance();
    // The document is created with the application already installed (it reads "MosaicOn").
    SetQnlAppContext(this);
    m_pDoc = std::make_unique<CQNLDoc>();
    SetCapturedContext(m_pDoc.get(), m_pApp.get());
}

CQNLHeadlessSession::~CQNLHeadlessSession()
{
    // The session ends as the program does: its modeless windows go while the document lives.
    QnlDestroyModelessDialogs();
    m_pDoc.reset();
    if (QnlAppContext() == this)
        SetQnlAppContext(nullptr);
    const CQNLAfxObject* afx = CQNLAfxObject::GetInstance();
    if (afx->m_pApp == m_pApp.get())
        SetCapturedContext(nullptr, nullptr);
}
