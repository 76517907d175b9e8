// The dialog layer with its headless back end: a test sets controls, clicks buttons by id and
// reads the results, as the user and the dialog's code would.
#include <gtest/gtest.h>

#include <clocale>

#include "platform/CQNLDialog.h"
#include "platform/QnlModelessDialogs.h"
#include "platform/QnlVirtualKeys.h"
#include "platform/headless/CHeadlessDialogPeer.h"
#include "platform/headless/CHeadlessUserInterface.h"

namespace {
// The ids of one radio group must be consecutive, since the radio calls take the first and last id
// of a range: IDC_MODE_A to IDC_MODE_C are 1005 to 1007, and IDC_SIDE_L starts the next group at
// 1008.
enum {
    IDC_NAME = 1001,
    IDC_WIDTH,
    IDC_NOTES,
    IDC_CLOSED,
    IDC_MODE_A,
    IDC_MODE_B,
    IDC_MODE_C,
    IDC_SIDE_L,
    IDC_SIDE_R,
    IDC_KIND,
    IDC_SHAPE,
    IDC_OBJECTS,
    IDC_PICKED,
    IDC_SIZE,
    IDC_BAR,
    IDC_APPLY,
    IDC_LABEL,
};

using K = CQNLControlKind;

// Builds one dialog with all the controls the tests need. The order of the radio buttons matters:
// kStyleGroup on "A" and on "Left" starts a new group, which keeps a click in one group from
// clearing the other. "Apply" starts disabled, and OK carries kStyleDefault, so it is the button
// that Enter presses.
CQNLDialogTemplate MakeTemplate(int id, unsigned dialogStyle)
{
    return CQNLDialogTemplate{
        id,
        "Parameters",
        200,
        160,
        dialogStyle,
        {
            {IDC_LABEL, K::kStatic, "Width:", 7, 7, 40, 8, 0},
            {IDC_NAME, K::kEdit, "clasp", 50, 7, 60, 12, 0},
            {IDC_WIDTH, K::kEdit, "", 50, 21, 60, 12, 0},
            {IDC_NOTES, K::kEdit, "", 50, 35, 60, 30, kStyleMultiLine | kStyleReadOnly},
            {IDC_CLOSED, K::kCheckBox, "Closed", 7, 70, 60, 10, 0},
            {IDC_MODE_A, K::kRadio, "A", 7, 82, 30, 10, kStyleGroup},
            {IDC_MODE_B, K::kRadio, "B", 40, 82, 30, 10, 0},
            {IDC_MODE_C, K::kRadio, "C", 73, 82, 30, 10, 0},
            {IDC_SIDE_L, K::kRadio, "Left", 7, 94, 30, 10, kStyleGroup},
            {IDC_SIDE_R, K::kRadio, "Right", 40, 94, 30, 10, 0},
            {IDC_KIND, K::kDropList, "", 120, 7, 60, 60, 0},
            {IDC_SHAPE, K::kComboBox, "", 120, 21, 60, 60, kStyleSort},
            {IDC_OBJECTS, K::kListBox, "", 120, 35, 60, 40, 0},
            {IDC_PICKED, K::kListBox, "", 120, 80, 60, 40, kStyleMultiSel},
            {IDC_SIZE, K::kSlider, "", 7, 110, 100, 15, 0},
            {IDC_BAR, K::kProgress, "", 7, 128, 100, 8, 0},
            {IDC_APPLY, K::kPushButton, "Apply", 7, 140, 40, 14, kStyleDisabled},
            {IDOK, K::kPushButton, "OK", 100, 140, 40, 14, kStyleDefault},
            {IDCANCEL, K::kPushButton, "Cancel", 150, 140, 40, 14, 0},
        },
    };
}

// Both templates hold the same controls and differ in id and in kDialogToolWindow, so a difference
// in how the two dialogs treat Enter comes from that style alone.
const CQNLDialogTemplate kModalTemplate = MakeTemplate(9001, 0);
const CQNLDialogTemplate kToolTemplate = MakeTemplate(9002, kDialogToolWindow);

// A dialog that records its notices and keeps a width on OK, as a parameter dialog does.
class CTestParamDlg : public CQNLDialog {
public:
    // The notices are connected before a window exists, so they are already in force while
    // OnInitDialog fills the controls. Tests that compare the whole log therefore clear it after
    // Create().
    explicit CTestParamDlg(const CQNLDialogTemplate& t = kModalTemplate) : CQNLDialog(t)
    {
        OnEditChange(IDC_WIDTH, [this] { m_Log.push_back("width:" + GetDlgItemText(IDC_WIDTH)); });
        OnSelChange(IDC_OBJECTS, [this] { m_Log.push_back("objects:" + std::to_string(GetCurSel(IDC_OBJECTS))); });
        OnSlider(IDC_SIZE, [this](int pos) { m_Log.push_back("size:" + std::to_string(pos)); });
        OnClicked(IDC_CLOSED, [this] { m_Log.push_back("closed:" + std::to_string(IsDlgButtonChecked(IDC_CLOSED))); });
    }

