/*
 * Undo exchanges the recorded step with the document's state instead of replaying commands. Begin
 * empties the record, the recording calls fill it while a command runs, and Undo leaves a record
 * of the same shape that the next Undo reverses. Objects in the kept list belong to this class, so
 * each one leaving it is either deleted here or handed over to the document.
 */
#include "core/model/CQNLUndo.h"

#include "core/model/CQNLDataStructure.h"
#include "core/services/CQNLDocInterface.h"
#include "core/model/CQNLObject.h"

CQNLUndo::~CQNLUndo()
{
    DeleteKeptObjects();
}

void CQNLUndo::DeleteKeptObjects()
{
    for (CQNLObject* o : m_KeptObjects)
        delete o;
    m_KeptObjects.clear();
}

void CQNLUndo::Begin(std::string name)
{
    m_CreatedIds.clear();
    m_Visibility.clear();
    // After an Undo the kept objects are those the step had created, so beginning a new step also
    // gives up the redo.
    DeleteKeptObjects();
    m_Name = std::move(name);
    m_bUndone = false;
    ++m_nStepSerial;
}

void CQNLUndo::RecordCreatedId(unsigned int id)
{
    m_CreatedIds.push_back(id);
}

void CQNLUndo::StoreObject(CQNLObject* object)
{
    if (object)
        m_KeptObjects.push_back(object);
}

void CQNLUndo::RecordVisibility(int id, int visible)
{
    m_Visibility.emplace_back(id, visible);
}

void CQNLUndo::Clear()
{
    m_CreatedIds.clear();
    m_Visibility.clear();
    DeleteKeptObjects();
}

int CQNLUndo::GetMenuName(std::string& name) const
{
    if (m_CreatedIds.empty() && m_KeptObjects.empty() && m_Visibility.empty()) {
        name.clear();
        return -1;
    }
    name = m_Name;
    return 1;
}

void CQNLUndo::ReleaseKeptObject(CQNLObject* object)
{
    for (size_t i = 0; i < m_KeptObjects.size(); ++i)
        if (m_KeptObjects[i] == object) {
            m_KeptObjects.erase(m_KeptObjects.begin() + static_cast<long>(i));
            return;
        }
}

void CQNLUndo::Undo()
{
    std::vector<unsigned int> restoredIds;
    if (m_pDoc) {
        for (CQNLObject* o : m_KeptObjects) {
            m_pDoc->InsertObject(o);
            restoredIds.push_back(static_cast<unsigned int>(o->GetId()));
        }
        // The document holds these objects now; left in the list, they would be deleted by the
        // next Begin while still in use.
        m_KeptObjects.clear();
        for (unsigned int id : m_CreatedIds)
            if (CQNLObject* o = m_pDoc->GetObjectList().UnlinkById(static_cast<int>(id)))
                m_KeptObjects.push_back(o);
        m_CreatedIds = restoredIds;
        // Swap each recorded visibility with the current one, so a second Undo redoes.
        for (auto& [id, visible] : m_Visibility)
            if (CQNLObject* o = m_pDoc->GetObjectList().FindById(id)) {
                // A recorded 1 on an object now at 0 shows it and keeps 0 for the redo.
                const int current = o->IsVisible();
                o->SetVisible(visible);
                visible = current;
            }
    }
    m_bUndone = !m_bUndone;
}
