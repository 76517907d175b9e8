// A library tooth picked on a real tooth of an upper scan that stands teeth up (as after the
// insertion direction): "FixedModel" is upper_gap_16k turned base down, seen from above; its
// central incisor and a molar are found by their label colours, and the arch is turned to face
// the front as the library's teeth do. The first placement puts the program's own library tooth
// below the pick: inside the molar, and through the incisor past the open edge of the scan below
// it. The status bar says to move it out, the view shows it over the model, and OK refuses it
// with the same words. Raised along its
// Z axis until it sits 1 mm deep on the pick, OK finishes one closed element that the view shows
// and that the parts of the casting list, each tooth a piece of its own.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>

#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "analysis/parts/QnlCastingParts.h"
#include "app/program/CQNLApp.h"
#include "casting/commands/crowns/CCastLibToothDlg.h"
#include "casting/finishing/CCastMeshChecks.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "tests/casting/CastingMeshes.h"
#include "tests/qt/ProgramRun.h"
#include "tests/support/BaseDownScan.h"

namespace {

// One tooth of the scan by its label colour: its vertices and their middle in the plan.
struct CLabelledTooth {
    std::vector<int> vertices;
    double x = 0, y = 0;
};

// The teeth of the scan (every label colour but the gum's white), each with its middle.
std::vector<CLabelledTooth> LabelledTeeth(const CObjTriMesh& model)
{
    std::map<int, CLabelledTooth> byColour;
    for (int i = 0; i < model.GetNumPoints(); ++i) {
        const CQNLPt& p = model.m_Points[static_cast<size_t>(i)];
        if (p.colour == 0xFFFFFF)
            continue;
        CLabelledTooth& t = byColour[p.colour];
        t.vertices.push_back(i);
        t.x += p.x, t.y += p.y;
    }
    std::vector<CLabelledTooth> teeth;
    for (auto& [colour, t] : byColour)
        if (t.vertices.size() > 100) {
            t.x /= static_cast<double>(t.vertices.size()), t.y /= static_cast<double>(t.vertices.size());
            teeth.push_back(t);
        }
    return teeth;
}

// The molar and the central incisor of the arch, as the plan of its teeth shows them: the two
// teeth farthest apart end the arch (molars), the tooth farthest from the line between them is
// at its front (a central incisor).
bool MolarAndIncisor(const std::vector<CLabelledTooth>& teeth, const CLabelledTooth*& molar,
                     const CLabelledTooth*& incisor)
{
    if (teeth.size() < 3)
        return false;
    double widest = -1;
    const CLabelledTooth *a = nullptr, *b = nullptr;
    for (const CLabelledTooth& s : teeth)
        for (const CLabelledTooth& t : teeth) {
            const double d = std::hypot(s.x - t.x, s.y - t.y);
            if (d > widest)
                widest = d, a = &s, b = &t;
        }
    molar = a->vertices.size() >= b->vertices.size() ? a : b;
    double front = -1;
    for (const CLabelledTooth& t : teeth) {
        const double d = std::fabs((b->x - a->x) * (a->y - t.y) - (a->x - t.x) * (b->y - a->y)) / widest;
        if (d > front)
            front = d, incisor = &t;
    }
    return true;
}

// Turns the model about z so that the arch's front (from the middle of the arch's ends to the
// front tooth) points along -y.
void TurnFrontTo(CObjTriMesh& model, const std::vector<CLabelledTooth>& teeth, const CLabelledTooth& front)
{
    double mx = 0, my = 0;
    for (const CLabelledTooth& t : teeth)
        mx += t.x / static_cast<double>(teeth.size()), my += t.y / static_cast<double>(teeth.size());
    const double angle = std::atan2(front.y - my, front.x - mx);
    // Rotating by -pi/2 - angle brings that direction onto -y.
    const double turn = -M_PI / 2 - angle, c = std::cos(turn), s = std::sin(turn);
    for (CQNLPt& p : model.m_Points) {
        const double x = p.x, y = p.y;
        p.x = static_cast<float>(c * x - s * y);
        p.y = static_cast<float>(s * x + c * y);
    }
    model.DropDerivedData();
    model.CalcBoundingBox();
    model.CalcNormals();
    model.InvalidateDisplayList();
}

// The top of the tooth over its middle: the vertex of the tooth nearest its middle in the plan.
std::array<float, 3> TopOf(const CObjTriMesh& model, const CLabelledTooth& tooth)
{
    const CQNLPt* best = nullptr;
    double bestD = 1e30;
    for (int v : tooth.vertices) {
        const CQNLPt& p = model.m_Points[static_cast<size_t>(v)];
        const double d = std::hypot(p.x - tooth.x, p.y - tooth.y);
        if (d < bestD)
            bestD = d, best = &p;
    }
    return {best->x, best->y, best->z};
}

void Press(CQNLDialog& dlg, int id)
{
    auto* button = ControlOf<QAbstractButton>(dlg, id);
    ASSERT_NE(button, nullptr) << id;
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
}

void ViewFrom(CProgramRun& run, CQNLView& view, const char* side)
{
    ASSERT_TRUE(run.ClickToolButton(side)) << side;
    view.Redraw();
    QApplication::processEvents();
}

// The colour of the pane at the device pixel.
QColor PixelAt(CQtViewPane* pane, QPoint p)
{
    return pane->grabFramebuffer().pixelColor(p);
}

int ColourDistance(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

} // namespace

TEST(LibraryToothInsideInProgram, ToothBelowThePickIsShownRefusedUntilMovedOutThenFinished)
{
    const std::string upper = SharedDataPath("dental/upper_gap_16k.ply");
    if (!std::filesystem::exists(upper))
        GTEST_SKIP() << "shared data absent";
    UseFreshSettings("qt-library-tooth-inside", 0);
    QnlProfile().WriteProfileString("Settings", "ArchivePath", TestTempDir("qt-library-tooth-inside-orders").string());
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CObjTriMesh* model = OpenScanMesh(run, upper, "upper_gap_16k");
    ASSERT_NE(model, nullptr);
    model->SetName("FixedModel");
    PutIntoOcclusion(*model, nullptr, 0.5f);
    ASSERT_TRUE(TurnBaseDown(*model));
    model->InvalidateDisplayList();
    CQtViewPane* pane = run.window->Pane(kLeftPane);
    auto* view = dynamic_cast<CQNLView*>(pane->Client());
    ASSERT_NE(view, nullptr);
    run.Doc().UpdateAllViews(0);
    CQNLApp* app = run.program->GetApp();
    app->m_nStoreDimensions = 0;
    app->m_fAlignFactor = 0.5f;

    // The arch turned about z so that its front faces the viewer of the front view (-y), as the
    // library's teeth are made: their width across the arch along x.
    std::vector<CLabelledTooth> teeth = LabelledTeeth(*model);
    const CLabelledTooth *molar = nullptr, *incisor = nullptr;
    ASSERT_TRUE(MolarAndIncisor(teeth, molar, incisor)) << teeth.size() << " teeth";
    TurnFrontTo(*model, teeth, *incisor);
    teeth = LabelledTeeth(*model);
    ASSERT_TRUE(MolarAndIncisor(teeth, molar, incisor));
    const struct {
        const char* name;
        const CLabelledTooth* tooth;
        int item;
    } cases[] = {{"central incisor, tooth 11", incisor, 0}, {"molar, tooth 16", molar, 5}};
    std::vector<CObjTriMesh*> finished;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::array<float, 3> top = TopOf(*model, *c.tooth);
        ASSERT_NO_FATAL_FAILURE(ViewFrom(run, *view, "Top"));
        const QPoint at = PixelOf(*view, top.data());
        const QColor before = PixelAt(pane, at);

        ASSERT_TRUE(run.ClickToolButton("Library Tooth"));
        QApplication::processEvents();
        auto* tooth = dynamic_cast<CCastLibToothDlg*>(QnlActiveElement());
        ASSERT_NE(tooth, nullptr);
        ASSERT_TRUE(tooth->UserSelect(IDC_PART_ITEM, c.item));
        ShiftClick(pane, at);
        QApplication::processEvents();
        ASSERT_NE(tooth->m_pElement, nullptr) << "the pick placed the tooth";
        CObjTriMesh* element = tooth->m_pElement;
        ASSERT_GT(element->GetNumTriangles(), 1000) << "the program's own tooth was read";
        float b[6];
        element->GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
        EXPECT_NEAR(b[5], top[2] - 3.0f, 0.3f) << "3 mm below the pick";

        // Inside the model (the molar), or reaching past its open edge below the incisor: the
        // status bar says to move it out, the view shows it over the model.
        EXPECT_TRUE(tooth->m_bBuried);
        const std::string hint = run.window->GetStatusText(1);
        EXPECT_NE(hint.find(tooth->m_bPastBorder ? "past the edge of the model" : "inside the model"), std::string::npos)
            << hint;
        EXPECT_NE(hint.find("move it out"), std::string::npos) << hint;
        view->Redraw();
        QApplication::processEvents();
        EXPECT_GT(ColourDistance(PixelAt(pane, at), before), 60) << "the tooth is seen over the model";

        // OK refuses it with the same words; the tool stays with the tooth as it was.
        std::string told;
        WhenModalShown([&told](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            told = box->text().toStdString();
            box->accept();
        });
        Press(*tooth, IDOK);
        for (int i = 0; i < 50 && told.empty(); ++i)
            QTest::qWait(20);
        EXPECT_NE(told.find(tooth->m_bPastBorder ? "past the edge of the scanned model" : "inside the model"),
                  std::string::npos)
            << told;
        EXPECT_NE(told.find("Move it out"), std::string::npos) << told;
        EXPECT_EQ(QnlActiveElement(), tooth);
        EXPECT_EQ(element->GetGroupName(), "CastConstIP");

        // Seen from the front, "Z" and a right drag raise it until its bottom is 1 mm below the
        // pick: the hint is the placed one again, OK finishes it without a message.
        Press(*tooth, IDC_PART_AXIS_Z);
        ASSERT_NO_FATAL_FAILURE(ViewFrom(run, *view, "Front"));
        const float rise = top[2] - 1.0f - b[4];
        const float span = 2.0f * rise * 9.0f / 8.0f;
        const float from[3] = {top[0], top[1], top[2] - 10.0f}, to[3] = {top[0], top[1], top[2] - 10.0f + span};
        DragInPane(pane, PixelOf(*view, from), PixelOf(*view, to), Qt::RightButton, Qt::NoModifier, 9);
        element->GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
        EXPECT_NEAR(b[4], top[2] - 1.0f, 0.3f);
        EXPECT_FALSE(tooth->m_bBuried);
        EXPECT_EQ(run.window->GetStatusText(1).find("inside the model"), std::string::npos);
        {
            const CMessageBoxesFail noMessage;
            Press(*tooth, IDOK);
        }
        EXPECT_EQ(QnlActiveElement(), nullptr) << "OK closed the tool";
        ASSERT_EQ(run.Doc().m_Objects.FindById(element->GetId()), element);
        EXPECT_EQ(element->GetGroupName(), "CastConst");
        const CCastMeshCheckResult checks = CheckCastingMesh(element);
        EXPECT_TRUE(checks.Passes()) << "open " << checks.openEdges << ", intersections " << checks.selfIntersections;
        CObjTriMesh split(*element);
        std::vector<CObjTriMesh*> pieces;
        CQNLMeshFunc().SplitIntoParts(&split, pieces);
        EXPECT_EQ(pieces.size(), 1u) << "one closed element";
        for (CObjTriMesh* piece : pieces)
            delete piece;
        // Seen from above it covers the top of the tooth.
        ASSERT_NO_FATAL_FAILURE(ViewFrom(run, *view, "Top"));
        EXPECT_GT(ColourDistance(PixelAt(pane, PixelOf(*view, top.data())), before), 60) << "the element is seen";
        finished.push_back(element);
    }

    // The two teeth as one casting: two pieces, each holding one of them.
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