    // Runs for modal and modeless dialogs alike and gives the state the tests start from: width
    // "1.500", two objects with none selected, slider at 3 and radio button B checked.
    bool OnInitDialog() override
    {
        CQNLDialog::OnInitDialog();
        SetDlgItemFloat(IDC_WIDTH, m_fWidth);
        AddString(IDC_OBJECTS, "WorkModel");
        AddString(IDC_OBJECTS, "Antagonist");
        // The range comes before the position because a position is held within the range in
        // force; 3 lies inside -10 to 10 and is kept.
        SetRange(IDC_SIZE, -10, 10);
        SetPos(IDC_SIZE, 3);
        CheckRadioButton(IDC_MODE_A, IDC_MODE_C, IDC_MODE_B);
        // Ending the dialog here must make DoModal() return IDCANCEL without running a script.
        if (m_bEndAtInit)
            EndDialog(IDCANCEL);
        return true;
    }

    // Takes the width only if the text reads as a number above zero. The dialog closes through the
    // base class's OnOK, so returning before that call is what keeps it open, with m_fWidth
    // unchanged: "2.25" is stored, "-1" is logged as refused.
    void OnOK() override
    {
        float width = 0;
        if (!GetDlgItemFloat(IDC_WIDTH, width) || width <= 0) {
            m_Log.push_back("refused");
            return; // stays open
        }
        m_fWidth = width;
        CQNLDialog::OnOK();
    }

    void OnTimer(int timerId) override { m_Log.push_back("timer:" + std::to_string(timerId)); }

    float m_fWidth = 1.5f;
    bool m_bEndAtInit = false;
    std::vector<std::string> m_Log;
};

// The headless back end is shared by all tests of the process. Resetting it on both sides keeps
// scripts, records and window counts of one test from reaching the next, also after a failed
// assertion.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override { HeadlessDialogs().Reset(); }
    void TearDown() override { HeadlessDialogs().Reset(); }
};
} // namespace

TEST_F(DialogTest, ModalDialogAnsweredByScript)
{
    CTestParamDlg dlg;
    // A script plays the user: DoModal() calls it once the dialog is initialised, so it already
    // finds the width that OnInitDialog wrote. It must end the dialog itself if the test wants a
    // result other than IDCANCEL.
    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) {
        EXPECT_EQ(d.GetDlgItemText(IDC_WIDTH), "1.500") << "float shown in the dialog's format";
        EXPECT_TRUE(d.UserSetText(IDC_WIDTH, "2.25"));
        EXPECT_TRUE(d.UserClick(IDOK));
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_FLOAT_EQ(dlg.m_fWidth, 2.25f);
    EXPECT_FALSE(dlg.IsWindow());
    // The back end records the template id and the caption of each modal dialog, so a test can
    // tell which one was opened.
    EXPECT_EQ(HeadlessDialogs().m_ModalTemplates, std::vector<int>{9001});
    EXPECT_EQ(HeadlessDialogs().m_ModalCaptions, std::vector<std::string>{"Parameters"});

    // A refused OK keeps the dialog open; the user then cancels; no script closes it too.
    CTestParamDlg refusing;
    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) {
        d.UserSetText(IDC_WIDTH, "-1");
        d.UserClick(IDOK);
        // "-1" is a number but not above zero, so OnOK returned early and the window must still be
        // there for the Cancel click.
        EXPECT_TRUE(d.IsWindow());
        d.UserClick(IDCANCEL);
    });
    EXPECT_EQ(refusing.DoModal(), IDCANCEL);
    EXPECT_FLOAT_EQ(refusing.m_fWidth, 1.5f);
    EXPECT_EQ(refusing.m_Log.back(), "refused");
    // The earlier scripts are used up, so nobody answers this dialog. It must come back with
    // IDCANCEL rather than wait for ever.
    CTestParamDlg unanswered;
    EXPECT_EQ(unanswered.DoModal(), IDCANCEL);

    CTestParamDlg endsAtInit;
    endsAtInit.m_bEndAtInit = true;
    // This script is a trap: it fails the test if it runs at all.
    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog&) { ADD_FAILURE() << "dialog ended in init"; });
    EXPECT_EQ(endsAtInit.DoModal(), IDCANCEL);
    // The trap was never used and is still queued; left there, it could answer a later modal
    // dialog.
    HeadlessDialogs().m_ModalScript.clear();

    // No template has this id, so there is nothing to show. DoModal() reports that with -1, which
    // differs from every button id, and Create() with false.
    CQNLDialog missing(424242);
    EXPECT_EQ(missing.DoModal(), -1);
    EXPECT_FALSE(missing.Create());
}

