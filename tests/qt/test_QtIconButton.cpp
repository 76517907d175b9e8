// The icon button on the Qt back end: what the user sees of caption, icon, mnemonic and the
// disabled look, and the hover box drawn over the dialog and taken away again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include "app/frame/CIconButton.h"
#include "platform/CQNLDialog.h"
#include "platform/qt/CQtDialogPeer.h"
#include "platform/qt/CQtDrawContext.h"

namespace {

enum { IDC_NEXT = 3101 };

const CQNLDialogTemplate kWizard{
    9311,
    "Wizard",
    200,
    80,
    0,
    {{IDC_NEXT, CQNLControlKind::kIconButton, "&Next", 10, 10, 80, 24, 0}},
};

constexpr COLORREF kRed = 0x0000FF;

// Pixels of the image in the colour within the rectangle.
int CountColour(const QImage& image, QRgb colour, const QRect& where)
{
    int n = 0;
    for (int y = where.top(); y <= where.bottom(); ++y)
        for (int x = where.left(); x <= where.right(); ++x)
            if (image.rect().contains(x, y) && (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                ++n;
    return n;
}

class QtIconButton : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Dlg.Create());
        ASSERT_TRUE(m_Next.SubclassDlgItem(IDC_NEXT, &m_Dlg));
        m_Next.m_nIconId = 7;
        m_Next.m_nDisabledIconId = 8;
        m_Next.m_nIconWidth = m_Next.m_nIconHeight = 16;
        m_Next.m_TextColor = kRed;
        m_Next.Invalidate();
        m_pButton = qobject_cast<QPushButton*>(QnlQtDialogPeer(m_Dlg)->Widget(IDC_NEXT));
        ASSERT_NE(m_pButton, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(QnlQtDialogPeer(m_Dlg)->Window()));
    }
    QImage Grab() { return m_pButton->grab().toImage(); }
    // The centre pixel of the generated icon of an id.
    static QRgb IconColour(int id) { return QnlQtIconImage(id, 16, 16).pixel(8, 8); }

    CQNLDialog m_Dlg{kWizard};
    CIconButton m_Next;
    QPushButton* m_pButton = nullptr;
};

} // namespace

TEST_F(QtIconButton, CaptionIconMnemonicAndDisabledLook)
{
    QImage image = Grab();
    const int w = image.width(), h = image.height();
    const CIconButton::Layout layout = m_Next.GetLayout();
    EXPECT_EQ(layout.caption, "Next");
    EXPECT_EQ(layout.icon.x, 6);
    // The icon at the left, the caption in the text colour right of it, "N" underlined.
    EXPECT_EQ(image.pixel(6 + 8, layout.icon.y + 8) & 0xFFFFFF, IconColour(7) & 0xFFFFFF);
    EXPECT_GT(CountColour(image, QnlQtColor(kRed).rgb(), QRect(22, 0, w - 22, h)), 10);
    EXPECT_EQ(CountColour(image, QnlQtColor(kRed).rgb(), QRect(0, 0, 22, h)), 0);
    const int underline = layout.text.y + QFontMetrics(m_pButton->font()).height() - 1;
    const int nWidth = QFontMetrics(m_pButton->font()).horizontalAdvance("N");
    EXPECT_GE(CountColour(image, QnlQtColor(kRed).rgb(), QRect(layout.text.x, underline, nWidth, 1)), nWidth - 1);

    // Icon on the right.
    m_Next.m_nIconPos = 1;
    m_Next.Invalidate();
    image = Grab();
    EXPECT_EQ(image.pixel(w - 6 - 8, m_Next.GetLayout().icon.y + 8) & 0xFFFFFF, IconColour(7) & 0xFFFFFF);

    // Disabled: no text colour at all, the disabled icon.
    m_Dlg.EnableDlgItem(IDC_NEXT, false);
    image = Grab();
    EXPECT_EQ(CountColour(image, QnlQtColor(kRed).rgb(), image.rect()), 0);
    EXPECT_GT(CountColour(image, QnlQtColor(QnlGetSysColor(COLOR_BTNSHADOW)).rgb(), image.rect()), 10);
    EXPECT_EQ(image.pixel(w - 6 - 8, m_Next.GetLayout().icon.y + 8) & 0xFFFFFF, IconColour(8) & 0xFFFFFF);
}

TEST_F(QtIconButton, HoverBoxIsDrawnOverTheDialogAndTakenAway)
{
    m_Next.m_HoverText = "Go on";
    m_Next.m_bHoverEnabled = 1;
    QWidget* window = QnlQtDialogPeer(m_Dlg)->Window();
    const QPoint local(10, 10);
    QMouseEvent enter(QEvent::MouseMove, local, m_pButton->mapToGlobal(local), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(m_pButton, &enter);
    ASSERT_TRUE(m_Next.m_bHoverShown);
    QWidget* box = QnlQtDialogPeer(m_Dlg)->TipBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    const QPoint atPointer = window->mapFromGlobal(m_pButton->mapToGlobal(local));
    EXPECT_EQ(box->geometry().topLeft(), atPointer);
    const QFontMetrics metrics(window->font());
    EXPECT_EQ(box->width(), metrics.horizontalAdvance("Go on") + 4);

    QImage image = window->grab().toImage();
    const QRect r = box->geometry();
    EXPECT_EQ(image.pixel(r.left(), r.center().y()) & 0xFFFFFF, 0u) << "black frame";
    EXPECT_EQ(image.pixel(r.left() + 1, r.top() + 1) & 0xFFFFFF, 0xFFFF00u) << "yellow fill";

    // The pointer leaves the button: the box goes and the dialog's pixels are back.
    const QPoint outside(m_pButton->width() + 5, 10);
    QMouseEvent leave(QEvent::MouseMove, outside, m_pButton->mapToGlobal(outside), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(m_pButton, &leave);
    EXPECT_FALSE(m_Next.m_bHoverShown);
    EXPECT_EQ(QnlQtDialogPeer(m_Dlg)->TipBox(), nullptr);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    QApplication::processEvents();
    image = window->grab().toImage();
    EXPECT_NE(image.pixel(r.left() + 1, r.top() + 1) & 0xFFFFFF, 0xFFFF00u);
}
