// The program started without its library archive, and again with the archive cut short to half
// its length: it says so once at start; Automated Construction on the painted upper_gap_16k
// (two retention-area borders, a base border, three clasp lines) builds what it can and names
// the upper base, whose texture it cannot read; Library Tooth names the tooth it cannot read.
// Each message names the archive's path and what is missing.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>

#include <filesystem>
#include <string>
#include <vector>

#include "app/document/CQNLDocCommandSupport.h"
#include "casting/archive/CCastLibraryFiles.h"
#include "casting/commands/crowns/CCastLibToothDlg.h"
#include "tests/casting/BrokenLibraryArchive.h"
#include "tests/casting/PaintedMarkings.h"
#include "tests/qt/PaintedModelRun.h"

namespace {

// While it lives, every message box that opens is noted and answered with OK.
class CMessageBoxRecorder {
public:
    CMessageBoxRecorder()
    {
        QObject::connect(&m_Timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box && box->isVisible() && box != m_pLast) {
                m_pLast = box;
                m_Texts.push_back(box->text().toStdString());
                box->accept();
            }
        });
        m_Timer.start(20);
    }
    CMessageBoxRecorder(const CMessageBoxRecorder&) = delete;
    CMessageBoxRecorder& operator=(const CMessageBoxRecorder&) = delete;
    // The texts so far, and from now on none.
    std::vector<std::string> Take()
    {
        QApplication::processEvents();
        std::vector<std::string> texts;
        texts.swap(m_Texts);
        return texts;
    }

private:
    QTimer m_Timer;
    QMessageBox* m_pLast = nullptr;
    std::vector<std::string> m_Texts;
};

} // namespace

TEST(LibraryArchiveInProgram, MissingOrCutShortArchiveIsSaidAtStartAndNamedByEveryToolThatNeedsIt)
{
    const std::string upper = SharedDataPath("dental/upper_gap_16k.ply");
    if (!std::filesystem::exists(upper))
        GTEST_SKIP() << "shared scan folder absent";
    for (const EBrokenArchive how : {EBrokenArchive::kMissing, EBrokenArchive::kCutShort}) {
        SCOPED_TRACE(how == EBrokenArchive::kMissing ? "archive missing" : "archive cut short");
        UseFreshSettingsWithOrders("qt-library-archive");
        QnlProfile().WriteProfileInt("CASTCONST", "StoreDimensions", 0);
        const CBrokenLibraryFolder folder("qt-library-archive-program", how);
        const std::string named = "library archive \"" + folder.Archive() + "\" " + CBrokenLibraryFolder::Fault(how);
        CMessageBoxRecorder boxes;
        CProgramRun run;
        ASSERT_TRUE(run.started);
        std::vector<std::string> said = boxes.Take();
        ASSERT_EQ(said.size(), 1u) << "said once at start";
        EXPECT_NE(said[0].find(named), std::string::npos) << said[0];

        // ---- Automated Construction on the painted scan ------------------------------------------
        CQNLDoc& doc = run.Doc();
        CObjTriMesh* model = OpenGreyFixedModel(run, upper, "upper_gap_16k");
        ASSERT_NE(model, nullptr);
        const CObjPtCloud clasp = PaintUpperFramework(*model).firstClasp;
        CQtViewPane* pane = run.window->Pane(kLeftPane);
        CQNLView* view = TopViewOnModel(run, *model);
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(boxes.Take().empty()) << "said only once";

        ASSERT_TRUE(run.Choose("Automated Construction", "&Construction"));
        QApplication::processEvents();
        said = boxes.Take();
        ASSERT_EQ(said.size(), 1u);
        EXPECT_NE(said[0].find("\nUpper Base (base marking 1 of 1): The " + named), std::string::npos) << said[0];
        EXPECT_NE(said[0].find("\"PlatteGrobTex.ois\""), std::string::npos) << said[0];
        int built = 0;
        for (CQNLObject* o : DocumentObjects(doc))
            built += o != model && dynamic_cast<CObjTriMesh*>(o) != nullptr;
        EXPECT_EQ(built, 7) << "two retention areas with their offset bodies and three clasps stay";

        // ---- Library Tooth: the pick cannot place the tooth it cannot read -----------------------
        ASSERT_TRUE(run.ClickToolButton("Library Tooth"));
        auto* tooth = dynamic_cast<CCastLibToothDlg*>(QnlActiveElement());
        ASSERT_NE(tooth, nullptr);
        ShiftClick(pane, PixelOf(*view, clasp.m_Points[clasp.m_Points.size() / 2]));
        QApplication::processEvents();
        said = boxes.Take();
        ASSERT_EQ(said.size(), 1u) << "the pick on the model asks for the tooth";
        const std::string file = LibraryToothFiles[static_cast<size_t>(tooth->m_nTooth)];
        EXPECT_NE(said[0].find(named), std::string::npos) << said[0];
        EXPECT_NE(said[0].find("the library part \"" + file + "\" cannot be read."), std::string::npos) << said[0];
        QTest::mouseClick(ControlOf<QPushButton>(*tooth, IDCANCEL), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(QnlActiveElement(), nullptr);
    }
}
