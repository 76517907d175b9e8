// Model preparation in the real program with its Qt windows: a new order with a real scan,
// Improve Working Model from the Preparation menu (complete crowns picked with SHIFT and the
// left button on the model, ENTER; a gingiva mask imported through the file dialog), Insertion
// Direction, Block Out (the draft-angle dialog), Finalize Model, Save Order; after a restart Open
// Order brings the fixed model back in the construction state.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <cmath>
#include <filesystem>

#include "app/CQNLDocCommandSupport.h"
#include "casting/CCastBlockOutDlg.h"
#include "casting/CCastImproveModelDlg.h"
#include "casting/CCastInsertionDirDlg.h"
#include "objects/CObjPtCloud.h"
#include "objects/io/CQNLExportData.h"
#include "objects/io/CQNLImportData.h"
#include "tests/qt/ProgramRun.h"

TEST(ModelPreparationInProgram, ImproveModelInsertionDirectionBlockOutAndFinalizeThenSaveAndReopen)
{
    const std::string scan = SharedDataPath("dental/upper_gap_16k.ply");
    if (!std::filesystem::exists(scan))
        GTEST_SKIP() << "shared scan folder absent: " << scan;
    const std::filesystem::path folder = UseFreshOrderArchive("model-preparation");
    // A gingiva mask file: a band of the scan around a cusp (occlusal side +y in the file),
    // lifted 0.3 mm.
    const std::string maskFile = std::filesystem::absolute(folder / "mask.stl").string();
    {
        CObjTriMesh whole, mask;
        ASSERT_EQ(CQNLImportData(1).ReadPLY(scan, &whole), 0);
        const CQNLPt* cusp = nullptr;
        for (const CQNLPt& p : whole.m_Points)
            if (p.x > -12.0f && p.x < -8.0f && (!cusp || p.y > cusp->y))
                cusp = &p;
        ASSERT_NE(cusp, nullptr);
        const CQNLPt c = *cusp;
        for (CQNLMeshTri& t : whole.m_Triangles) {
            bool in = true;
            for (int v : t.v) {
                const CQNLPt& p = whole.m_Points[static_cast<size_t>(v)];
                const float r = std::hypot(p.x - c.x, p.y - c.y, p.z - c.z);
                in = in && r > 4.0f && r < 8.0f;
            }
            t.flag = in ? 0 : -1;
        }
        whole.CopyUnmarkedTo(&mask);
        for (CQNLPt& p : mask.m_Points)
            p.y += 0.3f;
        mask.CalcNormals();
        ASSERT_EQ(CQNLExportData().WriteBinarySTL(maskFile, &mask), 0);
    }

    std::string archive;
    {
        CProgramRun run;
        ASSERT_TRUE(run.started);
        ASSERT_TRUE(run.Choose("New Order"));
        auto* order = dynamic_cast<CQNLDialog*>(QnlActiveElement());
        ASSERT_NE(order, nullptr);
        QTest::keyClicks(ControlOf<QLineEdit>(*order, 1018), "Ola Berg");
        bool answered = false;
        AnswerFileDialog(scan, answered);
        QTest::mouseClick(ControlOf<QPushButton>(*order, 1626), Qt::LeftButton);
        ASSERT_TRUE(answered);
        QTest::mouseClick(ControlOf<QPushButton>(*order, IDOK), Qt::LeftButton);
        QApplication::processEvents();
        auto* model = dynamic_cast<CObjTriMesh*>(run.Doc().m_Objects.FindByName("WorkModel"));
        ASSERT_NE(model, nullptr);

        // Improve Working Model: two complete crowns picked on the model, ENTER.
        ASSERT_TRUE(run.Choose("Improve Working Model", "&Preparation"));
        QApplication::processEvents();
        auto* tool = dynamic_cast<CCastImproveModelDlg*>(QnlActiveElement());
        ASSERT_NE(tool, nullptr) << "the tool is open";
        QPushButton* pickCrown = ControlOf<QPushButton>(*tool, CCastImproveModelDlg::IDC_PICK_CROWN);
        ASSERT_NE(pickCrown, nullptr);
        EXPECT_EQ(pickCrown->text(), "Pick Complete Crown");
        QTest::mouseClick(pickCrown, Qt::LeftButton);
        EXPECT_FALSE(ControlOf<QPushButton>(*tool, CCastImproveModelDlg::IDC_GINGIVA_MASK)->isEnabled());
        EXPECT_EQ(run.window->GetStatusText(1),
                  "SHIFT + LMB to pick on each primary crown, mouse to transform view, ENTER to finish, ESC to abort");
        CQtViewPane* pane = run.window->Pane(0);
        const std::vector<QPoint> onModel = ModelPixels(pane);
        ASSERT_GT(onModel.size(), 10u);
        ShiftClick(pane, onModel[onModel.size() / 4]);
        QApplication::processEvents();
        ShiftClick(pane, onModel[3 * onModel.size() / 4]);
        QApplication::processEvents();
        EXPECT_EQ(tool->m_FirstPicks.GetNumPoints(), 2) << "two picks on the model";
        QTest::keyClick(pane, Qt::Key_Return);
        QApplication::processEvents();
        auto* crowns = dynamic_cast<CObjPtCloud*>(run.Doc().m_Objects.FindByName("SegInfoCld", 1));
        ASSERT_NE(crowns, nullptr);
        EXPECT_EQ(crowns->GetNumPoints(), 2);
        EXPECT_EQ(crowns->IsVisible(), 0);
        EXPECT_TRUE(ControlOf<QPushButton>(*tool, CCastImproveModelDlg::IDC_GINGIVA_MASK)->isEnabled());

        // The gingiva mask through the file dialog.
        answered = false;
        AnswerFileDialog(maskFile, answered);
        QTest::mouseClick(ControlOf<QPushButton>(*tool, CCastImproveModelDlg::IDC_GINGIVA_MASK), Qt::LeftButton);
        ASSERT_TRUE(answered);
        auto* mask = dynamic_cast<CObjTriMesh*>(run.Doc().m_Objects.FindByName("GingivaMask"));
        ASSERT_NE(mask, nullptr);
        EXPECT_EQ(mask->GetColor(), 9079501);
        // The tool's window closes by its close box.
        QnlQtDialogPeer(*tool)->Window()->close();
        QApplication::processEvents();
        EXPECT_EQ(QnlActiveElement(), nullptr) << "the tool closed";

        // Insertion Direction, kept with ENTER.
        ASSERT_TRUE(run.Choose("Insertion Direc", "&Preparation"));
        QApplication::processEvents();
        ASSERT_NE(dynamic_cast<CCastInsertionDirDlg*>(QnlActiveElement()), nullptr);
        QTest::keyClick(run.window->Pane(0), Qt::Key_Return);
        QApplication::processEvents();
        ASSERT_NE(run.Doc().m_Objects.FindByName("InsertionDir"), nullptr);

        // Block Out: the draft angle asked with its start value, OK.
        bool asked = false;
        WhenModalShown([&asked](QWidget* modal) {
            CQNLDialog* dlg = QnlQtDialogOfWindow(modal);
            ASSERT_NE(dlg, nullptr);
            auto* angle = ControlOf<QLineEdit>(*dlg, CCastBlockOutDlg::IDC_DRAFT_ANGLE);
            ASSERT_NE(angle, nullptr);
            EXPECT_EQ(angle->text(), "2.000");
            QTest::mouseClick(ControlOf<QPushButton>(*dlg, IDOK), Qt::LeftButton);
            asked = true;
        });
        ASSERT_TRUE(run.Choose("Block Out", "&Preparation"));
        QApplication::processEvents();
        ASSERT_TRUE(asked);
        auto* blocked = dynamic_cast<CObjTriMesh*>(run.Doc().m_Objects.FindByName("BlockedModel"));
        ASSERT_NE(blocked, nullptr);
        EXPECT_EQ(blocked->GetGroupName(), "Calculated");
        auto* closed = dynamic_cast<CObjTriMesh*>(run.Doc().m_Objects.FindByName("WorkModel", 1));
        ASSERT_NE(closed, nullptr);
        EXPECT_EQ(closed->GetGroupName(), "Closed");
        EXPECT_EQ(closed->IsVisible(), 0);

        // Finalize Model: the fixed model, the crown positions of both picks, the gingiva.
        ASSERT_TRUE(run.Choose("Finalize Model", "&Preparation"));
        QApplication::processEvents();
        auto* fixed = dynamic_cast<CObjTriMesh*>(run.Doc().m_Objects.FindByName("FixedModel"));
        ASSERT_NE(fixed, nullptr);
        EXPECT_EQ(fixed->m_DisplayFlags, 2);
        EXPECT_EQ(run.Doc().m_Objects.FindByName("WorkModel", 1), nullptr);
        EXPECT_EQ(run.Doc().m_Order.m_nState, 2);
        EXPECT_NE(run.Doc().m_Objects.FindByName("GingivaModel", 1), nullptr);
        EXPECT_EQ(run.Doc().m_Objects.FindByName("SegInfoCld", 1), nullptr);
        EXPECT_FALSE(run.Choose("Block Out", "&Preparation")) << "the preparation commands are done";

        ASSERT_TRUE(run.Choose("Save Order"));
        archive = run.Doc().m_Order.m_ArchiveFileName;
        ASSERT_FALSE(archive.empty());
    }
    {
        CProgramRun run;
        ASSERT_TRUE(run.started);
        bool chosen = false;
        WhenModalShown([&chosen](QWidget* modal) {
            CQNLDialog* list = QnlQtDialogOfWindow(modal);
            ASSERT_NE(list, nullptr);
            auto* rows = ControlOf<QTreeWidget>(*list, 1002);
            ASSERT_NE(rows, nullptr);
            ASSERT_EQ(rows->topLevelItemCount(), 1);
            const QRect row = rows->visualItemRect(rows->topLevelItem(0));
            QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
            QTest::mouseDClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
            chosen = true;
        });
        ASSERT_TRUE(run.Choose("Open Order"));
        ASSERT_TRUE(chosen);
        EXPECT_EQ(run.Doc().m_Order.m_ArchiveFileName, archive);
        auto* fixed = dynamic_cast<CObjTriMesh*>(run.Doc().m_Objects.FindByName("FixedModel"));
        ASSERT_NE(fixed, nullptr);
        EXPECT_GT(fixed->GetNumTriangles(), 10000);
        int blockOut = 0;
        for (const CQNLPt& p : fixed->m_Points)
            blockOut += p.state == -1;
        EXPECT_GT(blockOut, 100) << "the block-out marks were saved";
        for (const char* gone : {"WorkModel", "InsertionDir", "SegInfoCld", "BlockedModel"})
            EXPECT_EQ(run.Doc().m_Objects.FindByName(gone, 1), nullptr) << gone;
        EXPECT_NE(run.Doc().m_Objects.FindByName("GingivaMask"), nullptr);
        EXPECT_NE(run.Doc().m_Objects.FindByName("GingivaModel", 1), nullptr);
        EXPECT_EQ(run.Doc().m_Order.m_nState, 2);
    }
}
