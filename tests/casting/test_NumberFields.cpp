// Typed numbers behave the same in every dialog: each number field refuses text that is no
// number, an empty field and a number outside its range with the message that names the range,
// puts the last valid text and the focus back, and neither the field's handler nor OK (the
// button or Enter) sees the refused text. One table walks every declared field of every dialog
// with "-1", "0", "1e9", "abc", "nan", "" and both bounds, and a second walks every template:
// each editable field is a declared number field or on the program's short list of edits that
// hold text or check a range that follows the dialog's state; the Block Out dialog refuses
// "abc" and "-5" through its class.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "casting/preparation/CCastBlockOutDlg.h"
#include "platform/CQNLDialog.h"
#include "platform/CQNLNumberFields.h"
#include "platform/CQNLStringTable.h"
#include "platform/QnlVirtualKeys.h"
#include "platform/StrFormat.h"
#include "platform/headless/CHeadlessDialogPeer.h"
#include "platform/headless/CHeadlessUserInterface.h"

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
    if (f.integer ? f.lo <= -2147483648.0 && f.hi >= 2147483647.0 : f.lo <= -3.0e38 && f.hi >= 3.0e38)
        return f.integer ? "Please enter an integer." : "Please enter a number."; // any number: no range to name
    const auto bound = [](double v) { return v == std::floor(v) && std::fabs(v) < 1e15 ? StrFormat("%.0f", v) : StrFormat("%g", v); };
    return StrFormat(f.integer ? "Please enter an integer between %s and %s." : "Please enter a number between %s and %s.",
                     bound(f.lo).c_str(), bound(f.hi).c_str());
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

TEST_F(NumberFields, EveryFieldRefusesWhatLiesOutsideItsRangeAndTakesWhatLiesInside)
{
    ASSERT_FALSE(QnlProgramNumberFields().empty());
    for (const CQNLNumberField& f : QnlProgramNumberFields()) {
        SCOPED_TRACE("dialog " + std::to_string(f.templateId) + (f.caption ? std::string(" \"") + f.caption + "\"" : "") +
                     ", field " + std::to_string(f.id));
        EXPECT_LT(f.lo, f.hi) << "the range holds more than one value";
        CCountingDialog dlg(f.templateId);
        ASSERT_TRUE(dlg.Create(f.templateId)) << "the template exists";
        ASSERT_TRUE(dlg.HasControl(f.id)) << "the field is in the template";
        if (f.caption)
            dlg.SetWindowText(f.caption);
        // Every number field shows a good value, as the dialog fills them when it opens.
        for (const CQNLControlState& c : dlg.GetControls())
            if (const CQNLNumberField* other = QnlFindNumberField(f.templateId, c.tmpl.id, dlg.GetWindowText()))
                dlg.SetDlgItemText(other->id, Inside(*other));
        ASSERT_EQ(QnlFindNumberField(f.templateId, f.id, dlg.GetWindowText()), &f);
        // A field the dialog enables or shows only in some of its states is driven in one.
        dlg.EnableDlgItem(f.id, true);
        dlg.ShowDlgItem(f.id, true);
        const bool hasOk = dlg.HasControl(IDOK);
        dlg.EnableDlgItem(IDOK, true);
        dlg.ShowDlgItem(IDOK, true);
        std::string shown = Inside(f);
        const std::string lo = f.integer ? StrFormat("%.0f", f.lo) : StrFormat("%.17g", f.lo);
        const std::string hi = f.integer ? StrFormat("%.0f", f.hi) : StrFormat("%.17g", f.hi);
        // Texts that hold no number are refused whatever the range; a number is taken exactly
        // when it lies within the range (and is whole in a field of integers).
        struct CTyped {
            std::string typed;
            bool taken;
        };
        const auto within = [&f](double v) { return v >= f.lo && v <= f.hi; };
        std::vector<CTyped> typed = {{"-1", within(-1.0)}, {"0", within(0.0)},  {"1e9", within(1e9)},
                                     {"abc", false},       {"nan", false},      {"", false},
                                     {"1.5mm", false},     {lo, true},          {hi, true}};
        if (f.integer)
            typed.push_back({"1.5", false});
        if (f.lo > -1e30)
            typed.push_back({"-1e30", false});
        if (f.hi < 1e30)
            typed.push_back({"1e30", false});
        for (const CTyped& t : typed) {
            SCOPED_TRACE("typed \"" + t.typed + "\"");
            HeadlessUI().Reset();
            HeadlessDialogs().m_nLastFocus = 0;
            dlg.m_Taken.clear();
            ASSERT_TRUE(dlg.UserSetText(f.id, t.typed));
            ASSERT_TRUE(dlg.UserLeaveEdit(f.id));
            if (t.taken) {
                EXPECT_TRUE(HeadlessUI().m_Messages.empty());
                EXPECT_EQ(dlg.m_Taken, (std::vector<std::pair<int, std::string>>{{f.id, t.typed}}));
                shown = t.typed;
                continue;
            }
            EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{RangeMessage(f)});
            EXPECT_EQ(dlg.GetDlgItemText(f.id), shown) << "the last valid value is back";
            EXPECT_EQ(HeadlessDialogs().m_nLastFocus, f.id) << "the focus is back on the field";
            EXPECT_TRUE(dlg.m_Taken.empty()) << "the handler never saw refused text";
            if (!hasOk)
                continue; // a tool window without OK checks its fields when they are left
            // Typed again and OK pressed at once: refused the same way, OK does not run.
            HeadlessUI().Reset();
            ASSERT_TRUE(dlg.UserSetText(f.id, t.typed));
            ASSERT_TRUE(dlg.UserClick(IDOK));
            EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{RangeMessage(f)});
            EXPECT_EQ(dlg.m_nOk, 0);
            EXPECT_TRUE(dlg.IsWindow()) << "the dialog stays open";
        }
        // With a valid value OK runs.
        if (!hasOk) {
            dlg.DestroyWindow();
            continue;
        }
        HeadlessUI().Reset();
        ASSERT_TRUE(dlg.UserSetText(f.id, hi));
        ASSERT_TRUE(dlg.UserClick(IDOK));
        EXPECT_TRUE(HeadlessUI().m_Messages.empty());
        EXPECT_EQ(dlg.m_nOk, 1);
        dlg.DestroyWindow();
    }
}

