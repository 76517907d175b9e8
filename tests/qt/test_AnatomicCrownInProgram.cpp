// The Telescopic Crown wizard's anatomic road in the real program with the library archive the
// program ships (make_library's "SurfData.bin" beside it), on every labelled real jaw scan: a
// molar and a premolar, found by the scan's tooth labels, each with its gum line as the accepted
// margin line "TelCrownPL"; Next, Next, the library tooth of the jaw chosen in the "Tooth:" list
// (of the right and left quadrant's the one whose mesio-distal axis runs along the arch there),
// Next: an "Outer Crown" that passes the casting checks on the freeforming page and "Ready" in
// the status bar. The tooth dragged wholly below the margin line gives a message that names the
// step and says to move or scale the library tooth. ESC asks the abort question of the close
// box. A margin line that goes half round the neck and back along itself (it encloses nothing)
// is refused at the step that takes it when the wizard opens: the message names the step and
// says to draw the margin line again, Next stays disabled, the document gains nothing and the
// abort leaves the model alone.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>

#include <cmath>
#include <filesystem>

#include "app/dispatch/CQNLToolEntryPoints.h"
#include "app/document/CQNLDoc.h"
#include "app/document/CQNLDocCommandSupport.h"
#include "casting/archive/CCastIO.h"
#include "casting/commands/crowns/CCastTelCrownWizardDlg.h"
#include "casting/finishing/CCastMeshChecks.h"
#include "tests/casting/ArchTeeth.h"
#include "tests/qt/ProgramRun.h"
#include "tests/qt/TelCrownWizardRun.h"