TEST_F(DialogTest, EditChangeNoticeAlsoForTheProgramsOwnText)
{
    CTestParamDlg dlg;
    ASSERT_TRUE(dlg.Create());
    dlg.m_Log.clear();
    // Three ways to change the text, two by the program and one by the user, and each must give
    // exactly one notice. A handler that writes to its own edit will therefore be called again.
    dlg.SetDlgItemText(IDC_WIDTH, "3");
    dlg.UserSetText(IDC_WIDTH, "4");
    dlg.SetDlgItemInt(IDC_WIDTH, -12);
    EXPECT_EQ(dlg.m_Log, (std::vector<std::string>{"width:3", "width:4", "width:-12"}));
    bool ok = false;
    EXPECT_EQ(dlg.GetDlgItemInt(IDC_WIDTH, &ok), -12);
    EXPECT_TRUE(ok);
    // A text that is not a number gives 0, the same as a real "0"; only the ok flag tells the two
    // apart.
    dlg.SetDlgItemText(IDC_WIDTH, "x1");
    EXPECT_EQ(dlg.GetDlgItemInt(IDC_WIDTH, &ok), 0);
    EXPECT_FALSE(ok);
    // 7 is a value the call could not produce by itself, so finding it afterwards proves that the
    // variable was not written.
    float value = 7;
    EXPECT_FALSE(dlg.GetDlgItemFloat(IDC_WIDTH, value));
    EXPECT_EQ(value, 7) << "an unreadable text leaves the value alone";
    // The user cannot type into a read-only edit; the program can.
    EXPECT_FALSE(dlg.UserSetText(IDC_NOTES, "typed"));
    dlg.SetDlgItemText(IDC_NOTES, "line 1\nline 2");
    EXPECT_EQ(dlg.GetDlgItemText(IDC_NOTES), "line 1\nline 2");
    dlg.DestroyWindow();
}

TEST_F(DialogTest, FloatsUseTheDialogsFormatInAnyLocale)
{
    // With a null pointer setlocale only asks for the current locale. The answer is copied into a
    // string because later calls of setlocale may overwrite the memory it points to.
    const std::string old = std::setlocale(LC_ALL, nullptr);
    // This locale writes a decimal comma, which would turn "0.13" into "0,13" if the dialog
    // formatted by locale. If it is not installed, setlocale returns null and changes nothing.
    const bool comma = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    CTestParamDlg dlg;
    ASSERT_TRUE(dlg.Create());
    // Replaces the format that gave "1.500" at init; 0.126 is then rounded to "0.13".
    dlg.m_FloatFormat = "%.2f";
    dlg.SetDlgItemFloat(IDC_WIDTH, 0.126);
    EXPECT_EQ(dlg.GetDlgItemText(IDC_WIDTH), "0.13");
    dlg.UserSetText(IDC_WIDTH, "2.5");
    double value = 0;
    EXPECT_TRUE(dlg.GetDlgItemDouble(IDC_WIDTH, value));
    EXPECT_DOUBLE_EQ(value, 2.5);
    dlg.DestroyWindow();
    // The locale belongs to the whole process, so it is put back before other tests run.
    std::setlocale(LC_ALL, old.c_str());
    // GTEST_SKIP leaves the test at once, so it stands last: the checks above have run by now, and
    // the skip only reports that they ran without the decimal comma.
    if (!comma)
        GTEST_SKIP() << "de_DE.UTF-8 locale not installed; checked in the C locale only";
}

TEST_F(DialogTest, ButtonsCheckBoxesAndRadioGroups)
{
    CTestParamDlg dlg;
    ASSERT_TRUE(dlg.Create());
    dlg.m_Log.clear();
    EXPECT_EQ(dlg.GetCheckedRadioButton(IDC_MODE_A, IDC_MODE_C), IDC_MODE_B);
    // The box changes before its notice is sent, so the handler reads the new state: 1 after the
    // first click, 0 after the second.
    EXPECT_TRUE(dlg.UserClick(IDC_CLOSED));
    EXPECT_TRUE(dlg.UserClick(IDC_CLOSED));
    EXPECT_EQ(dlg.m_Log, (std::vector<std::string>{"closed:1", "closed:0"}));

    // Gives the second group a checked button, so that the click on "C" has something to clear by
    // mistake if it ran past the end of its group.
    dlg.CheckDlgButton(IDC_SIDE_L, 1);
    EXPECT_TRUE(dlg.UserClick(IDC_MODE_C));
    EXPECT_EQ(dlg.GetCheckedRadioButton(IDC_MODE_A, IDC_MODE_C), IDC_MODE_C);
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_MODE_B), 0);
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_SIDE_L), 1) << "the next group is left alone";
    // The same check in the other direction: "Right" clears "Left" but leaves "C" in the group
    // before it.
    EXPECT_TRUE(dlg.UserClick(IDC_SIDE_R));
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_SIDE_L), 0);
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_MODE_C), 1);

    // Disabled and hidden controls take no input; static texts are not buttons.
    EXPECT_FALSE(dlg.UserClick(IDC_APPLY));
    // The same click that was refused now succeeds, which shows that the disabled state alone held
    // it back.
    dlg.EnableDlgItem(IDC_APPLY, true);
    EXPECT_TRUE(dlg.UserClick(IDC_APPLY));
    dlg.ShowDlgItem(IDC_CLOSED, false);
    EXPECT_FALSE(dlg.UserClick(IDC_CLOSED));
    EXPECT_FALSE(dlg.IsDlgItemVisible(IDC_CLOSED));
    EXPECT_FALSE(dlg.UserClick(IDC_LABEL));
    // The template has no control with this id; the click is refused and nothing else happens.
    EXPECT_FALSE(dlg.UserClick(4711));
    dlg.DestroyWindow();
}

