// The tool bars of the running program show pictures, never text: every button is drawn from
// its command's picture (checked on a screenshot of the main window, enabled and greyed buttons
// alike), the picture scripts all paint, and each button's text stays its tip and status prompt.
#include <gtest/gtest.h>

#include <QImage>
#include <QToolBar>
#include <QToolButton>

#include <cstdlib>

#include "platform/CQNLFrameTemplate.h"
#include "platform/QnlToolBarPictures.h"
#include "platform/qt/QtToolBarPictures.h"
#include "tests/qt/ProgramRun.h"

namespace {

// The share of the picture's opaque pixels that the screenshot shows at the offset, each
// channel within the tolerance.
double PictureShown(const QImage& shot, const QImage& picture, QPoint at)
{
    int opaque = 0, same = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor want = picture.pixelColor(x, y);
            if (want.alpha() < 250 || !shot.rect().contains(at + QPoint(x, y)))
                continue;
            ++opaque;
            const QColor got = shot.pixelColor(at + QPoint(x, y));
            same += std::abs(got.red() - want.red()) < 24 && std::abs(got.green() - want.green()) < 24 &&
                    std::abs(got.blue() - want.blue()) < 24;
        }
    return opaque ? static_cast<double>(same) / opaque : 0.0;
}

} // namespace

TEST(ToolBarPicturesInProgram, EveryButtonIsDrawnAsItsPicture)
{
    UseFreshSettings("toolbar-pictures");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    run.window->resize(1600, 900);
    run.window->UpdateToolBarButtons();
    QApplication::processEvents();
    const QImage shot = run.window->grab().toImage();
    shot.save(QString::fromStdString((TestTempDir("toolbar-pictures") / "main_window.png").string()));
    int checked = 0;
    for (QToolBar* bar : run.window->findChildren<QToolBar*>())
        for (QAction* action : bar->actions()) {
            if (action->isSeparator())
                continue;
            const unsigned id = action->data().toUInt();
            SCOPED_TRACE(action->toolTip().toStdString());
            const char* script = QnlToolBarPicture(id);
            ASSERT_NE(script, nullptr);
            // The script paints without a fault, and the icon is that painting.
            QImage painted(32, 32, QImage::Format_ARGB32_Premultiplied);
            painted.fill(Qt::transparent);
            {
                QPainter painter(&painted);
                painter.setRenderHint(QPainter::Antialiasing);
                std::string error;
                EXPECT_TRUE(QnlPaintPicture(painter, script, &error)) << error;
            }
            EXPECT_EQ(action->icon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), painted);
            // The command's tip; a disabled command may add why on the next line.
            const std::string tip = action->toolTip().toStdString();
            EXPECT_EQ(tip.substr(0, tip.find('\n')), QnlCommandTip(id));
            EXPECT_TRUE(tip.find('\n') == std::string::npos || !action->isEnabled()) << tip;
            if (id == 33712) // greyed without a model, it says why
                EXPECT_EQ(tip, "Automated Construction\nAutomated Construction needs the model \"FixedModel\" "
                               "(Finalize Model makes it).");
            EXPECT_EQ(action->statusTip(), action->toolTip());
            auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly) << "no text beside or instead of the picture";
            if (!button->isVisible())
                continue; // in the bar's overflow
            // On the screenshot the button shows its picture (greyed when disabled), centred.
            const QImage shown =
                action->icon().pixmap(32, 32, action->isEnabled() ? QIcon::Normal : QIcon::Disabled).toImage();
            const QRect r(button->mapTo(run.window.get(), QPoint(0, 0)), button->size());
            const QPoint at = r.center() - QPoint(15, 15);
            double best = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    best = std::max(best, PictureShown(shot, shown, at + QPoint(dx, dy)));
            EXPECT_GT(best, 0.9) << "the button is drawn as its picture";
            ++checked;
        }
    EXPECT_GT(checked, 60) << "the buttons were on the screenshot";
}
