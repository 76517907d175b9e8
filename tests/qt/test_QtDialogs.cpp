// The dialog layer on its Qt back end: real widgets built from a template, kept equal to the
// dialog's values, and the user's clicks, typing and keys reaching the dialog's handlers.
#include <gtest/gtest.h>

#include <array>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QHeaderView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWheelEvent>

#include "platform/CQNLDialog.h"
#include "platform/QnlVirtualKeys.h"
#include "platform/qt/CQtDialogPeer.h"
#include "platform/qt/CQtViewPane.h"

namespace {
// The ids run on from 2001, so IDC_MODE_A and IDC_MODE_B are 2003 and 2004. Keep these two side by
// side, since the dialog takes them as the first and last id of a radio range.
enum { IDC_WIDTH = 2001, IDC_CLOSED, IDC_MODE_A, IDC_MODE_B, IDC_KIND, IDC_OBJECTS, IDC_SIZE, IDC_FRAME };
using K = CQNLControlKind;

// Builds one layout for both dialogs, which differ in id and style alone. The four numbers of a
// control are x, y, width and height in dialog units. The tests rely on some of them: the width
// edit ends at 60 + 50 = 110, left of the list at 120, and "Closed" and "A" both start at 10.
CQNLDialogTemplate MakeTemplate(int id, unsigned style)
{
    // kStyleGroup stands on the first radio alone and opens the group that the second one joins.
    // kStyleDefault marks OK as the button that Enter presses in the plain dialog.
    return CQNLDialogTemplate{
        id,
        "Clasp",
        180,
        120,
        style,
        {
            {IDC_FRAME, K::kGroupBox, "Dimensions", 4, 4, 172, 60, 0},
            {IDC_STATIC, K::kStatic, "Width:", 10, 16, 40, 8, 0},
            {IDC_WIDTH, K::kEdit, "", 60, 14, 50, 12, 0},
            {IDC_CLOSED, K::kCheckBox, "Closed", 10, 30, 60, 10, 0},
            {IDC_MODE_A, K::kRadio, "A", 10, 44, 30, 10, kStyleGroup},
            {IDC_MODE_B, K::kRadio, "B", 50, 44, 30, 10, 0},
            {IDC_KIND, K::kDropList, "", 120, 14, 50, 60, 0},
            {IDC_OBJECTS, K::kListBox, "", 10, 68, 80, 30, 0},
            {IDC_SIZE, K::kSlider, "", 100, 68, 70, 14, 0},
            {IDOK, K::kPushButton, "OK", 70, 102, 50, 14, kStyleDefault},
            {IDCANCEL, K::kPushButton, "Cancel", 124, 102, 50, 14, 0},
        },
    };
}

const CQNLDialogTemplate kPlain = MakeTemplate(9101, 0);
const CQNLDialogTemplate kTool = MakeTemplate(9102, kDialogToolWindow);

// Writes each notice it receives to m_Log as "name:value", so a test can check content, number and
// order with one comparison. The check box and the radios have no handler here and leave no entry.
class CClaspDlg : public CQNLDialog {
public:
    // The handlers are in place before Create, so notices raised while OnInitDialog fills the
    // controls can already be in the log. Tests that compare the whole log clear it first.
    explicit CClaspDlg(const CQNLDialogTemplate& t) : CQNLDialog(t)
    {
        // Reads the text back from the dialog, not from the widget, so the entry shows that the
        // dialog's value was already up to date when the notice came.
        OnEditChange(IDC_WIDTH, [this] { m_Log.push_back("width:" + GetDlgItemText(IDC_WIDTH)); });
        OnSelChange(IDC_OBJECTS, [this] { m_Log.push_back("objects:" + std::to_string(GetCurSel(IDC_OBJECTS))); });
        OnSelChange(IDC_KIND, [this] { m_Log.push_back("kind:" + GetDlgItemText(IDC_KIND)); });
        OnSlider(IDC_SIZE, [this](int pos) { m_Log.push_back("size:" + std::to_string(pos)); });
    }
    // Sets the starting values that the tests expect in the widgets; 1.2 shows as "1.200". The
    // strings go in before SetCurSel, because index 0 needs an entry to select.
    bool OnInitDialog() override
    {
        SetDlgItemFloat(IDC_WIDTH, 1.2);
        AddString(IDC_KIND, "Clasp");
        AddString(IDC_KIND, "Connector");
        SetCurSel(IDC_KIND, 0);
        AddString(IDC_OBJECTS, "WorkModel");
        AddString(IDC_OBJECTS, "FixedModel");
        SetRange(IDC_SIZE, -5, 5);
        CheckRadioButton(IDC_MODE_A, IDC_MODE_B, IDC_MODE_A);
        return true;
    }
    // Takes the width over into m_fWidth before the base class closes the dialog. The tests read
    // the member afterwards, when IsWindow is already false.
    void OnOK() override
    {
        m_Log.push_back("ok");
        GetDlgItemFloat(IDC_WIDTH, m_fWidth);
        CQNLDialog::OnOK();
    }
    // Both Esc and the close box of the window end here, so one log entry covers either way out.
    void OnCancel() override
    {
        m_Log.push_back("cancel");
        CQNLDialog::OnCancel();
    }
    // Stops its own timer at the first tick, so a running event loop adds a single "timer" entry
    // and later log checks stay exact.
    void OnTimer(int id) override
    {
        m_Log.push_back("timer");
        KillTimer(id);
    }
    // Looks the widget up anew at each call. The result is null without a peer, and also when the
    // control is not of class W, so a non-null result confirms the widget type too.
    template <class W>
    W* Widget(int id)
    {
        CQtDialogPeer* peer = QnlQtDialogPeer(*this);
        return peer ? qobject_cast<W*>(peer->Widget(id)) : nullptr;
    }

