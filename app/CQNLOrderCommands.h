#pragma once
// The document's order commands as a command target of the main frame: New Order (33621),
// Open Order (33615) and Save Order (33625), with their update rules.

#include "platform/CQNLCommandTarget.h"

class CQNLDoc;

class CQNLOrderCommands : public CQNLCommandTarget {
public:
    enum : unsigned { ID_NEW_ORDER = 33621, ID_OPEN_ORDER = 33615, ID_SAVE_ORDER = 33625 };

    explicit CQNLOrderCommands(CQNLDoc& doc) : m_Doc(doc) {}
    // Runs the document's handler of an order command; false for any other id.
    bool OnCommand(unsigned id) override;
    // New and Open Order: enabled when no tool is active; Save Order also needs a Job-ID.
    bool OnUpdateCommand(CQNLCmdUI& cmdUI) override;

private:
    CQNLDoc& m_Doc;
};
