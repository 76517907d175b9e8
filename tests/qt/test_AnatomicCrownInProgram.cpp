// The Telescopic Crown wizard's anatomic road in the real program with the library archive the
// program ships (make_library's "SurfData.bin" beside it), on every labelled real jaw scan: a
// molar and a premolar, found by the scan's tooth labels, each with its gum line as the accepted
// margin line "TelCrownPL"; Next, Next, the library tooth of the jaw chosen in the "Tooth:" list
// (of the right and left quadrant's the one whose mesio-distal axis runs along the arch there),
// Next: an "Outer Crown" that passes the casting checks on the freeforming page and "Ready" in
// the status bar. A margin line the road cannot use (a scan whose premolar is marked so; none of
// the shared scans' gum lines is one now) gives a message that names the step and says to draw
// the margin line again; the tooth dragged wholly below the margin line gives one that names the
// step and says to move or scale the library tooth. ESC asks the abort question of the close box.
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

namespace {

void ClickNext(CCastTelCrownWizardDlg& wizard)
{
    QTest::mouseClick(ControlOf<QPushButton>(wizard, IDC_TCW_NEXT), Qt::LeftButton);
    QApplication::processEvents();
}

// Chooses the entry of the list with the mouse, as the user does: the list opened, the entry
// clicked (the arrow keys are the program's accelerators while the wizard has the focus).
void ChooseEntry(QComboBox* list, int index)
{
    list->showPopup();
    QApplication::processEvents();
    QAbstractItemView* items = list->view();
    items->scrollTo(list->model()->index(index, 0));
    QApplication::processEvents();
    const QRect row = items->visualRect(list->model()->index(index, 0));
    QTest::mouseClick(items->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    QApplication::processEvents();
}

// The wizard opened on the tooth of the chain with its gum line as the margin line.
CCastTelCrownWizardDlg* OpenOnTooth(CProgramRun& run, const JawTooth& tooth)
{
    CQNLDoc& doc = run.Doc();
    auto* line = new CObjPtCloud;
    CObjTriMesh region(tooth.crown);
    EXPECT_EQ(CQNLMeshFunc().GetLongestBorder(&region, line), 0);
    line->CalcBoundingBox();
    doc.AddObject(nullptr, line, 0);
    line->SetName("TelCrownPL");
    line->SetGroupName("Defined");
    // As the curve definition does when its line was accepted.
    CQNLToolRequest request{EQnlTool::kTelCrownWizard, "Telescopic Crown"};
    EXPECT_TRUE(CQNLToolEntryPoints::Get().Open(doc, request));
    QApplication::processEvents();
    return dynamic_cast<CCastTelCrownWizardDlg*>(QnlActiveElement());
}

// Picks tooth 4 or 6 of the jaw in the "Tooth:" list: of the right and the left quadrant's the
// one whose placed mesio-distal axis runs closest along the arch (towards the next tooth).
void ChooseLibraryTooth(CCastTelCrownWizardDlg& wizard, const JawTeeth& jaw, int which, bool molar)
{
    const JawTooth &t = jaw.chain[static_cast<size_t>(which)], &n = jaw.chain[static_cast<size_t>(which + 1)];
    float along[2] = {n.centre[0] - t.centre[0], n.centre[1] - t.centre[1]};
    const float l = std::hypot(along[0], along[1]);
    along[0] /= l, along[1] /= l;
    const int tooth = molar ? 5 : 3;
    auto* list = ControlOf<QComboBox>(wizard, IDC_TCW_TOOTH);
    ASSERT_NE(list, nullptr);
    int best = -1;
    float bestFit = -1;
    for (const int index : {(jaw.upper ? 0 : 21) + tooth, (jaw.upper ? 7 : 14) + tooth}) {
        ChooseEntry(list, index);
        ASSERT_NE(wizard.m_pLibraryCrown, nullptr) << "the program's archive holds the tooth";
        const float* axis = wizard.m_TelCrown.m_ToothFrame;
        const float fit = std::fabs(axis[0] * along[0] + axis[1] * along[1]);
        if (fit > bestFit)
            bestFit = fit, best = index;
    }
    ChooseEntry(list, best);
}

} // namespace

// The scan and whether its premolar's crown is built (else its margin line is refused).
struct AnatomicScan {
    const char* file;
    bool premolar;
};

class AnatomicCrownInProgram : public ::testing::TestWithParam<AnatomicScan> {};

TEST_P(AnatomicCrownInProgram, MolarAndPremolarGiveClosedCrownsAndAFailureNamesItsStep)
{
    if (!SharedDataAvailable())
        GTEST_SKIP() << "shared scan folder absent";
    JawTeeth jaw;
    // A full arch without labels (the OBJ) gives its teeth by shape.
    std::string reason;
    if (std::string(GetParam().file).ends_with(".obj")) {
        ASSERT_TRUE(FindArchTeeth(GetParam().file, jaw, reason)) << reason;
    } else {
        ASSERT_TRUE(FindJawTeeth(GetParam().file, jaw)) << "a molar and a premolar on the scan";
    }
    UseFreshSettings("qt-anatomic-crown", 0);
    CProgramRun run;
    ASSERT_TRUE(run.started);
    ASSERT_TRUE(std::filesystem::exists(CCastIO::LibraryArchivePath())) << "the program's own library archive";
    CQNLDoc& doc = run.Doc();
    auto* model = new CObjTriMesh(jaw.model);
    doc.AddObject(nullptr, model, 0);
    model->SetName("FixedModel");
    doc.UpdateAllViews(0);
    QApplication::processEvents();

    for (const bool molar : {true, false}) {
        SCOPED_TRACE(molar ? "molar" : "premolar");
        const int which = molar ? jaw.molar : jaw.premolar;
        CCastTelCrownWizardDlg* wizard = OpenOnTooth(run, jaw.chain[static_cast<size_t>(which)]);
        ASSERT_NE(wizard, nullptr);
        ASSERT_TRUE(wizard->m_bZonesValid);
        const bool builds = molar || GetParam().premolar;
        std::string refusal;
        {
            const CMessageBoxesFail failures;
            ClickNext(*wizard);
            ASSERT_EQ(wizard->m_nPage, 1);
            ClickNext(*wizard);
            ASSERT_EQ(wizard->m_nPage, 2);
            ASSERT_NO_FATAL_FAILURE(ChooseLibraryTooth(*wizard, jaw, which, molar));
        }
        if (builds) {
            const CMessageBoxesFail failures;
            ClickNext(*wizard);
            ASSERT_EQ(wizard->m_nPage, 4) << "the anatomic crown is built";
            ASSERT_NE(wizard->m_pOuterCrown, nullptr);
            const CCastMeshCheckResult checks = CheckCastingMesh(wizard->m_pOuterCrown);
            EXPECT_TRUE(checks.Passes()) << "open " << checks.openEdges << ", non-manifold "
                                         << checks.multiNeighbourEdges << ", crossings " << checks.selfIntersections;
        } else {
            // A margin line the road cannot use: the message names the step and the line.
            WhenModalShown([&](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                ASSERT_NE(box, nullptr);
                refusal = box->text().toStdString();
                box->accept();
            });
            ClickNext(*wizard);
            EXPECT_EQ(wizard->m_nPage, 2);
            EXPECT_EQ(refusal.rfind("Error calculating anatomic crown!\nThe step \"extending the minimum wall below its border\"", 0),
                      0u)
                << refusal;
            EXPECT_NE(refusal.find("Draw the margin line again"), std::string::npos) << refusal;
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
        std::string question;
        WhenModalShown([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            question = box->text().toStdString();
            box->button(QMessageBox::Yes)->click();
        });
        QTest::keyClick(QnlQtDialogPeer(*wizard)->Window(), Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_EQ(question, "Do you really want to abort the construction?");
        ASSERT_EQ(QnlActiveElement(), nullptr) << "aborted";
        EXPECT_EQ(doc.m_Objects.FindByName("Outer Crown"), nullptr);
    }
}

// upper_16k_b's premolar: its gum line folds under itself round a papilla, so that the border of
// its minimum wall overhangs the wall below it.
INSTANTIATE_TEST_SUITE_P(Scans, AnatomicCrownInProgram,
                         ::testing::Values(AnatomicScan{"upper_gap_16k.ply", true}, AnatomicScan{"upper_ios_100k.ply", true},
                                           AnatomicScan{"lower_full_16k.ply", true}, AnatomicScan{"upper_16k_b.ply", true},
                                           AnatomicScan{"arch_12k.obj", true}),
                         [](const ::testing::TestParamInfo<AnatomicScan>& info) {
                             std::string name = info.param.file;
                             return name.substr(0, name.find('.'));
                         });
