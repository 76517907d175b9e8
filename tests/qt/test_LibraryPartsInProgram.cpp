// Library parts and the connector between crowns in the real program on a real order:
// "FixedModel" is upper_gap_16k (teeth down, seen from below; its second molar is missing). A
// retention element (the program's own rings) is set on the ridge of the gap and lowered with
// CTRL and the wheel; a library tooth is placed in the gap, raised into the ridge from the side
// and scaled with a wheel notch; an STL file (the spider) is imported, placed under a cusp, made
// smaller and pushed into it; two neighbouring teeth cut out by their label colours become
// "Telescopic Crown"s (as they are, or moved 0.3 mm out like outer crowns over the teeth), picked
// on their facing sides with the model hidden, and are joined by a connector made thinner or
// thicker with SHIFT and the wheel. Each is finished with OK: it is in the object
// list, closed and sound, stands where it was picked and reaches the model without entering
// it; Edit Element reopens it; Undo takes the last one back.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "analysis/parts/QnlCastingParts.h"
#include "app/dispatch/CObjectSelectionDlg.h"
#include "app/program/CQNLApp.h"
#include "app/document/CQNLDocCommandSupport.h"
#include "casting/commands/construction/CCastConnectorDlg.h"
#include "casting/commands/crowns/CCastImportGeometryDlg.h"
#include "casting/commands/crowns/CCastLibToothDlg.h"
#include "casting/commands/construction/CCastRetentionDlg.h"
#include "casting/finishing/CCastMeshChecks.h"
#include "core/model/CQNLConstructionRecord.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "platform/StrFormat.h"
#include "tests/casting/CastingMeshes.h"
#include "tests/qt/LibraryToothSteps.h"
#include "tests/qt/ProgramRun.h"
#include "tests/qt/ScanInProgram.h"
#include "tests/support/BaseDownScan.h"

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
        // The point of the part nearest to the viewer is the part's own.
        float v[3];
        view.m_OpenGLFunc.GetViewDirection(v);
        const CQNLPt* nearest = &element->m_Points.front();
        for (const CQNLPt& p : element->m_Points)
            if (p.x * v[0] + p.y * v[1] + p.z * v[2] > nearest->x * v[0] + nearest->y * v[1] + nearest->z * v[2])
                nearest = &p;
        ShiftClick(run.window->Pane(kLeftPane), PixelOf(view, &nearest->x));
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

// The order of the tests: fresh settings, the scan opened as "FixedModel" lying teeth down,
// seen from below; the part tools' dimensions not stored, align factor 0.5.
struct COrderFromBelow {
    explicit COrderFromBelow(const char* folderName)
    {
        UseFreshSettingsWithOrders(folderName);
        run = std::make_unique<CProgramRun>();
    }
    // False where the program did not start or the scan did not open.
    bool Open(const std::string& scan)
    {
        if (!run->started || !(model = OpenFixedModel(*run, scan, "upper_gap_16k")))
            return false;
        PutIntoOcclusion(*model, nullptr, 0.5f);
        pane = run->window->Pane(kLeftPane);
        view = LeftPaneView(*run);
        if (!view)
            return false;
        run->Doc().UpdateAllViews(0);
        ViewFrom(*run, *view, "Bottom");
        CQNLApp* app = run->program->GetApp();
        app->m_nStoreDimensions = 0;
        app->m_fAlignFactor = 0.5f;
        return true;
    }

    std::unique_ptr<CProgramRun> run;
    CObjTriMesh* model = nullptr;
    CQtViewPane* pane = nullptr;
    CQNLView* view = nullptr;
};

// A right drag seen from the front with the "Z" adjustment that raises the part by rise (mm):
// the part follows half the drag (align factor 0.5) counted from the drag's first move, so 9
// steps cover 2 * rise * 9 / 8.
void RaiseAlongZ(CQtViewPane* pane, CQNLView& view, const float* at, float rise)
{
    const float span = 2.0f * rise * 9.0f / 8.0f;
    const float from[3] = {at[0], at[1], at[2] - 10.0f}, to[3] = {at[0], at[1], at[2] - 10.0f + span};
    DragInPane(pane, PixelOf(view, from), PixelOf(view, to), Qt::RightButton, Qt::NoModifier, 9);
}

} // namespace

