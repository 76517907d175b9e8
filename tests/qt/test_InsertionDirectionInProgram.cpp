// The Insertion Direction tool in the real program with its Qt windows: a new order with a
// real scan, the tool from the Preparation menu (split views, depth colours), a drag in the
// left view that turns the model, the depth under the cursor in a right view, and Enter. On a
// scan whose file colours its teeth by label, the undercut displays of Insertion Direction and
// Block Out show their own colours only, and the scan's colours are back after them.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QFileDialog>
#include <QPushButton>

#include <filesystem>
#include <regex>

#include "app/frame/CMainFrame.h"
#include "app/document/CQNLDocCommandSupport.h"
#include "casting/preparation/CCastInsertionDirDlg.h"
#include "objects/CObjPtCloud.h"
#include "tests/qt/ProgramRun.h"

namespace {

// A left-button drag in the pane from p by (dx, dy) in four steps.
void Drag(CQtViewPane* pane, QPoint p, int dx, int dy)
{
    SendMouse(pane, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
    SendMouse(pane, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    for (int k = 1; k <= 4; ++k)
        SendMouse(pane, QEvent::MouseMove, p + QPoint(k * dx / 4, k * dy / 4), Qt::NoButton, Qt::LeftButton);
    SendMouse(pane, QEvent::MouseButtonRelease, p + QPoint(dx, dy), Qt::LeftButton, Qt::NoButton);
}

// New Order with the scan chosen through the file dialog; the scan becomes "WorkModel".
CObjTriMesh* NewOrderWithScan(CProgramRun& run, const std::string& scan)
{
    if (!run.Choose("New Order"))
        return nullptr;
    auto* order = dynamic_cast<CQNLDialog*>(QnlActiveElement());
    if (!order)
        return nullptr;
    QTest::keyClicks(ControlOf<QLineEdit>(*order, 1018), "Ida Lund");
    WhenModalShown([&scan](QWidget* modal) {
        auto* files = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(files, nullptr);
        ChooseFile(files, scan);
    });
    QTest::mouseClick(ControlOf<QPushButton>(*order, 1626), Qt::LeftButton);
    QTest::mouseClick(ControlOf<QPushButton>(*order, IDOK), Qt::LeftButton);
    QApplication::processEvents();
    return dynamic_cast<CObjTriMesh*>(run.Doc().m_Objects.FindByName("WorkModel"));
}

// The pixels of the model in the middle of the pane (away from the axes drawn in a corner)
// drawn in blue, cyan or violet: colours of the scan's tooth labels that neither the undercut
// map (green through yellow to red, no blue) nor the shaded object colour has.
int LabelBluePixels(CQtViewPane* pane)
{
    QApplication::processEvents();
    const QImage image = pane->grabFramebuffer();
    int n = 0;
    for (int y = image.height() / 6; y < 5 * image.height() / 6; y += 2)
        for (int x = image.width() / 6; x < 5 * image.width() / 6; x += 2) {
            const QColor c = image.pixelColor(x, y);
            n += OnModel(image, x, y) && c.blue() > c.red() + 80;
        }
    return n;
}

} // namespace

TEST(InsertionDirectionInProgram, NewOrderThenTurnAndEnter)
{
    const std::string scan = SharedDataPath("dental/upper_gap_16k.ply");
    if (!std::filesystem::exists(scan))
        GTEST_SKIP() << "shared scan folder absent: " << scan;
    const std::filesystem::path folder = UseFreshOrderArchive("insertion-direction");
    const std::filesystem::path orders = folder / "orders";

    CProgramRun run;
    ASSERT_TRUE(run.started);
    CObjTriMesh* model = NewOrderWithScan(run, scan);
    ASSERT_NE(model, nullptr);
    std::filesystem::remove(orders / "autosave.tmp");

    ASSERT_TRUE(run.Choose("Insertion Direc", "&Preparation"));
    QApplication::processEvents();
    auto* tool = dynamic_cast<CCastInsertionDirDlg*>(QnlActiveElement());
    ASSERT_NE(tool, nullptr) << "the tool is open";
    EXPECT_TRUE(QnlMainFrame()->IsSplit());
    EXPECT_EQ(run.window->GetStatusText(1), "LMB to rotate model, ENTER to finish, ESC to abort");
    CObjTriMesh* copy = tool->m_pWorkingCopy;
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, model);

    CQtViewPane* left = run.window->Pane(0);
    const QRect area = left->rect();
    const qreal ratio = left->devicePixelRatioF();
    const QPoint centre(int(area.width() * ratio / 2), int(area.height() * ratio / 2));
    Drag(left, centre, 80, 40);
    EXPECT_NE(tool->m_Accumulated.w, 1.0) << "the drag turned the model";
    int undercut = 0;
    for (const CQNLPt& p : copy->m_Points)
        undercut += p.state > 0;
    EXPECT_GT(undercut, 0) << "depths measured at the drag's end";

    // The depth under the cursor shows in a right view only.
    CQtViewPane* right = run.window->Pane(1);
    const std::vector<QPoint> onModel = ModelPixels(right);
    ASSERT_FALSE(onModel.empty());
    SendMouse(right, QEvent::MouseMove, onModel[onModel.size() / 2], Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(std::regex_match(tool->m_HoverText, std::regex("[0-9]+\\.[0-9]{3}"))) << tool->m_HoverText;
    SendMouse(left, QEvent::MouseMove, centre, Qt::NoButton, Qt::NoButton);

    QTest::keyClick(left, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(QnlActiveElement(), nullptr) << "Enter closed the tool";
    EXPECT_FALSE(QnlMainFrame()->IsSplit());
    EXPECT_EQ(run.Doc().m_Objects.FindByName("WorkModel"), copy);
    auto* line = dynamic_cast<CObjPtCloud*>(run.Doc().m_Objects.FindByName("InsertionDir"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetNumPoints(), 2);
    EXPECT_NE(run.Doc().m_Objects.FindByName("JawMainTrafo", 1), nullptr);
    EXPECT_TRUE(std::filesystem::exists(orders / "autosave.tmp")) << "Enter autosaves the order";
}

TEST(InsertionDirectionInProgram, UndercutColoursOnAScanWithLabelColoursAndTheScanColoursAfter)
{
    const std::string scan = SharedDataPath("dental/upper_gap_16k.ply");
    if (!std::filesystem::exists(scan))
        GTEST_SKIP() << "shared scan folder absent: " << scan;
    UseFreshOrderArchive("undercut-colours");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CObjTriMesh* model = NewOrderWithScan(run, scan);
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(model->m_bVertexColors) << "the scan's file carries colours";
    const int labelled = LabelBluePixels(run.window->Pane(0));
    ASSERT_GT(labelled, 200) << "the scan shows its label colours";

    ASSERT_TRUE(run.Choose("Insertion Direc", "&Preparation"));
    QApplication::processEvents();
    auto* tool = dynamic_cast<CCastInsertionDirDlg*>(QnlActiveElement());
    ASSERT_NE(tool, nullptr);
    CQtViewPane* left = run.window->Pane(0);
    const qreal ratio = left->devicePixelRatioF();
    Drag(left, QPoint(int(left->width() * ratio / 2), int(left->height() * ratio / 2)), 0, 60);
    int undercut = 0;
    for (const CQNLPt& p : tool->m_pWorkingCopy->m_Points)
        undercut += p.state > 10;
    EXPECT_GT(undercut, 100) << "undercuts are shown";
    EXPECT_LT(LabelBluePixels(left), labelled / 50) << "the tool shows the undercut colours, not the labels";
    QTest::keyClick(left, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(QnlActiveElement(), nullptr);
    EXPECT_LT(LabelBluePixels(run.window->Pane(0)), labelled / 50) << "the oriented model keeps its undercut map";

    WhenModalShown([](QWidget* modal) {
        CQNLDialog* dlg = QnlQtDialogOfWindow(modal);
        ASSERT_NE(dlg, nullptr);
        QTest::mouseClick(ControlOf<QPushButton>(*dlg, IDOK), Qt::LeftButton);
    });
    ASSERT_TRUE(run.Choose("Block Out", "&Preparation"));
    QApplication::processEvents();
    auto* blocked = dynamic_cast<CObjTriMesh*>(run.Doc().m_Objects.FindByName("BlockedModel"));
    ASSERT_NE(blocked, nullptr);
    EXPECT_TRUE(blocked->m_bVertexColors);
    EXPECT_LT(LabelBluePixels(run.window->Pane(0)), labelled / 50) << "Block Out shows the block-out colours, not the labels";

    ASSERT_TRUE(run.Choose("Finalize Model", "&Preparation"));
    QApplication::processEvents();
    ASSERT_NE(run.Doc().m_Objects.FindByName("FixedModel"), nullptr);
    EXPECT_GT(LabelBluePixels(run.window->Pane(0)), labelled / 3) << "the finished model shows the scan's colours again";
}
