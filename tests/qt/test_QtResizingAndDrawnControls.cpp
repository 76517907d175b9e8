// The dialog layer's resizable windows and its drawn, mixed and rich-text controls on the Qt back
// end: the size grip and the minimum size, the mixed check box as Qt's partial state that a click
// checks, the drawn area painted by the program, and the rich edit following its last line.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

#include "platform/CQNLDialog.h"
#include "platform/CQNLOwnerDraw.h"
#include "platform/qt/CQtDialogPeer.h"

namespace {
enum { IDC_MIXED = 2101, IDC_AREA, IDC_TEXT };
using K = CQNLControlKind;

const CQNLDialogTemplate kSizable{
    9201, "Sizable", 160, 120, kDialogResizable,
    {
        {IDC_MIXED, K::kCheckBox, "Line closed", 4, 4, 80, 10},
        {IDC_AREA, K::kCustomArea, "", 4, 18, 70, 60},
        {IDC_TEXT, K::kRichEdit, "", 80, 18, 76, 60, kStyleReadOnly | kStyleMultiLine},
    },
};

// Fills its whole area in one colour.
class CFill : public CQNLOwnerDrawControl {
public:
    void DrawItem(const CQNLDrawItem& item) override
    {
        item.dc->FillSolidRect(item.rect, 0x400000);
        ++m_nDraws;
    }
    int m_nDraws = 0;
};

} // namespace

TEST(QtResizingAndDrawnControls, GripMinimumMixedCheckDrawnAreaAndRichText)
{
    CQNLDialog dlg(kSizable);
    CFill fill;
    ASSERT_TRUE(dlg.Create());
    CQtDialogPeer* peer = QnlQtDialogPeer(dlg);
    ASSERT_NE(peer, nullptr);
    QDialog* window = peer->Window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    int cx = 0, cy = 0;
    dlg.GetClientSize(cx, cy);
    dlg.SetMinTrackSize(cx, cy);
    dlg.ShowSizeGrip(true);
    EXPECT_TRUE(window->isSizeGripEnabled());
    EXPECT_EQ(window->minimumSize(), QSize(cx, cy));
    window->resize(cx + 60, cy + 40);
    QApplication::processEvents();
    EXPECT_EQ(window->size(), QSize(cx + 60, cy + 40)) << "the window can grow";

    // The mixed state shows as partially checked; a click checks the box.
    dlg.CheckDlgButton(IDC_MIXED, 2);
    auto* box = qobject_cast<QCheckBox*>(peer->Widget(IDC_MIXED));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->checkState(), Qt::PartiallyChecked);
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_MIXED), 1);
    EXPECT_EQ(box->checkState(), Qt::Checked);

    // The drawn area shows what the program draws.
    dlg.SetOwnerDraw(IDC_AREA, &fill);
    QWidget* area = peer->Widget(IDC_AREA);
    ASSERT_NE(area, nullptr);
    const QImage image = area->grab().toImage();
    EXPECT_GT(fill.m_nDraws, 0);
    EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), QColor(0, 0, 0x40));

    // The rich edit: the end of a long text is in view after scrolling to the range's end.
    auto* text = qobject_cast<QPlainTextEdit*>(peer->Widget(IDC_TEXT));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isReadOnly());
    std::string lines;
    for (int i = 0; i < 200; ++i)
        lines += "line " + std::to_string(i) + "\n";
    dlg.SetRange(IDC_TEXT, 0, 100);
    dlg.SetDlgItemText(IDC_TEXT, lines);
    dlg.SetScrollPos(IDC_TEXT, 100);
    dlg.LineScroll(IDC_TEXT, 2);
    QApplication::processEvents();
    QScrollBar* bar = text->verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum()) << "the newest lines are in view";
    dlg.SetOwnerDraw(IDC_AREA, nullptr);
    dlg.DestroyWindow();
}
