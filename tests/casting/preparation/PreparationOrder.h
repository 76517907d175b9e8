#pragma once
// A headless order at the preparation stage (job "00041", state 1) with helpers to place
// named objects, find them and ask whether a command is enabled.

#include <string>

#include "app/document/CQNLDocCommandSupport.h"
#include "objects/CObjTriMesh.h"
#include "tests/casting/OrderFixture.h"

class PreparationOrder : public OrderFixture {
protected:
    void SetUp() override
    {
        OrderFixture::SetUp();
        Doc().m_Order.m_JobId = "00041";
        Doc().m_Order.m_nState = 1;
    }
    CQNLObject* AddNamed(CQNLObject* object, const char* name)
    {
        Doc().AddObject(nullptr, object, 0);
        object->SetName(name);
        return object;
    }
    CQNLObject* Find(const char* name) { return Doc().m_Objects.FindByName(name, 1); }
    CObjTriMesh* Mesh(const char* name) { return dynamic_cast<CObjTriMesh*>(Find(name)); }
    int CountNamed(const std::string& name)
    {
        int n = 0;
        for (CQNLObject* o = Doc().m_Objects.GetFirst(); o; o = o->GetNext())
            n += o->GetName() == name;
        return n;
    }
    bool Enabled(unsigned id)
    {
        CQNLCmdUI ui;
        ui.id = id;
        Doc().OnUpdateCommand(ui);
        return ui.enabled;
    }
};
