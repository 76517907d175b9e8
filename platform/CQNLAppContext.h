#pragma once
// The application context behind CQNLAfxObject: which document, active view and application
// object the framework's algorithm objects see. The program fills it when its main window
// exists; tests fill it with a headless document.

class CQNLDoc;
class CQNLView;
class CQNLApp;

class CQNLAppContext {
public:
    virtual ~CQNLAppContext() = default;
    virtual CQNLDoc* GetDocument() const = 0;
    virtual CQNLView* GetActiveView() const = 0;
    virtual CQNLApp* GetApp() const = 0;
};

// A context of three fixed pointers.
class CQNLFixedAppContext : public CQNLAppContext {
public:
    CQNLFixedAppContext(CQNLDoc* doc, CQNLView* view, CQNLApp* app) : m_pDoc(doc), m_pView(view), m_pApp(app) {}
    CQNLDoc* GetDocument() const override { return m_pDoc; }
    CQNLView* GetActiveView() const override { return m_pView; }
    CQNLApp* GetApp() const override { return m_pApp; }

private:
    CQNLDoc* m_pDoc;
    CQNLView* m_pView;
    CQNLApp* m_pApp;
};

// The installed context (not owned), or null while none is installed.
CQNLAppContext* QnlAppContext();
void SetQnlAppContext(CQNLAppContext* context);
