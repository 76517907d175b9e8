#pragma once
// The coping commands' test document: objects added as inputs, results found by group, and
// the modal dialogs answered through their controls.
#include <functional>
#include <string>
#include <vector>

#include "objects/CObjPtCloud.h"
#include "tests/commands/geometry/MeshCommandFixture.h"
#include "tests/coping/ShapeGridFixtures.h"

class CopingCommands : public MeshCommandFixture {
protected:
    template <class T> T* Add(T* object, const std::string& name)
    {
        object->SetName(name);
        object->SetGroupName("Input");
        object->CalcBoundingBox();
        Doc().AddObject(nullptr, object, 0);
        return object;
    }
    CObjPtCloud* AddGrid(const std::string& name, int rings, int meridians, bool closed)
    {
        auto* grid = new CObjPtCloud;
        shapefixtures::MakeGrid(*grid, rings, meridians, closed);
        return Add(grid, name);
    }
    std::vector<CQNLObject*> Group(const std::string& group)
    {
        std::vector<CQNLObject*> out;
        for (CQNLObject* o : Objects())
            if (o->GetGroupName() == group)
                out.push_back(o);
        return out;
    }
    // The next modal dialog: its controls checked by look, then set by set, then OK.
    static void Answer(std::function<void(CQNLDialog&)> look, std::function<void(CQNLDialog&)> set)
    {
        HeadlessDialogs().m_ModalScript.push_back([look, set](CQNLDialog& d) {
            if (look)
                look(d);
            if (set)
                set(d);
            d.UserClick(IDOK);
        });
    }
    static void Cancel()
    {
        HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) { d.UserClick(IDCANCEL); });
    }
};
