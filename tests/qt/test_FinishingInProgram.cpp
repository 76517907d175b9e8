// The casting finishing in the real program on a real scan: "FixedModel" is "upper_gap_16k"
// with elements made from its surface (the element tools are not in this build) and a retention
// offset. Remove Penetration against "lower_full_16k" pushed in as "Antagonist"; an Insert Cut
// drawn on an element; Merge Elements from the menu; Export Casting writes the casting, which
// is read back and passes the casting checks; Separate Elements; Edit > Undo.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QPushButton>

#include <cmath>
#include <filesystem>
#include <numbers>

#include "app/CObjectSelectionDlg.h"
#include "app/CQNLDocCommandSupport.h"
#include "casting/finishing/CCastMeshChecks.h"
#include "objects/CObjPtCloud.h"
#include "objects/io/CQNLImportData.h"
#include "tests/qt/ProgramRun.h"
#include "tests/support/ScanElements.h"
#include "tools/curves/CPreplineDlg.h"

namespace {

void Click(CQtViewPane* pane, QPoint p, Qt::MouseButton button)
{
    SendMouse(pane, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
    SendMouse(pane, QEvent::MouseButtonPress, p, button, button);
    SendMouse(pane, QEvent::MouseButtonRelease, p, button, Qt::NoButton);
}

std::vector<CObjTriMesh*> Elements(CQNLDoc& doc, bool locked = false)
{
    std::vector<CObjTriMesh*> out;
    for (CQNLObject* o = doc.m_Objects.GetFirst(); o; o = o->GetNext())
        if (o->GetGroupName() == "CastConst" && (o->m_nEditLock != 0) == locked)
            out.push_back(dynamic_cast<CObjTriMesh*>(o));
    return out;
}

double Volume(const CObjTriMesh& m)
{
    double v = 0;
    for (const CQNLMeshTri& t : m.m_Triangles) {
        const CQNLPt &a = m.m_Points[t.v[0]], &b = m.m_Points[t.v[1]], &c = m.m_Points[t.v[2]];
        v += (a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) + a.z * (b.x * c.y - b.y * c.x)) / 6.0;
    }
    return v;
}

const CQNLPt& Nearest(const CObjTriMesh& mesh, const float* at)
{
    const CQNLPt* best = &mesh.m_Points.front();
    float bestD = 1e30f;
    for (const CQNLPt& p : mesh.m_Points) {
        const float d = (p.x - at[0]) * (p.x - at[0]) + (p.y - at[1]) * (p.y - at[1]) + (p.z - at[2]) * (p.z - at[2]);
        if (d < bestD) {
            bestD = d;
            best = &p;
        }
    }
    return *best;
}

// Adds the mesh to the program's document under the name and group, as a finished element is.
CObjTriMesh* AddElement(CQNLDoc& doc, CObjTriMesh* mesh, const char* name, const char* group)
{
    doc.AddObject(nullptr, mesh, 0);
    mesh->SetName(name);
    mesh->SetGroupName(group);
    mesh->SetColor(0x4A9543);
    return mesh;
}

// Answers the next file dialog with the path.
void AnswerFileDialog(const std::string& path, bool& answered)
{
    WhenModalShown([path, &answered](QWidget* modal) {
        auto* files = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(files, nullptr) << "a file dialog";
        files->selectFile(QString::fromStdString(path));
        static_cast<QDialog*>(files)->accept();
        answered = true;
    });
}

} // namespace

