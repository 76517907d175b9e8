#pragma once
// An application object and a document installed as the process's application context, for
// tests and tools that run the framework without windows (the user-interface service keeps its
// headless back end). The application reads "Settings" from the profile (QnlProfile(), which a
// test points at its own file first) before the document is created.
//
// Sessions may follow each other in one process: each installs its objects and takes them out
// again, also from the context that algorithm objects captured (CQNLAfxObject).

#include <memory>

#include "platform/CQNLAppContext.h"

class CQNLApp;
class CQNLDoc;

class CQNLHeadlessSession : public CQNLAppContext {
public:
    CQNLHeadlessSession();
    ~CQNLHeadlessSession() override;
    CQNLHeadlessSession(const CQNLHeadlessSession&) = delete;
    CQNLHeadlessSession& operator=(const CQNLHeadlessSession&) = delete;

    CQNLApp& App() { return *m_pApp; }
    CQNLDoc& Doc() { return *m_pDoc; }

    CQNLDoc* GetDocument() const override { return m_pDoc.get(); }
    // No view unless a test gives the session one (the views' active element is then the
    // tool the document's commands reach, as in the program).
    CQNLView* GetActiveView() const override { return m_pActiveView; }
    void SetActiveView(CQNLView* view) { m_pActiveView = view; }
    CQNLApp* GetApp() const override { return m_pApp.get(); }

private:
    std::unique_ptr<CQNLApp> m_pApp;
    std::unique_ptr<CQNLDoc> m_pDoc;
    CQNLView* m_pActiveView = nullptr;
};
