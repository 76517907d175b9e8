#pragma once
// A headless program session for tests that drive modal dialogs: a fresh profile per test,
// scripted answers queued with Answer, the recorded messages and dialogs reset around each test.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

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

    // A dialog run with its template, caption and the controls it opens with.
    struct Field {
        int id;
        const char* text; // edit text, or "0"/"1" for a check box
    };
    struct StartCase {
        std::function<int()> run;
        int templateId;
        const char* caption;
        std::vector<Field> fields;
    };
    // Runs every case, checks what each dialog shows when it opens and closes it with OK.
    void ExpectStarts(const std::vector<StartCase>& cases)
    {
        for (const StartCase& c : cases) {
            SCOPED_TRACE(c.caption);
            Answer([fields = c.fields](CQNLDialog& d) {
                for (const Field& f : fields) {
                    const CQNLControlState* control = d.FindControl(f.id);
                    ASSERT_NE(control, nullptr) << f.id;
                    if (control->tmpl.kind == CQNLControlKind::kCheckBox)
                        EXPECT_EQ(std::to_string(d.IsDlgButtonChecked(f.id)), f.text) << f.id;
                    else
                        EXPECT_EQ(d.GetDlgItemText(f.id), f.text) << f.id;
                }
                d.UserClick(IDOK);
            });
            EXPECT_EQ(c.run(), IDOK);
            EXPECT_EQ(HeadlessDialogs().m_ModalTemplates.back(), c.templateId);
            EXPECT_EQ(HeadlessDialogs().m_ModalCaptions.back(), c.caption);
        }
    }

    std::unique_ptr<CQNLHeadlessSession> m_pSession;
};
