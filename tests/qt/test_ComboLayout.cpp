// Dialog layout: a combo box is one line high on screen, whatever height its template gives the
// open list, so it never lies over the controls below it. Every dialog of the program that has
// a combo box is built with the Qt back end and its control rectangles are compared; the four
// construction dialogs are saved as screenshots beside the test's files.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>

#include <string>

#include "platform/CQNLDialog.h"
#include "platform/CQNLDialogTemplate.h"
#include "platform/qt/CQtDialogPeer.h"
#include "tests/support/TestSupport.h"

TEST(ComboLayout, NoComboBoxLiesOverAnotherControl)
{
    int combos = 0;
    for (const CQNLDialogTemplate* t : QnlProgramDialogTemplates()) {
        bool hasCombo = false;
        for (const CQNLControlTemplate& c : t->controls)
            hasCombo = hasCombo || c.kind == CQNLControlKind::kComboBox || c.kind == CQNLControlKind::kDropList;
        // The telescopic crown wizard (546) stacks its pages in one place and shows one at a
        // time: its own test looks at each page.
        if (!hasCombo || t->id == 546)
            continue;
        SCOPED_TRACE("dialog " + std::to_string(t->id) + " \"" + t->caption + "\"");
        CQNLDialog dlg(*t);
        ASSERT_TRUE(dlg.Create());
        CQtDialogPeer* peer = QnlQtDialogPeer(dlg);
        ASSERT_NE(peer, nullptr);
        QDialog* window = peer->Window();
        window->show();
        QApplication::processEvents();
        for (int construction : {497, 499, 112, 498})
            if (t->id == construction)
                window->grab().save(QString::fromStdString(
                    (TestTempDir("combo-layout") / ("dialog_" + std::to_string(t->id) + ".png")).string()));
        const QList<QWidget*> controls = window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (QWidget* combo : controls) {
            if (!qobject_cast<QComboBox*>(combo) || !combo->isVisible())
                continue;
            ++combos;
            EXPECT_LE(combo->height(), combo->sizeHint().height()) << "one line high";
            for (QWidget* other : controls) {
                if (other == combo || !other->isVisible() || qobject_cast<QGroupBox*>(other))
                    continue;
                const QRect a = combo->geometry(), b = other->geometry();
                EXPECT_FALSE(a.intersects(b)) << "combo at (" << a.x() << ", " << a.y() << ", " << a.width() << " x "
                                              << a.height() << ") over a " << other->metaObject()->className()
                                              << " at (" << b.x() << ", " << b.y() << ", " << b.width() << " x "
                                              << b.height() << ")";
            }
        }
        dlg.DestroyWindow();
    }
    EXPECT_GE(combos, 10) << "the program's combo boxes were looked at";
}
