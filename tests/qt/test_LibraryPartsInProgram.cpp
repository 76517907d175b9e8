// Library parts in the real program on a real order: "FixedModel" is upper_gap_16k (teeth down,
// seen from below; its second molar is missing). A retention element (the program's own rings)
// is set on the ridge of the gap and lowered with CTRL and the wheel; a library tooth is placed
// in the gap, raised into the ridge from the side and scaled with a wheel notch. Each is
// finished with OK: it is in the object list, closed and sound, stands where it was picked and
// reaches the model without entering it; Edit Element reopens it; Undo takes the last one back.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QPushButton>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>

#include "app/CObjectSelectionDlg.h"
#include "app/CQNLApp.h"
#include "app/CQNLDocCommandSupport.h"
#include "casting/commands/CCastLibToothDlg.h"
#include "casting/commands/CCastRetentionDlg.h"
#include "casting/finishing/CCastMeshChecks.h"
#include "core/CQNLConstructionRecord.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "tests/casting/CastingMeshes.h"
#include "tests/qt/ProgramRun.h"

namespace {

// The middle of the ridge of the gap (the model lying teeth down, -z).
constexpr float kGapX = -24.5f, kGapY = -26.0f;

// The model's point seen first from below over the plan point (x, y).
std::array<float, 3> SurfaceBelow(CObjTriMesh& model, float x, float y)
{
    model.CalcBoundingBox();
    model.UpdateMeshGrid(3 * model.GetAverageEdgeLength());
    float box[6];
    model.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    const float from[3] = {x, y, box[4] - 20}, up[3] = {0, 0, 1};
    std::array<float, 3> hit{x, y, box[4]};
    int triangle = -1;
    model.GetMeshGrid()->FirstHitOnRay(from, up, triangle, hit.data());
    return hit;
}

// The tool opened by its tool-bar button (the menu's "Retention" would be taken for "Retention
// Area" by its start).
template <class Dlg>
Dlg* OpenTool(CProgramRun& run, const char* tip)
{
    EXPECT_TRUE(run.ClickToolButton(tip)) << tip;
    QApplication::processEvents();
    return dynamic_cast<Dlg*>(QnlActiveElement());
}

// Chooses the entry of the list as the user does with the keyboard: the list takes the focus
// and the arrow keys walk to the entry.
void ChooseEntry(QComboBox* list, int index)
{
    list->setFocus();
    for (int k = 0; k < list->count() && list->currentIndex() != index; ++k)
        QTest::keyClick(list, list->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
    QApplication::processEvents();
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

// A part finished by OK: in the object list as a construction element of its kind, closed and
// sound, the tool closed.
void ExpectFinished(CQNLDoc& doc, CObjTriMesh* element, const char* name, int kind)
{
    EXPECT_EQ(QnlActiveElement(), nullptr) << name << ": OK closed the tool";
    ASSERT_EQ(doc.m_Objects.FindById(element->GetId()), element) << name << " is in the object list";
    EXPECT_EQ(element->GetName(), name);
    EXPECT_EQ(element->GetGroupName(), "CastConst");
    EXPECT_EQ(element->m_ConstructionRecord.m_nElementType, kind);
    const CCastMeshCheckResult checks = CheckCastingMesh(element);
    EXPECT_TRUE(checks.Passes()) << name << ": open " << checks.openEdges << ", multi " << checks.multiNeighbourEdges
                                 << ", single " << checks.singleVertexConnections << ", inconsistent "
                                 << checks.inconsistentNormals << ", intersections " << checks.selfIntersections;
}

// Where the finished part lies against the model: how far the middle of its contact with the
// model (its vertices within 0.05 mm of the model's surface) lies from the pick, how near it
// comes to the surface and how deep it reaches into the model (signed distances of its
// vertices).
struct CPlace {
    float contactOffset = 1e9f, nearest = 1e9f, deepest = 0.0f;
};

CPlace PlaceOf(const CObjTriMesh& element, CObjTriMesh& model, const std::array<float, 3>& pick)
{
    CPlace place;
    model.UpdateMeshGrid(3 * model.GetAverageEdgeLength());
    double contact[3] = {0, 0, 0};
    int touching = 0;
    for (const CQNLPt& p : element.m_Points) {
        float s, t, d;
        int code;
        if (!model.GetMeshGrid()->FindClosestTriangle(&p.x, 3.0f, s, t, d, code, 1))
            continue;
        place.nearest = std::min(place.nearest, std::fabs(d));
        place.deepest = std::max(place.deepest, -d);
        if (std::fabs(d) < 0.05f) {
            contact[0] += p.x, contact[1] += p.y, contact[2] += p.z;
            ++touching;
        }
    }
    if (touching > 0)
        place.contactOffset = static_cast<float>(std::hypot(contact[0] / touching - pick[0], contact[1] / touching - pick[1],
                                                            contact[2] / touching - pick[2]));
    return place;
}

// Edit Element from the menu on the element (picked with SHIFT in the selection dialog where
// there are several), then Cancel: its tool opens with it, and it comes back unchanged.
template <class Dlg>
void ReopenAndCancel(CProgramRun& run, CQNLView& view, CObjTriMesh* element)
{
    CQNLDoc& doc = run.Doc();
    const int id = element->GetId(), triangles = element->GetNumTriangles();
    ASSERT_TRUE(run.Choose("Edit Element", "&Construction"));
    QApplication::processEvents();
    if (CObjectSelectionDlg* choose = CObjectSelectionDlg::GetOpenDialog()) {
        // The lowest point of the part, seen from below, is the part's own.
        const CQNLPt* lowest = &element->m_Points.front();
        for (const CQNLPt& p : element->m_Points)
            if (p.z < lowest->z)
                lowest = &p;
        ShiftClick(run.window->Pane(kLeftPane), PixelOf(view, &lowest->x));
        QApplication::processEvents();
        ASSERT_EQ(choose->GetChosenObjects(), std::vector<CQNLObject*>{element}) << "the SHIFT pick chose it";
        QTest::mouseClick(ControlOf<QPushButton>(*choose, IDOK), Qt::LeftButton);
        QApplication::processEvents();
    }
    auto* edit = dynamic_cast<Dlg*>(QnlActiveElement());
    ASSERT_NE(edit, nullptr) << element->GetName() << " reopens in its tool";
    ASSERT_NE(edit->m_pElement, nullptr);
    EXPECT_GT(edit->m_pElement->GetNumTriangles(), 0);
    Press(*edit, IDCANCEL);
    EXPECT_EQ(QnlActiveElement(), nullptr);
    EXPECT_EQ(doc.m_Objects.FindById(id), element);
    EXPECT_EQ(element->GetNumTriangles(), triangles);
}

} // namespace

TEST(LibraryPartsInProgram, RetentionAndToothPlacedInTheGapOfARealOrderThenUndone)
{
    const std::string upper = SharedDataPath("dental/upper_gap_16k.ply");
    if (!std::filesystem::exists(upper))
        GTEST_SKIP() << "shared data absent";
    UseFreshSettings("qt-library-parts", 0);
    const std::filesystem::path folder = TestTempDir("qt-library-parts-orders");
    QnlProfile().WriteProfileString("Settings", "ArchivePath", folder.string());
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CQNLDoc& doc = run.Doc();
    CObjTriMesh* model = OpenScanMesh(run, upper, "upper_gap_16k");
    ASSERT_NE(model, nullptr);
    model->SetName("FixedModel");
    PutIntoOcclusion(*model, nullptr, 0.5f);
    CQtViewPane* pane = run.window->Pane(kLeftPane);
    auto* view = dynamic_cast<CQNLView*>(pane->Client());
    ASSERT_NE(view, nullptr);
    doc.UpdateAllViews(0);
    ASSERT_NO_FATAL_FAILURE(ViewFrom(run, *view, "Bottom"));
    CQNLApp* app = run.program->GetApp();
    app->m_nStoreDimensions = 0;
    app->m_fAlignFactor = 0.5f;

    // ---- A retention on the distal end of the ridge ---------------------------------------------
    auto* retention = OpenTool<CCastRetentionDlg>(run, "Retention");
    ASSERT_NE(retention, nullptr);
    const std::array<float, 3> ridge = SurfaceBelow(*model, kGapX - 1.5f, kGapY);
    ShiftClick(pane, PixelOf(*view, ridge.data()));
    QApplication::processEvents();
    ASSERT_NE(retention->m_pElement, nullptr) << "the pick set the retention on the ridge";
    CObjTriMesh* retentionElement = retention->m_pElement;
    ASSERT_GT(retentionElement->GetNumTriangles(), 100) << "the program's own cylinder was read";
    EXPECT_NEAR(retention->m_fDepth, 4.0f, 1e-4f);
    auto* kind = ControlOf<QComboBox>(*retention, IDC_PART_ITEM);
    ASSERT_NE(kind, nullptr);
    ASSERT_EQ(kind->count(), 3);
    ChooseEntry(kind, 2);
    EXPECT_EQ(retention->m_nRetention, 2) << "Rings";
    // CTRL and the wheel lower it by 0.2 mm a notch.
    SendWheel(pane, PixelOf(*view, ridge.data()), -120, Qt::ControlModifier);
    EXPECT_NEAR(retention->m_fDepth, 3.8f, 1e-4f);
    Press(*retention, IDOK);
    ASSERT_NO_FATAL_FAILURE(ExpectFinished(doc, retentionElement, "Retention", CQNLConstructionRecord::kRetention));
    const CPlace retentionPlace = PlaceOf(*retentionElement, *model, ridge);
    EXPECT_LT(retentionPlace.contactOffset, 0.5f) << "it stands where it was picked";
    EXPECT_LT(retentionPlace.nearest, 0.05f) << "it reaches the model";
    EXPECT_LT(retentionPlace.deepest, 0.05f) << "the model was subtracted";
    ASSERT_NO_FATAL_FAILURE(ReopenAndCancel<CCastRetentionDlg>(run, *view, retentionElement));

    // ---- A library tooth in the gap ---------------------------------------------------------------
    auto* tooth = OpenTool<CCastLibToothDlg>(run, "Library Tooth");
    ASSERT_NE(tooth, nullptr);
    auto* list = ControlOf<QComboBox>(*tooth, IDC_PART_ITEM);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 28);
    ChooseEntry(list, 4);
    EXPECT_EQ(tooth->m_nTooth, 4) << "tooth 15";
    const std::array<float, 3> gap = SurfaceBelow(*model, kGapX + 1.5f, kGapY);
    ShiftClick(pane, PixelOf(*view, gap.data()));
    QApplication::processEvents();
    ASSERT_NE(tooth->m_pElement, nullptr) << "the pick placed the tooth";
    CObjTriMesh* toothElement = tooth->m_pElement;
    ASSERT_GT(toothElement->GetNumTriangles(), 1000) << "the program's own tooth 15 was read";
    EXPECT_NEAR(tooth->m_Frame.m_Pick[0], gap[0], 0.3f);
    EXPECT_NEAR(tooth->m_Frame.m_Pick[1], gap[1], 0.3f);
    // Seen from the front, a right drag with "Z" raises it into the ridge: half the drag (align
    // factor 0.5), along Z only.
    Press(*tooth, IDC_PART_AXIS_Z);
    ASSERT_NO_FATAL_FAILURE(ViewFrom(run, *view, "Front"));
    // The drag counts from its first move: 9 steps of 1 mm, 8 of them moving the tooth 0.5 mm.
    const float from[3] = {gap[0], gap[1], gap[2] - 10.0f}, to[3] = {gap[0], gap[1], gap[2] - 1.0f};
    const std::array<float, 3> before = {tooth->m_Frame.m_Origin[0], tooth->m_Frame.m_Origin[1],
                                         tooth->m_Frame.m_Origin[2]};
    DragInPane(pane, PixelOf(*view, from), PixelOf(*view, to), Qt::RightButton, Qt::NoModifier, 9);
    EXPECT_NEAR(tooth->m_Frame.m_Origin[2] - before[2], 4.0f, 0.2f);
    EXPECT_NEAR(tooth->m_Frame.m_Origin[0], before[0], 1e-3f);
    EXPECT_NEAR(tooth->m_Frame.m_Origin[1], before[1], 1e-3f);
    // With "Free", a wheel notch scales it by 1.025.
    Press(*tooth, IDC_PART_FREE);
    float box[6];
    toothElement->CalcBoundingBox();
    toothElement->GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    const float width = box[1] - box[0];
    SendWheel(pane, PixelOf(*view, tooth->m_Frame.m_Origin), 120);
    toothElement->CalcBoundingBox();
    toothElement->GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    EXPECT_NEAR(box[1] - box[0], width * 1.025f, 0.01f);
    Press(*tooth, IDOK);
    ASSERT_NO_FATAL_FAILURE(ExpectFinished(doc, toothElement, "Library Tooth", CQNLConstructionRecord::kLibraryTooth));
    const CPlace toothPlace = PlaceOf(*toothElement, *model, gap);
    EXPECT_LT(toothPlace.contactOffset, 2.0f) << "it stands in the gap where it was picked";
    EXPECT_LT(toothPlace.nearest, 0.05f) << "it reaches the model";
    EXPECT_LT(toothPlace.deepest, 0.05f) << "the model was subtracted";

    // ---- Undo takes the tooth back; a second Undo brings it again (one step, swapped) ---------------
    const int toothId = toothElement->GetId();
    ASSERT_TRUE(run.Choose("Undo Library Tooth", "&Edit"));
    QApplication::processEvents();
    EXPECT_EQ(doc.m_Objects.FindById(toothId), nullptr) << "Undo took the tooth back";
    EXPECT_EQ(doc.m_Objects.FindById(retentionElement->GetId()), retentionElement) << "the retention stays";
    EXPECT_EQ(doc.m_Objects.FindByName("FixedModel"), model);
    ASSERT_TRUE(run.Choose("Undo", "&Edit"));
    QApplication::processEvents();
    ASSERT_EQ(doc.m_Objects.FindById(toothId), toothElement) << "the second Undo brought it again";
    // Edit Element on it: the selection dialog asks which of the two elements.
    ASSERT_NO_FATAL_FAILURE(ViewFrom(run, *view, "Bottom"));
    ASSERT_NO_FATAL_FAILURE(ReopenAndCancel<CCastLibToothDlg>(run, *view, toothElement));
}