TEST(LibraryPartsInProgram, RetentionAndToothPlacedInTheGapOfARealOrderThenUndone)
{
    const std::string upper = SharedDataPath("dental/upper_gap_16k.ply");
    if (!std::filesystem::exists(upper))
        GTEST_SKIP() << "shared data absent";
    COrderFromBelow order("qt-library-parts");
    ASSERT_TRUE(order.Open(upper));
    CProgramRun& run = *order.run;
    CQNLDoc& doc = run.Doc();
    CObjTriMesh* model = order.model;
    CQtViewPane* pane = order.pane;
    CQNLView* view = order.view;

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
    // Seen from the front, a right drag with "Z" raises it 4 mm into the ridge, along Z only.
    Press(*tooth, IDC_PART_AXIS_Z);
    ASSERT_NO_FATAL_FAILURE(ViewFrom(run, *view, "Front"));
    const std::array<float, 3> before = {tooth->m_Frame.m_Origin[0], tooth->m_Frame.m_Origin[1],
                                         tooth->m_Frame.m_Origin[2]};
    RaiseAlongZ(pane, *view, gap.data(), 4.0f);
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
    ASSERT_TRUE(run.Choose("Redo Library Tooth", "&Edit")) << "the entry names the step it brings back";
    QApplication::processEvents();
    ASSERT_EQ(doc.m_Objects.FindById(toothId), toothElement) << "the second Undo brought it again";
    // Edit Element on it: the selection dialog asks which of the two elements.
    ASSERT_NO_FATAL_FAILURE(ViewFrom(run, *view, "Bottom"));
    ASSERT_NO_FATAL_FAILURE(ReopenAndCancel<CCastLibToothDlg>(run, *view, toothElement));
}

TEST(LibraryPartsInProgram, ImportedGeometryPlacedOnACuspOfARealOrder)
{
    const std::string upper = SharedDataPath("dental/upper_gap_16k.ply");
    const std::string spider = SharedDataPath("general/Spider_binary.stl");
    if (!std::filesystem::exists(upper) || !std::filesystem::exists(spider))
        GTEST_SKIP() << "shared data absent";
    COrderFromBelow order("qt-imported-geometry");
    ASSERT_TRUE(order.Open(upper));
    CProgramRun& run = *order.run;
    CQtViewPane* pane = order.pane;
    CQNLView* view = order.view;

    // The file first: "Import Geometry" asks for it.
    auto* import = OpenTool<CCastImportGeometryDlg>(run, "Import Geometry");
    ASSERT_NE(import, nullptr);
    bool asked = false;
    WhenModalShown([&spider, &asked](QWidget* modal) {
        auto* files = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(files, nullptr);
        EXPECT_EQ(files->windowTitle(), "Import Geometry");
        ChooseFile(files, spider);
        asked = true;
    });
    Press(*import, IDC_PART_IMPORT);
    ASSERT_TRUE(asked);
    ASSERT_GT(import->m_Source.GetNumTriangles(), 1000) << "the spider was read";
    EXPECT_TRUE(ControlOf<QAbstractButton>(*import, IDC_PART_SOLID)->isChecked());
    EXPECT_FALSE(ControlOf<QLineEdit>(*import, IDC_PART_THICKNESS)->isEnabled()) << "Solid: no wall";

    // Picked on the lowest cusp from below, it hangs 1.5 mm under it.
    const CQNLPt* cusp = &order.model->m_Points.front();
    for (const CQNLPt& p : order.model->m_Points)
        if (p.z < cusp->z)
            cusp = &p;
    const std::array<float, 3> tip = {cusp->x, cusp->y, cusp->z};
    ShiftClick(pane, PixelOf(*view, tip.data()));
    QApplication::processEvents();
    ASSERT_NE(import->m_pElement, nullptr) << "the pick placed the spider";
    CObjTriMesh* spiderElement = import->m_pElement;
    float box[6];
    spiderElement->CalcBoundingBox();
    spiderElement->GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    EXPECT_NEAR(box[5], tip[2] - 1.5f, 0.05f);
    // "Scalable": four notches down make it smaller; then it is pushed 1 mm into the cusp.
    Press(*import, IDC_PART_SCALABLE);
    const float length = box[3] - box[2];
    for (int i = 0; i < 4; ++i)
        SendWheel(pane, PixelOf(*view, tip.data()), -120);
    spiderElement->CalcBoundingBox();
    spiderElement->GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    EXPECT_NEAR(box[3] - box[2], length * std::pow(0.975f, 4.0f), 0.01f);
    Press(*import, IDC_PART_AXIS_Z);
    ASSERT_NO_FATAL_FAILURE(ViewFrom(run, *view, "Front"));
    RaiseAlongZ(pane, *view, tip.data(), tip[2] - box[5] + 1.0f);
    Press(*import, IDOK);
    ASSERT_NO_FATAL_FAILURE(
        ExpectFinished(run.Doc(), spiderElement, "Imported Geometry", CQNLConstructionRecord::kImportedGeometry));
    int solid = -1;
    EXPECT_EQ(spiderElement->m_ConstructionRecord.GetImportedGeometry(&solid, nullptr, nullptr, nullptr, nullptr,
                                                                     nullptr, nullptr),
              0);
    EXPECT_EQ(solid, 1);
    const CPlace place = PlaceOf(*spiderElement, *order.model, tip);
    EXPECT_LT(place.contactOffset, 2.5f) << "it sits on the cusp";
    EXPECT_LT(place.nearest, 0.05f) << "it reaches the model";
    EXPECT_LT(place.deepest, 0.05f) << "the model was subtracted";
    ASSERT_NO_FATAL_FAILURE(ViewFrom(run, *view, "Bottom"));
    ASSERT_NO_FATAL_FAILURE(ReopenAndCancel<CCastImportGeometryDlg>(run, *view, spiderElement));
}

