#include "app/document/CQNLDoc.h"

#include <algorithm>
#include <unordered_set>

#include "app/view/CQNLActiveViewMarkers.h"
#include "app/program/CQNLApp.h"
#include "app/document/CQNLDocView.h"
#include "app/dispatch/CQNLSelectionDialogs.h"
#include "app/document/CQNLResultCheck.h"
#include "core/model/CQNLObject.h"
#include "platform/CQNLEventGuard.h"
#include "platform/CQNLStringTable.h"

namespace {

// The Edit menu's entry for a step that stands undone.
constexpr const char* kRedoPrefix = "Redo ";

} // namespace

CQNLDoc::CQNLDoc()
{
    m_Undo.SetDocument(this);
    SetQnlDocCallsCast([](CQNLDoc* doc) -> CQNLDocInterface* { return doc; });
    // Algorithms leave their diagnostic markers in the active view of the document's program.
    CQNLActiveViewMarkers::Install();
    if (const CQNLApp* app = QnlGetApp())
        std::fill(std::begin(m_nMosaic), std::end(m_nMosaic), app->m_nMosaicOn);
    InstallGuardHooks();
}

CQNLDoc::~CQNLDoc()
{
    RemoveGuardHooks();
    QnlSelectionDialogs().CloseAll(*this);
    // The undo step may hold objects; it must go before the list so that neither deletes an
    // object the other still refers to (they never share objects).
    m_Undo.Clear();
}

void CQNLDoc::AddView(CQNLDocView* view)
{
    if (view && std::find(m_Views.begin(), m_Views.end(), view) == m_Views.end())
        m_Views.push_back(view);
}

void CQNLDoc::RemoveView(CQNLDocView* view)
{
    m_Views.erase(std::remove(m_Views.begin(), m_Views.end(), view), m_Views.end());
}

void CQNLDoc::UpdateAllViews(int hint)
{
    for (CQNLDocView* view : m_Views)
        view->OnUpdate(hint);
}

void CQNLDoc::OnUndo()
{
    m_Undo.Undo();
    // What the undo step holds now has just left the document.
    ForgetObjects(m_Undo.GetKeptObjects());
    MarkOrderChanged();
}

bool CQNLDoc::OnUpdateUndo(std::string& text) const
{
    std::string name;
    const int state = m_Undo.GetMenuName(name);
    // The entry names the step it acts on: "Undo <step>", and once undone "Redo <step>", which
    // brings the step back.
    text = (state == 1 && m_Undo.IsUndone() ? std::string(kRedoPrefix) : QnlLoadString(264)) + name + QnlLoadString(265);
    if (m_nToolActive == 1 && m_nPendingCommand == -1)
        return false;
    return state == 1;
}

void CQNLDoc::ForgetObjects(const std::vector<CQNLObject*>& objects)
{
    if (objects.empty())
        return;
    const std::unordered_set<const CQNLObject*> gone(objects.begin(), objects.end());
    for (std::vector<CQNLObject*>* selection : {&m_Selection1, &m_Selection2, &m_Selection3})
        std::erase_if(*selection, [&](const CQNLObject* o) { return gone.count(o) != 0; });
}

void CQNLDoc::DropStaleSelections()
{
    std::unordered_set<const CQNLObject*> present;
    for (const CQNLObject* o = m_Objects.GetFirst(); o; o = o->GetNext())
        present.insert(o);
    for (std::vector<CQNLObject*>* selection : {&m_Selection1, &m_Selection2, &m_Selection3})
        std::erase_if(*selection, [&](const CQNLObject* o) { return present.count(o) == 0; });
}

int CQNLDoc::ForceObjectSelection() const
{
    const CQNLApp* app = QnlGetApp();
    return app ? app->m_nForceObjSel : 0;
}
