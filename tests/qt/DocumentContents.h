#pragma once
// What the document holds, object by object, for the program tests that check that a stage
// left it as it was or that a saved document came back whole.
#include <string>
#include <vector>

#include "tests/qt/ProgramRun.h"
#include "tests/support/ObjectSummary.h"

// One line per object in list order (ObjectSummary).
inline std::vector<std::string> DocumentContents(CQNLDoc& doc)
{
    return ObjectSummaries(DocumentObjects(doc));
}
