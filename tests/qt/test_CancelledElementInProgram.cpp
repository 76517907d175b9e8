// An element dialog cancelled without building anything leaves the order as it was: after a
// saved order (upper_gap_16k its model), Library Tooth, Retention, Clasp or Lower Base opened and
// cancelled leave nothing to save, and New Order then asks no question about saving changes.
#include <gtest/gtest.h>

#include <QPushButton>

#include <filesystem>
#include <string>
#include <utility>

#include "app/document/CQNLDoc.h"
#include "tests/qt/NewOrderRun.h"
#include "tests/qt/ProgramRun.h"
#include "tests/qt/ScanInProgram.h"

TEST(CancelledElementInProgram, ACancelledElementDialogLeavesNothingToSave)
{
    const std::string scan = SharedDataPath("dental/upper_gap_16k.ply");
    if (!std::filesystem::exists(scan))
        GTEST_SKIP() << "shared scan folder absent";
    UseFreshOrderArchive("qt-cancelled-element");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CQNLDoc& doc = run.Doc();
    ASSERT_TRUE(CreateOrder(run, "Eva Holm", scan));
    // The prepared model the construction works on.
    doc.m_Objects.FindByName("WorkModel")->SetName("FixedModel");
    ASSERT_TRUE(run.Choose("Save Order"));
    QApplication::processEvents();
    ASSERT_FALSE(doc.m_bOrderModified) << "the order was saved";
    // The model seen from below (teeth towards the viewer), a point on a tooth in the middle.
    auto* model = dynamic_cast<CObjTriMesh*>(doc.m_Objects.FindByName("FixedModel"));
    ASSERT_NE(model, nullptr);
    CQtViewPane* pane = run.window->Pane(kLeftPane);
    CQNLView* view = LeftPaneView(run);
    ASSERT_NE(view, nullptr);
    TurnView(*view, EViewSide::kBelow);
    float box[6], pick[3];
    model->GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    ASSERT_TRUE(SurfacePoint(*model, box[0] + 0.2f * (box[1] - box[0]), 0.5f * (box[2] + box[3]), true, pick));

    // The library parts are placed with a pick first; the bars are cancelled as they open.
    for (const auto& [entry, placed] : {std::pair{"Library Tooth", true}, std::pair{"Retention", true},
                                        std::pair{"Clasp", false}, std::pair{"Lower Base", false}}) {
        SCOPED_TRACE(entry);
        ASSERT_TRUE(run.Choose(entry, "&Construction"));
        QApplication::processEvents();
        auto* dialog = dynamic_cast<CQNLDialog*>(QnlActiveElement());
        ASSERT_NE(dialog, nullptr) << "the element dialog opened";
        if (placed) {
            ShiftClick(pane, PixelOf(*view, pick));
            QApplication::processEvents();
            EXPECT_TRUE(doc.m_bOrderModified) << "the part placed is a change while the dialog is open";
        }
        QTest::mouseClick(ControlOf<QPushButton>(*dialog, IDCANCEL), Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_EQ(QnlActiveElement(), nullptr);
        EXPECT_FALSE(doc.m_bOrderModified) << "nothing changed";
    }
    // New Order (closing this order) asks nothing: any message box is a failure here.
    {
        const CMessageBoxesFail noQuestion;
        ASSERT_TRUE(run.Choose("New Order"));
        QApplication::processEvents();
        ASSERT_NE(dynamic_cast<CQNLDialog*>(QnlActiveElement()), nullptr) << "Create Order opened at once";
    }
    if (auto* order = dynamic_cast<CQNLDialog*>(QnlActiveElement()))
        QTest::mouseClick(ControlOf<QPushButton>(*order, IDCANCEL), Qt::LeftButton);
    QApplication::processEvents();
}
