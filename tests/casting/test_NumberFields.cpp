// Typed numbers behave the same in every casting dialog: each number field refuses text that is
// not a number and a number outside its range with a message that names the range, puts the
// previous text and the focus back, and neither the field's handler nor OK sees the refused
// text. One table walks every declared field of every dialog with "abc", a negative and a huge
// value; every editable field of the casting dialogs is a declared number field or on the short
// list of fields that check their own state-dependent range; the Block Out dialog refuses "abc"
// and "-5" through the real command.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "casting/preparation/CCastBlockOutDlg.h"
#include "platform/CQNLDialog.h"
#include "platform/CQNLNumberFields.h"
#include "platform/CQNLStringTable.h"
#include "platform/StrFormat.h"
#include "platform/headless/CHeadlessDialogPeer.h"
#include "platform/headless/CHeadlessUserInterface.h"
#include "resources/MeshModellingIds.h"

namespace {

// A dialog of a program template that counts what its handlers see.
class CCountingDialog : public CQNLDialog {
public:
    explicit CCountingDialog(int templateId) : CQNLDialog(templateId) {}
    void OnEditFocusLost(int id) override { m_Taken.push_back({id, GetDlgItemText(id)}); }
    void OnOK() override { ++m_nOk; }
    std::vector<std::pair<int, std::string>> m_Taken;
    int m_nOk = 0;
};

// A value inside the field's range, as the dialog would show it.
std::string Inside(const CQNLNumberField& f)
{
    const double v = f.integer ? static_cast<int>((f.lo + f.hi) / 2) : (f.lo + f.hi) / 2;
    return f.integer ? StrFormat("%d", static_cast<int>(v)) : StrFormat("%.3f", v);
}

// The message a number outside the field's range gets.
std::string RangeMessage(const CQNLNumberField& f)
{
    if (f.rangeText)
        return f.rangeText;
    if (f.rangeMessage)
        return StrFormat(QnlLoadString(static_cast<unsigned>(f.rangeMessage)).c_str(), f.lo, f.hi);
    return StrFormat(f.integer ? "Please enter an integer between %g and %g." : "Please enter a number between %g and %g.",
                     f.lo, f.hi);
}

class NumberFields : public ::testing::Test {
protected:
    void SetUp() override
    {
        HeadlessUI().Reset();
        HeadlessDialogs().Reset();
    }
};

} // namespace

TEST_F(NumberFields, EveryFieldRefusesLettersNegativesAndHugeValues)
{
    ASSERT_FALSE(QnlProgramNumberFields().empty());
    for (const CQNLNumberField& f : QnlProgramNumberFields()) {
        SCOPED_TRACE("dialog " + std::to_string(f.templateId) + ", field " + std::to_string(f.id));
        CCountingDialog dlg(f.templateId);
        ASSERT_TRUE(dlg.Create(f.templateId)) << "the template exists";
        ASSERT_TRUE(dlg.HasControl(f.id)) << "the field is in the template";
        // Every number field shows a good value, as the dialog fills them when it opens.
        for (const CQNLNumberField& other : QnlProgramNumberFields())
            if (other.templateId == f.templateId)
                dlg.SetDlgItemText(other.id, Inside(other));
        const std::string good = Inside(f);
        // A field with a message of its own gives it for every refusal.
        const bool own = f.rangeText || f.rangeMessage;
        const std::string noNumber = own ? RangeMessage(f) : f.integer ? "Please enter an integer." : "Please enter a number.";
        struct CRefused {
            const char* typed;
            std::string message;
        };
        std::vector<CRefused> refused = {{"abc", noNumber}, {"1.5mm", noNumber}};
        // A field that takes any number (the coping options) has no value outside its range.
        if (f.lo > -1000000.0)
            refused.push_back({"-1000000", RangeMessage(f)});
        if (f.hi < 1e9)
            refused.push_back({"1e9", RangeMessage(f)});
        for (const auto& r : refused) {
            SCOPED_TRACE(r.typed);
            HeadlessUI().Reset();
            HeadlessDialogs().m_nLastFocus = 0;
            ASSERT_TRUE(dlg.UserSetText(f.id, r.typed));
            ASSERT_TRUE(dlg.UserLeaveEdit(f.id));
            EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{r.message});
            EXPECT_EQ(dlg.GetDlgItemText(f.id), good) << "the previous text is back";
            EXPECT_EQ(HeadlessDialogs().m_nLastFocus, f.id) << "the focus is back on the field";
            // Typed again and OK pressed at once: refused the same way, OK does not run.
            HeadlessUI().Reset();
            ASSERT_TRUE(dlg.UserSetText(f.id, r.typed));
            ASSERT_TRUE(dlg.UserClick(IDOK));
            EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{r.message});
            EXPECT_EQ(dlg.m_nOk, 0);
        }
        EXPECT_TRUE(dlg.m_Taken.empty()) << "the handler never saw refused text";
        // A number inside the range is the handler's, and OK runs.
        HeadlessUI().Reset();
        const std::string edge = f.integer ? StrFormat("%d", static_cast<int>(f.hi)) : StrFormat("%g", f.hi);
        ASSERT_TRUE(dlg.UserSetText(f.id, edge));
        ASSERT_TRUE(dlg.UserClick(IDOK));
        EXPECT_TRUE(HeadlessUI().m_Messages.empty());
        EXPECT_EQ(dlg.m_Taken, (std::vector<std::pair<int, std::string>>{{f.id, edge}}));
        EXPECT_EQ(dlg.m_nOk, 1);
        dlg.DestroyWindow();
    }
}

