// Picture controls and tool tips of controls on the Qt back end: the picture shows the program's
// bitmap at its own size, and a control's tip shows by the pointer after its initial delay with
// its margins, and goes after its display time, when the pointer leaves or a button goes down.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>

#include "platform/CQNLDialog.h"
#include "platform/qt/CQtDialogPeer.h"
#include "platform/qt/CQtPicture.h"
#include "resources/QnlBitmaps.h"

namespace {
enum { IDC_INFO = 2101, IDC_VALUE, IDC_MISSING_PICTURE };
using K = CQNLControlKind;

const CQNLDialogTemplate kTipTemplate{
    9201,
    "Tips",
    160,
    60,
    0,
    {
        {IDC_STATIC, K::kStatic, "Value:", 6, 8, 30, 8, 0},
        {IDC_INFO, K::kBitmap, "206", 40, 6, 30, 30, 0},
        {IDC_MISSING_PICTURE, K::kBitmap, "9999", 80, 6, 10, 10, 0},
        {IDC_VALUE, K::kEdit, "", 100, 6, 50, 12, 0},
        {IDOK, K::kPushButton, "OK", 100, 40, 50, 14, kStyleDefault},
    },
};

CQNLDialog::CQNLToolTip Tip(const char* text, int delay, int display)
{
    CQNLDialog::CQNLToolTip tip;
    tip.text = text;
    tip.initialDelay = delay;
    tip.displayTime = display;
    tip.margins = {10, 4, 12, 6};
    return tip;
}

// The pointer comes onto the widget, as a hover does.
void Enter(QWidget* widget)
{
    const QPointF inside(2, 2);
    QEnterEvent enter(inside, widget->mapTo(widget->window(), inside), widget->mapToGlobal(inside));
    QApplication::sendEvent(widget, &enter);
}

void Leave(QWidget* widget)
{
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(widget, &leave);
}

} // namespace

TEST(QtPictureAndToolTips, PictureShowsTheBitmapAtItsOwnSize)
{
    CQNLBitmap bitmap;
    ASSERT_TRUE(QnlLoadBitmap(206, bitmap));
    CQNLDialog dlg(kTipTemplate);
    ASSERT_TRUE(dlg.Create());
    CQtDialogPeer* peer = QnlQtDialogPeer(dlg);
    ASSERT_NE(peer, nullptr);
    auto* picture = dynamic_cast<CQtPicture*>(peer->Widget(IDC_INFO));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->size(), QSize(bitmap.width, bitmap.height));
    // The information picture: a blue disc with a white mark in its middle, clear corners.
    const QColor middle = picture->Image().pixelColor(bitmap.width / 2, bitmap.height / 2);
    const QColor disc = picture->Image().pixelColor(3, bitmap.height / 2);
    EXPECT_EQ(middle, QColor(255, 255, 255));
    EXPECT_GT(disc.blue(), disc.red() + 100);
    EXPECT_EQ(picture->Image().pixelColor(0, 0).alpha(), 0);
    // A picture of a bitmap the program has not: an empty control of the template's size.
    auto* missing = dynamic_cast<CQtPicture*>(peer->Widget(IDC_MISSING_PICTURE));
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(missing->Image().isNull());
    EXPECT_GT(missing->width(), 0);
    dlg.DestroyWindow();
}

TEST(QtPictureAndToolTips, TipShowsAfterItsDelayAndGoesAfterItsTime)
{
    CQNLDialog dlg(kTipTemplate);
    // A tip given before the window exists is shown by it too.
    ASSERT_TRUE(dlg.SetToolTip(IDC_VALUE, Tip("Typed value", 0, 100000)));
    EXPECT_FALSE(dlg.SetToolTip(4711, Tip("nowhere", 0, 1000)));
    ASSERT_TRUE(dlg.Create());
    ASSERT_TRUE(dlg.SetToolTip(IDC_INFO, Tip("Maximum distance", 150, 300)));
    CQtDialogPeer* peer = QnlQtDialogPeer(dlg);
    QWidget* info = peer->Widget(IDC_INFO);
    QWidget* value = peer->Widget(IDC_VALUE);
    ASSERT_TRUE(info && value);

    // Resting on the picture: nothing before the delay, then the tip with its margins.
    Enter(info);
    EXPECT_EQ(peer->ToolTipWindow(IDC_INFO), nullptr);
    QTest::qWait(60);
    EXPECT_EQ(peer->ToolTipWindow(IDC_INFO), nullptr) << "still within the initial delay";
    QTRY_VERIFY_WITH_TIMEOUT(peer->ToolTipWindow(IDC_INFO) != nullptr, 1000);
    QLabel* tip = peer->ToolTipWindow(IDC_INFO);
    EXPECT_EQ(tip->text(), "Maximum distance");
    EXPECT_EQ(tip->contentsMargins(), QMargins(10, 4, 12, 6));
    EXPECT_TRUE(tip->windowFlags() & Qt::ToolTip);
    // The display time runs out.
    QTRY_VERIFY_WITH_TIMEOUT(peer->ToolTipWindow(IDC_INFO) == nullptr, 1000);

    // A tip without delay shows at once and goes when a button goes down or the pointer leaves.
    Enter(value);
    ASSERT_NE(peer->ToolTipWindow(IDC_VALUE), nullptr);
    EXPECT_EQ(peer->ToolTipWindow(IDC_VALUE)->text(), "Typed value");
    QTest::mousePress(value, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    EXPECT_EQ(peer->ToolTipWindow(IDC_VALUE), nullptr);
    QTest::mouseRelease(value, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    Enter(value);
    ASSERT_NE(peer->ToolTipWindow(IDC_VALUE), nullptr);
    Leave(value);
    EXPECT_EQ(peer->ToolTipWindow(IDC_VALUE), nullptr);
    // Leaving before the delay ends: no tip comes.
    Enter(info);
    Leave(info);
    QTest::qWait(250);
    EXPECT_EQ(peer->ToolTipWindow(IDC_INFO), nullptr);

    // An empty text takes the tip away.
    ASSERT_TRUE(dlg.SetToolTip(IDC_VALUE, CQNLDialog::CQNLToolTip()));
    EXPECT_EQ(dlg.GetToolTip(IDC_VALUE), nullptr);
    Enter(value);
    EXPECT_EQ(peer->ToolTipWindow(IDC_VALUE), nullptr);
    dlg.DestroyWindow();
}
