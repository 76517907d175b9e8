#pragma once
// The Telescopic Crown wizard driven in the real program as the technician drives it: the
// margin line accepted as "TelCrownPL", the pages walked with Next, the library tooth chosen in
// the "Tooth:" list with the mouse; and the anatomic road with all its defaults to the finished
// "Telescopic Crown".

#include <QAbstractItemView>
#include <QComboBox>
#include <QPushButton>

#include <cmath>

#include "app/dispatch/CQNLToolEntryPoints.h"
#include "app/document/CQNLDoc.h"
#include "app/document/CQNLDocCommandSupport.h"
#include "casting/commands/crowns/CCastTelCrownWizardDlg.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "tests/casting/JawTeeth.h"
#include "tests/qt/ProgramRun.h"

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

// The gum line of the tooth: the border of its crown region.
inline CObjPtCloud GumLine(const JawTooth& tooth)
{
    CObjPtCloud line;
    CObjTriMesh region(tooth.crown);
    EXPECT_EQ(CQNLMeshFunc().GetLongestBorder(&region, &line), 0);
    line.CalcBoundingBox();
    return line;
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

// Picks tooth 4 or 6 of the jaw in the "Tooth:" list: of the right and the left quadrant's the
// one whose placed mesio-distal axis runs closest along the arch (towards the next tooth).
inline void ChooseLibraryTooth(CCastTelCrownWizardDlg& wizard, const JawTeeth& jaw, int which, bool molar)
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
        ChooseListEntry(list, index);
        ASSERT_NE(wizard.m_pLibraryCrown, nullptr) << "the program's archive holds the tooth";
        const float* axis = wizard.m_TelCrown.m_ToothFrame;
        const float fit = std::fabs(axis[0] * along[0] + axis[1] * along[1]);
        if (fit > bestFit)
            bestFit = fit, best = index;
    }
    ChooseListEntry(list, best);
}


// The gum line moved the distance outwards in the plan (away from the tooth's middle, across
// the line) and laid onto the model at its nearest surface: a margin line drawn wider.
inline CObjPtCloud MarginOutside(CObjTriMesh& model, const JawTooth& tooth, float distance)
{
    CObjPtCloud line = GumLine(tooth);
    if (distance <= 0)
        return line;
    model.UpdateMeshGrid(model.GetAverageEdgeLength());
    const int n = line.GetNumPoints();
    CObjPtCloud moved;
    for (int i = 0; i < n; ++i) {
        const CQNLPt &a = line.m_Points[static_cast<size_t>((i + n - 1) % n)], &b = line.m_Points[static_cast<size_t>((i + 1) % n)];
        CQNLPt p = line.m_Points[static_cast<size_t>(i)];
        float across[2] = {b.y - a.y, a.x - b.x};
        const float l = std::hypot(across[0], across[1]);
        if (!(l > 0))
            continue;
        if (across[0] * (p.x - tooth.centre[0]) + across[1] * (p.y - tooth.centre[1]) < 0)
            across[0] = -across[0], across[1] = -across[1];
        const float at[3] = {p.x + distance * across[0] / l, p.y + distance * across[1] / l, p.z};
        float s = 0, t = 0, d = 0;
        int code = 0;
        const CQNLMeshTri* tri = model.GetMeshGrid()->FindClosestTriangle(at, 3.0f, s, t, d, code, 0);
        if (!tri)
            continue;
        const CQNLPt q = model.PointAt(*tri, s, t);
        p.x = q.x, p.y = q.y, p.z = q.z;
        moved.AddPoint(p);
    }
    moved.CalcBoundingBox();
    return moved;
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