namespace {

// Two neighbouring teeth, by their label colours.
constexpr int kCrownColours[2] = {0x1E90FF, 0x00FFFF};

// The tooth of the label colour cut out of the model as a telescopic crown of the order, its
// surface moved `standOff` mm out along its normals (0: on the tooth; more: an outer crown over it).
CObjTriMesh* AddCrown(CQNLDoc& doc, CObjTriMesh& model, int colour, float standOff)
{
    std::vector<CQNLMeshTri*> picked;
    for (CQNLMeshTri& t : model.m_Triangles)
        if (model.m_Points[static_cast<size_t>(t.v[0])].colour == colour &&
            model.m_Points[static_cast<size_t>(t.v[1])].colour == colour &&
            model.m_Points[static_cast<size_t>(t.v[2])].colour == colour)
            picked.push_back(&t);
    auto* crown = new CObjTriMesh;
    model.ExtractTriangles(picked, crown);
    CQNLMeshFunc().RemoveSmallParts(crown, crown, -1);
    crown->CalcNormals();
    for (CQNLPt& p : crown->m_Points)
        p.x += standOff * p.nx, p.y += standOff * p.ny, p.z += standOff * p.nz;
    crown->CalcNormals();
    crown->CalcBoundingBox();
    doc.AddObject(nullptr, crown, 0);
    crown->SetName("Telescopic Crown");
    crown->SetGroupName("CastConst");
    return crown;
}

// The point of crown `of` that faces the other one: on the line between their centres, `gum` mm
// towards the gum and 1.25 mm to the side (by default where both facing surfaces hold the whole
// section).
std::array<float, 3> FacingPoint(CObjTriMesh& self, CObjTriMesh& other, float gum = 0.875f)
{
    float a[3], b[3];
    self.m_bCenterValid = other.m_bCenterValid = false;
    self.GetCenter(a);
    other.GetCenter(b);
    a[2] += gum, b[2] += gum;
    float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    const float l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (float& c : d)
        c /= l;
    b[0] -= d[1] * 1.25f, b[1] += d[0] * 1.25f;
    self.UpdateMeshGrid(self.GetAverageEdgeLength());
    int triangle = -1;
    std::array<float, 3> hit{};
    self.GetMeshGrid()->FirstHitOnRay(b, d, triangle, hit.data());
    return hit;
}

// Whether the line of sight of the view meets the point first on the mesh (within 0.2 mm).
bool SeenOn(CQNLView& view, const std::array<float, 3>& point, CObjTriMesh& mesh, CObjTriMesh& other)
{
    float v[3];
    view.m_OpenGLFunc.GetViewDirection(v);
    const float from[3] = {point[0] + 60 * v[0], point[1] + 60 * v[1], point[2] + 60 * v[2]};
    const float to[3] = {-v[0], -v[1], -v[2]};
    float best = 1e9f;
    CObjTriMesh* first = nullptr;
    std::array<float, 3> at{};
    for (CObjTriMesh* m : {&mesh, &other}) {
        m->UpdateMeshGrid(m->GetAverageEdgeLength());
        int triangle = -1;
        float hit[3];
        m->GetMeshGrid()->FirstHitOnRay(from, to, triangle, hit);
        if (triangle < 0)
            continue;
        const float d = std::hypot(hit[0] - from[0], hit[1] - from[1], hit[2] - from[2]);
        if (d < best)
            best = d, first = m, at = {hit[0], hit[1], hit[2]};
    }
    return first == &mesh && std::hypot(at[0] - point[0], at[1] - point[1], at[2] - point[2]) < 0.2f;
}

// Crowns on the teeth or standing off them, and the SHIFT wheel notches from the area 2.00.
struct CConnectorCase {
    const char* name;
    float standOff;
    int notches;
    const char* area;
};

class ConnectorInProgram : public ::testing::TestWithParam<CConnectorCase> {};

} // namespace

