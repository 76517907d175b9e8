#pragma once
// Objects of a test document: adding one under a name, and the objects of a group.

#include <string>
#include <vector>

#include "app/document/CQNLDoc.h"
#include "core/model/CQNLObject.h"

// Names the object, computes its box and adds it to the document without a source.
template <class T>
T* AddNamedObject(CQNLDoc& doc, T* object, const std::string& name)
{
    object->SetName(name);
    object->CalcBoundingBox();
    doc.AddObject(nullptr, object, 0);
    return object;
}

// The document's objects whose group name is the given one, in list order.
inline std::vector<CQNLObject*> ObjectsInGroup(CQNLDoc& doc, const std::string& group)
{
    std::vector<CQNLObject*> out;
    for (CQNLObject* o = doc.m_Objects.GetFirst(); o; o = o->GetNext())
        if (o->GetGroupName() == group)
            out.push_back(o);
    return out;
}
