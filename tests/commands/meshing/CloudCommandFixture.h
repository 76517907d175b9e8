#pragma once
// The mesh-command fixture with clouds added to the document under a name.

#include "objects/CObjPtCloud.h"
#include "tests/commands/geometry/MeshCommandFixture.h"

class CloudCommandFixture : public MeshCommandFixture {
protected:
    CObjPtCloud* Add(const CObjPtCloud& cloud, const char* name)
    {
        auto* o = new CObjPtCloud(cloud);
        o->SetName(name);
        Doc().AddObject(nullptr, o, 0);
        return o;
    }
};
