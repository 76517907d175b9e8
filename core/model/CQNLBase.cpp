/*
 * Copies the shared context pointers once per object, so objects built before the platform context
 * exists keep nulls.
 */
#include "core/model/CQNLBase.h"

#include "core/model/CQNLAfxObject.h"
#include "core/services/CQNLMonitor.h"

CQNLBase::CQNLBase()
{
    CQNLAfxObject* context = CQNLAfxObject::GetInstance();
    m_pView = context->m_pView;
    m_pApp = context->m_pApp;
    m_pDoc = context->m_pDoc;
    m_pMonitor = CQNLMonitor::GetInstance();
    m_pMath = &m_MathCore;
}
