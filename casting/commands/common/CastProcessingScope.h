#pragma once
// While an area dialog builds its body: the wait cursor (also the view's) and "Processing..."
// in pane 0 of the status bar; afterwards the default cursor, "Ready" and the progress bar
// cleared.

class CQNLApp;
class CQNLView;

class CCastProcessingScope {
public:
    CCastProcessingScope(CQNLView* view, CQNLApp* app);
    ~CCastProcessingScope();
    CCastProcessingScope(const CCastProcessingScope&) = delete;
    CCastProcessingScope& operator=(const CCastProcessingScope&) = delete;

private:
    CQNLView* m_pView;
    CQNLApp* m_pApp;
};
