#pragma once
// The document: owns the workspace object list and its one-step undo, and adds, replaces and
// re-inserts objects for the commands.

#include <string>

#include "core/CQNLDataStructure.h"
#include "core/CQNLUndo.h"

class CQNLObject;

class CQNLDoc {
public:
    CQNLDoc();
    virtual ~CQNLDoc();
    CQNLDoc(const CQNLDoc&) = delete;
    CQNLDoc& operator=(const CQNLDoc&) = delete;

    // Adds a new object (owned from now on). With a source it takes the source's names and
    // display attributes, is recorded in the current undo step and, unless keepSource is 1,
    // replaces the source (which the undo step keeps).
    void AddObject(CQNLObject* source, CQNLObject* object, int keepSource);
    // Re-inserts an object that keeps its id, then reapplies the mosaic flags.
    void InsertObject(CQNLObject* object);
    // Sets the colour mode of every object of each category to that category's mosaic flag.
    void ApplyMosaicFlags();

    // Undo command: swaps the undo step.
    void OnUndo();
    // Undo menu entry: its text ("Undo <step>\tCtrl+Z") and whether it is enabled.
    bool OnUpdateUndo(std::string& text) const;

    CQNLDataStructure m_Objects;
    CQNLUndo m_Undo;
    // Mosaic flag per object category: 0 point clouds, 1 meshes, 2 curves, 3 primitives.
    int m_nMosaic[4] = {0, 0, 0, 0};
    unsigned char m_bOrderModified = 0;
    int m_nToolActive = 0;
    int m_nPendingCommand = -1;
};
