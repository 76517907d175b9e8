#pragma once
// The document's objects by group, for the program tests that look at a command's results.
#include <string>
#include <vector>

#include "tests/qt/ProgramRun.h"

// The document's objects of the group, in list order.
inline std::vector<CQNLObject*> ObjectsInGroup(CQNLDoc& doc, const std::string& group)
{
    std::vector<CQNLObject*> out;
    for (CQNLObject* o : DocumentObjects(doc))
        if (o->GetGroupName() == group)
            out.push_back(o);
    return out;
}

// The first object of the group that is a T (a mesh, a cloud ...), or null.
template <class T> T* FirstOfGroup(CQNLDoc& doc, const std::string& group)
{
    for (CQNLObject* o : ObjectsInGroup(doc, group))
        if (auto* object = dynamic_cast<T*>(o))
            return object;
    return nullptr;
}
