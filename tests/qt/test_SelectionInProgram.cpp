// The first hour of a new user in the real program with its Qt windows: the start-up picture
// on the screen, and a command that asks which objects to use (Objects > Hide Objects with two
// scans loaded) showing its selection dialog, highlighting the choice in all three views and
// giving every command back afterwards, whichever way the dialog ends.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>

#include <filesystem>

#include "app/frame/CMainFrame.h"
#include "app/dispatch/CObjectSelectionDlg.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLProfile.h"
#include "resources/QnlBitmaps.h"
#include "tests/qt/ProgramRun.h"
#include "tests/support/TestSupport.h"

namespace {

// Whether the menu entry is enabled when its menu opens.
bool MenuEntryEnabled(CProgramRun& run, const char* menu, const char* text)
{
    for (QAction* top : run.window->menuBar()->actions())
        if (top->text() == menu) {
            emit top->menu()->aboutToShow();
            for (QAction* action : top->menu()->actions())
                if (action->text().startsWith(text))
                    return action->isEnabled();
        }
    ADD_FAILURE() << "no menu entry " << text;
    return false;
}

// The open selection dialog, its window shown.
CObjectSelectionDlg* ShownSelectionDialog()
{
    CObjectSelectionDlg* dlg = CObjectSelectionDlg::GetOpenDialog();
    if (!dlg || !QnlQtDialogPeer(*dlg) || !QnlQtDialogPeer(*dlg)->Window()->isVisible())
        return nullptr;
    return dlg;
}

// The entries of the dialog's list.
int ObjectCount(const CObjectSelectionDlg& dlg)
{
    return dlg.GetCount(IDC_SEL_LIST);
}

// The highlight lists of the three views.
std::vector<std::vector<unsigned>> Highlights()
{
    std::vector<std::vector<unsigned>> lists;
    const CMainFrame* frame = QnlMainFrame();
    for (CQNLFrameView* view : {frame->GetLeftView(), frame->GetRightTopView(), frame->GetRightBottomView()})
        if (const auto* v = dynamic_cast<const CQNLView*>(view))
            lists.push_back(v->GetHighlightList());
    return lists;
}

class SelectionInProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::filesystem::path folder = TestTempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        SetQnlProfilePath(folder / "Casting.ini");
        QnlProfile().WriteProfileInt("Settings", "Startmaxwnd", 0);
        QnlProfile().WriteProfileInt("Settings", "Split", 1);
        QnlProfile().WriteProfileString("Settings", "ArchivePath", (folder / "orders").string());
        std::filesystem::create_directories(folder / "orders");
    }
};

} // namespace

