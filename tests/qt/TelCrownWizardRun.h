#pragma once
// The Telescopic Crown wizard driven in the real program as the technician drives it: the
// margin line accepted as "TelCrownPL", the pages walked with Next, the library tooth chosen in
// the "Tooth:" list with the mouse; and the anatomic road with all its defaults to the finished
// "Telescopic Crown".

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/dispatch/CQNLToolEntryPoints.h"
#include "app/document/CQNLDoc.h"
#include "app/document/CQNLDocCommandSupport.h"
#include "app/program/CQNLApp.h"
#include "casting/commands/crowns/CCastTelCrownWizardDlg.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "tests/casting/ArchTeeth.h"
#include "tests/casting/JawMargins.h"
#include "tests/qt/ProgramRun.h"
#include "tests/qt/WorkflowCommands.h"

inline void ClickNext(CCastTelCrownWizardDlg& wizard)
{
    QTest::mouseClick(ControlOf<QPushButton>(wizard, IDC_TCW_NEXT), Qt::LeftButton);
    QApplication::processEvents();
}

// Chooses the entry of the list with the mouse, as the user does: the list opened, the entry
// clicked (the arrow keys are the program's accelerators while the wizard has the focus).
inline void ChooseListEntry(QComboBox* list, int index)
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

// The wizard opened with the line as the accepted margin line.
inline CCastTelCrownWizardDlg* OpenWithMarginLine(CProgramRun& run, const CObjPtCloud& margin)
{
    CQNLDoc& doc = run.Doc();
    auto* line = new CObjPtCloud(margin);
    doc.AddObject(nullptr, line, 0);
    line->SetName("TelCrownPL");
    line->SetGroupName("Defined");
    // As the curve definition does when its line was accepted.
    CQNLToolRequest request{EQnlTool::kTelCrownWizard, "Telescopic Crown"};
    EXPECT_TRUE(CQNLToolEntryPoints::Get().Open(doc, request));
    QApplication::processEvents();
    return dynamic_cast<CCastTelCrownWizardDlg*>(QnlActiveElement());
}

// The wizard opened on the tooth of the chain with its gum line as the margin line.
inline CCastTelCrownWizardDlg* OpenOnTooth(CProgramRun& run, const JawTooth& tooth)
{
    return OpenWithMarginLine(run, GumLine(tooth));
}

// The scan laid into the program's document as its model.
inline void AddModel(CProgramRun& run, const JawTeeth& jaw)
{
    auto* model = new CObjTriMesh(jaw.model);
    run.Doc().AddObject(nullptr, model, 0);
    model->SetName("FixedModel");
    run.Doc().UpdateAllViews(0);
    QApplication::processEvents();
}

// Picks the tooth at the position in its quadrant (0 the central incisor, 5 the first molar) of
// the jaw in the "Tooth:" list: of the right and the left quadrant's the one whose placed
// mesio-distal axis runs closest along the arch (towards the next tooth of the chain).
inline void ChooseLibraryToothAt(CCastTelCrownWizardDlg& wizard, const JawTeeth& jaw, int which, int position)
{
    const JawTooth &t = jaw.chain[static_cast<size_t>(which)], &n = jaw.chain[static_cast<size_t>(which + 1)];
    float along[2] = {n.centre[0] - t.centre[0], n.centre[1] - t.centre[1]};
    const float l = std::hypot(along[0], along[1]);
    along[0] /= l, along[1] /= l;
    auto* list = ControlOf<QComboBox>(wizard, IDC_TCW_TOOTH);
    ASSERT_NE(list, nullptr);
    int best = -1;
    float bestFit = -1;
    for (const int index : {(jaw.upper ? 0 : 21) + position, (jaw.upper ? 7 : 14) + position}) {
        ChooseListEntry(list, index);
        ASSERT_NE(wizard.m_pLibraryCrown, nullptr) << "the program's archive holds the tooth";
        const float* axis = wizard.m_TelCrown.m_ToothFrame;
        const float fit = std::fabs(axis[0] * along[0] + axis[1] * along[1]);
        if (fit > bestFit)
            bestFit = fit, best = index;
    }
    ChooseListEntry(list, best);
}

// Tooth 6 (a molar) or 4 (a premolar) of the jaw, as ChooseLibraryToothAt.
inline void ChooseLibraryTooth(CCastTelCrownWizardDlg& wizard, const JawTeeth& jaw, int which, bool molar)
{
    ChooseLibraryToothAt(wizard, jaw, which, molar ? 5 : 3);
}

// ESC answered Yes to the abort question: the question asked, the wizard gone.
inline void AbortWithEscape(CCastTelCrownWizardDlg& wizard)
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

// The anatomic road with every default from the margin line to the finished crown: Next,
// Next, the library tooth of the jaw (ChooseLibraryTooth), Next to the freeforming, Next to
// the reduction, Next to the evaluation, Finish. Every message box fails the test. The crown
// is the document's newest "Telescopic Crown".
inline CObjTriMesh* BuildWizardCrown(CProgramRun& run, const JawTeeth& jaw, int which, bool molar, const CObjPtCloud& margin)
{
    CCastTelCrownWizardDlg* wizard = OpenWithMarginLine(run, margin);
    EXPECT_NE(wizard, nullptr);
    if (!wizard)
        return nullptr;
    const CMessageBoxesFail failures;
    for (const int page : {1, 2}) {
        ClickNext(*wizard);
        EXPECT_EQ(wizard->m_nPage, page);
    }
    ChooseLibraryTooth(*wizard, jaw, which, molar);
    for (const int page : {4, 5, 6}) {
        ClickNext(*wizard);
        EXPECT_EQ(wizard->m_nPage, page);
        if (wizard->m_nPage != page)
            return nullptr;
    }
    ClickNext(*wizard);
    EXPECT_EQ(QnlActiveElement(), nullptr) << "Finish closes the wizard";
    std::vector<CQNLObject*> crowns = QnlNamedObjects(run.Doc(), "Telescopic Crown", "CastConst");
    return crowns.empty() ? nullptr : dynamic_cast<CObjTriMesh*>(crowns.back());
}