TEST_P(ConnectorInProgram, ConnectorBetweenTwoCrownsOfARealOrder)
{
    const CConnectorCase& c = GetParam();
    const std::string upper = SharedDataPath("dental/upper_gap_16k.ply");
    if (!std::filesystem::exists(upper))
        GTEST_SKIP() << "shared data absent";
    COrderFromBelow order((std::string("qt-connector-") + c.name).c_str());
    ASSERT_TRUE(order.Open(upper));
    CProgramRun& run = *order.run;
    CQNLDoc& doc = run.Doc();
    CQNLView* view = order.view;
    CObjTriMesh* crowns[2] = {AddCrown(doc, *order.model, kCrownColours[0], c.standOff),
                              AddCrown(doc, *order.model, kCrownColours[1], c.standOff)};
    const std::array<float, 3> facing[2] = {FacingPoint(*crowns[0], *crowns[1]), FacingPoint(*crowns[1], *crowns[0])};
    // The model hidden (Toggle Model), the two crowns seen at an angle: both facing surfaces in
    // sight.
    ASSERT_TRUE(run.Choose("Toggle Model", "&View"));
    QApplication::processEvents();
    ASSERT_EQ(order.model->IsVisible(), 0);
    ASSERT_NO_FATAL_FAILURE(ViewFrom(run, *view, "Isometric"));
    ASSERT_TRUE(SeenOn(*view, facing[0], *crowns[0], *crowns[1]) && SeenOn(*view, facing[1], *crowns[1], *crowns[0]));

    auto* connector = OpenTool<CCastConnectorDlg>(run, "Connector (Crowns)");
    ASSERT_NE(connector, nullptr);
    EXPECT_EQ(connector->GetDlgItemText(IDC_CONNECTOR_AREA), "2.00");
    for (const std::array<float, 3>& at : facing) {
        ShiftClick(order.pane, PixelOf(*view, at.data()));
        QApplication::processEvents();
    }
    ASSERT_EQ(connector->m_Connector.m_Picked.GetNumPoints(), 2);
    for (int i = 0; i < 2; ++i) {
        const CQNLPt& p = connector->m_Connector.m_Picked.m_Points[static_cast<size_t>(i)];
        EXPECT_EQ(p.state, i) << "pick " << i << " on its crown";
        EXPECT_LT(std::hypot(p.x - facing[i][0], p.y - facing[i][1], p.z - facing[i][2]), 0.3f);
    }
    ASSERT_TRUE(connector->m_bValid) << "the connector was built between the two crowns";
    CObjTriMesh* bar = connector->m_pElement;
    // SHIFT and the wheel make it thinner or thicker.
    const std::array<float, 3> middle = {(facing[0][0] + facing[1][0]) / 2, (facing[0][1] + facing[1][1]) / 2,
                                         (facing[0][2] + facing[1][2]) / 2};
    SendWheel(order.pane, PixelOf(*view, middle.data()), 120 * c.notches, Qt::ShiftModifier);
    EXPECT_EQ(connector->GetDlgItemText(IDC_CONNECTOR_AREA), c.area);
    const CMessageBoxesFail noMessage;
    Press(*connector, IDOK);
    ASSERT_NO_FATAL_FAILURE(ExpectFinished(doc, bar, "Connector", CQNLConstructionRecord::kConnector));
    // It joins the crowns where they were picked.
    for (int i = 0; i < 2; ++i) {
        const CPlace place = PlaceOf(*bar, *crowns[i], facing[i]);
        EXPECT_LT(place.nearest, 0.05f) << "it reaches crown " << i;
        EXPECT_LT(place.contactOffset, 1.0f) << "at the pick on crown " << i;
    }
    ASSERT_NO_FATAL_FAILURE(ReopenAndCancel<CCastConnectorDlg>(run, *view, bar));
}

