#include "app/program/CQNLPixelSizeDlg.h"

#include "app/document/CQNLDoc.h"
#include "core/model/CQNLObject.h"

bool CQNLPixelSizeDlg::OnSizeChanged(int value)
{
    if (value < 1 || value > 10 || value == m_nSize)
        return false;
    m_nSize = value;
    for (CQNLObject* o : m_Objects)
        o->SetPointSize(static_cast<float>(value));
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
    return true;
}
