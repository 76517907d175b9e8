/*
 * Answers the yes-or-no and look-up questions of the command handlers by passing them on to the
 * document's object list or the application context, without keeping state of its own.
 */
#include "app/document/CQNLDocCommandSupport.h"

#include "app/document/CQNLDoc.h"
#include "app/view/CQNLView.h"
#include "platform/CQNLAppContext.h"

bool QnlNoTool(const CQNLDoc& doc)
{
    return doc.OnUpdateWhenNoTool();
}

bool QnlHasObject(const CQNLDoc& doc, const std::string& name)
{
    return doc.m_Objects.FindByName(name, 0) != nullptr;
}

bool QnlHasAllObjects(const CQNLDoc& doc, const std::vector<std::string>& names)
{
    // An empty list gives true, and the first missing name ends the search.
    for (const std::string& name : names)
        if (!QnlHasObject(doc, name))
            return false;
    return true;
}

std::vector<CQNLObject*> QnlGroupObjects(const CQNLDoc& doc, const std::string& group)
{
    std::vector<CQNLObject*> objects;
    doc.m_Objects.CollectByGroup(group, objects);
    return objects;
}

std::vector<CQNLObject*> QnlNamedObjects(const CQNLDoc& doc, const std::string& name, const std::string& group)
{
    std::vector<CQNLObject*> objects;
    if (group.empty())
        doc.m_Objects.CollectByName(name, objects);
    else
        doc.m_Objects.CollectByNameAndGroup(name, group, objects);
    return objects;
}

CQNLView* QnlActiveView()
{
    // Null here means there is no context. The caller below tests the view in the same way, so a
    // headless run ends in null and not in a crash.
    const CQNLAppContext* context = QnlAppContext();
    return context ? context->GetActiveView() : nullptr;
}

CQNLInteractionElement* QnlActiveElement()
{
    CQNLView* view = QnlActiveView();
    return view ? view->GetActiveElement() : nullptr;
}

void QnlEnableWhenNoTool(const CQNLDoc& doc, CQNLCmdUI& cmdUI)
{
    cmdUI.Enable(doc.OnUpdateWhenNoTool());
}
