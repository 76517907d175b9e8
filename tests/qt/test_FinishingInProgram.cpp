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

#include "app/dispatch/CObjectSelectionDlg.h"
#include "app/document/CQNLDocCommandSupport.h"
#include "casting/finishing/CCastMeshChecks.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/io/CQNLImportData.h"
#include "tests/qt/ModalAnswers.h"
#include "tests/qt/ProgramRun.h"
#include "tests/qt/ScanInProgram.h"
#include "tests/support/MeshVolume.h"
#include "tests/support/ScanElements.h"
#include "tools/curves/CPreplineDlg.h"

namespace {

std::vector<CObjTriMesh*> Elements(CQNLDoc& doc, bool locked = false)
{
    std::vector<CObjTriMesh*> out;
    for (CQNLObject* o = doc.m_Objects.GetFirst(); o; o = o->GetNext())
        if (o->GetGroupName() == "CastConst" && (o->m_nEditLock != 0) == locked)
            out.push_back(dynamic_cast<CObjTriMesh*>(o));
    return out;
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

} // namespace

TEST(FinishingInProgram, PenetrationCutMergeExportSeparateUndoOnAScan)
{
    const std::string upper = SharedDataPath("dental/upper_gap_16k.ply");
    const std::string lower = SharedDataPath("dental/lower_full_16k.ply");
    if (!std::filesystem::exists(upper) || !std::filesystem::exists(lower))
        GTEST_SKIP() << "shared scan folder absent";
    const std::filesystem::path folder = UseFreshSettingsWithOrders("qt-finishing");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CQNLDoc& doc = run.Doc();
    CObjTriMesh* model = OpenFixedModel(run, upper, "upper_gap_16k");
    ASSERT_NE(model, nullptr);

    // The elements: a plate in the middle of the arch, two bars to the sides and the retention
    // offset under the plate.
    std::vector<std::unique_ptr<CObjTriMesh>> made;
    ASSERT_TRUE(MakeScanElements(*model, SmallScanFramework(), made));
    ASSERT_EQ(made.size(), 4u);
    CObjTriMesh* plate = AddElement(doc, made[0].release(), "Upper Base", "CastConst");
    CObjTriMesh* bar1 = AddElement(doc, made[1].release(), "Connector", "CastConst");
    AddElement(doc, made[2].release(), "Connector", "CastConst");
    CObjTriMesh* offset = AddElement(doc, made[3].release(), "RetentionOffset", "Calculated");
    float centre[3]; // where the plate lies on the arch
    ScanPlace(*model, 0.5f, 0.5f, centre);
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
        const CQNLPt& a = NearestVertex(*antagonist, barMid);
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
    const double barVolume = EnclosedVolume(*bar1);
    const int barId = bar1->GetId();
    ASSERT_TRUE(run.Choose("Remove Penetration", "F&inishing"));
    QApplication::processEvents();
    auto* select = CObjectSelectionDlg::GetOpenDialog();
    ASSERT_NE(select, nullptr) << "three elements: the user picks";
    select->ChooseObjects({bar1});
    std::string told;
    bool shown = false;
    AcceptNextMessageBox(told, shown);
    QTest::mouseClick(ControlOf<QPushButton>(*select, IDOK), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(shown) << "the user is told what was removed";
    EXPECT_EQ(told.rfind("Remove Penetration removed what the antagonist reaches into:\n    Connector (CastConst) 1: ", 0), 0u)
        << told;
    EXPECT_EQ(doc.m_Objects.FindById(barId), nullptr) << "the bar was replaced";
    std::vector<CObjTriMesh*> elements = Elements(doc);
    ASSERT_EQ(elements.size(), 3u);
    CObjTriMesh* cutBar = elements.back();
    EXPECT_LT(EnclosedVolume(*cutBar), barVolume) << "the antagonist took its share";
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
    CQNLView* view = LeftPaneView(run);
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

    // Export Casting writes it; the file read back passes the same checks. The elements overlap:
    // one part, and no question (the slivers of no volume where the retention offset grazes the
    // plate, which made it "separate parts", are gone).
    const std::string path = (folder / "casting.stl").string();
    bool answered = false;
    AnswerFileDialog(path, answered);
    ASSERT_TRUE(run.Choose("Export Casting"));
    QApplication::processEvents();
    ASSERT_TRUE(answered) << "the file dialog came without a question";
    ASSERT_TRUE(std::filesystem::exists(path));
    CObjTriMesh readBack;
    ASSERT_EQ(CQNLImportData(1).ReadSTL(path, &readBack), 0);
    EXPECT_TRUE(CheckCastingMesh(&readBack).Passes());
    std::vector<CObjTriMesh*> split;
    CQNLMeshFunc().SplitIntoParts(&readBack, split);
    EXPECT_EQ(split.size(), 1u) << "one casting";
    for (CObjTriMesh* part : split)
        delete part;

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