namespace {

// ESC answered Yes to the abort question: the question asked, the wizard gone.
void AbortWithEscape(CCastTelCrownWizardDlg& wizard)
{
    std::string question;
    WhenModalShown([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        question = box->text().toStdString();
        box->button(QMessageBox::Yes)->click();
    });
    QTest::keyClick(QnlQtDialogPeer(wizard)->Window(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(question, "Do you really want to abort the construction?");
    ASSERT_EQ(QnlActiveElement(), nullptr) << "aborted";
}

} // namespace

class AnatomicCrownInProgram : public ::testing::TestWithParam<const char*> {};

TEST_P(AnatomicCrownInProgram, MolarAndPremolarGiveClosedCrownsAndAFailureNamesItsStep)
{
    if (!SharedDataAvailable())
        GTEST_SKIP() << "shared scan folder absent";
    JawTeeth jaw;
    std::string reason;
    ASSERT_TRUE(FindScanTeeth(GetParam(), jaw, reason)) << reason;
    UseFreshSettings("qt-anatomic-crown", 0);
    CProgramRun run;
    ASSERT_TRUE(run.started);
    ASSERT_TRUE(std::filesystem::exists(CCastIO::LibraryArchivePath())) << "the program's own library archive";
    CQNLDoc& doc = run.Doc();
    AddModel(run, jaw);

    for (const bool molar : {true, false}) {
        SCOPED_TRACE(molar ? "molar" : "premolar");
        const int which = molar ? jaw.molar : jaw.premolar;
        CCastTelCrownWizardDlg* wizard = OpenOnTooth(run, jaw.chain[static_cast<size_t>(which)]);
        ASSERT_NE(wizard, nullptr);
        ASSERT_TRUE(wizard->m_bZonesValid);
        {
            const CMessageBoxesFail failures;
            ClickNext(*wizard);
            ASSERT_EQ(wizard->m_nPage, 1);
            ClickNext(*wizard);
            ASSERT_EQ(wizard->m_nPage, 2);
            ASSERT_NO_FATAL_FAILURE(ChooseLibraryTooth(*wizard, jaw, which, molar));
            ClickNext(*wizard);
            ASSERT_EQ(wizard->m_nPage, 4) << "the anatomic crown is built";
            ASSERT_NE(wizard->m_pOuterCrown, nullptr);
            const CCastMeshCheckResult checks = CheckCastingMesh(wizard->m_pOuterCrown);
            EXPECT_TRUE(checks.Passes()) << "open " << checks.openEdges << ", non-manifold "
                                         << checks.multiNeighbourEdges << ", crossings " << checks.selfIntersections;
        }
        EXPECT_EQ(run.window->GetStatusText(0), "Ready");

        if (molar) {
            // Back on the tooth page, the tooth moved wholly below the margin line: the message
            // names the step and what to change, the status bar reads "Ready" again.
            QTest::mouseClick(ControlOf<QPushButton>(*wizard, IDC_TCW_BACK), Qt::LeftButton);
            QApplication::processEvents();
            ASSERT_EQ(wizard->m_nPage, 2);
            for (CQNLPt& p : wizard->m_pLibraryCrown->m_Points)
                p.z -= 30.0f;
            wizard->m_pLibraryCrown->CalcBoundingBox();
            wizard->InvalidateFrom(CCastTelCrownWizardDlg::kOuterLevel);
            std::string text, status;
            WhenModalShown([&](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                ASSERT_NE(box, nullptr);
                text = box->text().toStdString();
                status = run.window->GetStatusText(0);
                box->accept();
            });
            ClickNext(*wizard);
            EXPECT_EQ(wizard->m_nPage, 2);
            EXPECT_EQ(text.rfind("Error calculating anatomic crown!\nThe step \"", 0), 0u) << text;
            EXPECT_NE(text.find("Move or scale the library tooth"), std::string::npos) << text;
            EXPECT_EQ(status, "Ready") << "while the message shows";
            EXPECT_EQ(run.window->GetStatusText(0), "Ready");
        }

        // ESC asks as the close box does; Yes aborts the construction.
        ASSERT_NO_FATAL_FAILURE(AbortWithEscape(*wizard));
        EXPECT_EQ(doc.m_Objects.FindByName("Outer Crown"), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Scans, AnatomicCrownInProgram,
                         ::testing::Values("upper_gap_16k.ply", "upper_ios_100k.ply", "lower_full_16k.ply",
                                           "upper_16k_b.ply", "arch_12k.obj"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

// A margin line that goes half round the molar's neck and back along itself: the zone lines
// cannot be made from it. The wizard says so when it opens, naming the step and saying to draw
// the margin line again; the status bar reads "Ready"; Next stays disabled; nothing is added to
// the document, and the abort leaves the model alone.
TEST(AnatomicCrownInProgramMarginLine, ALineThatDoublesBackIsRefusedAtTheStepThatTakesIt)
{
    if (!SharedDataAvailable())
        GTEST_SKIP() << "shared scan folder absent";
    JawTeeth jaw;
    ASSERT_TRUE(FindJawTeeth("upper_gap_16k.ply", jaw)) << "a molar and a premolar on the scan";
    UseFreshSettings("qt-anatomic-crown", 0);
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CQNLDoc& doc = run.Doc();
    AddModel(run, jaw);
    CObjPtCloud line = GumLine(jaw.chain[static_cast<size_t>(jaw.molar)]);
    const size_t half = line.m_Points.size() / 2;
    line.m_Points.resize(half);
    for (size_t i = half; i-- > 0;)
        line.m_Points.push_back(line.m_Points[i]);
    line.CalcBoundingBox();

    int shown = 0;
    std::string refusal, status;
    auto answer = [&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        ++shown;
        refusal = box->text().toStdString();
        status = run.window->GetStatusText(0);
        box->accept();
    };
    // What the document holds once the line is accepted: the model and the line.
    const int held = doc.m_Objects.GetCount() + 1;
    WhenModalShown(answer);
    CCastTelCrownWizardDlg* wizard = OpenWithMarginLine(run, line);
    ASSERT_NE(wizard, nullptr);
    EXPECT_FALSE(wizard->m_bZonesValid);
    ASSERT_EQ(shown, 1) << "said when the wizard opens";
    EXPECT_EQ(refusal.rfind("Error generating areas!\nThe step \"", 0), 0u) << refusal;
    const std::string step = refusal.substr(refusal.find('"') + 1);
    EXPECT_NE(step.substr(0, step.find('"')).find("margin line"), std::string::npos) << "a step that takes the line";
    EXPECT_NE(refusal.find("Draw the margin line again"), std::string::npos) << refusal;
    EXPECT_EQ(status, "Ready") << "while the message shows";
    ClickNext(*wizard);
    EXPECT_FALSE(ControlOf<QPushButton>(*wizard, IDC_TCW_NEXT)->isEnabled()) << "the page cannot go on";
    EXPECT_EQ(wizard->m_nPage, 0);
    EXPECT_EQ(run.window->GetStatusText(0), "Ready");
    EXPECT_EQ(doc.m_Objects.GetCount(), held) << "nothing added by the refused pages";
    EXPECT_EQ(doc.m_Objects.FindByName("ZoneLine1"), nullptr);
    ASSERT_NO_FATAL_FAILURE(AbortWithEscape(*wizard));
    // The abort takes the wizard's margin line with it, as after any construction aborted.
    EXPECT_EQ(doc.m_Objects.GetCount(), held - 1) << "the model alone, as before the line was drawn";
    EXPECT_NE(doc.m_Objects.FindByName("FixedModel"), nullptr);
}
