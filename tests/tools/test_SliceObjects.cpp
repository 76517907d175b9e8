// The cross-section analysis as the user meets it: the "Slice Objects" parameters and the
// "Slicing" window that shows the planes one at a time, driven by control id.
#include "tests/tools/ScriptedViewFixture.h"

#include <cmath>

#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/headless/CHeadlessDialogPeer.h"
#include "platform/headless/CHeadlessUserInterface.h"
#include "tests/support/TriMeshFixtures.h"
#include "tools/inspection/CAnaSliceObjDlg.h"
#include "tools/inspection/CAnaSliceObjParamDlg.h"
#include "tools/inspection/OpenSliceAnalysis.h"
#include "tests/support/RangedFields.h"

namespace {

using SliceObjects = ScriptedViewFixture;

const float kOrigin[3] = {0, 0, 0};
const float kUp[3] = {0, 0, 1};

} // namespace

TEST_F(SliceObjects, TheParametersOfferOneHundredTwentySlicesAndDisableTheNeighbourhoodWithoutClouds)
{
    CObjTriMesh box;
    MakeBox(box, 0, 0, 0, 1, 1, 12);
    CObjPtCloud cloud;
    CQNLPt p;
    cloud.AddPoint(p);
    cloud.CalcBoundingBox();
    struct Case {
        std::vector<CQNLObject*> objects;
        const char* distance;
        bool neighbourhood;
    };
    const Case cases[] = {
        {{&box}, "0.100", false},   // 12 / 120
        {{}, "0.100", false},      // no extent (every stored box is at least 0.02 wide): 0.1
        {{&box, &cloud}, "0.100", true},
    };
    for (const Case& c : cases) {
        Answer([&c](CQNLDialog& d) {
            EXPECT_EQ(d.GetWindowText(), "Slice Objects");
            EXPECT_EQ(d.GetDlgItemText(CAnaSliceObjParamDlg::IDC_SLICE_DISTANCE), c.distance);
            EXPECT_EQ(d.GetDlgItemText(CAnaSliceObjParamDlg::IDC_NEIGHBOURHOOD), "1.000");
            for (const int id : {CAnaSliceObjParamDlg::IDC_NEIGHBOURHOOD, CAnaSliceObjParamDlg::IDC_NEIGHBOURHOOD_LABEL,
                                 CAnaSliceObjParamDlg::IDC_NEIGHBOURHOOD_UNIT})
                EXPECT_EQ(d.IsDlgItemEnabled(id), c.neighbourhood) << id;
            d.UserClick(IDCANCEL);
        });
        EXPECT_EQ(OpenSliceAnalysis(c.objects, kOrigin, kUp), nullptr) << "Cancel opens nothing; " << c.distance << " " << c.neighbourhood;
    }
    EXPECT_EQ(HeadlessDialogs().m_ModalTemplates, (std::vector<int>{338, 338, 338}));
}

TEST_F(SliceObjects, ASliceDistanceOfZeroOrOneGivingTooManySlicesIsRefused)
{
    CObjTriMesh box;
    MakeBox(box, 0, 0, 0, 1, 1, 10);
    Answer([](CQNLDialog& d) {
        for (const char* text : {"0", "-1", "0.0005"}) {
            d.UserSetText(CAnaSliceObjParamDlg::IDC_SLICE_DISTANCE, text);
            d.UserClick(IDOK);
        }
        d.UserClick(IDCANCEL);
    });
    EXPECT_EQ(OpenSliceAnalysis({&box}, kOrigin, kUp), nullptr);
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 3u);
    EXPECT_EQ(HeadlessUI().m_Messages[0], "Please enter a slice distance above 0 that gives at most 10000 slices.");
}

