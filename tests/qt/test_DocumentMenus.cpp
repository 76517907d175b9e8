// The document's menu commands in the program's Qt window: the frame offers them to the
// document after the active view, menus follow the document's update handlers when they open,
// and accelerators run the document's handlers.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "app/CQNLDoc.h"
#include "app/CQNLProgram.h"
#include "app/CQNLView.h"
#include "platform/CQNLProfile.h"
#include "platform/qt/CQtMainWindow.h"
#include "tests/support/CTestObject.h"
#include "tests/support/TestSupport.h"

namespace {

class DocumentMenus : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetQnlProfilePath(TestTempDir("qt-document-menus") / "Casting.ini");
        QnlProfile().WriteProfileInt("Settings", "Startmaxwnd", 0);
        m_pProgram = std::make_unique<CQNLProgram>();
        m_pWindow = std::make_unique<CQtMainWindow>();
        m_pWindow->resize(800, 600);
        ASSERT_TRUE(m_pProgram->Start(m_pWindow.get(), [] { return std::make_unique<CQNLView>(); }, {}));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pWindow.get()));
    }
    void TearDown() override
    {
        m_pProgram->Exit();
        m_pWindow.reset();
        m_pProgram.reset();
        QApplication::processEvents();
    }
    // The action of a menu entry after the menu was opened (its update handlers ran).
    QAction* Entry(const char* menu, const char* text)
    {
        for (QAction* top : m_pWindow->menuBar()->actions())
            if (top->text() == menu) {
                emit top->menu()->aboutToShow();
                for (QAction* action : top->menu()->actions())
                    if (action->text().startsWith(text))
                        return action;
            }
        return nullptr;
    }

    std::unique_ptr<CQNLProgram> m_pProgram;
    std::unique_ptr<CQtMainWindow> m_pWindow;
};

} // namespace

TEST_F(DocumentMenus, MenusFollowTheDocumentAndAcceleratorsReachIt)
{
    CQNLDoc& doc = *m_pProgram->GetDocument();
    QAction* clasp = Entry("&Construction", "Clasp");
    ASSERT_NE(clasp, nullptr);
    EXPECT_FALSE(clasp->isEnabled());
    auto* model = new CTestObject("FixedModel");
    doc.AddObject(nullptr, model, 0);
    EXPECT_TRUE(Entry("&Construction", "Clasp")->isEnabled());
    // Grid is ticked through the document's update.
    Entry("&View", "Draw Grid")->trigger();
    EXPECT_TRUE(Entry("&View", "Draw Grid")->isChecked());
    // The accelerator S runs Toggle Show/Hide.
    QAction* toggle = nullptr;
    for (QAction* action : m_pWindow->actions())
        if (action->shortcut() == QKeySequence("S"))
            toggle = action;
    ASSERT_NE(toggle, nullptr);
    toggle->trigger();
    EXPECT_EQ(model->IsVisible(), 0);
}
