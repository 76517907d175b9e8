#include "core/model/CQNLAfxObject.h"

#include "platform/CQNLAppContext.h"

CQNLAfxObject* CQNLAfxObject::GetInstance()
{
    // A function-local static is created on first use and destroyed at program exit.
    static CQNLAfxObject instance = [] {
        CQNLAfxObject o;
        if (const CQNLAppContext* context = QnlAppContext()) {
            o.m_pDoc = context->GetDocument();
            o.m_pView = context->GetActiveView();
            o.m_pApp = context->GetApp();
        }
        return o;
    }();
    return &instance;
}
