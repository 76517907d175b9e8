#pragma once
// One-step undo of the document: the ids of the objects the current step added, the objects it
// removed (owned here) and the visibility of objects it hid or showed. Undo swaps each of them,
// so a second Undo redoes; the step keeps its name, and whether it stands undone tells the menu
// to offer it as "Redo <name>".

#include <string>
#include <utility>
#include <vector>

class CQNLObject;
class CQNLDocInterface;

class CQNLUndo {
public:
    CQNLUndo() = default;
    virtual ~CQNLUndo();
    CQNLUndo(const CQNLUndo&) = delete;
    CQNLUndo& operator=(const CQNLUndo&) = delete;

    // Starts a new step: the previous step's kept objects are deleted for good.
    void Begin(std::string name);
    void RecordCreatedId(unsigned int id);
    // Remembers the visibility an object had before the step changed it; Undo gives it back.
    void RecordVisibility(int id, int visible);
    // Takes ownership of an object the caller has just unlinked from the document.
    void StoreObject(CQNLObject* object);
    // Forgets the step (ids and kept objects); the name stays but is no longer shown.
    void Clear();
    // 1 and the step name when the step holds anything; -1 and an empty text otherwise.
    int GetMenuName(std::string& name) const;
    // Whether the step stands undone (an odd number of Undo since it began): the next Undo
    // brings the step back.
    bool IsUndone() const { return m_bUndone; }
    // Puts the kept objects back into the document and takes the created ones out.
    void Undo();

    // The document whose objects the step puts back and takes out.
    void SetDocument(CQNLDocInterface* doc) { m_pDoc = doc; }
    const std::vector<unsigned int>& GetCreatedIds() const { return m_CreatedIds; }
    const std::vector<CQNLObject*>& GetKeptObjects() const { return m_KeptObjects; }
    // Forgets a kept object without deleting it (the document took it back by other means).
    void ReleaseKeptObject(CQNLObject* object);
    // Counts the steps begun: a caller compares it to learn whether a step began meanwhile.
    unsigned GetStepSerial() const { return m_nStepSerial; }

private:
    void DeleteKeptObjects();

    std::vector<unsigned int> m_CreatedIds;
    std::vector<CQNLObject*> m_KeptObjects;
    std::vector<std::pair<int, int>> m_Visibility; // object id, visibility to restore
    std::string m_Name;
    bool m_bUndone = false;
    CQNLDocInterface* m_pDoc = nullptr;
    unsigned m_nStepSerial = 0;
};