// Picks on the facing sides of crowns on the teeth nearer the gum, where the section of the
// default area 2.00 does not fit between the gum and the contact: the connector stands, placed
// where it fits nearby, or made smaller once the technician said Yes to the question; OK
// finishes it closed and free of self-intersections (a low section's tube crossed itself where
// crown 0's face lies oblique to the connector).
class ConnectorNearTheGum : public ::testing::TestWithParam<float> {};

TEST_P(ConnectorNearTheGum, MadeSmallerToFitAndFinishedSound)
{
    const std::string upper = SharedDataPath("dental/upper_gap_16k.ply");
    if (!std::filesystem::exists(upper))
        GTEST_SKIP() << "shared data absent";
    const float gum = GetParam();
    COrderFromBelow order(StrFormat("qt-connector-fitted-%.0f", 10 * gum).c_str());
    ASSERT_TRUE(order.Open(upper));
    CProgramRun& run = *order.run;
    CQNLDoc& doc = run.Doc();
    CQNLView* view = order.view;
    CObjTriMesh* crowns[2] = {AddCrown(doc, *order.model, kCrownColours[0], 0.0f),
                              AddCrown(doc, *order.model, kCrownColours[1], 0.0f)};
    const std::array<float, 3> facing[2] = {FacingPoint(*crowns[0], *crowns[1], gum),
                                            FacingPoint(*crowns[1], *crowns[0], gum)};
    ASSERT_TRUE(run.Choose("Toggle Model", "&View"));
    QApplication::processEvents();
    ASSERT_NO_FATAL_FAILURE(ViewFrom(run, *view, "Isometric"));
    ASSERT_TRUE(SeenOn(*view, facing[0], *crowns[0], *crowns[1]) && SeenOn(*view, facing[1], *crowns[1], *crowns[0]));
    auto* connector = OpenTool<CCastConnectorDlg>(run, "Connector (Crowns)");
    ASSERT_NE(connector, nullptr);
    EXPECT_EQ(connector->GetDlgItemText(IDC_CONNECTOR_AREA), "2.00");
    // Where the section does not fit at the picks, it is placed where it fits nearby, or the
    // technician is asked before a smaller one is taken (answered Yes here).
    int asked = 0;
    std::string question;
    WhenModalShown([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        ++asked;
        question = box->text().toStdString();
        box->button(QMessageBox::Yes)->click();
    });
    for (const std::array<float, 3>& at : facing) {
        ShiftClick(order.pane, PixelOf(*view, at.data()));
        QApplication::processEvents();
    }
    ASSERT_EQ(connector->m_Connector.m_Picked.GetNumPoints(), 2);
    ASSERT_TRUE(connector->m_bValid) << "the connector stands: " << question;
    const CCastConnector& c = connector->m_Connector;
    const std::string area = StrFormat("%.2f", 3.1415927f * c.m_fRadiusX * c.m_fRadiusY);
    EXPECT_EQ(connector->GetDlgItemText(IDC_CONNECTOR_AREA), area);
    const std::string status = run.window->GetStatusText(0);
    if (std::stof(area) < 2.0f) {
        EXPECT_EQ(asked, 1) << "a smaller section only when the technician said so";
        EXPECT_NE(question.find("Take the smaller section?"), std::string::npos) << question;
        EXPECT_EQ(status.rfind("The connector's section was made smaller, as confirmed: ", 0), 0u) << status;
        EXPECT_NE(status.find("area " + area + " mm²"), std::string::npos) << status;
    } else {
        EXPECT_EQ(asked, 0) << question;
    }
    CObjTriMesh* bar = connector->m_pElement;
    // Where it stands: at the picks, or where they were moved to (onto the connector's place).
    const CObjPtCloud picked = c.m_Picked;
    Press(*connector, IDOK);
    ASSERT_NO_FATAL_FAILURE(ExpectFinished(doc, bar, "Connector", CQNLConstructionRecord::kConnector));
    for (const CQNLPt& p : picked.m_Points)
        EXPECT_LT(PlaceOf(*bar, *crowns[p.state], {p.x, p.y, p.z}).contactOffset, 1.0f) << "at the pick on crown " << p.state;
}