// Every editable single-line edit of the casting dialogs is a declared number field, unless its
// range follows the dialog's state (it then checks and tells itself).
TEST_F(NumberFields, EveryEditOfTheCastingDialogsIsANumberField)
{
    const std::set<std::pair<int, int>> ownRange = {
        {602, 1765},                                   // Connector (crowns): area, range from the section's shape
        {IDD_MESH_MODELLING, IDC_MM_RADIUS},           // Finalize Casting: radius within the brush's limits
        {IDD_MESH_MODELLING, IDC_MM_DEPTH},            // depth or smoothing intensity by the operation
        {IDD_MESH_MODELLING, IDC_MM_PENETRATION},
        {502, IDC_MM_RADIUS},                          // Block Out Manual: brush radius
        {503, IDC_MM_RADIUS},                          // Expose Undercuts: brush radius and depth
        {503, IDC_MM_DEPTH},
    };
    const int castingDialogs[] = {497, 499, 504, 496, 505, 506, 112, 498, 643, 500, 501, 602,
                                  603, IDD_MESH_MODELLING, 645, 601, 543, 604, 507, 503, 502};
    int numberFields = 0, declaredInCasting = 0;
    for (const CQNLNumberField& f : QnlProgramNumberFields())
        declaredInCasting += std::find(std::begin(castingDialogs), std::end(castingDialogs), f.templateId) !=
                             std::end(castingDialogs);
    for (int templateId : castingDialogs) {
        const CQNLDialogTemplate* t = QnlFindDialogTemplate(templateId);
        ASSERT_NE(t, nullptr) << templateId;
        for (const CQNLControlTemplate& c : t->controls) {
            if (c.kind != CQNLControlKind::kEdit || (c.style & (kStyleMultiLine | kStyleReadOnly)))
                continue;
            const bool declared = QnlFindNumberField(templateId, c.id) != nullptr;
            EXPECT_TRUE(declared || ownRange.count({templateId, c.id}))
                << "dialog " << templateId << ", edit " << c.id << " is no number field";
            numberFields += declared;
        }
    }
    EXPECT_EQ(numberFields, declaredInCasting);
}

// Block Out's draft angle through the dialog class: "abc" and "-5" are refused and the angle
// the caller set stays; 3 is taken.
TEST_F(NumberFields, BlockOutRefusesLettersAndANegativeAngle)
{
    std::vector<std::string> shown;
    HeadlessDialogs().m_ModalScript.push_back([&shown](CQNLDialog& dlg) {
        for (const char* typed : {"abc", "-5"}) {
            dlg.UserSetText(CCastBlockOutDlg::IDC_DRAFT_ANGLE, typed);
            dlg.UserClick(IDOK);
            shown.push_back(HeadlessUI().m_Messages.empty() ? "" : HeadlessUI().m_Messages.back());
        }
        dlg.UserClick(IDCANCEL);
    });
    CCastBlockOutDlg dlg;
    dlg.m_fDraftAngle = 2.0f;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(shown, (std::vector<std::string>{"Please enter a number.", "Please enter a number between 0 and 45."}));
    EXPECT_FLOAT_EQ(dlg.m_fDraftAngle, 2.0f);

    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) {
        d.UserSetText(CCastBlockOutDlg::IDC_DRAFT_ANGLE, "3");
        d.UserClick(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_FLOAT_EQ(dlg.m_fDraftAngle, 3.0f);
}