TEST_F(DialogTest, ListsCombosAndSliders)
{
    CTestParamDlg dlg;
    ASSERT_TRUE(dlg.Create());
    dlg.m_Log.clear();
    EXPECT_EQ(dlg.GetCount(IDC_OBJECTS), 2);
    // -1 means no selection; adding entries does not select one.
    EXPECT_EQ(dlg.GetCurSel(IDC_OBJECTS), -1);
    EXPECT_TRUE(dlg.UserSelect(IDC_OBJECTS, 1));
    // With two entries the last index is 1. The refused call leaves the earlier selection in
    // place, as the text read next shows.
    EXPECT_FALSE(dlg.UserSelect(IDC_OBJECTS, 2));
    EXPECT_EQ(dlg.GetDlgItemText(IDC_OBJECTS), "Antagonist");
    // InsertString returns the new entry's index. The list is now FixedModel, WorkModel,
    // Antagonist, so the selected Antagonist moves from 1 to 2.
    EXPECT_EQ(dlg.InsertString(IDC_OBJECTS, 0, "FixedModel"), 0);
    EXPECT_EQ(dlg.GetCurSel(IDC_OBJECTS), 2) << "the selection moves with its entry";
    dlg.SetItemData(IDC_OBJECTS, 2, 77);
    EXPECT_EQ(dlg.GetItemData(IDC_OBJECTS, 2), 77);
    // DeleteString returns how many entries are left. The deleted entry was the selected one, and
    // the selection is dropped rather than passed to a neighbour.
    EXPECT_EQ(dlg.DeleteString(IDC_OBJECTS, 2), 2);
    EXPECT_EQ(dlg.GetCurSel(IDC_OBJECTS), -1);
    dlg.SetCurSel(IDC_OBJECTS, 1);
    EXPECT_EQ(dlg.m_Log, std::vector<std::string>{"objects:1"}) << "only the user's selection is notified";

    // Sorted combo box with edit field; drop list selects by text.
    dlg.AddString(IDC_SHAPE, "round");
    // The combo box has kStyleSort, so the entries stand as flat, oval, round whatever the order
    // of adding. An index kept from before an AddString may then mean another entry.
    dlg.AddString(IDC_SHAPE, "flat");
    dlg.AddString(IDC_SHAPE, "oval");
    EXPECT_EQ(dlg.GetLBText(IDC_SHAPE, 0), "flat");
    EXPECT_EQ(dlg.GetLBText(IDC_SHAPE, 2), "round");
    // Selecting an entry also puts its text into the edit field; text typed afterwards need not
    // match any entry.
    dlg.SetCurSel(IDC_SHAPE, 1);
    EXPECT_EQ(dlg.GetDlgItemText(IDC_SHAPE), "oval");
    EXPECT_TRUE(dlg.UserSetText(IDC_SHAPE, "custom"));
    EXPECT_EQ(dlg.GetDlgItemText(IDC_SHAPE), "custom");
    dlg.AddString(IDC_KIND, "Clasp");
    dlg.AddString(IDC_KIND, "Connector");
    // In a drop list, setting the text means selecting the entry with that text, here index 1.
    dlg.SetDlgItemText(IDC_KIND, "Connector");
    EXPECT_EQ(dlg.GetCurSel(IDC_KIND), 1);
    EXPECT_FALSE(dlg.UserSetText(IDC_KIND, "Other")) << "a drop list has no edit field";

    // Multiple selection.
    for (const char* name : {"a", "b", "c", "d"})
        dlg.AddString(IDC_PICKED, name);
    EXPECT_TRUE(dlg.UserSelectItems(IDC_PICKED, {0, 2}));
    EXPECT_EQ(dlg.GetSelItems(IDC_PICKED), (std::vector<int>{0, 2}));
    // SetSel changes one entry and leaves the others: {0, 2} plus 3 minus 0 gives {2, 3}.
    dlg.SetSel(IDC_PICKED, 3, true);
    dlg.SetSel(IDC_PICKED, 0, false);
    EXPECT_EQ(dlg.GetSelItems(IDC_PICKED), (std::vector<int>{2, 3}));
    // Index -1 stands for all entries, so this clears the whole selection.
    dlg.SetSel(IDC_PICKED, -1, false);
    EXPECT_TRUE(dlg.GetSelItems(IDC_PICKED).empty());
    // The list has four entries, so 9 does not exist, and one bad index makes the call fail
    // although 1 is valid.
    EXPECT_FALSE(dlg.UserSelectItems(IDC_PICKED, {1, 9}));

    // Signed slider range; the user's position is clamped and notified, the program's is not.
    dlg.m_Log.clear();
    EXPECT_EQ(dlg.GetPos(IDC_SIZE), 3);
    // -25 lies below the range and becomes -10. The notice carries the limited value, so a handler
    // never sees a position outside the range.
    EXPECT_TRUE(dlg.UserMoveSlider(IDC_SIZE, -25));
    EXPECT_EQ(dlg.GetPos(IDC_SIZE), -10);
    // The new range no longer contains -10, so the position moves up to 0. This and the SetPos
    // below are the program's doing and add nothing to the log.
    dlg.SetRange(IDC_SIZE, 0, 5);
    EXPECT_EQ(dlg.GetPos(IDC_SIZE), 0);
    dlg.SetPos(IDC_SIZE, 4);
    EXPECT_EQ(dlg.m_Log, std::vector<std::string>{"size:-10"});
    dlg.SetRange(IDC_BAR, 0, 1000);
    dlg.SetPos(IDC_BAR, 1500);
    EXPECT_EQ(dlg.GetPos(IDC_BAR), 1000);
    EXPECT_FALSE(dlg.UserMoveSlider(IDC_BAR, 3)) << "a progress bar takes no input";
    dlg.DestroyWindow();
}

