#pragma once
// A headless application and document for the tests of the document, the selection road and the
// dispatcher: a fresh profile file per test, the headless user-interface back end reset, empty
// dialog scripts, a view that records its updates, and a test command whose rows record what
// the dispatcher handed them.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/dispatch/CObjectSelectionDlg.h"
#include "app/program/CQNLApp.h"
#include "app/program/CQNLColorDlg.h"
#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDoc.h"
#include "app/document/CQNLDocView.h"
#include "app/document/CQNLHeadlessSession.h"
#include "app/program/CQNLPixelSizeDlg.h"
#include "app/program/CRenameObjDlg.h"
#include "platform/CQNLProfile.h"
#include "platform/headless/CHeadlessDialogPeer.h"
#include "platform/headless/CHeadlessUserInterface.h"
#include "tests/support/CTestObject.h"
#include "tests/support/TestSupport.h"

// The names of the objects, in order.
inline std::vector<std::string> ObjectNames(const std::vector<CQNLObject*>& objects)
{
    std::vector<std::string> names;
    for (const CQNLObject* o : objects)
        names.push_back(o->GetName());
    return names;
}

// Records the hints of the document's view updates.
struct CRecordingView : CQNLDocView {
    void OnUpdate(int hint) override { m_Hints.push_back(hint); }
    std::vector<int> m_Hints;
};

class AppFixture : public ::testing::Test {
protected:
    // A command id that no real command uses: its row records each run.
    static constexpr int kRecordCommand = 39001;

    void SetUp() override
    {
        HeadlessUI().Reset();
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        SetQnlProfilePath(TestTempDir("app-" + name) / "Casting.ini");
        ClearScripts();
        CQNLCommandRows::Get().Register(kRecordCommand, [this](CQNLDoc& doc) {
            m_Runs.push_back({doc.m_nStage, doc.m_Selection1, doc.m_Selection2, doc.m_Selection3});
            // Every object handed over must be alive (the sanitizer build catches a dangling one).
            for (const auto* selection : {&doc.m_Selection1, &doc.m_Selection2, &doc.m_Selection3})
                for (const CQNLObject* o : *selection)
                    m_SeenNames.push_back(o->GetName());
            return true;
        });
    }
    void TearDown() override
    {
        m_pSession.reset();
        ClearScripts();
        CQNLCommandRows::Get().Register(kRecordCommand, nullptr);
    }

    // Creates the session (after the test has written the profile it wants).
    CQNLDoc& Start()
    {
        m_pSession = std::make_unique<CQNLHeadlessSession>();
        m_pSession->Doc().AddView(&m_View);
        return m_pSession->Doc();
    }
    CQNLDoc& Doc() { return m_pSession->Doc(); }
    CQNLApp& App() { return m_pSession->App(); }

    // Adds a test object without source.
    CTestObject* Add(std::string name, std::string group = "", int type = CQNLObject::kTriMesh)
    {
        auto* o = new CTestObject(std::move(name), std::move(group), type);
        Doc().AddObject(nullptr, o, 0);
        return o;
    }

    static void ClearScripts()
    {
        HeadlessDialogs().Reset();
    }

    struct Run {
        int stage;
        std::vector<CQNLObject*> s1, s2, s3;
    };

    std::unique_ptr<CQNLHeadlessSession> m_pSession;
    CRecordingView m_View;
    std::vector<Run> m_Runs;
    std::vector<std::string> m_SeenNames;
};
