#pragma once
// What a document holds (each object by address, name and kind) and its undo step, as one text:
// two equal texts tell that nothing was built, removed or done.

#include <string>

#include "app/document/CQNLDoc.h"
#include "platform/StrFormat.h"

inline std::string DocumentObjectsState(CQNLDoc& doc)
{
    std::string state;
    for (CQNLObject* o = doc.m_Objects.GetFirst(); o; o = o->GetNext())
        state += StrFormat("%p %s %d;", static_cast<void*>(o), o->GetName().c_str(), o->GetType());
    std::string undo;
    doc.m_Undo.GetMenuName(undo);
    return state + "undo " + undo;
}
