// The parts message of a casting in more than one piece shows each piece in the colour it names
// (blue, red, ...) in the view while the message is open, also with View > Ignore Colors on: a
// casting of two balls apart, Export Casting, the view read while the message asks.
#include <gtest/gtest.h>

#include <QMessageBox>

#include <string>

#include "app/document/CQNLDoc.h"
#include "app/program/CQNLApp.h"
#include "tests/casting/CastingMeshes.h"
#include "tests/qt/ProgramRun.h"

namespace {

// The pixels of the pane whose colour leans clearly to blue, and those leaning to red.
void CountBlueAndRed(CQtViewPane* pane, int& blue, int& red)
{
    const QImage image = pane->grabFramebuffer();
    blue = red = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            blue += c.blue() > c.red() + 60 && c.blue() > c.green() + 30;
            red += c.red() > c.green() + 60 && c.red() > c.blue() + 60;
        }
}

} // namespace

TEST(PartsColoursInProgram, ThePiecesShowTheirColoursAlsoWithIgnoreColorsOn)
{
    UseFreshOrderArchive("qt-parts-colours");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CQNLDoc& doc = run.Doc();
    auto* casting = new CObjTriMesh;
    MakeBall(*casting, 3, 4.0f, -8.0f);
    CObjTriMesh second;
    MakeBall(second, 3, 4.0f, 8.0f);
    casting->Append(&second);
    casting->CalcNormals();
    casting->CalcBoundingBox();
    doc.AddObject(nullptr, casting, 0);
    casting->SetName("FinalConstruction");
    casting->SetGroupName("CastConst");
    doc.UpdateAllViews(0);
    QApplication::processEvents();
    CQtViewPane* pane = run.window->Pane(kLeftPane);

    for (const bool ignoreColors : {false, true}) {
        SCOPED_TRACE(ignoreColors ? "Ignore Colors on" : "Ignore Colors off");
        if (ignoreColors) {
            ASSERT_TRUE(run.Choose("Ignore Colors", "&View"));
            ASSERT_EQ(run.program->GetApp()->m_bIgnoreColors, 1);
        }
        int blue = 0, red = 0;
        bool asked = false;
        WhenModalShown([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            EXPECT_TRUE(box->text().startsWith("The casting is 2 separate parts:")) << box->text().toStdString();
            QApplication::processEvents();
            CountBlueAndRed(pane, blue, red);
            asked = true;
            QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
        });
        ASSERT_TRUE(run.Choose("Export Casting"));
        QApplication::processEvents();
        ASSERT_TRUE(asked) << "the parts are named before anything is written";
        EXPECT_GT(blue, 200) << "part 1 is drawn blue";
        EXPECT_GT(red, 200) << "part 2 is drawn red";
        EXPECT_EQ(run.program->GetApp()->m_bIgnoreColors, ignoreColors ? 1 : 0) << "the switch is back as it was";
    }
}