TEST_F(SliceObjects, TheSlicingWindowShowsThePlanesOneAtATimeFromThePlaneThroughThePoint)
{
    // A box from z 0 to 10 cut every 1.0 from the point at z 4: the plane of the bottom face
    // only touches the box and has no section, so the planes run from z 1 to 10 and the one
    // through the point is the fourth.
    auto* box = new CObjTriMesh;
    MakeBox(*box, 0, 0, 0, 2, 2, 10);
    Doc().AddObject(nullptr, box, 0);
    const float P[3] = {1, 1, 4};
    Answer([](CQNLDialog& d) {
        d.UserSetText(CAnaSliceObjParamDlg::IDC_SLICE_DISTANCE, "1");
        d.UserClick(IDOK);
    });
    CAnaSliceObjDlg* dlg = OpenSliceAnalysis({box}, P, kUp);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->GetTemplateId(), 339);
    EXPECT_TRUE(dlg->IsWindowVisible());
    EXPECT_EQ(dlg->GetWindowText(), "Slicing");
    int lo = 0, hi = 0;
    dlg->GetRange(CAnaSliceObjDlg::IDC_SLIDER, lo, hi);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 10);
    // Position 4 (the slice through the point); the slider has the highest slice at the top.
    EXPECT_EQ(dlg->GetDlgItemText(CAnaSliceObjDlg::IDC_POSITION), "4");
    EXPECT_EQ(dlg->GetPos(CAnaSliceObjDlg::IDC_SLIDER), 7);
    EXPECT_EQ(dlg->GetCurrentSlice(), 3);
    float b[6];
    ASSERT_TRUE(dlg->GetExtents(b[0], b[1], b[2], b[3], b[4], b[5]));
    // The union of the polylines' stored boxes (each at least 0.02 thick).
    EXPECT_NEAR(b[4], 4.0f, 0.011f);
    EXPECT_NEAR(b[5], 4.0f, 0.011f);
    // The slider chooses another slice; its sections are those of that plane.
    ASSERT_TRUE(dlg->UserMoveSlider(CAnaSliceObjDlg::IDC_SLIDER, 2));
    EXPECT_EQ(dlg->GetCurrentSlice(), 8);
    EXPECT_EQ(dlg->GetDlgItemText(CAnaSliceObjDlg::IDC_POSITION), "9");
    ASSERT_TRUE(dlg->GetExtents(b[0], b[1], b[2], b[3], b[4], b[5]));
    EXPECT_NEAR(b[4], 9.0f, 0.011f);
    EXPECT_EQ(Doc().m_nToolActive, 1);
    // Close ends the tool.
    dlg->UserClick(IDCANCEL);
    EXPECT_EQ(Doc().m_nToolActive, 0);
}

namespace {

// Opens the analysis on the objects with a slice distance of 1 along z from (1, 1, 0).
CAnaSliceObjDlg* OpenSlices(const std::vector<CQNLObject*>& objects)
{
    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) {
        d.UserSetText(CAnaSliceObjParamDlg::IDC_SLICE_DISTANCE, "1");
        d.UserClick(IDOK);
    });
    const float P[3] = {1, 1, 0};
    return OpenSliceAnalysis(objects, P, kUp);
}

// A point list of a 2 x 2 column of points every 0.25 in z from 0 to 10.
CObjPtCloud* AddColumn(CQNLDoc& doc)
{
    auto* cloud = new CObjPtCloud;
    for (int k = 0; k <= 40; ++k)
        for (int i = 0; i < 4; ++i) {
            CQNLPt p;
            p.x = static_cast<float>(i % 2) * 2, p.y = static_cast<float>(i / 2) * 2, p.z = 0.25f * static_cast<float>(k);
            cloud->AddPoint(p);
        }
    cloud->CalcBoundingBox();
    cloud->SetName("Column");
    doc.AddObject(nullptr, cloud, 0);
    return cloud;
}

} // namespace

TEST_F(SliceObjects, StoredSlicesComeIntoTheDocumentOnOkUnderTheirStoreNumber)
{
    CObjPtCloud* cloud = AddColumn(Doc());
    float rotation[3] = {7, 8, 9};
    View().m_OpenGLFunc.SetRotationPoint(rotation);
    CAnaSliceObjDlg* dlg = OpenSlices({cloud});
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(cloud->IsVisible(), 0) << "the sources are hidden while the analysis runs";
    // The view turns about the centre of the shown slice.
    float r[3];
    View().m_OpenGLFunc.GetRotationPoint(r[0], r[1], r[2]);
    EXPECT_NEAR(r[0], 1.0f, 1e-4f);
    EXPECT_NEAR(r[2], 0.0f, 1e-4f);
    // Positions typed out of range are corrected.
    ExpectClampingField(*dlg, CAnaSliceObjDlg::IDC_POSITION, {{"0", "1", true}, {"99", "11", true}, {"3", "3"}});
    dlg->UserClick(CAnaSliceObjDlg::IDC_STORE);
    dlg->UserSetText(CAnaSliceObjDlg::IDC_POSITION, "7");
    dlg->UserLeaveEdit(CAnaSliceObjDlg::IDC_POSITION);
    dlg->UserClick(CAnaSliceObjDlg::IDC_STORE);
    ASSERT_EQ(dlg->GetStored().size(), 2u);

    // Picks: a point with its source's name, then the distance, then a new measurement.
    float a[3] = {0, 0, 6}, b[3] = {2, 0, 6};
    CQNLObject* line = dlg->GetSlicing().GetSlice(dlg->GetCurrentSlice())[0].get();
    dlg->OnPick(line, 0, -1, a, 4);
    EXPECT_EQ(dlg->m_Text, "Cloud name: Column,  X: 0.000000  Y: 0.000000  Z: 6.000000");
    dlg->OnPick(line, 0, -1, b, 4);
    EXPECT_EQ(dlg->m_Text, "Points distance: 2.00000");
    dlg->OnPick(line, 0, -1, b, 4);
    EXPECT_EQ(dlg->m_nPickState, 1);

    // OK: "Keep old data" starts unchecked with a point list among the sources; kept here.
    Answer([](CQNLDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Slice Objects");
        EXPECT_EQ(d.IsDlgButtonChecked(1015), 0);
        d.UserClick(1015);
        d.UserClick(IDOK);
    });
    dlg->UserClick(IDOK);
    const std::vector<CQNLObject*> first = InGroup("Cross section_1"), second = InGroup("Cross section_2");
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(first[0]->GetName(), "Column");
    EXPECT_NEAR(static_cast<CObjPtCloud*>(first[0])->m_Points[0].z, 2.0f, 1e-4f) << "position 3 is z = 2";
    EXPECT_NEAR(static_cast<CObjPtCloud*>(second[0])->m_Points[0].z, 6.0f, 1e-4f);
    EXPECT_EQ(cloud->IsVisible(), 1);
    View().m_OpenGLFunc.GetRotationPoint(r[0], r[1], r[2]);
    EXPECT_EQ(std::vector<float>(r, r + 3), std::vector<float>(rotation, rotation + 3)) << "the rotation point is back";
    EXPECT_EQ(UndoName(), "Slice Objects");
    Doc().m_Undo.Undo();
    EXPECT_TRUE(InGroup("Cross section_1").empty() && InGroup("Cross section_2").empty());
}

