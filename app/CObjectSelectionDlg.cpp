#include "app/CObjectSelectionDlg.h"

#include <algorithm>
#include <memory>

#include "app/CQNLDoc.h"
#include "core/CQNLObject.h"
#include "platform/CQNLStringTable.h"
#include "platform/CQNLUserInterface.h"

namespace {
// The open selection dialogs, oldest first.
std::vector<CObjectSelectionDlg*>& OpenDialogs()
{
    static std::vector<CObjectSelectionDlg*> dialogs;
    return dialogs;
}
} // namespace

CObjectSelectionDlg::CObjectSelectionDlg(CQNLDoc* doc) : m_pDoc(doc) {}

CObjectSelectionDlg::~CObjectSelectionDlg()
{
    auto& open = OpenDialogs();
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
}

void CObjectSelectionDlg::SetCandidateObjects(const std::vector<CQNLObject*>& candidates)
{
    m_CandidateIds.clear();
    for (const CQNLObject* o : candidates)
        m_CandidateIds.push_back(o->GetId());
}

void CObjectSelectionDlg::Create()
{
    if (m_bOpen)
        return;
    m_bOpen = true;
    OpenDialogs().push_back(this);
    m_pDoc->m_nToolActive = 1;
    m_ListedIds.clear();
    for (int id : m_CandidateIds) {
        const CQNLObject* o = m_pDoc->m_Objects.FindById(id);
        if (!o || o->m_nEditLock != 0 || (!o->IsVisible() && IgnoresHidden()))
            continue;
        m_ListedIds.push_back(id);
    }
    m_ChosenIds.clear();
    if (m_ListedIds.size() == 1)
        m_ChosenIds = m_ListedIds;
}

std::vector<CQNLObject*> CObjectSelectionDlg::ObjectsOf(const std::vector<int>& ids) const
{
    std::vector<CQNLObject*> objects;
    for (int id : ids)
        if (CQNLObject* o = m_pDoc->m_Objects.FindById(id))
            objects.push_back(o);
    return objects;
}

std::vector<CQNLObject*> CObjectSelectionDlg::GetListedObjects() const
{
    return ObjectsOf(m_ListedIds);
}

int CObjectSelectionDlg::ChooseObjects(const std::vector<CQNLObject*>& objects)
{
    m_ChosenIds.clear();
    for (int id : m_ListedIds) {
        const CQNLObject* listed = m_pDoc->m_Objects.FindById(id);
        if (listed && std::find(objects.begin(), objects.end(), listed) != objects.end())
            m_ChosenIds.push_back(id);
    }
    return static_cast<int>(m_ChosenIds.size());
}

std::vector<CQNLObject*> CObjectSelectionDlg::GetChosenObjects() const
{
    return ObjectsOf(m_ChosenIds);
}

void CObjectSelectionDlg::OnOK()
{
    if (!m_bOpen)
        return;
    if (m_ChosenIds.size() > 1 && m_nSelectionMode == 1) {
        AfxMessageBox(QnlLoadString(279));
        m_ChosenIds.clear();
        return;
    }
    // The chosen entries are looked up again: an object deleted while the dialog was open is
    // not handed on.
    const std::vector<CQNLObject*> chosen = GetChosenObjects();
    if (!chosen.empty()) {
        m_pDoc->SetStageSelection(chosen);
        m_bConfirmed = true;
    }
    DestroyWindow();
}

void CObjectSelectionDlg::OnCancel()
{
    if (m_bOpen)
        DestroyWindow();
}

void CObjectSelectionDlg::DestroyWindow()
{
    std::unique_ptr<CObjectSelectionDlg> self(this);
    auto& open = OpenDialogs();
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
    m_bOpen = false;
    m_pDoc->m_nToolActive = 0;
    if (m_bConfirmed)
        m_pDoc->ExecutePendingCommand();
}

CObjectSelectionDlg* CObjectSelectionDlg::GetOpenDialog()
{
    return OpenDialogs().empty() ? nullptr : OpenDialogs().back();
}

void CObjectSelectionDlg::CloseAll(CQNLDoc& doc)
{
    std::vector<CObjectSelectionDlg*> mine;
    for (CObjectSelectionDlg* dlg : OpenDialogs())
        if (dlg->m_pDoc == &doc)
            mine.push_back(dlg);
    for (CObjectSelectionDlg* dlg : mine)
        dlg->OnCancel();
}
