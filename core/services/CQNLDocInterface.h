#pragma once
// The few document calls made below the application: add and re-insert objects, move one
// into the undo step, update the views, and reach the object list and the undo step. The
// application's document implements it; code below app/ holds its document as CQNLDoc* and
// reaches these calls through QnlDocCalls, so it never includes the document's header.

class CQNLDataStructure;
class CQNLDoc;
class CQNLObject;
class CQNLUndo;

class CQNLDocInterface {
public:
    virtual ~CQNLDocInterface() = default;

    // Adds a new object (owned by the document from then on); with a source it takes the
    // source's names and attributes and, unless keepSource is 1, replaces it (undo step).
    virtual void AddObject(CQNLObject* source, CQNLObject* object, int keepSource) = 0;
    // Re-inserts an object that keeps its id.
    virtual void InsertObject(CQNLObject* object) = 0;
    // Takes an object out of the document into the current undo step; false when it is not in.
    virtual bool MoveObjectToUndo(CQNLObject* object) = 0;
    // Hint 0: each view fits its camera, then redraws; hint 1: redraw only.
    virtual void UpdateAllViews(int hint) = 0;
    virtual CQNLDataStructure& GetObjectList() = 0;
    virtual CQNLUndo& GetUndoStep() = 0;
};

// The calls of the document (null for a null document or while no document type installed
// its conversion).
CQNLDocInterface* QnlDocCalls(CQNLDoc* doc);
// Installed by the document type: turns its pointer into the interface.
using QnlDocCallsCast = CQNLDocInterface* (*)(CQNLDoc*);
void SetQnlDocCallsCast(QnlDocCallsCast cast);
