#pragma once
// The view fixture of the tool tests that answer modal dialogs: scripted dialogs and the
// document's objects by group name.

#include <functional>
#include <string>
#include <vector>

#include "platform/headless/CHeadlessDialogPeer.h"
#include "tests/app/ViewTestSupport.h"

class ScriptedViewFixture : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        HeadlessDialogs().Reset();
    }
    void TearDown() override
    {
        HeadlessDialogs().Reset();
        ViewFixture::TearDown();
    }
    // Sends the command on the object as the stage-1 selection and returns the tool it opened in
    // the view (null when it opened none or another).
    template <class Tool>
    Tool* OpenTool(int command, CQNLObject* object)
    {
        Doc().m_Selection1 = {object};
        Doc().m_nPendingCommand = command;
        Doc().ExecutePendingCommand();
        return dynamic_cast<Tool*>(View().GetActiveElement());
    }
    // The answer of the next modal dialog.
    void Answer(std::function<void(CQNLDialog&)> script) { HeadlessDialogs().m_ModalScript.push_back(std::move(script)); }
    // The objects of the document whose group name is the given one, in list order.
    std::vector<CQNLObject*> InGroup(const std::string& group)
    {
        std::vector<CQNLObject*> out;
        for (CQNLObject* o = Doc().m_Objects.GetFirst(); o; o = o->GetNext())
            if (o->GetGroupName() == group)
                out.push_back(o);
        return out;
    }
    bool InDocument(const CQNLObject* object)
    {
        for (CQNLObject* o = Doc().m_Objects.GetFirst(); o; o = o->GetNext())
            if (o == object)
                return true;
        return false;
    }
    int CountObjects()
    {
        int n = 0;
        for (CQNLObject* o = Doc().m_Objects.GetFirst(); o; o = o->GetNext())
            ++n;
        return n;
    }
    std::string UndoName()
    {
        std::string name;
        Doc().m_Undo.GetMenuName(name);
        return name;
    }
};