TEST_F(DialogTest, KeysTimersAndModelessLife)
{
    // A modeless dialog that owns itself, as the tool dialogs do.
    static int s_Deleted;
    // The counter is static because a local class cannot use the function's ordinary local
    // variables, and because it must outlive the dialogs that delete themselves. It is set to 0
    // here so that a repeated run starts afresh.
    s_Deleted = 0;
    // Must be created with new, since PostNcDestroy deletes the object once its window is gone.
    // After any call that closes the window the pointer is dead, and the test then reads only
    // s_Deleted and the back end's count.
    struct CSelfOwned : CTestParamDlg {
        explicit CSelfOwned(const CQNLDialogTemplate& t) : CTestParamDlg(t) {}
        void OnCancel() override
        {
            // Logged first, because DestroyWindow() ends in PostNcDestroy and the object with its
            // log no longer exists afterwards.
            m_Log.push_back("cancel");
            DestroyWindow();
        }
        void PostNcDestroy() override
        {
            ++s_Deleted;
            delete this;
        }
    };

    // Tool dialog: Enter does not press OK, Esc cancels, the close box cancels.
    auto* tool = new CSelfOwned(kToolTemplate);
    ASSERT_TRUE(tool->Create());
    EXPECT_TRUE(tool->IsWindowVisible());
    EXPECT_EQ(HeadlessDialogs().m_nOpenModeless, 1);
    tool->m_Log.clear();
    // The width is valid, so a pressed OK would have closed the dialog; the empty log and the
    // living window show that the key did nothing.
    tool->UserKey(VK_RETURN);
    EXPECT_TRUE(tool->m_Log.empty());
    EXPECT_TRUE(tool->IsWindow());
    EXPECT_FALSE(tool->UserTimer(5)) << "no such timer";
    // A timer fires only between SetTimer and KillTimer. The log further down holds a single
    // "timer:5", so the refused calls did not reach OnTimer.
    tool->SetTimer(5, 100);
    EXPECT_TRUE(tool->UserTimer(5));
    tool->KillTimer(5);
    EXPECT_FALSE(tool->UserTimer(5));
    EXPECT_EQ(tool->m_Log, std::vector<std::string>{"timer:5"});
    tool->UserKey(VK_ESCAPE);
    EXPECT_EQ(s_Deleted, 1);
    EXPECT_EQ(HeadlessDialogs().m_nOpenModeless, 0);

    // Ordinary modeless dialog: Enter presses the default button (OK, which destroys it).
    auto* plain = new CSelfOwned(kModalTemplate);
    ASSERT_TRUE(plain->Create());
    // Hiding does not close the window: the dialog still takes Enter, and OK accepts the initial
    // "1.500" and destroys it.
    plain->ShowWindow(SW_HIDE);
    EXPECT_FALSE(plain->IsWindowVisible());
    plain->UserKey(VK_RETURN);
    EXPECT_EQ(s_Deleted, 2);

    auto* closed = new CSelfOwned(kModalTemplate);
    ASSERT_TRUE(closed->Create());
    closed->UserClose();
    EXPECT_EQ(s_Deleted, 3);
}

TEST_F(DialogTest, ModelessWindowsOpenAtTheEndGoWithTheProgram)
{
    // Windows a command opens and forgets (charts, viewers) own themselves; at the program's end
    // each goes, newest first, also one that a closing window opens, and a window on the stack
    // loses its window but not its object.
    static std::vector<std::string> s_Gone;
    s_Gone.clear();
    // Writes its name down when it goes, so the test can compare the order. With opensAnother set
    // it opens a further window in the middle of its own destruction.
    struct CSelfOwned : CTestParamDlg {
        CSelfOwned(const char* name, bool opensAnother) : CTestParamDlg(kToolTemplate), m_Name(name), m_bOpens(opensAnother) {}
        void OnDestroy() override
        {
            if (m_bOpens) {
                // The late window gets false and opens nothing itself; otherwise each closing
                // window would bring a new one and the clean-up would not end.
                auto* late = new CSelfOwned("late", false);
                EXPECT_TRUE(late->Create());
            }
        }
        void PostNcDestroy() override
        {
            // The name is copied into the static list before the object that holds it is deleted.
            s_Gone.push_back(m_Name);
            delete this;
        }
        std::string m_Name;
        bool m_bOpens;
    };

    // Counted first so that the check below depends only on the windows opened here: kept, first
    // and opener make three, as the closed one has left the list.
    const size_t before = QnlModelessDialogCount();
    CTestParamDlg kept(kToolTemplate);
    ASSERT_TRUE(kept.Create());
    ASSERT_TRUE((new CSelfOwned("first", false))->Create());
    ASSERT_TRUE((new CSelfOwned("opener", true))->Create());
    auto* closedByUser = new CSelfOwned("closed", false);
    ASSERT_TRUE(closedByUser->Create());
    closedByUser->UserClose();
    EXPECT_EQ(s_Gone, std::vector<std::string>{"closed"}) << "a window the user closed is no longer listed";
    EXPECT_EQ(QnlModelessDialogCount(), before + 3);

    // The list is kept, first, opener. The newest, opener, goes first and adds late, which is now
    // the newest and goes next, then first, then kept. Taking the list's windows from a copy made
    // at the start would miss late.
    QnlDestroyModelessDialogs();
    EXPECT_EQ(s_Gone, (std::vector<std::string>{"closed", "opener", "late", "first"}));
    EXPECT_EQ(QnlModelessDialogCount(), 0u);
    // kept does not delete itself in PostNcDestroy, so its object is still valid here and can be
    // asked about its window.
    EXPECT_FALSE(kept.IsWindow());
    EXPECT_EQ(HeadlessDialogs().m_nOpenModeless, 0);

    // A dialog destroyed as an object while its window is open is no longer listed.
    {
        // Nobody closes this window; leaving the block runs the destructor, which must take the
        // dialog off the list.
        CTestParamDlg scoped(kToolTemplate);
        ASSERT_TRUE(scoped.Create());
        EXPECT_EQ(QnlModelessDialogCount(), 1u);
    }
    EXPECT_EQ(QnlModelessDialogCount(), 0u);
    // With nothing listed this does nothing. Had scoped stayed on the list, the call would reach
    // an object that no longer exists.
    QnlDestroyModelessDialogs();
}