// The fields with a slider, by page.
inline const std::vector<int>& SliderFields(int page)
{
    static const std::vector<int> inner = {IDC_CROWN_OCCLUSAL_LIMIT, IDC_CROWN_LATERAL_LIMIT},
                                  wall = {IDC_TCW_WALL_HEIGHT}, none;
    return page == 0 ? inner : page == 1 ? wall : none;
}

// Each field with a slider that the page shows, typed far past its range and left: the range
// message names a low end below the high end, and the field shows what it showed before.
inline void ExpectOpenRanges(CCastTelCrownWizardDlg& wizard)
{
    for (const int id : SliderFields(wizard.m_nPage)) {
        SCOPED_TRACE("field " + std::to_string(id));
        auto* field = ControlOf<QLineEdit>(wizard, id);
        ASSERT_NE(field, nullptr);
        if (!field->isVisible() || !field->isEnabled())
            continue;
        const QString shown = field->text();
        std::string told;
        TakeNextMessage(told);
        // Typed into and left for the next field (Tab), the wizard's window active.
        QWidget* window = field->window();
        window->activateWindow();
        QApplication::setActiveWindow(window);
        field->setFocus();
        QApplication::processEvents();
        field->selectAll();
        QTest::keyClicks(field, "1000000");
        QTest::keyClick(field, Qt::Key_Tab);
        QApplication::processEvents();
        for (int i = 0; i < 50 && told.empty(); ++i)
            QTest::qWait(20);
        double low = 0, high = 0;
        ASSERT_EQ(std::sscanf(told.c_str(), "Please enter a number between %lf and %lf.", &low, &high), 2) << told;
        EXPECT_LT(low, high) << told;
        EXPECT_EQ(field->text(), shown);
    }
}

// The first molar (the tooth before the first premolar along the chain from the back; the arch
// found by shape gives its molar) and the premolar next to it, with their places in a quadrant.
struct CWizardTooth {
    int which;
    int position;
    const char* name;
};

inline std::vector<CWizardTooth> MolarAndPremolar(const JawTeeth& jaw)
{
    const WizardTeeth teeth = MolarAndPremolarOf(jaw);
    return {{teeth.molar, 5, "molar"}, {teeth.premolar, 4, "premolar"}};
}

class CWizardScan {
public:
    // The scan's teeth (FindScanTeeth; with molarNeighbour FindScanMolarAndNeighbour, whose
    // premolar is the molar's mesial neighbour on the full arch too) and the program with them.
    // With firstStart the program keeps the settings of its first start ("Remember Dimensions"
    // on: the wizard's fields show the stored dimensions, the transitional spacing 0.03 mm);
    // otherwise it is switched off and the fields show the wizard's built-in values.
    bool Open(const char* file, std::string& reason, bool molarNeighbour = false, bool firstStart = false)
    {
        if (!(molarNeighbour ? FindScanMolarAndNeighbour(file, jaw, reason) : FindScanTeeth(file, jaw, reason)))
            return false;
        UseFreshSettings("qt-telcrown-defaults", 0);
        QnlProfile().WriteProfileString("Settings", "ArchivePath", TestTempDir("qt-telcrown-defaults-orders").string());
        run = std::make_unique<CProgramRun>();
        if (!run->started)
            return false;
        if (!firstStart)
            run->program->GetApp()->m_nStoreDimensions = 0;
        AddModel(*run, jaw);
        model = dynamic_cast<CObjTriMesh*>(run->Doc().m_Objects.FindByName("FixedModel", 0));
        return model != nullptr;
    }
    // The margin line round the tooth: its gum line, or that line moved out over the gum.
    CObjPtCloud Margin(int which, float outside)
    {
        const JawTooth& tooth = jaw.chain[static_cast<size_t>(which)];
        return outside > 0 ? MarginOutside(*model, tooth, outside) : GumLine(tooth);
    }
    JawTeeth jaw;
    std::unique_ptr<CProgramRun> run;
    CObjTriMesh* model = nullptr;
};


// The text typed into the dialog's field as the user types it and the field left with Tab, the
// dialog's window active.
inline void TypeAndTab(CQNLDialog& dialog, int id, const std::string& text)
{
    auto* field = ControlOf<QLineEdit>(dialog, id);
    ASSERT_NE(field, nullptr) << "edit " << id;
    QWidget* window = field->window();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    TypeInto(dialog, id, text.c_str());
    QTest::keyClick(field, Qt::Key_Tab);
    QApplication::processEvents();
}

// TypeAndTab, and the text of the message box that answers it, accepted (empty when none shows
// within two seconds).
inline std::string MessageOnLeaving(CQNLDialog& dialog, int id, const std::string& text)
{
    auto told = std::make_shared<std::string>();
    WhenModalShown([told](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        *told = box->text().toStdString();
        box->accept();
    });
    TypeAndTab(dialog, id, text);
    for (int i = 0; i < 100 && told->empty(); ++i)
        QTest::qWait(20);
    return *told;
}
