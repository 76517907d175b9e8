#pragma once
// A headless application and document for running the polyline commands through the command
// dispatcher: a fresh profile per test, the headless user interface reset, and a helper that
// adds polylines and runs a command on them.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "app/document/CQNLHeadlessSession.h"
#include "objects/CObjPtCloud.h"
#include "platform/CQNLProfile.h"
#include "platform/headless/CHeadlessUserInterface.h"
#include "tests/support/TestSupport.h"

class CommandSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        HeadlessUI().Reset();
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        SetQnlProfilePath(TestTempDir("polyline-command-" + name) / "Casting.ini");
        m_pSession = std::make_unique<CQNLHeadlessSession>();
    }
    void TearDown() override { m_pSession.reset(); }

    CQNLDoc& Doc() { return m_pSession->Doc(); }
    CQNLApp& App() { return m_pSession->App(); }

    // Adds a copy of the polyline under the name, display mode 5; returns the document's object.
    CObjPtCloud* AddPolyline(const CObjPtCloud& pl, std::string name)
    {
        auto* o = new CObjPtCloud(pl);
        o->SetName(std::move(name));
        o->SetDisplayMode(CQNLObject::kPolyline);
        Doc().AddObject(nullptr, o, 0);
        return o;
    }

    // Runs the command through the dispatcher with the objects as the stage-1 selection.
    void Run(int command, const std::vector<CQNLObject*>& selection)
    {
        Doc().m_nPendingCommand = command;
        Doc().m_nStage = 1;
        Doc().SetStageSelection(selection);
        Doc().ExecutePendingCommand();
    }

    // The objects of the document in a group.
    std::vector<CObjPtCloud*> InGroup(const std::string& group)
    {
        std::vector<CObjPtCloud*> out;
        for (CQNLObject* o = Doc().m_Objects.GetFirst(); o; o = o->GetNext())
            if (o->GetGroupName() == group)
                out.push_back(dynamic_cast<CObjPtCloud*>(o));
        return out;
    }

    std::unique_ptr<CQNLHeadlessSession> m_pSession;
};
