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
    dlg->GetRange(CAnaSliceObjDlg::IDC_SLICE_SLIDER, lo, hi);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 10);
    EXPECT_EQ(dlg->GetPos(CAnaSliceObjDlg::IDC_SLICE_SLIDER), 4);
    EXPECT_EQ(dlg->GetDlgItemText(CAnaSliceObjDlg::IDC_SLICE_TEXT), "Slice 4 of 10");
    EXPECT_EQ(dlg->GetCurrentSlice(), 3);
    float b[6];
    ASSERT_TRUE(dlg->GetExtents(b[0], b[1], b[2], b[3], b[4], b[5]));
    EXPECT_NEAR(b[4], 4.0f, 1e-5f);
    EXPECT_NEAR(b[5], 4.0f, 1e-5f);
    // The slider chooses another plane; its sections are those of that plane.
    ASSERT_TRUE(dlg->UserMoveSlider(CAnaSliceObjDlg::IDC_SLICE_SLIDER, 9));
    EXPECT_EQ(dlg->GetCurrentSlice(), 8);
    EXPECT_EQ(dlg->GetDlgItemText(CAnaSliceObjDlg::IDC_SLICE_TEXT), "Slice 9 of 10");
    ASSERT_TRUE(dlg->GetExtents(b[0], b[1], b[2], b[3], b[4], b[5]));
    EXPECT_NEAR(b[4], 9.0f, 1e-5f);
    EXPECT_EQ(Doc().m_nToolActive, 1);
    // Close ends the tool.
    dlg->UserClick(IDCANCEL);
    EXPECT_EQ(Doc().m_nToolActive, 0);
}