TEST_F(DialogTest, ReportListRowsColumnsSortingAndNotices)
{
    enum { IDC_ORDERS = 1101 };
    const CQNLDialogTemplate t{9003, "Orders", 200, 120, 0,
                               {{IDC_ORDERS, K::kReportList, "", 7, 7, 186, 80, 0},
                                {IDC_NAME, K::kEdit, "", 7, 90, 60, 12, 0},
                                {IDOK, K::kPushButton, "OK", 100, 100, 40, 14, kStyleDefault}}};
    // Logs each notice and key in the order of arrival, which is what the test compares at its
    // end.
    struct COrdersDlg : CQNLDialog {
        explicit COrdersDlg(const CQNLDialogTemplate& t) : CQNLDialog(t)
        {
            OnHeaderClick(IDC_ORDERS, [this](int column) { m_Log.push_back("header:" + std::to_string(column)); });
            OnDblClk(IDC_ORDERS, [this] { m_Log.push_back("dblclk:" + std::to_string(GetCurSel(IDC_ORDERS))); });
            OnSelChange(IDC_ORDERS, [this] { m_Log.push_back("sel:" + std::to_string(GetCurSel(IDC_ORDERS))); });
        }
        // Sees a key before the dialog's ordinary handling. Returning true uses the key up: Delete
        // is logged as "delete" and never reaches OnDialogKey, while Esc passes on and is logged
        // there as "key:27".
        bool PreTranslateKey(unsigned key) override
        {
            if (key != VK_DELETE)
                return false;
            m_Log.push_back("delete");
            return true;
        }
        void OnDialogKey(unsigned key) override
        {
            m_Log.push_back("key:" + std::to_string(key));
            CQNLDialog::OnDialogKey(key);
        }
        std::vector<std::string> m_Log;
    };
    COrdersDlg dlg(t);
    ASSERT_TRUE(dlg.Create());
    EXPECT_EQ(dlg.InsertColumn(IDC_ORDERS, 0, "Job-ID", 40), 0);
    // The return value is the place really taken: with one column present, 5 becomes 1. "Patient"
    // is then inserted at 1 and pushes "Comment" to 2.
    EXPECT_EQ(dlg.InsertColumn(IDC_ORDERS, 5, "Comment"), 1) << "past the end: appended";
    EXPECT_EQ(dlg.InsertColumn(IDC_ORDERS, 1, "Patient"), 1);
    EXPECT_EQ(dlg.GetColumnCount(IDC_ORDERS), 3);
    EXPECT_EQ(dlg.GetColumnWidth(IDC_ORDERS, 0), 40);
    // The width usable for columns is 4 less than the 186 given in the template.
    EXPECT_EQ(dlg.GetListClientWidth(IDC_ORDERS), 182);
    // Rows: column 0 is the entry's text, the others are cells kept with their row.
    const char* rows[][3] = {{"3", "Cab", "c"}, {"1", "Abel", "a"}, {"2", "ab", "b"}};
    for (int row = 0; row < 3; ++row) {
        ASSERT_EQ(dlg.AddString(IDC_ORDERS, rows[row][0]), row);
        EXPECT_TRUE(dlg.SetItemText(IDC_ORDERS, row, 1, rows[row][1]));
        EXPECT_TRUE(dlg.SetItemText(IDC_ORDERS, row, 2, rows[row][2]));
        // The item data run against the order of the rows, so sorting by them must reverse the
        // list.
        dlg.SetItemData(IDC_ORDERS, row, 10 * (3 - row)); // 30, 20, 10
    }
    // Rows and columns both end at 2 here; a cell outside them is refused and not created.
    EXPECT_FALSE(dlg.SetItemText(IDC_ORDERS, 3, 1, "x"));
    EXPECT_FALSE(dlg.SetItemText(IDC_ORDERS, 0, 3, "x"));
    // The new row pushes the others down, and their cells must go with them: "Cab" is now found in
    // row 1.
    EXPECT_EQ(dlg.InsertString(IDC_ORDERS, 0, "9"), 0);
    EXPECT_EQ(dlg.GetItemText(IDC_ORDERS, 0, 1), "") << "a new row has empty cells";
    EXPECT_EQ(dlg.GetItemText(IDC_ORDERS, 1, 1), "Cab");
    dlg.DeleteString(IDC_ORDERS, 0);
    EXPECT_EQ(dlg.GetItemText(IDC_ORDERS, 0, 2), "c");

    // Sorting by item data: the rows move whole, the selection with its row, ties keep order.
    dlg.SetCurSel(IDC_ORDERS, 0); // "3"
    // The comparison gets the item data of two rows, not their texts or indices. Ascending data
    // 10, 20, 30 give the rows "2", "1", "3", so the selected "3" goes from row 0 to row 2.
    dlg.SortItems(IDC_ORDERS, [](intptr_t a, intptr_t b) { return static_cast<int>(a - b); });
    EXPECT_EQ(dlg.GetItemText(IDC_ORDERS, 0, 1), "ab");
    EXPECT_EQ(dlg.GetItemText(IDC_ORDERS, 1, 0), "1");
    EXPECT_EQ(dlg.GetItemText(IDC_ORDERS, 2, 2), "c");
    EXPECT_EQ(dlg.GetCurSel(IDC_ORDERS), 2);
    // A comparison that calls all rows equal must leave the order as it is, so "2" stays on top.
    dlg.SortItems(IDC_ORDERS, [](intptr_t, intptr_t) { return 0; });
    EXPECT_EQ(dlg.GetLBText(IDC_ORDERS, 0), "2");

    // The user's header clicks, double clicks (which select first) and keys.
    EXPECT_TRUE(dlg.UserColumnClick(IDC_ORDERS, 2));
    EXPECT_FALSE(dlg.UserColumnClick(IDC_ORDERS, 3));
    // A double click selects the row before its own notice, so the log shows "sel:1" and then
    // "dblclk:1", and a handler can rely on GetCurSel.
    EXPECT_TRUE(dlg.UserDoubleClick(IDC_ORDERS, 1));
    EXPECT_FALSE(dlg.UserDoubleClick(IDC_ORDERS, 3));
    EXPECT_TRUE(dlg.UserKey(VK_DELETE));
    // Only the dialog's first look at the key is asked for, so 'X' is neither used up nor logged
    // by OnDialogKey.
    EXPECT_FALSE(dlg.UserPreviewKey('X'));
    EXPECT_TRUE(dlg.UserKey(VK_ESCAPE));
    EXPECT_EQ(dlg.m_Log, (std::vector<std::string>{"header:2", "sel:1", "dblclk:1", "delete", "key:27"}));
    // After the rows are gone, reading a cell gives an empty text rather than an error.
    dlg.ResetContent(IDC_ORDERS);
    EXPECT_EQ(dlg.GetItemText(IDC_ORDERS, 0, 1), "");
}

