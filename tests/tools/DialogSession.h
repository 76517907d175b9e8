#pragma once
// A headless program session for tests that drive modal dialogs: a fresh profile per test,
// scripted answers queued with Answer, the recorded messages and dialogs reset around each test.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/document/CQNLHeadlessSession.h"
#include "platform/CQNLProfile.h"
#include "platform/headless/CHeadlessDialogPeer.h"
#include "platform/headless/CHeadlessUserInterface.h"
#include "tests/support/TestSupport.h"

class DialogSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        HeadlessUI().Reset();
        HeadlessDialogs().Reset();
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        SetQnlProfilePath(TestTempDir("dialogs-" + name) / "Casting.ini");
        m_pSession = std::make_unique<CQNLHeadlessSession>();
    }
    void TearDown() override
    {
        HeadlessDialogs().Reset();
        m_pSession.reset();
    }
    void Answer(std::function<void(CQNLDialog&)> script) { HeadlessDialogs().m_ModalScript.push_back(std::move(script)); }
    std::unique_ptr<CQNLHeadlessSession> m_pSession;
};
