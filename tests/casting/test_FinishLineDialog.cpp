// The finish-line dialog on the real scan: its defaults, the ridge swept with the computed
// section, the angle by trackbar and wheel, and OK with its record and defaults.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "casting/commands/construction/CCastFinishingEdgeDlg.h"
#include "casting/finishing/CCastMeshChecks.h"
#include "core/model/CQNLConstructionRecord.h"
#include "tests/casting/ConstructionSession.h"
#include "tests/casting/PaintedMarkings.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SharedScans.h"

namespace {

using FinishLineDialog = ConstructionSession;

constexpr float kDegree = 3.1415927f / 180.0f;

CCastFinishingEdgeDlg* OpenFinishLine(CQNLDoc& doc)
{
    EXPECT_TRUE(doc.OnCommand(33636));
    return dynamic_cast<CCastFinishingEdgeDlg*>(QnlActiveElement());
}

} // namespace

TEST_F(FinishLineDialog, OpensWithTheDefaultsOfTheSettings)
{
    QNL_REQUIRE_SCANS(false);
    struct Case {
        int store, peek;
        bool upperBase;
        const char *width, *height;
    };
    const Case cases[] = {
        {0, 0, false, "1.800", "2.000"},
        {0, 1, false, "2.000", "2.500"},
        {0, 1, true, "2.000", "3.000"},
        {1, 1, true, "1.100", "0.900"},
    };
    App().m_fDefFinishLineWidth = 1.1f;
    App().m_fDefFinishLineHeight = 0.9f;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "store " << c.store << " peek " << c.peek << " base " << c.upperBase);
        App().m_nStoreDimensions = c.store;
        App().m_nPeekDefaults = c.peek;
        CObjTriMesh* base = nullptr;
        if (c.upperBase) {
            base = new CObjTriMesh;
            MakeBall(*base, 1, 1.0f, 0);
            Doc().AddObject(nullptr, base, 0);
            base->SetName("Upper Base");
        }
        CCastFinishingEdgeDlg* dlg = OpenFinishLine(Doc());
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->GetWindowText(), "Finish Line");
        EXPECT_EQ(dlg->GetDlgItemText(IDC_FINISH_WIDTH), c.width);
        EXPECT_EQ(dlg->GetDlgItemText(IDC_FINISH_HEIGHT), c.height);
        int low = 0, high = 0;
        dlg->GetRange(IDC_FINISH_ANGLE, low, high);
        EXPECT_EQ(low, -45);
        EXPECT_EQ(high, 45);
        EXPECT_EQ(dlg->GetPos(IDC_FINISH_ANGLE), 0);
        EXPECT_EQ(dlg->m_Volume.m_nCapMode, 1);
        dlg->UserClick(IDCANCEL);
        if (base)
            Doc().m_Objects.DeleteById(base->GetId());
    }
}

TEST_F(FinishLineDialog, TrackbarAndWheelTiltTheRidgeAndOkStoresIt)
{
    QNL_REQUIRE_SCANS(false);
    App().m_nStoreDimensions = 0;
    App().m_nPeekDefaults = 0;
    CCastFinishingEdgeDlg* dlg = OpenFinishLine(Doc());
    ASSERT_NE(dlg, nullptr);
    DefineContour(*dlg, ContourAroundCusp());
    ASSERT_GT(dlg->m_pElement->GetNumTriangles(), 500);
    EXPECT_TRUE(CheckCastingMesh(dlg->m_pElement).Passes());
    EXPECT_EQ(dlg->m_Volume.m_ControlCurve.m_nScanId, CCastVolume::kFinishLine);

    // The trackbar: every point takes the angle while the thumb moves.
    dlg->UserMoveSlider(IDC_FINISH_ANGLE, 20);
    EXPECT_EQ(dlg->m_nAngle, 20);
    for (const float a : dlg->m_Volume.m_Angles)
        ASSERT_NEAR(a, 20 * kDegree, 1e-5);
    EXPECT_TRUE(CheckCastingMesh(dlg->m_pElement).Passes());

    // The wheel with "Angle": 2 degrees a notch at the highlighted point, less towards its
    // neighbours, nothing four points away.
    dlg->UserSelect(IDC_CAST_ADJUST, CCastCurveElementDlg::kAdjustAngle);
    const int middle = dlg->m_Smoothed.GetNumPoints() / 2;
    dlg->m_nHighlight = middle;
    ASSERT_EQ(dlg->OnMouseWheel(0, 120, 0, 0), 1);
    const CQNLPt& p = dlg->m_Smoothed.m_Points[static_cast<size_t>(middle)];
    const float* nearest = nullptr;
    float best = 1e9f;
    for (size_t i = 0; i < dlg->m_Volume.m_ControlCurve.m_Points.size(); ++i) {
        const CQNLPt& q = dlg->m_Volume.m_ControlCurve.m_Points[i];
        const float d = (q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y) + (q.z - p.z) * (q.z - p.z);
        if (d < best)
            best = d, nearest = &dlg->m_Volume.m_Angles[i];
    }
    ASSERT_NE(nearest, nullptr);
    EXPECT_NEAR(*nearest, 22 * kDegree, 1e-5);
    EXPECT_NEAR(nearest[1], (20 + 2 * 0.84375f) * kDegree, 1e-5);
    EXPECT_NEAR(nearest[4], 20 * kDegree, 1e-5);
    EXPECT_EQ(dlg->GetPos(IDC_FINISH_ANGLE), 20) << "the trackbar keeps the dialog's angle";

    // A trackbar move after the wheel asks; No puts the thumb back.
    HeadlessUI().m_Answers = {IDNO};
    dlg->UserMoveSlider(IDC_FINISH_ANGLE, -10);
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_EQ(dlg->GetPos(IDC_FINISH_ANGLE), 20);
    EXPECT_NEAR(*nearest, 22 * kDegree, 1e-5);

    CObjTriMesh* element = dlg->m_pElement;
    dlg->UserClick(IDOK);
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u) << "OK did not fail";
    EXPECT_EQ(element->GetGroupName(), "CastConst");
    EXPECT_TRUE(CheckCastingMesh(element).Passes());
    EXPECT_FLOAT_EQ(App().m_fDefFinishLineWidth, 1.8f);
    EXPECT_FLOAT_EQ(App().m_fDefFinishLineHeight, 2.0f);
    float width = 0, height = 0;
    int angle = 0;
    ASSERT_EQ(element->m_ConstructionRecord.m_nElementType, CQNLConstructionRecord::kFinishLine);
    ASSERT_EQ(element->m_ConstructionRecord.GetFinishLine(&width, &height, &angle, nullptr, nullptr, nullptr, nullptr,
                                                          nullptr, nullptr, nullptr, nullptr),
              0);
    EXPECT_FLOAT_EQ(width, 1.8f);
    EXPECT_EQ(angle, 20);
}

