// The block-out brushes' tool windows held to the rules of dialogs (tests/support/ToolWindowFields.h):
// Block Out Manual (33618) and Expose Undercuts (33619) opened on the upper arch scan after Block
// Out, as the user opens them; every edit is typed into with the hostile values and left, and
// every push button pressed on each refused value, which must show the range message and change
// nothing. Their radius and depth follow the brush's limits: a number outside is taken at the
// nearest end and named in the status bar.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/CQNLDialog.h"
#include "platform/StrFormat.h"
#include "tests/casting/preparation/BlockedScan.h"
#include "tests/support/ToolWindowFields.h"

namespace {

class BlockOutBrushFields : public BlockedScanView {
protected:
    // The objects, their triangles and the undo step, to tell that nothing acted.
    std::string DocumentState()
    {
        std::string state;
        for (CQNLObject* o = Doc().m_Objects.GetFirst(); o; o = o->GetNext()) {
            const auto* mesh = dynamic_cast<CObjTriMesh*>(o);
            state += StrFormat("%p %s %d %d;", static_cast<void*>(o), o->GetName().c_str(), o->GetType(),
                               mesh ? mesh->GetNumTriangles() : -1);
        }
        std::string undo;
        Doc().m_Undo.GetMenuName(undo);
        return state + "undo " + undo;
    }
};

} // namespace

TEST_F(BlockOutBrushFields, EveryEditRefusesOrClampsWhatItsRangeLeavesOut)
{
    QNL_REQUIRE_SHARED_DATA();
    QNL_REQUIRE_VIEW_GL();
    ASSERT_TRUE(BlockOutScan());
    CToolWindowFieldDriver driver([this] { return DocumentState(); });
    std::vector<std::string> undeclared;
    for (const auto& [command, templateId] : {std::pair{33618u, 502}, std::pair{33619u, 503}}) {
        SCOPED_TRACE("command " + std::to_string(command));
        ASSERT_TRUE(Doc().OnCommand(command));
        auto* window = dynamic_cast<CQNLDialog*>(View().GetActiveElement());
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->GetTemplateId(), templateId);
        EXPECT_GT(driver.DriveWindow(*window, undeclared), 0) << "the window's fields were driven";
        if (CToolWindowFieldDriver::StillOpen(window))
            window->UserClick(IDCANCEL);
    }
    std::string names;
    for (const std::string& n : undeclared)
        names += "\n  " + n;
    EXPECT_TRUE(undeclared.empty()) << "edits of tool windows that are no number fields:" << names;
}
