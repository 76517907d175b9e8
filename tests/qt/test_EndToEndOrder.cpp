// An order from start to finish in the real program with its Qt windows, run twice in this
// process (destroying the program is quitting it, constructing it again is the next start, on
// the same profile and order folder): New Order through the "Create Order" dialog's widgets
// with a real scan, Save Order, quit; start again, Open Order through the order list, and the
// scan and the order data are back.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <filesystem>
#include <functional>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "app/view/CQNLInteractionElement.h"
#include "app/program/CQNLProgram.h"
#include "app/frame/CSplashWindow.h"
#include "app/view/CQNLView.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLDialog.h"
#include "platform/CQNLProfile.h"
#include "platform/qt/CQtDialogPeer.h"
#include "platform/qt/CQtMainWindow.h"
#include "tests/qt/ProgramRun.h"
#include "tests/support/TestSupport.h"

// Follows one order through two program runs, each in its own block so that the end of the block
// quits the program. Nothing passes between the runs in memory except the values the test notes
// for comparison, so what the second run shows must come from the profile and the order folder.
// "Create Order" stays open as the view's active tool and is worked directly, while the file
// dialog and the order list are modal and need their answers queued before they open.
TEST(EndToEndOrder, NewOrderSavedThenOpenedAfterARestart)
{
    const std::string scan = SharedDataPath("dental/upper_ios_100k.stl");
    if (!std::filesystem::exists(scan))
        GTEST_SKIP() << "shared scan folder absent: " << scan;
    const std::filesystem::path folder = UseFreshOrderArchive("e2e-order");
    const std::filesystem::path orders = folder / "orders";
    // Written before the first start, so the program finds it in the profile. 7 appears in the
    // dialog as "00007", and the second run must read 8.
    QnlProfile().WriteProfileInt("Settings", "JobCounter", 7);

    // Declared outside both blocks, because the second run compares with what the first one noted.
    size_t triangles = 0;
    std::string archive;
    {
        CProgramRun run;
        ASSERT_TRUE(run.started);
        // Set before New Order, since the dialog fills its technician field from it when it opens.
        run.program->GetApp()->m_UserName = "technician1";
        ASSERT_TRUE(run.Choose("New Order"));
        // Choose has returned while the dialog is still open, so its controls can be used one
        // after the other without a queued handler.
        auto* dialog = dynamic_cast<CQNLDialog*>(run.program->GetActiveView()->GetActiveElement());
        ASSERT_NE(dialog, nullptr) << "Create Order is the active tool";
        ASSERT_TRUE(QnlQtDialogPeer(*dialog)->Window()->isVisible());
        EXPECT_EQ(QnlQtDialogPeer(*dialog)->Window()->windowTitle(), "Create Order");
        EXPECT_EQ(ControlOf<QLineEdit>(*dialog, 1017)->text(), "00007");
        EXPECT_FALSE(ControlOf<QLineEdit>(*dialog, 1017)->isEnabled());
        EXPECT_EQ(ControlOf<QLineEdit>(*dialog, 1019)->text(), "technician1");
        QPushButton* ok = ControlOf<QPushButton>(*dialog, IDOK);
        ASSERT_NE(ok, nullptr);
        // OK is locked at first and must be free once the fields are filled and the model is
        // loaded.
        EXPECT_FALSE(ok->isEnabled());

        QTest::keyClicks(ControlOf<QLineEdit>(*dialog, 1018), "Abel Meyer");
        QTest::keyClicks(ControlOf<QLineEdit>(*dialog, 1021), "Dr. Gray");
        QTest::keyClicks(ControlOf<QPlainTextEdit>(*dialog, 1022), "upper arch");
        // The scan file dialog is answered with the scan.
        bool answered = false;
        // Queued before the click on the import button, because the file dialog is closed again by
        // the time that click returns.
        WhenModalShown([&scan, &answered](QWidget* modal) {
            auto* files = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(files, nullptr) << "a file dialog";
            EXPECT_EQ(files->windowTitle(), "Import Working Model");
            ChooseFile(files, scan); // the dialog's own check of the file runs
            answered = true;
        });
        QTest::mouseClick(ControlOf<QPushButton>(*dialog, 1626), Qt::LeftButton);
        ASSERT_TRUE(answered);
        // The model is in the document while the dialog is still open, before the order is
        // confirmed.
        auto* model = dynamic_cast<CObjTriMesh*>(run.Doc().m_Objects.FindByName("WorkModel"));
        ASSERT_NE(model, nullptr);
        triangles = model->m_Triangles.size();
        EXPECT_GT(triangles, 50000u);
        ASSERT_TRUE(ok->isEnabled());
        QTest::mouseClick(ok, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(run.program->GetActiveView()->GetActiveElement(), nullptr) << "the dialog closed";
        EXPECT_EQ(run.Doc().m_Order.m_nState, 1);
        // The autosave appears on OK, before the order is saved by command.
        EXPECT_TRUE(std::filesystem::exists(orders / "autosave.tmp"));

        ASSERT_TRUE(run.Choose("Save Order"));
        archive = run.Doc().m_Order.m_ArchiveFileName;
        // An empty name would make the next check look at the order folder itself, which exists,
        // and so pass without an archive.
        ASSERT_FALSE(archive.empty());
        EXPECT_TRUE(std::filesystem::exists(orders / archive));
        EXPECT_FALSE(run.Doc().m_bOrderModified);
    }
    // Checked after the block, because the file is removed only when the program ends.
    EXPECT_FALSE(std::filesystem::exists(orders / "autosave.tmp")) << "a normal exit removes the autosave";

    {
        CProgramRun run;
        ASSERT_TRUE(run.started);
        EXPECT_EQ(run.program->GetApp()->m_nJobCounter, 8) << "the job counter was written back";
        // The new run starts with an empty document, so a model found later can only come from the
        // opened order.
        EXPECT_EQ(run.Doc().m_Objects.GetCount(), 0);
        bool chosen = false;
        WhenModalShown([&chosen](QWidget* modal) {
            CQNLDialog* list = QnlQtDialogOfWindow(modal);
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(modal->windowTitle(), "Open Order");
            // Typed in lower case although the name was entered with a capital, so the list has to
            // filter regardless of case.
            QTest::keyClicks(ControlOf<QLineEdit>(*list, 1274), "abel");
            auto* rows = ControlOf<QTreeWidget>(*list, 1002);
            ASSERT_NE(rows, nullptr);
            ASSERT_EQ(rows->topLevelItemCount(), 1);
            // Columns count from 0, so these are the second and the sixth.
            EXPECT_EQ(rows->topLevelItem(0)->text(1), "Abel Meyer");
            EXPECT_EQ(rows->topLevelItem(0)->text(5), "Preparing");
            // The rectangle is in viewport coordinates, so the clicks go to the viewport and not
            // to the tree widget.
            const QRect row = rows->visualItemRect(rows->topLevelItem(0));
            // The first click of a double click, then the second (as a double click).
            QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
            // The double click alone accepts the row; no button is pressed to close the list.
            QTest::mouseDClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
            chosen = true;
        });
        // When this returns the order is already loaded, and the checks below run without handling
        // further events.
        ASSERT_TRUE(run.Choose("Open Order"));
        ASSERT_TRUE(chosen);
        auto* model = dynamic_cast<CObjTriMesh*>(run.Doc().m_Objects.FindByName("WorkModel"));
        ASSERT_NE(model, nullptr) << "the scan is back";
        EXPECT_EQ(model->m_Triangles.size(), triangles);
        const OrderRecord& order = run.Doc().m_Order;
        EXPECT_EQ(order.m_JobId, "00007");
        EXPECT_EQ(order.m_Patient, "Abel Meyer");
        EXPECT_EQ(order.m_Dentist, "Dr. Gray");
        EXPECT_EQ(order.m_Technician, "technician1");
        EXPECT_EQ(order.m_Comment, "upper arch");
        EXPECT_EQ(order.m_nState, 1);
        EXPECT_EQ(order.m_ArchiveFileName, archive);
        // Loading fills the document and the order, but must not count as a change by the user.
        EXPECT_FALSE(run.Doc().m_bOrderModified);
    }
}