    float m_fWidth = 0;
    std::vector<std::string> m_Log;
};
} // namespace

// The steps build on each other: the text typed in the middle is still in the field when Enter
// closes the dialog at the end, and OnOK reads 3.75 from it.
TEST(QtDialogs, WidgetsFollowTheDialogAndTheUsersInputReachesIt)
{
    CClaspDlg dlg(kPlain);
    ASSERT_TRUE(dlg.Create());
    CQtDialogPeer* peer = QnlQtDialogPeer(dlg);
    ASSERT_NE(peer, nullptr);
    EXPECT_TRUE(peer->Window()->isVisible());
    EXPECT_EQ(peer->Window()->windowTitle(), "Clasp");

    auto* width = dlg.Widget<QLineEdit>(IDC_WIDTH);
    auto* closed = dlg.Widget<QCheckBox>(IDC_CLOSED);
    auto* modeA = dlg.Widget<QRadioButton>(IDC_MODE_A);
    auto* modeB = dlg.Widget<QRadioButton>(IDC_MODE_B);
    auto* kind = dlg.Widget<QComboBox>(IDC_KIND);
    auto* objects = dlg.Widget<QListWidget>(IDC_OBJECTS);
    auto* size = dlg.Widget<QSlider>(IDC_SIZE);
    ASSERT_TRUE(width && closed && modeA && modeB && kind && objects && size);
    ASSERT_NE(dlg.Widget<QGroupBox>(IDC_FRAME), nullptr);

    // Positions come from dialog units: the same x lines up, a larger x lies further right.
    EXPECT_LT(width->geometry().right(), kind->geometry().left());
    EXPECT_EQ(closed->geometry().left(), modeA->geometry().left());

    // The program's values show in the widgets.
    EXPECT_EQ(width->text(), "1.200");
    EXPECT_EQ(kind->count(), 2);
    EXPECT_EQ(kind->currentText(), "Clasp");
    EXPECT_EQ(objects->count(), 2);
    EXPECT_EQ(size->minimum(), -5);
    EXPECT_TRUE(modeA->isChecked());
    // Drops whatever the set-up logged, so the comparison below sees the notice of SetDlgItemText
    // alone.
    dlg.m_Log.clear();
    dlg.SetDlgItemText(IDC_WIDTH, "2.5");
    EXPECT_EQ(width->text(), "2.5");
    EXPECT_EQ(dlg.m_Log, std::vector<std::string>{"width:2.5"}) << "the program's text sends the change notice";

    // The user's input reaches the dialog.
    dlg.m_Log.clear();
    // Empties the widget directly and then the dialog's own value, so both sides start equal
    // before the typing. The notices this causes are cleared as well.
    width->clear();
    dlg.SetDlgItemText(IDC_WIDTH, "");
    dlg.m_Log.clear();
    // Types one character at a time, and each one gives its own notice: "3", "3.", "3.7", "3.75".
    QTest::keyClicks(width, "3.75");
    EXPECT_EQ(dlg.GetDlgItemText(IDC_WIDTH), "3.75");
    EXPECT_EQ(dlg.m_Log.back(), "width:3.75");
    QTest::mouseClick(closed, Qt::LeftButton);
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_CLOSED), 1);
    QTest::mouseClick(modeB, Qt::LeftButton);
    EXPECT_EQ(dlg.GetCheckedRadioButton(IDC_MODE_A, IDC_MODE_B), IDC_MODE_B);
    EXPECT_FALSE(modeA->isChecked()) << "the group is kept by the dialog";
    QTest::mouseClick(modeB, Qt::LeftButton);
    EXPECT_TRUE(modeB->isChecked()) << "clicking the checked radio keeps it checked";
    // Stands in for a choice from the open list. Emitting the signal does not move the combo box's
    // own index, so "Connector" showing below means the dialog wrote its new selection back to the
    // widget.
    emit kind->activated(1);
    EXPECT_EQ(dlg.GetCurSel(IDC_KIND), 1);
    EXPECT_EQ(kind->currentText(), "Connector");
    objects->item(1)->setSelected(true);
    EXPECT_EQ(dlg.GetCurSel(IDC_OBJECTS), 1);
    size->setValue(4);
    EXPECT_EQ(dlg.GetPos(IDC_SIZE), 4);
    // The entries follow the order of the input. The clicks on the check box and the radios are
    // missing because no handler is registered for them.
    EXPECT_EQ(dlg.m_Log, (std::vector<std::string>{"width:3", "width:3.", "width:3.7", "width:3.75", "kind:Connector",
                                                   "objects:1", "size:4"}));

    // Disabled and hidden controls.
    dlg.EnableDlgItem(IDC_CLOSED, false);
    EXPECT_FALSE(closed->isEnabled());
    dlg.ShowDlgItem(IDC_SIZE, false);
    EXPECT_TRUE(size->isHidden());

    // A timer of the dialog ticks through the event loop.
    dlg.SetTimer(3, 10);
    // Runs the event loop until the tick arrives, for two seconds at most; the 10 ms timer cannot
    // fire without it.
    QTRY_VERIFY_WITH_TIMEOUT(!dlg.m_Log.empty() && dlg.m_Log.back() == "timer", 2000);

    // Enter presses the default button of an ordinary dialog.
    QTest::keyClick(peer->Window(), Qt::Key_Return);
    EXPECT_EQ(dlg.m_Log.back(), "ok");
    EXPECT_FLOAT_EQ(dlg.m_fWidth, 3.75f);
    EXPECT_FALSE(dlg.IsWindow());
}