// Every editable single-line edit of every dialog template is a declared number field (the
// test above drives it) or on the short list of edits that hold a text or check a range that
// follows the dialog's state; the fields that are neither are named.
TEST_F(NumberFields, EveryEditOfEveryTemplateIsDeclared)
{
    const auto declaredForSomeCaption = [](int templateId, int id) {
        return std::any_of(QnlProgramNumberFields().begin(), QnlProgramNumberFields().end(),
                           [&](const CQNLNumberField& f) { return f.templateId == templateId && f.id == id; });
    };
    std::vector<std::string> unchecked;
    size_t numberFields = 0;
    for (const CQNLDialogTemplate* t : QnlProgramDialogTemplates())
        for (const CQNLControlTemplate& c : t->controls) {
            if (c.kind != CQNLControlKind::kEdit || (c.style & (kStyleReadOnly | kStyleMultiLine)))
                continue;
            const bool number = declaredForSomeCaption(t->id, c.id);
            numberFields += number ? 1 : 0;
            if (!number && !QnlFindOtherEdit(t->id, c.id))
                unchecked.push_back(std::to_string(t->id) + " \"" + t->caption + "\" field " + std::to_string(c.id));
        }
    EXPECT_GT(numberFields, 300u);
    std::string names;
    for (const std::string& u : unchecked)
        names += "\n  " + u;
    EXPECT_TRUE(unchecked.empty()) << unchecked.size() << " fields neither declared nor listed:" << names;
    // Every declared field and other edit names an edit of its template.
    for (const CQNLNumberField& f : QnlProgramNumberFields()) {
        const CQNLDialogTemplate* t = QnlFindDialogTemplate(f.templateId);
        ASSERT_NE(t, nullptr) << f.templateId;
        EXPECT_TRUE(std::any_of(t->controls.begin(), t->controls.end(),
                                [&](const CQNLControlTemplate& c) { return c.id == f.id && c.kind == CQNLControlKind::kEdit; }))
            << "dialog " << f.templateId << " has an edit " << f.id;
    }
    for (const CQNLOtherEdit& e : QnlProgramOtherEdits())
        EXPECT_FALSE(declaredForSomeCaption(e.templateId, e.id)) << "dialog " << e.templateId << " field " << e.id;
}

// Block Out's draft angle through the dialog class: "abc" and "-5" are refused with the range
// and the angle the caller set stays; 3 is taken.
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
    EXPECT_EQ(shown, (std::vector<std::string>(2, "Please enter a number between 0 and 45.")));
    EXPECT_FLOAT_EQ(dlg.m_fDraftAngle, 2.0f);

    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) {
        d.UserSetText(CCastBlockOutDlg::IDC_DRAFT_ANGLE, "3");
        d.UserClick(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_FLOAT_EQ(dlg.m_fDraftAngle, 3.0f);
}

// Enter presses OK as the button does: a field whose text the field does not take (here set by
// the program, so it was never typed and left) is refused and OK does not run.
TEST_F(NumberFields, EnterIsRefusedAsTheOkButtonIs)
{
    const CQNLNumberField* angle = QnlFindNumberField(CCastBlockOutDlg::IDD, CCastBlockOutDlg::IDC_DRAFT_ANGLE);
    ASSERT_NE(angle, nullptr);
    CCountingDialog dlg(CCastBlockOutDlg::IDD);
    ASSERT_TRUE(dlg.Create(CCastBlockOutDlg::IDD));
    dlg.SetDlgItemText(angle->id, "90");
    ASSERT_TRUE(dlg.UserKey(VK_RETURN));
    EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{RangeMessage(*angle)});
    EXPECT_EQ(dlg.m_nOk, 0);
    dlg.SetDlgItemText(angle->id, "30");
    ASSERT_TRUE(dlg.UserKey(VK_RETURN));
    EXPECT_EQ(dlg.m_nOk, 1);
    dlg.DestroyWindow();
}
