#pragma once
// The results of a command over several objects, handed to the document together once every
// one has been computed, and none of them when the user pressed ESC while they were computed:
// a stopped command leaves the document as it was, however far it got.
//
//     CQNLPendingResults pending(command);
//     for (...) { ... if (pending.Stopped()) break; pending.Add(source, result, keep, "Group", true); }
//     pending.HandOver();

#include <string>
#include <vector>

#include "core/services/CQNLProgress.h"

class CQNLObject;
class CQNLToolboxCommand;

class CQNLPendingResults {
public:
    explicit CQNLPendingResults(CQNLToolboxCommand& command) : m_Command(command) {}
    // Deletes the results that were not handed over.
    ~CQNLPendingResults();
    CQNLPendingResults(const CQNLPendingResults&) = delete;
    CQNLPendingResults& operator=(const CQNLPendingResults&) = delete;

    // Whether ESC was pressed since the results began to be computed.
    bool Stopped() const { return m_Esc.Pressed(); }
    // Keeps a result for the hand-over (CQNLToolboxCommand::AddResult's arguments); owned here.
    // With refuseUnchanged a result that is its source again is told and not handed over
    // (CQNLToolboxCommand::AddChangedResult).
    void Add(CQNLObject* source, CQNLObject* result, int keepSource, const std::string& group, bool sourceDisplayMode,
             bool refuseUnchanged = false);
    // Every kept result to the document in the order kept, unless ESC was pressed: then they are
    // deleted. Whether they were handed over.
    bool HandOver();

private:
    struct CPending {
        CQNLObject* source;
        CQNLObject* result;
        int keepSource;
        std::string group;
        bool sourceDisplayMode;
        bool refuseUnchanged;
    };
    CQNLToolboxCommand& m_Command;
    CQNLEscWatch m_Esc;
    std::vector<CPending> m_Results;
};