// 10 mm finish lines drawn across the front row of a real upper scan (at tenths of its box,
// along both axes) and finished with OK: a bar that comes out of the subtraction open or
// crossing itself was put into the document as built. Now OK either finishes a sound bar or
// refuses with the bar's faults and what to change, the log says so, and the dialog stays
// open with the preview in its step (the document as before OK).
TEST_F(FinishLineDialog, OkRefusesABarThatIsNotSoundAndKeepsTheDocument)
{
    auto scan = std::make_unique<CObjTriMesh>();
    QNL_LOAD_SHARED_SCANS(LoadGreyScan("upper_16k_b.ply", *scan), "dental/upper_16k_b.ply");
    CObjTriMesh* model = scan.release();
    Doc().AddObject(nullptr, model, 0);
    model->SetName("FixedModel");
    model->CalcNormals();
    model->CalcBoundingBox();
    App().m_nStoreDimensions = 0;
    App().m_nPeekDefaults = 0;
    const CMonitorLogCapture log;
    int refused = 0;
    for (const auto& [name, line] : FrontRowLines(*model)) {
        SCOPED_TRACE(name);
        CCastFinishingEdgeDlg* dlg = OpenFinishLine(Doc());
        ASSERT_NE(dlg, nullptr);
        DefineContour(*dlg, line);
        CObjTriMesh* element = dlg->m_pElement;
        ASSERT_NE(element, nullptr);
        const int triangles = element->GetNumTriangles();
        HeadlessUI().m_Messages.clear();
        dlg->UserClick(IDOK);
        if (HeadlessUI().m_Messages.empty()) {
            ASSERT_EQ(QnlActiveElement(), nullptr);
            const CCastMeshCheckResult checks = CheckCastingMesh(element);
            EXPECT_TRUE(checks.Passes()) << "built, but open " << checks.openEdges << ", multi "
                                         << checks.multiNeighbourEdges << ", intersections "
                                         << checks.selfIntersections;
            Doc().m_Objects.DeleteById(element->GetId());
            continue;
        }
        const std::string& message = HeadlessUI().m_Messages.back();
        ASSERT_EQ(QnlActiveElement(), dlg) << message;
        if (message.find("not sound") != std::string::npos) {
            ++refused;
            EXPECT_NE(message.find("Finish Line"), std::string::npos) << message;
            EXPECT_NE(message.find("draw the line again"), std::string::npos) << message;
            EXPECT_TRUE(log.Has("not sound")) << "the log says so";
            EXPECT_EQ(element->GetGroupName(), "CastConstIP") << "the preview is not put in as built";
            EXPECT_EQ(element->GetNumTriangles(), triangles) << "the preview is as it was";
        }
        dlg->UserClick(IDCANCEL);
        EXPECT_TRUE(Group("CastConstIP").empty());
        EXPECT_TRUE(Group("CastConst").empty());
    }
    EXPECT_GT(refused, 0) << "an unsound bar on this row is refused";
}