TEST(FinishingInProgram, PenetrationCutMergeExportSeparateUndoOnAScan)
{
    const std::string upper = SharedDataPath("dental/upper_gap_16k.ply");
    const std::string lower = SharedDataPath("dental/lower_full_16k.ply");
    if (!std::filesystem::exists(upper) || !std::filesystem::exists(lower))
        GTEST_SKIP() << "shared scan folder absent";
    UseFreshSettings("qt-finishing", 0);
    const std::filesystem::path folder = TestTempDir("qt-finishing-orders");
    QnlProfile().WriteProfileString("Settings", "ArchivePath", folder.string());
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CQNLDoc& doc = run.Doc();
    CObjTriMesh* model = OpenScanMesh(run, upper, "upper_gap_16k");
    ASSERT_NE(model, nullptr);
    model->SetName("FixedModel");

    // The elements: a plate in the middle of the arch and two bars to the sides.
    float x0, x1, y0, y1, z0, z1;
    model->CalcBoundingBox();
    model->GetBoundingBox(x0, x1, y0, y1, z0, z1);
    const float mid[3] = {(x0 + x1) / 2, (y0 + y1) / 2, z1};
    const float leftAt[3] = {x0 + 0.3f * (x1 - x0), (y0 + y1) / 2, z1};
    const float rightAt[3] = {x1 - 0.3f * (x1 - x0), (y0 + y1) / 2, z1};
    const CQNLPt &c = Nearest(*model, mid), &l = Nearest(*model, leftAt), &r = Nearest(*model, rightAt);
    const float centre[3] = {c.x, c.y, c.z}, left[3] = {l.x, l.y, l.z}, right[3] = {r.x, r.y, r.z};
    auto* plate = new CObjTriMesh;
    auto* bar1 = new CObjTriMesh;
    auto* bar2 = new CObjTriMesh;
    auto* offset = new CObjTriMesh;
    ASSERT_EQ(MakeScanElement(*model, centre, centre, 6.0f, 0.5f, 0.2f, *plate), 0);
    ASSERT_EQ(MakeScanElement(*model, centre, left, 1.5f, 0.5f, 0.2f, *bar1), 0);
    ASSERT_EQ(MakeScanElement(*model, centre, right, 1.5f, 0.5f, 0.2f, *bar2), 0);
    ASSERT_EQ(MakeScanElement(*model, centre, centre, 2.0f, 0.8f, 0.2f, *offset), 0);
    AddElement(doc, plate, "Upper Base", "CastConst");
    AddElement(doc, bar1, "Connector", "CastConst");
    AddElement(doc, bar2, "Connector", "CastConst");
    AddElement(doc, offset, "RetentionOffset", "Calculated");
    doc.UpdateAllViews(0);
    QApplication::processEvents();

    // Remove Penetration: the antagonist scan pushed into the second bar.
    CObjTriMesh* antagonist = OpenScanMesh(run, lower, "lower_full_16k");
    ASSERT_NE(antagonist, nullptr);
    antagonist->SetName("Antagonist");
    {
        bar1->CalcBoundingBox();
        float b[6];
        bar1->GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
        const float barMid[3] = {(b[0] + b[1]) / 2, (b[2] + b[3]) / 2, (b[4] + b[5]) / 2};
        const CQNLPt& a = Nearest(*antagonist, barMid);
        const float shift[3] = {barMid[0] - a.x, barMid[1] - a.y, barMid[2] - a.z};
        for (CQNLPt& p : antagonist->m_Points) {
            p.x += shift[0];
            p.y += shift[1];
            p.z += shift[2];
        }
        antagonist->DropDerivedData();
        antagonist->CalcBoundingBox();
    }
    const CObjTriMesh antagonistBefore(*antagonist);
    const double barVolume = Volume(*bar1);
    const int barId = bar1->GetId();
    ASSERT_TRUE(run.Choose("Remove Penetration", "F&inishing"));
    QApplication::processEvents();
    auto* select = CObjectSelectionDlg::GetOpenDialog();
    ASSERT_NE(select, nullptr) << "three elements: the user picks";
    select->ChooseObjects({bar1});
    QTest::mouseClick(ControlOf<QPushButton>(*select, IDOK), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(doc.m_Objects.FindById(barId), nullptr) << "the bar was replaced";
    std::vector<CObjTriMesh*> elements = Elements(doc);
    ASSERT_EQ(elements.size(), 3u);
    CObjTriMesh* cutBar = elements.back();
    EXPECT_LT(Volume(*cutBar), barVolume) << "the antagonist took its share";
    EXPECT_EQ(antagonist->m_Triangles.size(), antagonistBefore.m_Triangles.size());
    EXPECT_EQ(antagonist->m_Triangles.front().v[1], antagonistBefore.m_Triangles.front().v[1]) << "flipped back";
    antagonist->SetVisible(0);
    offset->SetVisible(0);

    // Insert Cut on the plate: a closed line drawn around its middle.
    ASSERT_TRUE(run.Choose("Insert Cut", "F&inishing"));
    QApplication::processEvents();
    select = CObjectSelectionDlg::GetOpenDialog();
    ASSERT_NE(select, nullptr);
    select->ChooseObjects({plate});
    QTest::mouseClick(ControlOf<QPushButton>(*select, IDOK), Qt::LeftButton);
    QApplication::processEvents();
    auto* curve = dynamic_cast<CPreplineDlg*>(QnlActiveElement());
    ASSERT_NE(curve, nullptr) << "the curve definition opened on the element";
    CQtViewPane* pane = run.window->Pane(kLeftPane);
    auto* view = dynamic_cast<CQNLView*>(pane->Client());
    ASSERT_NE(view, nullptr);
    int cx = 0, cy = 0;
    view->MakeCurrent();
    view->m_OpenGLFunc.Project(centre[0], centre[1], centre[2], cx, cy);
    QTest::mouseClick(ControlOf<QPushButton>(*curve, IDC_PL_FREEHAND), Qt::LeftButton);
    std::vector<QPoint> ring;
    for (int i = 0; i < 10; ++i) {
        const double a = 2 * std::numbers::pi * i / 10;
        ring.emplace_back(cx + static_cast<int>(std::lround(14 * std::cos(a))),
                          cy - static_cast<int>(std::lround(14 * std::sin(a))));
    }
    for (const QPoint& p : ring)
        Click(pane, p, Qt::LeftButton);
    Click(pane, ring.front(), Qt::RightButton);
    ASSERT_FALSE(curve->m_pLine->m_Points.empty()) << "the line closed on the plate";
    const int plateId = plate->GetId();
    QTest::mouseClick(ControlOf<QPushButton>(*curve, IDOK), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(doc.m_Objects.FindById(plateId), nullptr) << "the plate was replaced by the cut one";
    elements = Elements(doc);
    ASSERT_EQ(elements.size(), 3u);
    std::string undo;
    EXPECT_TRUE(doc.OnUpdateUndo(undo));
    EXPECT_EQ(undo, "Undo Insert Cut\tCtrl+Z");

    // Merge Elements from the menu.
    ASSERT_TRUE(run.Choose("Merge Elements", "F&inishing"));
    QApplication::processEvents();
    auto* merged = dynamic_cast<CObjTriMesh*>(doc.m_Objects.FindByNameAndGroup("FinalConstruction", "CastConst"));
    ASSERT_NE(merged, nullptr);
    EXPECT_TRUE(CheckCastingMesh(merged).Passes());
    EXPECT_EQ(merged->m_Attributes.size(), 3u);
    EXPECT_EQ(Elements(doc, true).size(), 3u);

    // Export Casting writes it; the file read back passes the same checks.
    const std::string path = (folder / "casting.stl").string();
    bool answered = false;
    AnswerFileDialog(path, answered);
    ASSERT_TRUE(run.Choose("Export Casting"));
    QApplication::processEvents();
    ASSERT_TRUE(answered);
    ASSERT_TRUE(std::filesystem::exists(path));
    CObjTriMesh readBack;
    ASSERT_EQ(CQNLImportData(1).ReadSTL(path, &readBack), 0);
    EXPECT_TRUE(CheckCastingMesh(&readBack).Passes());

    // Separate Elements, then Undo brings the casting back.
    ASSERT_TRUE(run.Choose("Separate Elements", "F&inishing"));
    QApplication::processEvents();
    EXPECT_EQ(doc.m_Objects.FindByNameAndGroup("FinalConstruction", "CastConst"), nullptr);
    EXPECT_EQ(Elements(doc).size(), 3u);
    EXPECT_TRUE(Elements(doc, true).empty());
    ASSERT_TRUE(run.Choose("Undo", "&Edit"));
    QApplication::processEvents();
    EXPECT_EQ(doc.m_Objects.FindByNameAndGroup("FinalConstruction", "CastConst"), merged);
    EXPECT_EQ(Elements(doc, true).size(), 3u);
}
