#pragma once
// The process-wide application context: the document, the active view and the application
// object as they were when it was first asked for. Captured once and never refreshed (the
// single-document program keeps one document object for its whole run).

class CQNLDoc;
class CQNLView;
class CQNLApp;

class CQNLAfxObject {
public:
    virtual ~CQNLAfxObject() = default;

    // The one context. The first call captures the installed platform context (all null when
    // none is installed yet); later calls return the same pointers.
    static CQNLAfxObject* GetInstance();

    CQNLDoc* m_pDoc = nullptr;
    CQNLView* m_pView = nullptr;
    CQNLApp* m_pApp = nullptr;

private:
    CQNLAfxObject() = default;
};