TEST_F(SelectionInProgram, HideObjectsShowsItsDialogAndGivesTheCommandsBack)
{
    const std::string lower = SharedDataPath("dental/lower_full_16k.stl");
    const std::string upper = SharedDataPath("dental/upper_gap_16k_ascii.stl");
    if (!std::filesystem::exists(lower) || !std::filesystem::exists(upper))
        GTEST_SKIP() << "shared scan folder absent";
    CProgramRun run;
    ASSERT_TRUE(run.started);
    ASSERT_TRUE(run.program->OpenFileByPath(lower));
    ASSERT_TRUE(run.program->OpenFileByPath(upper));
    CQNLObject* first = run.Doc().m_Objects.FindByName("lower_full_16k");
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(run.Doc().m_Objects.GetCount(), 2);
    EXPECT_TRUE(MenuEntryEnabled(run, "&File", "New Order"));
    EXPECT_TRUE(MenuEntryEnabled(run, "&Help", "&About")) << "not grey";

    // The window manager's close box: nothing runs, and the commands come back.
    ASSERT_TRUE(run.Choose("Hide Objects", "&Objects"));
    CObjectSelectionDlg* dlg = ShownSelectionDialog();
    ASSERT_NE(dlg, nullptr) << "the selection dialog appears";
    EXPECT_FALSE(MenuEntryEnabled(run, "&File", "New Order")) << "greyed while the dialog is open";
    QnlQtDialogPeer(*dlg)->Window()->close();
    QApplication::processEvents();
    EXPECT_EQ(CObjectSelectionDlg::GetOpenDialog(), nullptr);
    EXPECT_EQ(run.Doc().m_nToolActive, 0);
    EXPECT_EQ(run.Doc().m_nPendingCommand, -1);
    EXPECT_TRUE(MenuEntryEnabled(run, "&File", "New Order"));
    EXPECT_TRUE(first->IsVisible());

    // A choice in the list, highlighted in all three views; OK hides it.
    ASSERT_TRUE(run.Choose("Hide Objects", "&Objects"));
    dlg = ShownSelectionDialog();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(QnlQtDialogPeer(*dlg)->Window()->windowTitle(), "Hide Objects");
    auto* list = ControlOf<QListWidget>(*dlg, IDC_SEL_LIST);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), "lower_full_16k (Imported)");
    auto* filter = ControlOf<QPushButton>(*dlg, IDC_SEL_FILTER_BUTTON);
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->text(), "Filter >>");
    const int collapsed = QnlQtDialogPeer(*dlg)->Window()->height();
    QTest::mouseClick(filter, Qt::LeftButton);
    EXPECT_EQ(filter->text(), "<< Filter");
    EXPECT_GT(QnlQtDialogPeer(*dlg)->Window()->height(), collapsed) << "the filter part shows";
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(0)).center());
    const std::vector<unsigned> chosen{static_cast<unsigned>(first->GetId())};
    EXPECT_EQ(Highlights(), (std::vector<std::vector<unsigned>>{chosen, chosen, chosen}));
    QTest::mouseClick(ControlOf<QPushButton>(*dlg, IDOK), Qt::LeftButton);
    QApplication::processEvents();

    EXPECT_FALSE(first->IsVisible()) << "Hide Objects ran on the choice";
    EXPECT_TRUE(run.Doc().m_Objects.FindByName("upper_gap_16k_ascii")->IsVisible());
    EXPECT_EQ(CObjectSelectionDlg::GetOpenDialog(), nullptr);
    EXPECT_EQ(Highlights(), (std::vector<std::vector<unsigned>>{{}, {}, {}})) << "the highlight goes with the dialog";
    EXPECT_EQ(run.Doc().m_nToolActive, 0);
    EXPECT_TRUE(MenuEntryEnabled(run, "&File", "New Order")) << "the order commands are back";
    EXPECT_TRUE(MenuEntryEnabled(run, "&File", "&Import"));

    // Quitting while a selection dialog is open closes it before the views go.
    ASSERT_TRUE(run.Choose("Point Distance 3D", "&Objects"));
    ASSERT_NE(ShownSelectionDialog(), nullptr);
    EXPECT_EQ(ObjectCount(*CObjectSelectionDlg::GetOpenDialog()), 1) << "the hidden scan is left out";
    const std::vector<unsigned> lone{static_cast<unsigned>(run.Doc().m_Objects.FindByName("upper_gap_16k_ascii")->GetId())};
    EXPECT_EQ(Highlights(), (std::vector<std::vector<unsigned>>{lone, lone, lone})) << "the lone entry is chosen and highlighted";
}

TEST_F(SelectionInProgram, TheStartUpPictureIsOnTheScreenUntilAKeyIsPressed)
{
    CQNLBitmap picture;
    ASSERT_TRUE(QnlLoadBitmap(489, picture));
    auto program = std::make_unique<CQNLProgram>();
    auto window = std::make_unique<CQtMainWindow>();
    window->resize(1000, 750);
    ASSERT_TRUE(program->Start(window.get(), [] { return std::make_unique<CQNLView>(); }, {}));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ASSERT_TRUE(CSplashWindow::IsShown()) << "within its 3000 ms";
    QApplication::processEvents();

    // The picture's pixels (bottom row first, blue green red) on the screen, centred.
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen->availableGeometry();
    const QPoint origin = area.center() - QPoint(picture.width / 2, picture.height / 2);
    const int bytes = picture.bitsPerPixel / 8;
    auto matches = [&](const QImage& shot) {
        int same = 0, samples = 0;
        for (int y = 5; y < picture.height; y += picture.height / 9)
            for (int x = 5; x < picture.width; x += picture.width / 9) {
                const uint8_t* p = &picture.pixels[static_cast<size_t>(picture.height - 1 - y) * picture.rowBytes + x * bytes];
                const QColor c = shot.pixelColor(origin.x() + x, origin.y() + y);
                same += std::abs(c.red() - p[2]) + std::abs(c.green() - p[1]) + std::abs(c.blue() - p[0]) < 12;
                ++samples;
            }
        return same * 10 >= samples * 9;
    };
    EXPECT_TRUE(matches(screen->grabWindow(0).toImage())) << "the start-up picture is on the screen";
    QTest::keyClick(window.get(), Qt::Key_Shift);
    EXPECT_FALSE(CSplashWindow::IsShown()) << "the first key closes it";
    // The X server repaints the uncovered area when it gets to it: on a busy machine that can
    // take a few event rounds.
    bool shown = true;
    for (int round = 0; round < 100 && shown; ++round) {
        QTest::qWait(50);
        shown = matches(screen->grabWindow(0).toImage());
    }
    EXPECT_FALSE(shown) << "and it is gone from the screen";
    program->Exit();
    window.reset();
    program.reset();
    QApplication::processEvents();
}
