// The construction tool windows held to the rules of dialogs (tests/support/ToolWindowFields.h):
// each is opened from its menu command on the real scans (an area element through the curve
// definition given a border about the gap; the finishing and crown windows on plates of the model
// as elements; the mesh-modelling tool in each of its operations), every edit is typed into with the
// hostile values and its field's ends and left, and every push button is pressed on each
// refused value, which must show the range message and build nothing.
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/QnlModelessDialogs.h"
#include "platform/headless/CHeadlessDialogPeer.h"
#include "casting/commands/crowns/CCastLibraryPartDlg.h"
#include "casting/commands/construction/CCastRetentionOffsetDlg.h"
#include "tests/casting/CastingElementSession.h"
#include "tests/support/DocumentObjectsState.h"
#include "tests/support/ToolWindowFields.h"

namespace {

class CastingToolWindowFields : public CastingElementSession {};

} // namespace

TEST_F(CastingToolWindowFields, EveryEditOfTheElementWindowsRefusesWhatItsFieldRefuses)
{
    QNL_REQUIRE_SCANS();
    CToolWindowFieldDriver driver([this] { return DocumentObjectsState(Doc()); });
    std::vector<std::string> undeclared;
    // How the user opens each window; then: its OK pressed first where the window driven is the
    // one that OK opens, and the buttons that switch its operation (each switch sets the fields'
    // ranges anew, so the fields are driven again after each).
    struct COpener {
        const char* name;
        std::function<void()> open;
        bool confirmFirst = false;
        std::vector<int> modes = {};
    };
    const int* const mm = std::begin(kMeshModellingModes);
    std::vector<COpener> openers;
    for (const CElementOpener& e : ElementOpeners())
        openers.push_back({e.name, e.open});
    const std::vector<COpener> more = {
        {"Retention Area (Lower Jaw)",
         [this] { OpenThroughCommand<CCastRetentionOffsetDlg>(33664, GapBorder(5.0f)); }, true},
        {"Import Geometry",
         [this] {
             // Solid is ticked on opening, which disables the thickness: the user unticks it.
             Doc().OnCommand(33708);
             if (auto* window = dynamic_cast<CQNLDialog*>(QnlActiveElement()))
                 window->UserClick(IDC_PART_SOLID);
         }},
        {"Finalize Casting", [this] { OpenMeshModelling(33648); }, false, {mm, mm + std::size(kMeshModellingModes)}},
    };
    openers.insert(openers.end(), more.begin(), more.end());
    for (const COpener& opener : openers) {
        SCOPED_TRACE(opener.name);
        HeadlessDialogs().m_ModalScript.clear();
        for (int i = 0; i < 3; ++i)
            HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) { d.UserClick(IDOK); });
        opener.open();
        auto* window = dynamic_cast<CQNLDialog*>(QnlActiveElement());
        if (window && opener.confirmFirst) {
            window->UserClick(IDOK);
            window = dynamic_cast<CQNLDialog*>(QnlActiveElement());
        }
        HeadlessDialogs().m_ModalScript.clear();
        HeadlessUI().m_Messages.clear();
        ASSERT_NE(window, nullptr) << "the element's window is open";
        SCOPED_TRACE("tool window " + std::to_string(window->GetTemplateId()) + " \"" + window->GetWindowText() + "\"");
        EXPECT_GT(driver.DriveWindow(*window, undeclared), 0) << "the window's fields were driven";
        for (int mode : opener.modes)
            if (CToolWindowFieldDriver::StillOpen(window) && window->IsDlgItemEnabled(mode)) {
                SCOPED_TRACE("operation " + std::to_string(mode));
                window->UserClick(mode);
                EXPECT_GT(driver.DriveWindow(*window, undeclared), 0) << "the window's fields were driven";
            }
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