// The gum distances of the picks: the section made smaller a little, and low (where the tube
// crossed itself).
INSTANTIATE_TEST_SUITE_P(LibraryPartsInProgram, ConnectorNearTheGum, ::testing::Values(1.3f, 1.6f, 1.8f),
                         [](const ::testing::TestParamInfo<float>& info) {
                             return StrFormat("Gum%.0fTenths", 10 * info.param);
                         });

// On the teeth thinner and thicker; over the teeth (outer crowns 0.3 mm out) thicker.
INSTANTIATE_TEST_SUITE_P(LibraryPartsInProgram, ConnectorInProgram,
                         ::testing::Values(CConnectorCase{"OnTheTeethThinner", 0.0f, -1, "1.75"},
                                           CConnectorCase{"OnTheTeethThicker", 0.0f, 1, "2.27"},
                                           CConnectorCase{"OverTheTeethThicker", 0.3f, 1, "2.27"}),
                         [](const ::testing::TestParamInfo<CConnectorCase>& info) { return std::string(info.param.name); });

// ---- A library tooth picked on a real tooth of an upper scan that stands teeth up (as after the
// insertion direction): "FixedModel" is upper_gap_16k turned base down, seen from above; its
// central incisor and a molar are found by their label colours, and the arch is turned to face
// the front as the library's teeth do. The first placement puts the program's own library tooth
// below the pick: inside the molar, and through the incisor past the open edge of the scan below
// it. The status bar says to move it out, the view shows it over the model, and OK refuses it
// with the same words. Raised along its
// Z axis until it sits 1 mm deep on the pick, OK finishes one closed element that the view shows
// and that the parts of the casting list, each tooth a piece of its own.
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

// The colour of the pane at the device pixel.
QColor PixelAt(CQtViewPane* pane, QPoint p)
{
    return pane->grabFramebuffer().pixelColor(p);
}

} // namespace

TEST(LibraryPartsInProgram, ToothBelowThePickIsShownRefusedUntilMovedOutThenFinished)
{
    const std::string upper = SharedDataPath("dental/upper_gap_16k.ply");
    if (!std::filesystem::exists(upper))
        GTEST_SKIP() << "shared data absent";
    UseFreshSettingsWithOrders("qt-library-tooth-inside");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CObjTriMesh* model = OpenFixedModel(run, upper, "upper_gap_16k");
    ASSERT_NE(model, nullptr);
    PutIntoOcclusion(*model, nullptr, 0.5f);
    ASSERT_TRUE(TurnBaseDown(*model));
    model->InvalidateDisplayList();
    CQtViewPane* pane = run.window->Pane(kLeftPane);
    CQNLView* view = nullptr;
    ASSERT_NO_FATAL_FAILURE(PreparePartTools(run, pane, view));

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

        CCastLibToothDlg* tooth = nullptr;
        ASSERT_NO_FATAL_FAILURE(PlaceToothByPick(run, pane, c.item, at, tooth));
        CObjTriMesh* element = tooth->m_pElement;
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

        // OK refuses it with the same words; raised until it sits 1 mm deep on the pick, OK
        // finishes it.
        ASSERT_NO_FATAL_FAILURE(ExpectOkRefusesBuriedTooth(*tooth));
        ASSERT_NO_FATAL_FAILURE(RaiseAndFinish(run, *view, pane, *tooth, top));
        // Seen from above it covers the top of the tooth.
        ASSERT_NO_FATAL_FAILURE(ViewFrom(run, *view, "Top"));
        EXPECT_GT(ColourDistance(PixelAt(pane, PixelOf(*view, top.data())), before), 60) << "the element is seen";
        finished.push_back(element);
    }

    // The two teeth as one casting: two pieces, each holding one of them.
    ExpectTwoNamedPieces(finished);
}
