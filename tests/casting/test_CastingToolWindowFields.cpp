// The construction tool windows held to the rules of dialogs (tests/support/ToolWindowFields.h):
// each is opened from its menu command on the real scans (an area element through the curve
// definition given a border about the gap), every edit is typed into with the
// hostile values and its field's ends and left, and every push button is pressed on each
// refused value, which must show the range message and build nothing.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/QnlModelessDialogs.h"
#include "platform/StrFormat.h"
#include "casting/commands/common/CCastOKBaseDlg.h"
#include "casting/commands/construction/CCastOccRestDlg.h"
#include "casting/commands/construction/CCastRetentionAreaDlg.h"
#include "casting/commands/construction/CCastRetentionOffsetDlg.h"
#include "tests/casting/AreaElementSession.h"
#include "tests/support/ToolWindowFields.h"

namespace {

class CastingToolWindowFields : public AreaElementSession {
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
    const std::vector<std::pair<const char*, std::function<void()>>> openers = {
        {"Clasp", [this] { Doc().OnCommand(33631); }},
        {"Lower Base", [this] { Doc().OnCommand(33632); }},
        {"Connector", [this] { Doc().OnCommand(33633); }},
        {"Finish Line", [this] { Doc().OnCommand(33636); }},
        {"Retention Area", [this] { OpenThroughCommand<CCastRetentionAreaDlg>(33628, GapBorder(2.5f)); }},
        {"Occlusal Rest", [this] { OpenThroughCommand<CCastOccRestDlg>(33634, GapBorder(2.5f)); }},
        {"Upper Base", [this] { OpenThroughCommand<CCastOKBaseDlg>(33630, GapBorder(2.5f)); }},
        {"Retention Offset", [this] { OpenThroughCommand<CCastRetentionOffsetDlg>(33664, GapBorder(5.0f)); }},
        {"Marking Colors", [this] { Doc().OnCommand(33713); }},
    };
    for (const auto& [name, open] : openers) {
        SCOPED_TRACE(name);
        open();
        auto* window = dynamic_cast<CQNLDialog*>(QnlActiveElement());
        ASSERT_NE(window, nullptr) << "the element's window is open";
        SCOPED_TRACE("tool window " + std::to_string(window->GetTemplateId()) + " \"" + window->GetWindowText() + "\"");
        EXPECT_GT(driver.DriveWindow(*window, undeclared), 0) << "the window's fields were driven";
        if (CToolWindowFieldDriver::StillOpen(window))
            window->UserClick(IDCANCEL);
        QnlDestroyModelessDialogs();
        Doc().DeleteAllObjects();
        Doc().m_Undo.Clear();
        m_pModel = m_pAntagonist = nullptr;
        ASSERT_TRUE(LoadScans());
    }
    std::string names;
    for (const std::string& n : undeclared)
        names += "\n  " + n;
    EXPECT_TRUE(undeclared.empty()) << "edits of tool windows that are no number fields:" << names;
}