// Enter in a single-line edit takes the typed value first, as leaving the edit does, and then
// goes where it goes in the dialog: to the dialog's own key handling (here a toggle, as the
// construction dialogs cycle the antagonist) or to the default button.
TEST_F(DialogTest, EnterTakesTheTypedValueBeforeTheDialogsKeyOrItsDefaultButton)
{
    // Logs the three places Enter can lead to: the edit's value being taken, the dialog's own use
    // of the key, and OK. Their order in the log is the point of the test.
    struct CLeaveLogged : CTestParamDlg {
        void OnEditFocusLost(int id) override { m_Log.push_back("left:" + GetDlgItemText(id)); }
        bool PreTranslateKey(unsigned key) override
        {
            // With m_bOwnEnter set, returning true uses Enter up, so the default button is not
            // pressed.
            if (key != VK_RETURN || !m_bOwnEnter)
                return false;
            m_Log.push_back("toggle");
            return true;
        }
        void OnOK() override
        {
            m_Log.push_back("ok");
            CTestParamDlg::OnOK();
        }
        bool m_bOwnEnter = false;
    };
    const struct {
        bool ownEnter, previewed;
        std::vector<std::string> log;
        float width;
    } cases[] = {
        // The dialog takes Enter: the value first, then its toggle; the dialog stays open.
        {true, false, {"left:2.75", "toggle"}, 1.5f},
        // Enter seen by the dialog first while on the control (the window system's route).
        {true, true, {"left:2.75", "toggle"}, 1.5f},
        // Enter presses OK, which reads the edit.
        {false, false, {"left:2.75", "ok"}, 2.75f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.ownEnter) + std::to_string(c.previewed));
        CLeaveLogged dlg;
        dlg.m_bOwnEnter = c.ownEnter;
        ASSERT_TRUE(dlg.Create());
        // Typed before the log is cleared, so the edit's "width:2.75" notice does not appear in
        // the expected logs.
        dlg.UserSetText(IDC_WIDTH, "2.75");
        dlg.m_Log.clear();
        if (c.previewed) {
            EXPECT_TRUE(dlg.UserPreviewKey(VK_RETURN));
        } else {
            dlg.UserKey(VK_RETURN);
        }
        EXPECT_EQ(dlg.m_Log, c.log);
        // Only OnOK copies the edit into m_fWidth, so the cases where the dialog keeps Enter still
        // hold 1.5. The same cases keep their window, hence the comparison with ownEnter below.
        EXPECT_FLOAT_EQ(dlg.m_fWidth, c.width);
        EXPECT_EQ(dlg.IsWindow(), c.ownEnter);
        dlg.DestroyWindow();
    }

    // Taken once: a value taken by leaving the edit is not taken again by Enter, and the edit's
    // own notice of Enter after the dialog's look at the key takes nothing either. The
    // program's own text is no typed value.
    CLeaveLogged dlg;
    dlg.m_bOwnEnter = true;
    ASSERT_TRUE(dlg.Create());
    dlg.m_Log.clear();
    dlg.UserSetText(IDC_WIDTH, "3");
    // Leaving the edit takes "3", so the Enter that follows finds nothing new and only toggles.
    EXPECT_TRUE(dlg.UserLeaveEdit(IDC_WIDTH));
    dlg.UserKey(VK_RETURN);
    dlg.UserSetText(IDC_WIDTH, "4");
    // The first look at Enter takes "4" and toggles; the edit is then left with nothing to take,
    // and UserLeaveEdit returns false.
    dlg.UserPreviewKey(VK_RETURN);
    EXPECT_FALSE(dlg.UserLeaveEdit(IDC_WIDTH));
    // The program's text gives a change notice, "width:5", but no "left:5", so the last Enter adds
    // only a toggle.
    dlg.SetDlgItemText(IDC_WIDTH, "5");
    dlg.SetDlgItemText(IDC_NAME, "rest");
    dlg.UserKey(VK_RETURN);
    EXPECT_EQ(dlg.m_Log, (std::vector<std::string>{"width:3", "left:3", "toggle", "width:4", "left:4", "toggle", "width:5",
                                                   "toggle"}));
    dlg.DestroyWindow();
}

