/*
 * Compares the document before and after a command and takes the additions back if one fails the
 * finite-coordinate test. The constructor notes the objects and the undo step serial, and Accept
 * measures against both. A changed serial means the command began a step, which then supplies the
 * name and is undone; additions still present after that are deleted directly.
 */
#include "app/document/CQNLResultCheck.h"

#include <vector>

#include "app/document/CQNLDoc.h"
#include "core/model/CQNLObject.h"
#include "core/services/CQNLMonitor.h"
#include "objects/QnlFiniteObject.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"

namespace {
// Address and id are matched together, so a new object placed at a deleted one's address still
// counts as added if its id differs.
std::vector<CQNLObject*> ObjectsNotIn(const CQNLDoc& doc, const std::set<std::pair<const CQNLObject*, int>>& before)
{
    std::vector<CQNLObject*> added;
    for (CQNLObject* o = doc.m_Objects.GetFirst(); o; o = o->GetNext())
        if (!before.count({o, o->GetId()}))
            added.push_back(o);
    return added;
}
} // namespace

CQNLResultCheck::CQNLResultCheck(CQNLDoc& doc) : m_Doc(doc), m_nStepSerial(doc.m_Undo.GetStepSerial())
{
    for (CQNLObject* o = doc.m_Objects.GetFirst(); o; o = o->GetNext())
        m_Before.insert({o, o->GetId()});
}

bool CQNLResultCheck::Accept(const std::string& command)
{
    const CQNLObject* refused = nullptr;
    for (CQNLObject* o : ObjectsNotIn(m_Doc, m_Before))
        if (!QnlHasFiniteCoordinates(*o)) {
            refused = o;
            break;
        }
    if (!refused)
        return true;
    std::string name = command;
    if (m_Doc.m_Undo.GetStepSerial() != m_nStepSerial)
        m_Doc.m_Undo.GetMenuName(name);
    if (name.empty())
        name = command;
    // The text is built before the rollback, which can destroy the refused object whose name it
    // quotes.
    const std::string message =
        StrFormat("%s failed: its result \"%s\" holds coordinates that are not numbers (NaN or infinite). "
                  "The document is left as it was.",
                  name.c_str(), refused->GetName().c_str());
    if (m_Doc.m_Undo.GetStepSerial() != m_nStepSerial) {
        m_Doc.m_Undo.Undo();
        m_Doc.m_Undo.Clear();
    }
    // What entered outside the undo step (added without a source) leaves as well.
    for (CQNLObject* o : ObjectsNotIn(m_Doc, m_Before))
        m_Doc.m_Objects.DeleteById(o->GetId());
    m_Doc.DropStaleSelections();
    if (CQNLMonitor* monitor = CQNLMonitor::GetInstance())
        monitor->LogFormat("%s\n", message.c_str());
    AfxMessageBox(message, MB_OK | MB_ICONERROR);
    return false;
}
