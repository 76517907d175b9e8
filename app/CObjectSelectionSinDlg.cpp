#include "app/CObjectSelectionSinDlg.h"

CObjectSelectionSinDlg::CObjectSelectionSinDlg(CQNLDoc* doc) : CObjectSelectionDlg(doc)
{
    m_nTemplateId = 398;
    m_nSelectionMode = 1;
}

int CObjectSelectionSinDlg::ChooseObjects(const std::vector<CQNLObject*>& objects)
{
    m_ChosenIds.clear();
    for (CQNLObject* o : objects)
        if (CObjectSelectionDlg::ChooseObjects({o}) == 1)
            return 1;
    return 0;
}