TEST(QtDialogs, ToolDialogKeysAndCloseBox)
{
    CClaspDlg tool(kTool);
    ASSERT_TRUE(tool.Create());
    QDialog* window = QnlQtDialogPeer(tool)->Window();
    // Without this, entries from the set-up could hide whether Enter added anything.
    tool.m_Log.clear();
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_TRUE(tool.m_Log.empty()) << "Enter does not press OK in a tool dialog";
    EXPECT_TRUE(tool.IsWindow());
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(tool.m_Log, std::vector<std::string>{"cancel"});
    EXPECT_FALSE(tool.IsWindow());

    CClaspDlg closing(kPlain);
    ASSERT_TRUE(closing.Create());
    // Closing the window counts as Cancel, not as OK. The log was not cleared here, so only its
    // last entry is checked.
    QnlQtDialogPeer(closing)->Window()->close();
    EXPECT_EQ(closing.m_Log.back(), "cancel");
    EXPECT_FALSE(closing.IsWindow());
    QApplication::processEvents(); // the destroyed windows go
}

TEST(QtDialogs, ModalDialogRunsUntilTheUserClicksOK)
{
    CClaspDlg dlg(kPlain);
    // Queued before DoModal because that call blocks. The lambda runs inside the modal loop, when
    // the widgets exist.
    QTimer::singleShot(0, [&dlg] {
        auto* width = dlg.Widget<QLineEdit>(IDC_WIDTH);
        ASSERT_NE(width, nullptr);
        // Selects the preset "1.200" so that the typed text replaces it instead of being inserted
        // into it.
        width->selectAll();
        QTest::keyClicks(width, "0.8");
        QTest::mouseClick(dlg.Widget<QPushButton>(IDOK), Qt::LeftButton);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_FLOAT_EQ(dlg.m_fWidth, 0.8f);

    CClaspDlg cancelled(kPlain);
    QTimer::singleShot(0, [&cancelled] { QTest::keyClick(QnlQtDialogPeer(cancelled)->Window(), Qt::Key_Escape); });
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    QApplication::processEvents();
}

// The wheel over a dialog window is the dialog's wheel message (flags, delta, screen point);
// what the dialog does not take goes nowhere, not to the active view either.
TEST(QtDialogs, WheelOverADialogIsItsWheelMessage)
{
    // A pane with a client that records its wheel turns.
    struct CWheelClient : CQNLViewClient {
        void AttachHost(CQNLViewHost*) override {}
        void OnInitGL() override {}
        void OnDestroyGL() override {}
        void OnResize(int, int) override {}
        void OnPaint() override {}
        // The click that activates the pane arrives here too; only wheel turns are recorded, so
        // m_Deltas stays empty unless a turn gets through.
        void OnMouse(const CQNLMouseEvent& e) override
        {
            if (e.kind == CQNLMouseEvent::kWheel)
                m_Deltas.push_back(e.wheelDelta);
        }
        void OnKey(const CQNLKeyEvent&) override {}
        void OnTimer(int) override {}
        std::vector<int> m_Deltas;
    } client;
    // The pane keeps working with the client, which is declared first and so outlives it.
    CQtViewPane pane(&client, 0, nullptr);
    pane.resize(200, 150);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    // Makes the pane the active view. Only then does an empty m_Deltas at the end prove something,
    // as a turn passed on would have a place to go.
    QTest::mouseClick(&pane, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    ASSERT_EQ(QnlQtActivePane(), &pane);

    struct CWheelDlg : CClaspDlg {
        using CClaspDlg::CClaspDlg;
        bool OnDialogWheel(unsigned flags, int delta, int screenX, int screenY) override
        {
            m_Wheels.push_back({flags, delta, screenX, screenY});
            // The test sets the answer for each turn, so both a taken and a refused wheel are
            // covered.
            return m_bTake;
        }
        std::vector<std::array<int, 4>> m_Wheels;
        bool m_bTake = true;
    };
    CWheelDlg tool(kTool);
    ASSERT_TRUE(tool.Create());
    QWidget* window = QnlQtDialogPeer(tool)->Window();
    const QPoint screen = window->mapToGlobal(QPoint(5, 5));
    // One wheel turn as Qt delivers it, with the dialog's answer and the flags it should be given.
    struct Turn {
        Qt::KeyboardModifiers keys;
        Qt::MouseButtons buttons;
        int delta;
        bool take;
        unsigned flags;
    };
    // A delta of 120 is one notch, so -240 is two notches the other way. The last row combines a
    // key with a mouse button and is refused by the dialog.
    const Turn turns[] = {{Qt::NoModifier, Qt::NoButton, 120, true, 0u},
                          {Qt::ShiftModifier, Qt::NoButton, -240, true, MK_SHIFT},
                          {Qt::ControlModifier, Qt::RightButton, 120, false, MK_CONTROL | MK_RBUTTON}};
    for (const Turn& t : turns) {
        tool.m_bTake = t.take;
        QWheelEvent wheel(QPointF(5, 5), QPointF(screen), QPoint(), QPoint(0, t.delta), t.buttons, t.keys,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(window, &wheel);
        // The handler's return value decides whether the Qt event counts as accepted.
        EXPECT_EQ(wheel.isAccepted(), t.take) << t.delta;
        ASSERT_FALSE(tool.m_Wheels.empty());
        EXPECT_EQ(tool.m_Wheels.back(), (std::array<int, 4>{static_cast<int>(t.flags), t.delta, screen.x(), screen.y()}));
    }
    // The refused turn counts as well: the dialog was asked all three times.
    EXPECT_EQ(tool.m_Wheels.size(), 3u);
    EXPECT_TRUE(client.m_Deltas.empty()) << "the dialog decides; nothing goes to the view past it";
    tool.DestroyWindow();
    EXPECT_FALSE(tool.UserWheel(0, 120, 0, 0)) << "no window, no wheel message";
    EXPECT_EQ(tool.m_Wheels.size(), 3u);
    QApplication::processEvents();
}

TEST(QtDialogs, ReportListShowsColumnsAndRowsAndKeysReachTheDialogFirst)
{
    enum { IDC_LIST = 2101, IDC_MASK };
    const CQNLDialogTemplate t{9103, "Orders", 200, 120, 0,
                               {{IDC_LIST, K::kReportList, "", 7, 7, 186, 80, 0},
                                {IDC_MASK, K::kEdit, "", 7, 92, 60, 12, 0},
                                {IDOK, K::kPushButton, "OK", 140, 100, 50, 14, kStyleDefault}}};
    struct COrdersDlg : CQNLDialog {
        explicit COrdersDlg(const CQNLDialogTemplate& t) : CQNLDialog(t)
        {
            OnHeaderClick(IDC_LIST, [this](int column) { m_Log.push_back("header:" + std::to_string(column)); });
            OnDblClk(IDC_LIST, [this] { m_Log.push_back("dblclk:" + std::to_string(GetCurSel(IDC_LIST))); });
        }
        // Sees each key before the control does. Returning true for Del keeps it from the edit;
        // the other keys go on.
        bool PreTranslateKey(unsigned key) override
        {
            m_Log.push_back("pre:" + std::to_string(key));
            return key == VK_DELETE;
        }
        void OnCancel() override
        {
            m_Log.push_back("cancel");
            CQNLDialog::OnCancel();
        }
        std::vector<std::string> m_Log;
    } dlg(t);
    ASSERT_TRUE(dlg.Create());
    dlg.InsertColumn(IDC_LIST, 0, "Job-ID", 60);
    dlg.InsertColumn(IDC_LIST, 1, "Patient", 60);
    for (const char* job : {"00001", "00002"}) {
        const int row = dlg.AddString(IDC_LIST, job);
        // AddString fills column 0 and returns the row, which is needed to set the text of column
        // 1.
        dlg.SetItemText(IDC_LIST, row, 1, row == 0 ? "Abel" : "Cab");
    }
    dlg.SetCurSel(IDC_LIST, 1);
    auto* tree = qobject_cast<QTreeWidget*>(QnlQtDialogPeer(dlg)->Widget(IDC_LIST));
    ASSERT_NE(tree, nullptr);
    QApplication::processEvents();
    ASSERT_EQ(tree->columnCount(), 2);
    EXPECT_EQ(tree->headerItem()->text(1), "Patient");
    EXPECT_GT(tree->columnWidth(0), 60) << "dialog units become pixels";
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(1)->text(1), "Cab");
    EXPECT_TRUE(tree->topLevelItem(1)->isSelected());

    // Header click and double click on the first row (which selects it).
    QHeaderView* header = tree->header();
    // Aims five pixels into the second section at half height. The click goes to the viewport, the
    // part of the header that receives the mouse.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
    const QRect first = tree->visualItemRect(tree->topLevelItem(0));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, first.center());
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, first.center());
    EXPECT_EQ(dlg.GetCurSel(IDC_LIST), 0);
    // Only the first and last entries are fixed, as the clicks between them may add others.
    ASSERT_GE(dlg.m_Log.size(), 2u);
    EXPECT_EQ(dlg.m_Log[0], "header:1");
    EXPECT_EQ(dlg.m_Log.back(), "dblclk:0");

    // In the edit: Del goes to the dialog only, a letter to both, Esc once to each.
    auto* mask = qobject_cast<QLineEdit*>(QnlQtDialogPeer(dlg)->Widget(IDC_MASK));
    dlg.m_Log.clear();
    QTest::keyClicks(mask, "ab");
    // After typing, the cursor stands behind "b", where Del would change nothing anyway. At
    // position 0 it would remove the "a" if the key got through.
    mask->setCursorPosition(0);
    QTest::keyClick(mask, Qt::Key_Delete);
    EXPECT_EQ(mask->text(), "ab") << "the dialog took Del";
    QTest::keyClick(mask, Qt::Key_Escape);
    // The numbers are virtual key codes: 65 and 66 for the A and B keys, though lower-case letters
    // are typed, 46 for Del and 27 for Esc. Esc is seen first by PreTranslateKey and then cancels
    // once.
    EXPECT_EQ(dlg.m_Log, (std::vector<std::string>{"pre:65", "pre:66", "pre:46", "pre:27", "cancel"}));
    EXPECT_FALSE(dlg.IsWindow());
    QApplication::processEvents();
}
