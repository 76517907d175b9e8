// The construction tool windows held to the rules of dialogs (tests/support/ToolWindowFields.h):
// each is opened from its menu command on the real scans, every edit is typed into with the
// hostile values and its field's ends and left, and every push button is pressed on each
// refused value, which must show the range message and build nothing.
#include <string>
#include <vector>

#include "platform/QnlModelessDialogs.h"
#include "platform/StrFormat.h"
#include "tests/casting/ConstructionSession.h"
#include "tests/support/ToolWindowFields.h"

namespace {

class CastingToolWindowFields : public ConstructionSession {
protected:
    std::string DocumentState()
    {
        std::string state;
        for (CQNLObject* o = Doc().m_Objects.GetFirst(); o; o = o->GetNext())
            state += StrFormat("%p %s %d;", static_cast<void*>(o), o->GetName().c_str(), o->GetType());
        std::string undo;
        Doc().m_Undo.GetMenuName(undo);
        return state + "undo " + undo;
    }
};

} // namespace

TEST_F(CastingToolWindowFields, EveryEditOfTheElementWindowsRefusesWhatItsFieldRefuses)
{
    QNL_REQUIRE_SCANS();
    CToolWindowFieldDriver driver([this] { return DocumentState(); });
    std::vector<std::string> undeclared;
    // Clasp, Lower Base, Connector (497 in three modes) and Finish Line (499).
    for (unsigned command : {33631u, 33632u, 33633u, 33636u}) {
        SCOPED_TRACE("command " + std::to_string(command));
        Doc().OnCommand(command);
        auto* window = dynamic_cast<CQNLDialog*>(QnlActiveElement());
        ASSERT_NE(window, nullptr) << "the element's window is open";
        SCOPED_TRACE("tool window " + std::to_string(window->GetTemplateId()) + " \"" + window->GetWindowText() + "\"");
        EXPECT_EQ(driver.DriveWindow(*window, undeclared), 3) << "width, height and offset";
        if (CToolWindowFieldDriver::StillOpen(window))
            window->UserClick(IDCANCEL);
        QnlDestroyModelessDialogs();
    }
    std::string names;
    for (const std::string& n : undeclared)
        names += "\n  " + n;
    EXPECT_TRUE(undeclared.empty()) << "edits of tool windows that are no number fields:" << names;
}