TEST_F(SliceObjects, MeshSlicesStartKeptAndBecomePolylinesWhileCancelAddsNothing)
{
    auto* box = new CObjTriMesh;
    MakeBox(*box, 0, 0, 0, 2, 2, 10);
    Doc().AddObject(nullptr, box, 0);
    // Cancel after storing adds nothing.
    CAnaSliceObjDlg* dlg = OpenSlices({box});
    ASSERT_NE(dlg, nullptr);
    dlg->UserClick(CAnaSliceObjDlg::IDC_STORE);
    dlg->UserClick(IDCANCEL);
    EXPECT_EQ(CountObjects(), 1);
    EXPECT_EQ(box->IsVisible(), 1);

    dlg = OpenSlices({box});
    ASSERT_NE(dlg, nullptr);
    dlg->UserClick(CAnaSliceObjDlg::IDC_STORE);
    Answer([](CQNLDialog& d) {
        EXPECT_EQ(d.IsDlgButtonChecked(1015), 1) << "meshes only: checked";
        d.UserClick(1015);
        d.UserClick(IDOK);
    });
    dlg->UserClick(IDOK);
    const std::vector<CQNLObject*> stored = InGroup("Cross section 1_1");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]->GetDisplayMode(), CQNLObject::kPolyline);
    EXPECT_FALSE(InDocument(box)) << "unchecked: the mesh goes into the undo step";
    Doc().m_Undo.Undo();
    EXPECT_TRUE(InDocument(box));
    EXPECT_EQ(box->IsVisible(), 1);
    EXPECT_TRUE(InGroup("Cross section 1_1").empty());
}

TEST_F(SliceObjects, AnEmptySliceLeavesTheViewTurningAboutItsLastCentre)
{
    // Two boxes with a gap between z = 2 and z = 6: the slices in the gap hold no polyline.
    auto* low = new CObjTriMesh;
    auto* high = new CObjTriMesh;
    MakeBox(*low, 0, 0, 0, 2, 2, 2);
    MakeBox(*high, 0, 0, 6, 2, 2, 8);
    Doc().AddObject(nullptr, low, 0);
    Doc().AddObject(nullptr, high, 0);
    CAnaSliceObjDlg* dlg = OpenSlices({low, high});
    ASSERT_NE(dlg, nullptr);
    float before[3], after[3];
    View().m_OpenGLFunc.GetRotationPoint(before[0], before[1], before[2]);
    dlg->UserSetText(CAnaSliceObjDlg::IDC_POSITION, "5"); // z = 4
    dlg->UserLeaveEdit(CAnaSliceObjDlg::IDC_POSITION);
    ASSERT_EQ(dlg->GetCurrentSlice(), 4);
    EXPECT_TRUE(dlg->GetSlicing().GetSlice(4).empty());
    View().m_OpenGLFunc.GetRotationPoint(after[0], after[1], after[2]);
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(std::isfinite(after[k]) && after[k] == before[k]) << k;
    float b[6];
    EXPECT_FALSE(dlg->GetExtents(b[0], b[1], b[2], b[3], b[4], b[5])) << "no polyline, no extent";
    dlg->UserClick(IDCANCEL);
}