// A push button or Enter pressed while a field is being typed into takes the field first; when
// the dialog's own check of the field refuses the text (a range that follows the dialog's
// state), the user reads the range, the field shows its value again and the button does not act.
TEST_F(DialogTest, AButtonPressedOnAFieldItsOwnCheckRefusesDoesNotAct)
{
    // Checks its width against an upper limit that is a member and may change, so the range is
    // known only when the field is left.
    struct CRangedWidth : CTestParamDlg {
        void OnEditFocusLost(int id) override
        {
            double taken = 0.0;
            // The bounds are read at the moment of the check, and m_fWidth is passed as the value
            // to show again after a refusal. It is overwritten only when the call returns true.
            if (id == IDC_WIDTH && TakeFieldInRange(IDC_WIDTH, 0.5, m_fMax, false, "%.2f", m_fWidth, false, taken))
                m_fWidth = static_cast<float>(taken);
        }
        // Only logs and does not call the base class, so OK does not go on to OnOK. A new width
        // can thus come only from OnEditFocusLost.
        void OnButtonClicked(int id) override { m_Log.push_back("clicked:" + std::to_string(id)); }
        float m_fMax = 4.0f;
    };
    const struct {
        const char* typed;
        bool taken;
    } cases[] = {{"5", false}, {"abc", false}, {"", false}, {"nan", false}, {"-1", false}, {"3", true}};
    // Six texts with three ways of pressing make 18 runs. "5" is above the limit of 4, "-1" below
    // 0.5, the empty text, "abc" and "nan" give no usable number, and "3" alone is taken.
    for (const auto& c : cases)
        for (unsigned press : {unsigned(IDC_APPLY), unsigned(IDOK), unsigned(VK_RETURN)}) {
            SCOPED_TRACE(std::string(c.typed) + " then " + std::to_string(press));
            HeadlessUI().Reset();
            CRangedWidth dlg;
            ASSERT_TRUE(dlg.Create());
            // "Apply" starts disabled and would refuse the click for that reason, which would hide
            // what is tested here.
            dlg.EnableDlgItem(IDC_APPLY, true);
            dlg.m_Log.clear();
            dlg.UserSetText(IDC_WIDTH, c.typed);
            if (press == VK_RETURN)
                dlg.UserKey(VK_RETURN);
            else
                dlg.UserClick(static_cast<int>(press));
            // The log of a press that acts: the notice of the typed text, then the click. Enter is
            // expected as a click on OK, the default button.
            const std::vector<std::string> acted = {"width:" + std::string(c.typed),
                                                    "clicked:" + std::to_string(press == VK_RETURN ? IDOK : press)};
            if (c.taken) {
                EXPECT_TRUE(HeadlessUI().m_Messages.empty());
                EXPECT_EQ(dlg.m_Log, acted);
                EXPECT_FLOAT_EQ(dlg.m_fWidth, 3.0f);
            } else {
                // Exactly one message, with both bounds in the format "%.2f". A second check of
                // the same text would add another.
                EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Please enter a number between 0.50 and 4.00."});
                // Writing the old value back is the program's own text and so gives a notice too:
                // "5" leads to "width:5" and then "width:1.50", with no "clicked" entry.
                EXPECT_EQ(dlg.m_Log, (std::vector<std::string>{acted.front(), "width:1.50"}))
                    << "the field shows its value again and the button did not act";
                EXPECT_EQ(dlg.GetDlgItemText(IDC_WIDTH), "1.50");
                EXPECT_FLOAT_EQ(dlg.m_fWidth, 1.5f);
            }
            dlg.DestroyWindow();
        }
}
