#pragma once
// The headless document of the tooth-analysis command tests: objects added under a name, and
// the objects of a group.

#include <vector>

#include "tests/commands/geometry/MeshCommandFixture.h"

class ToothCommandFixture : public MeshCommandFixture {
protected:
    template <class T> T* Add(T* object, const char* name)
    {
        object->SetName(name);
        Doc().AddObject(nullptr, object, 0);
        return object;
    }
    std::vector<CQNLObject*> InGroup(const char* group)
    {
        std::vector<CQNLObject*> out;
        Doc().m_Objects.CollectByGroup(group, out);
        return out;
    }
};
