#pragma once
// What the program tests of Library Tooth do with a placed tooth, as the user does it: OK
// pressed on a tooth that lies inside the model (refused with the words of a buried tooth, the
// tool stays), the tooth raised along its Z axis seen from the front until its bottom lies 1 mm
// below the pick, and OK that finishes it without a message as one closed element.
#include <QAbstractButton>
#include <QMessageBox>

#include <array>
#include <string>
#include <vector>

#include "analysis/parts/QnlCastingParts.h"
#include "app/program/CQNLApp.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"

#include "casting/commands/crowns/CCastLibToothDlg.h"
#include "casting/finishing/CCastMeshChecks.h"
#include "tests/casting/CastingMeshes.h"
#include "tests/qt/ProgramRun.h"

inline void PressControl(CQNLDialog& dlg, int id)
{
    auto* button = ControlOf<QAbstractButton>(dlg, id);
    ASSERT_NE(button, nullptr) << id;
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
}

inline void ViewFromSide(CProgramRun& run, CQNLView& view, const char* side)
{
    ASSERT_TRUE(run.ClickToolButton(side)) << side;
    view.Redraw();
    QApplication::processEvents();
}

inline int ColourDistance(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// The pane's view drawn with the document, and the part tools' dimensions not stored, align
// factor 0.5 (the tooth follows half the mouse's movement).
inline void PreparePartTools(CProgramRun& run, CQtViewPane* pane, CQNLView*& view)
{
    view = dynamic_cast<CQNLView*>(pane->Client());
    ASSERT_NE(view, nullptr);
    run.Doc().UpdateAllViews(0);
    CQNLApp* app = run.program->GetApp();
    app->m_nStoreDimensions = 0;
    app->m_fAlignFactor = 0.5f;
}

// Library Tooth opened by its tool-bar button, the list's tooth chosen and placed by SHIFT +
// click at the pixel: the program's own tooth (read from its archive) is the preview element.
inline void PlaceToothByPick(CProgramRun& run, CQtViewPane* pane, int item, QPoint at, CCastLibToothDlg*& tooth)
{
    ASSERT_TRUE(run.ClickToolButton("Library Tooth"));
    QApplication::processEvents();
    tooth = dynamic_cast<CCastLibToothDlg*>(QnlActiveElement());
    ASSERT_NE(tooth, nullptr);
    ASSERT_TRUE(tooth->UserSelect(IDC_PART_ITEM, item));
    ShiftClick(pane, at);
    QApplication::processEvents();
    ASSERT_NE(tooth->m_pElement, nullptr) << "the pick placed the tooth";
    ASSERT_GT(tooth->m_pElement->GetNumTriangles(), 1000) << "the program's own tooth was read";
}

// OK on a tooth inside the model: the message names it (inside the model, or past the scan's
// edge) and says to move it out; the tool stays with the tooth as it was.
inline void ExpectOkRefusesBuriedTooth(CCastLibToothDlg& tooth)
{
    std::string told;
    WhenModalShown([&told](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        told = box->text().toStdString();
        box->accept();
    });
    PressControl(tooth, IDOK);
    for (int i = 0; i < 50 && told.empty(); ++i)
        QTest::qWait(20);
    EXPECT_NE(told.find(tooth.m_bPastBorder ? "past the edge of the scanned model" : "inside the model"),
              std::string::npos)
        << told;
    EXPECT_NE(told.find("Move it out"), std::string::npos) << told;
    ASSERT_EQ(QnlActiveElement(), &tooth) << "OK finished a tooth that lay inside the model";
    EXPECT_EQ(tooth.m_pElement->GetGroupName(), "CastConstIP");
}

// "Z" and a right drag seen from the front raise the tooth until its bottom is 1 mm below the
// pick (top): the hint is the placed one again; OK finishes one closed element without a
// message and closes the tool.
inline void RaiseAndFinish(CProgramRun& run, CQNLView& view, CQtViewPane* pane, CCastLibToothDlg& tooth,
                           const std::array<float, 3>& top)
{
    CObjTriMesh* element = tooth.m_pElement;
    float b[6];
    element->GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    PressControl(tooth, IDC_PART_AXIS_Z);
    ASSERT_NO_FATAL_FAILURE(ViewFromSide(run, view, "Front"));
    // The tooth follows half the drag (align factor 0.5) counted from its first move, so 9
    // steps cover 2 * rise * 9 / 8.
    const float rise = top[2] - 1.0f - b[4];
    const float span = 2.0f * rise * 9.0f / 8.0f;
    const float from[3] = {top[0], top[1], top[2] - 10.0f}, to[3] = {top[0], top[1], top[2] - 10.0f + span};
    DragInPane(pane, PixelOf(view, from), PixelOf(view, to), Qt::RightButton, Qt::NoModifier, 9);
    element->GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    EXPECT_NEAR(b[4], top[2] - 1.0f, 0.3f);
    EXPECT_FALSE(tooth.m_bBuried);
    EXPECT_EQ(run.window->GetStatusText(1).find("inside the model"), std::string::npos);
    {
        const CMessageBoxesFail noMessage;
        PressControl(tooth, IDOK);
    }
    EXPECT_EQ(QnlActiveElement(), nullptr) << "OK closed the tool";
    ASSERT_EQ(run.Doc().m_Objects.FindById(element->GetId()), element);
    EXPECT_EQ(element->GetGroupName(), "CastConst");
    const CCastMeshCheckResult checks = CheckCastingMesh(element);
    EXPECT_TRUE(checks.Passes()) << "open " << checks.openEdges << ", intersections " << checks.selfIntersections;
    EXPECT_EQ(PieceCount(*element), 1u) << "one closed element";
}

// Two finished teeth as one casting: two pieces, each named ("Library Tooth 1", "Library Tooth
// 2") in the message that tells the user of a casting of several pieces.
inline void ExpectTwoNamedPieces(const std::vector<CObjTriMesh*>& finished)
{
    ASSERT_EQ(finished.size(), 2u);
    CObjTriMesh casting;
    CQNLMeshFunc().MergeMeshes({finished[0], finished[1]}, &casting);
    const std::vector<CQNLCastingPart> parts =
        QnlCastingParts(casting, {{finished[0]->GetName(), finished[0]}, {finished[1]->GetName(), finished[1]}});
    ASSERT_EQ(parts.size(), 2u);
    const std::string message = QnlSeparatePartsMessage(parts, "Export the casting anyway?");
    EXPECT_NE(message.find("Library Tooth 1"), std::string::npos) << message;
    EXPECT_NE(message.find("Library Tooth 2"), std::string::npos) << message;
}
