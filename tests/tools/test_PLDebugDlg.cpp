// The stump and estimation viewers of the preparation-line detection on the synthetic slices
// of the trackers' tests, driven by control id: slice selection, display modes, the document's
// visibility and what the viewers copy.
#include "tests/app/ViewTestSupport.h"

#include <cmath>

#include "objects/CObjTriMesh.h"
#include "objects/CSharedData.h"
#include "platform/headless/CHeadlessUserInterface.h"
#include "tests/prepline/tracking/TrackingFixtures.h"
#include "tools/prepline/CPLDebugDlg.h"
#include "tools/prepline/CPLEstInlayDebugDlg.h"
#include "tools/prepline/CPLInlayDebugDlg.h"
#include "tests/support/RangedFields.h"

using namespace tracking_fixtures;

namespace {

// Slice j is turned by j * 18 degrees round the axis, which is why slice 5 stands for a quarter
// turn below. The last index is 19, and some tests spell that out as the text "19", so a new count
// means changing those literals too.
constexpr int kSlices = 20;

// Supplies every test with a complete stump detection result: slices, an open line of 4 points and
// a model of 50 points. The inlay and estimation tests take only the line and the model from it
// and build their own slices.
class PLDebugDlg : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        StumpOptions o;
        o.n = kSlices;
        m_Stump = MakeStump(o);
        // Fills in per slice the fields the viewer reads besides the profile. Marks run parallel
        // to the profile points, so a profile needs at least 4 points for index 3, and each slice
        // needs at least one candidate to copy the tracked point from.
        for (PLSlice& s : m_Stump.slices) {
            s.m_pSection = std::make_unique<CObjPtCloud>(*s.m_pProfile);
            s.m_pSection->CalcBoundingBox();
            s.m_Marks.assign(static_cast<size_t>(s.m_pProfile->GetNumPoints()), 0);
            s.m_Marks[3] = 4; // the shoulder of the profile: class 1
            s.m_TrackedPt = s.m_pCandidates->m_Points[0];
        }
        // Left open on purpose, with x running 0, 1, 2, 3: the tests expect the viewer's copy to
        // have 5 points, the last one back at x = 0.
        for (int k = 0; k < 4; ++k)
            m_Line.AddPoint(Pt(static_cast<float>(k), 0, 3));
        // A flat grid at height 1: k % 10 gives x from -5 to 4, and the integer division k / 10
        // gives y from -2 to 2. Point 0 is therefore (-5, -2, 1), and no coordinate of the model
        // exceeds 4; the extents checks rely on both.
        for (int k = 0; k < 50; ++k)
            m_Model.AddPoint(Pt(static_cast<float>(k % 10) - 5, static_cast<float>(k / 10) - 2, 1));
    }
    // Hands the data over before creating the window, so that the dialog already has its slices
    // when its controls are set up. The check is an EXPECT because gtest's ASSERT macros cannot be
    // used in a function that returns a value. Tests end the dialog with CloseTool and do not
    // touch the pointer afterwards.
    CPLDebugDlg* Open(const std::vector<CObjPtCloud*>* borders = nullptr)
    {
        auto* dlg = new CPLDebugDlg;
        dlg->SetSlices(m_Model, m_Stump.slices, m_Line, borders);
        EXPECT_TRUE(dlg->Create(CPLDebugDlg::IDD));
        return dlg;
    }
    Stump m_Stump;
    CObjPtCloud m_Line, m_Model;
};

} // namespace

TEST_F(PLDebugDlg, OpensOnTheFirstSliceWithItsSwitchesAndHidesTheDocument)
{
    auto* shown = new CObjTriMesh;
    auto* hidden = new CObjTriMesh;
    // Added between the other two and deleted while the viewer is open, so that restoring has to
    // cope with a missing entry without giving a remaining object the wrong state.
    auto* doomed = new CObjTriMesh;
    Doc().AddObject(nullptr, shown, 0);
    Doc().AddObject(nullptr, doomed, 0);
    Doc().AddObject(nullptr, hidden, 0);
    // Hidden before the viewer opens: closing must give back each object's earlier state, and
    // simply showing everything again would fail the check at the end.
    hidden->SetVisible(0);
    const float rotationPoint[3] = {1, 2, 3};
    View().m_OpenGLFunc.SetRotationPoint(rotationPoint);

    CPLDebugDlg* dlg = Open();
    EXPECT_EQ(dlg->GetWindowText(), "PL-Debug");
    EXPECT_EQ(dlg->GetCurrentSlice(), 0);
    EXPECT_EQ(dlg->GetDlgItemText(CPLDebugDlg::IDC_SLICE_EDIT), "0");
    int lo = 0, hi = 0;
    dlg->GetRange(CPLDebugDlg::IDC_SLICE_SLIDER, lo, hi);
    EXPECT_EQ(hi, kSlices - 1);
    for (const int id : {CPLDebugDlg::IDC_SORTED, CPLDebugDlg::IDC_CLASS1, CPLDebugDlg::IDC_CLASS2, CPLDebugDlg::IDC_CLASS3,
                         CPLDebugDlg::IDC_CORRECT, CPLDebugDlg::IDC_AXIS})
        EXPECT_EQ(dlg->IsDlgButtonChecked(id), 1) << id;
    for (const int id : {CPLDebugDlg::IDC_NONE, CPLDebugDlg::IDC_RAW, CPLDebugDlg::IDC_PL, CPLDebugDlg::IDC_PL_FIN,
                         CPLDebugDlg::IDC_OBJECT, CPLDebugDlg::IDC_SHOW_ALL, CPLDebugDlg::IDC_UCUT})
        EXPECT_EQ(dlg->IsDlgButtonChecked(id), 0) << id;
    EXPECT_EQ(shown->IsVisible(), 0);
    EXPECT_EQ(hidden->IsVisible(), 0);

    // An object deleted while the viewer is open is skipped; the others get their own
    // visibility back, and the rotation point is back.
    Doc().m_Objects.DeleteById(doomed->GetId());
    // Moves the rotation point away while the viewer is open, so the 1 and 3 read after closing
    // can only come from the point saved at opening.
    const float elsewhere[3] = {7, 7, 7};
    View().m_OpenGLFunc.SetRotationPoint(elsewhere);
    dlg->CloseTool();
    EXPECT_EQ(shown->IsVisible(), 1);
    EXPECT_EQ(hidden->IsVisible(), 0);
    float r[3];
    View().m_OpenGLFunc.GetRotationPoint(r[0], r[1], r[2]);
    EXPECT_EQ(r[0], 1.0f);
    EXPECT_EQ(r[2], 3.0f);
    EXPECT_EQ(Doc().m_nToolActive, 0);
    EXPECT_EQ(HeadlessUI().m_StatusText[0], "Ready");
}

TEST_F(PLDebugDlg, TheSliceEditClampsAndTheSameSliceDoesNotRedraw)
{
    CPLDebugDlg* dlg = Open();
    struct Case {
        const char* typed;
        int slice;
        const char* shown;
    };
    // The order matters, as each case starts from the slice the previous one left. "-5" clamps to
    // 0, where the viewer already is, so no redraw; "7" and "999" each move and redraw once; "19"
    // repeats the slice that "999" was clamped to, so again no redraw.
    const Case cases[] = {{"-5", 0, "0"}, {"7", 7, "7"}, {"999", kSlices - 1, "19"}, {"19", kSlices - 1, "19"}};
    for (const Case& c : cases) {
        // Taken before the text is set, so the difference covers typing and leaving the field
        // together: both steps may cause one redraw at most.
        const int redraws = dlg->GetRedrawCount();
        const int before = dlg->GetCurrentSlice();
        dlg->UserSetText(CPLDebugDlg::IDC_SLICE_EDIT, c.typed);
        dlg->UserLeaveEdit(CPLDebugDlg::IDC_SLICE_EDIT);
        EXPECT_EQ(dlg->GetCurrentSlice(), c.slice) << c.typed;
        EXPECT_EQ(dlg->GetDlgItemText(CPLDebugDlg::IDC_SLICE_EDIT), c.shown) << c.typed;
        EXPECT_EQ(dlg->GetPos(CPLDebugDlg::IDC_SLICE_SLIDER), c.slice);
        EXPECT_EQ(dlg->GetRedrawCount() - redraws, c.slice == before ? 0 : 1) << c.typed;
    }
    ExpectClampingField(*dlg, CPLDebugDlg::IDC_SLICE_EDIT, {{"-5", "0", true}, {"999", "19", true}, {"4", "4"}});
    // The track bar: the edit follows.
    dlg->UserMoveSlider(CPLDebugDlg::IDC_SLICE_SLIDER, 3);
    EXPECT_EQ(dlg->GetCurrentSlice(), 3);
    EXPECT_EQ(dlg->GetDlgItemText(CPLDebugDlg::IDC_SLICE_EDIT), "3");
    dlg->CloseTool();
}

TEST_F(PLDebugDlg, ObjectFollowsTheSliceAndShowAllSwitchesTheProfileDisplay)
{
    CPLDebugDlg* dlg = Open();
    dlg->UserMoveSlider(CPLDebugDlg::IDC_SLICE_SLIDER, 5);
    dlg->UserClick(CPLDebugDlg::IDC_OBJECT);
    ASSERT_EQ(dlg->GetModelInSlice().GetNumPoints(), 50);
    // The model's point (-5, -2, 1) in the frame of slice 5 (90 degrees round the axis).
    CQNLPt expected = PLModelToSlice(Pt(-5, -2, 1), m_Stump.slices[5].m_Rotation, m_Stump.slices[5].m_Translation);
    // The expected x comes from the conversion helper because it depends on the slice's turn and
    // translation, while the height passes through unchanged and can be checked as the plain
    // number 1.
    EXPECT_NEAR(dlg->GetModelInSlice().m_Points[0].x, expected.x, 1e-6f);
    EXPECT_NEAR(dlg->GetModelInSlice().m_Points[0].y, 1.0f, 1e-6f) << "the height is the slice's y";
    // A slice change in single-slice mode switches "Object" off.
    dlg->UserMoveSlider(CPLDebugDlg::IDC_SLICE_SLIDER, 6);
    // The converted model points are valid only in the frame of slice 5. Slice 6 is turned 18
    // degrees further, so leaving them on display would show the model in the wrong place.
    EXPECT_EQ(dlg->IsDlgButtonChecked(CPLDebugDlg::IDC_OBJECT), 0);

    dlg->UserClick(CPLDebugDlg::IDC_SHOW_ALL);
    EXPECT_EQ(dlg->GetShowAll(), 1);
    // Showing all slices swaps the profile display from "Sorted" to "None" and brings "Object"
    // back on, although the slice change had just cleared it. Leaving the mode reverses this swap,
    // as checked further down.
    EXPECT_EQ(dlg->IsDlgButtonChecked(CPLDebugDlg::IDC_NONE), 1);
    EXPECT_EQ(dlg->IsDlgButtonChecked(CPLDebugDlg::IDC_OBJECT), 1);
    EXPECT_EQ(dlg->IsDlgButtonChecked(CPLDebugDlg::IDC_RAW), 0);
    EXPECT_EQ(dlg->IsDlgButtonChecked(CPLDebugDlg::IDC_SORTED), 0);
    // In all-slices mode "Object" stays; the extents are the model's.
    dlg->UserMoveSlider(CPLDebugDlg::IDC_SLICE_SLIDER, 8);
    EXPECT_EQ(dlg->IsDlgButtonChecked(CPLDebugDlg::IDC_OBJECT), 1);
    float b[6];
    ASSERT_TRUE(dlg->GetExtents(b[0], b[1], b[2], b[3], b[4], b[5]));
    // The smallest x of the model grid, 0 - 5.
    EXPECT_EQ(b[0], -5.0f);
    dlg->UserClick(CPLDebugDlg::IDC_SHOW_ALL);
    EXPECT_EQ(dlg->GetShowAll(), 0);
    EXPECT_EQ(dlg->IsDlgButtonChecked(CPLDebugDlg::IDC_SORTED), 1);
    for (const int id : {CPLDebugDlg::IDC_NONE, CPLDebugDlg::IDC_RAW, CPLDebugDlg::IDC_OBJECT})
        EXPECT_EQ(dlg->IsDlgButtonChecked(id), 0) << id;
    // Single-slice extents: the current slice's profile in its own coordinates.
    ASSERT_TRUE(dlg->GetExtents(b[0], b[1], b[2], b[3], b[4], b[5]));
    // No model coordinate is larger than 4, so a 6 shows that the extents have gone back from the
    // model to the slice's profile.
    EXPECT_EQ(b[3], 6.0f);
    dlg->CloseTool();
}

TEST_F(PLDebugDlg, TheViewerKeepsCopiesInBothCoordinateSystems)
{
    CObjPtCloud ring, shortA, shortB;
    // One point per slice, 20 in all, is what makes this border count as a full ring; the two
    // short ones have 5.
    for (int j = 0; j < kSlices; ++j)
        ring.AddPoint(Pt(static_cast<float>(j), 0, 0));
    for (int j = 0; j < 5; ++j) {
        shortA.AddPoint(Pt(static_cast<float>(j), 1, 0));
        shortB.AddPoint(Pt(static_cast<float>(j), 2, 0));
    }
    // Holds plain pointers to the local clouds, which keep ownership and must live at least until
    // the viewer has taken its copies.
    std::vector<CObjPtCloud*> borders{&ring, &shortA, &shortB};
    CPLDebugDlg* dlg = Open(&borders);
    // The found line of 4 points is closed by a fifth.
    ASSERT_EQ(dlg->GetFoundLine().GetNumPoints(), 5);
    EXPECT_EQ(dlg->GetFoundLine().m_Points[4].x, 0.0f);
    EXPECT_EQ(dlg->GetFoundLine().GetDisplayMode(), CQNLObject::kPolyline);
    // A border line with one point per slice is closed, a shorter one is not.
    ASSERT_EQ(dlg->GetBorders().size(), 3u);
    EXPECT_TRUE(dlg->GetBorders()[0]->m_DisplayFlags & CObjPtCloud::kFlagLineClosed);
    EXPECT_FALSE(dlg->GetBorders()[1]->m_DisplayFlags & CObjPtCloud::kFlagLineClosed);
    // The copies outlive the detection's slices; the model copies sit around the axis.
    m_Stump.slices.clear();
    const CPLDebugDlg::Slice& s5 = dlg->GetModelSlices()[5];
    // The same candidate from both sets. In slice coordinates x is the distance from the axis and
    // y the height; in model coordinates the distance becomes hypot(x, y) and the height z. The
    // comparison needs a slice x that is not negative, since hypot never is.
    const CQNLPt& shoulder = dlg->GetSlices()[5].m_pCandidates->m_Points[0];
    const CQNLPt& mapped = s5.m_pCandidates->m_Points[0];
    EXPECT_NEAR(std::hypot(mapped.x, mapped.y), shoulder.x, 1e-5f);
    EXPECT_NEAR(mapped.z, shoulder.y, 1e-6f);
    // The mark put on point 3 in SetUp, read after the source slices were cleared: the marks are
    // copied as well.
    EXPECT_EQ(dlg->GetSlices()[5].m_Classes[3], 4);
    dlg->CloseTool();
}

TEST_F(PLDebugDlg, TrackedPartsAreFoundInTheSlicesTheyCrossAndColouredByType)
{
    // A part of type 1 from slice n - 2 with 5 points runs past the last slice: its point 3
    // belongs to slice 1. A part of type 4 is skipped.
    QnlSharedData().Clear();
    // Both parts cover the same slices, so only the type can decide which of them is collected.
    for (const int type : {1, 4}) {
        auto part = std::make_unique<PLTrackPart>();
        part->Init();
        // Starting at slice 18, points 0 to 4 fall into slices 18, 19, 0, 1 and 2: the index
        // wraps, (18 + 3) % 20 = 1.
        part->m_nStart = kSlices - 2;
        part->m_nType = type;
        part->m_pPoints = std::make_unique<CObjPtCloud>();
        for (int k = 0; k < 5; ++k)
            part->m_pPoints->AddPoint(Pt(static_cast<float>(k), 0, 0));
        // Ownership goes to the shared data, and the local pointer is empty from here on. The
        // parts have to be there before the viewer is opened below.
        QnlSharedData().Append(std::move(part));
    }
    CPLDebugDlg* dlg = Open();
    std::vector<CQNLPt> crossings;
    // The first argument is a slice index, not a part type, even though a part of type 1 exists
    // too.
    dlg->CollectPartCrossings(1, crossings);
    ASSERT_EQ(crossings.size(), 1u);
    const CQNLPt expected = PLModelToSlice(Pt(3, 0, 0), m_Stump.slices[1].m_Rotation, m_Stump.slices[1].m_Translation);
    EXPECT_NEAR(crossings[0].x, expected.x, 1e-6f);
    // Emptied so that the next check sees only what the second call adds. Slice 5 lies past the
    // part's last slice, 2, so nothing may be added.
    crossings.clear();
    dlg->CollectPartCrossings(5, crossings);
    EXPECT_TRUE(crossings.empty());
    dlg->CloseTool();
    // The shared data is global and outlives the fixture; parts left in it would show up in later
    // tests.
    QnlSharedData().Clear();

    struct Colour {
        int type;
        bool drawn;
        float rgb[3];
    };
    // Types 7 and 9 have no colour. Their empty rgb entries are placeholders that the loop does
    // not compare.
    const Colour colours[] = {{1, true, {1, 0.25f, 0.25f}}, {2, true, {0.25f, 1, 0.25f}}, {3, true, {0.75f, 1, 0.75f}},
                              {4, true, {0.25f, 0.25f, 1}}, {5, true, {1, 1, 0.5f}},      {6, true, {1, 0.5f, 1}},
                              {7, false, {}},               {8, true, {0, 1, 1}},         {9, false, {}}};
    for (const Colour& c : colours) {
        // Starts at -1, which no table entry contains, so a component the function fails to write
        // is noticed.
        float rgb[3] = {-1, -1, -1};
        EXPECT_EQ(CPLDebugFrame::TrackPartColour(c.type, rgb), c.drawn) << c.type;
        if (c.drawn)
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(rgb[k], c.rgb[k]) << c.type;
    }
    float rgb[3];
    // Looks up the codes of profile marks, a numbering separate from the part types above: 1 is a
    // drawn part type but a mark code without a colour.
    EXPECT_TRUE(CPLDebugDlg::ClassColour(13, rgb));
    EXPECT_EQ(rgb[0], 1.0f);
    EXPECT_FALSE(CPLDebugDlg::ClassColour(1, rgb)) << "code 1 is never drawn";
}

TEST_F(PLDebugDlg, TheEstimationViewerOpensOnItsSwitchesAndMapsTheModelWithItsNormals)
{
    // Every slice gets the same two points in slice coordinates, at distances 2 and 3 from the
    // axis and height 1. The 2 returns at the end of the test as the radius of the mapped
    // candidate.
    auto slices = MakeInlaySlices(kSlices, [](int) { return std::vector<CQNLPt>{Pt(2, 1, 0), Pt(3, 1, 0)}; },
                                  [](int, int k) { return k == 0 ? 9 : 5; });
    for (CQNLPLInlaySlice& s : slices) {
        s.m_pSection = std::make_unique<CObjPtCloud>(*s.m_pCandidates);
        s.m_Labels = {9, 7};
    }
    CObjPtCloud model;
    CQNLPt p = Pt(1, 0, 2, 1, 0, 0);
    p.colour = 0x123456;
    model.AddPoint(p);
    auto* dlg = new CPLEstInlayDebugDlg;
    dlg->SetSlices(model, slices, m_Line);
    ASSERT_TRUE(dlg->Create(CPLEstInlayDebugDlg::IDD));
    for (const int id : {CPLDebugFrame::IDC_SORTED, CPLDebugFrame::IDC_CLASS1, CPLDebugFrame::IDC_CLASS2,
                         CPLDebugFrame::IDC_CLASS3, CPLDebugFrame::IDC_CORRECT})
        EXPECT_EQ(dlg->IsDlgButtonChecked(id), 1) << id;
    for (const int id : {CPLDebugFrame::IDC_NONE, CPLDebugFrame::IDC_RAW, CPLDebugFrame::IDC_AXIS, CPLDebugFrame::IDC_PL,
                         CPLDebugFrame::IDC_PL_FIN, CPLDebugFrame::IDC_OBJECT, CPLDebugFrame::IDC_SHOW_ALL})
        EXPECT_EQ(dlg->IsDlgButtonChecked(id), 0) << id;
    EXPECT_EQ(dlg->GetFoundLine().GetNumPoints(), 5);
    // "U-Cut" only changes its own state; "PL" redraws.
    int redraws = dlg->GetRedrawCount();
    dlg->UserClick(CPLDebugFrame::IDC_UCUT);
    EXPECT_EQ(dlg->GetRedrawCount(), redraws);
    dlg->UserClick(CPLDebugFrame::IDC_PL);
    // The count taken before "U-Cut" still serves as the base, because that click must not have
    // added to it.
    EXPECT_EQ(dlg->GetRedrawCount(), redraws + 1);
    // "Object" in slice 5 (90 degrees round the axis): the point and its normal turned, its
    // colour kept.
    dlg->UserMoveSlider(CPLDebugFrame::IDC_SLICE_SLIDER, 5);
    dlg->UserClick(CPLDebugFrame::IDC_OBJECT);
    ASSERT_EQ(dlg->GetModelInSlice().GetNumPoints(), 1);
    // Refers into the viewer's own cloud, so it must not be used once the viewer is closed.
    const CQNLPt& q = dlg->GetModelInSlice().m_Points[0];
    const CQNLPt expected = PLModelToSlice(p, slices[5].m_Rotation, slices[5].m_Translation);
    EXPECT_NEAR(q.x, expected.x, 1e-6f);
    EXPECT_NEAR(q.nz, expected.nz, 1e-6f);
    // The absolute components of a unit normal add up to 1 only if it lies along an axis. The
    // quarter turn takes (1, 0, 0) to another axis; at 72 degrees the sum would be about 0.31 +
    // 0.95 = 1.26. A normal that was shifted along with the point would fail as well.
    EXPECT_NEAR(std::fabs(q.nx) + std::fabs(q.ny) + std::fabs(q.nz), 1.0f, 1e-5f);
    EXPECT_EQ(q.colour, 0x123456);
    // The model-coordinate copy of a candidate lies back on the ring round the axis.
    const CQNLPt& c = dlg->GetModelSlices()[5].m_pCandidates->m_Points[0];
    EXPECT_NEAR(std::hypot(c.x, c.y), 2.0f, 1e-5f);
    dlg->CloseTool();
    EXPECT_EQ(Doc().m_nToolActive, 0);
}

namespace {

// Inlay slices of the kind's coordinates: one section point, ordered profile point and
// candidate each, at the model point (2, 0, 1) turned with slice j (given in slice coordinates
// or in model coordinates as the kind has them).
std::vector<CQNLPLInlaySlice> InlayRecords(int kind)
{
    // Only the turn and translation of each slice are wanted from the helper, so it gets no
    // points; the loop then sets the lists itself.
    std::vector<CQNLPLInlaySlice> slices = MakeInlaySlices(kSlices, [](int) { return std::vector<CQNLPt>{}; },
                                                           [](int, int) { return 0; });
    for (CQNLPLInlaySlice& s : slices) {
        const CQNLPt model = Pt(2, 0, 1);
        const CQNLPt slice = PLModelToSlice(model, s.m_Rotation, s.m_Translation);
        // Kind 0 has everything in model coordinates, kind 2 only the candidates and the line
        // point, and kinds 1 and 3 nothing. Kind 2 is thus the mixed case, where profile and
        // candidates of one record need opposite conversions.
        const bool profileInModel = kind == 0;
        const bool pointsInModel = kind == 0 || kind == 2;
        for (auto* list : {&s.m_pSection, &s.m_pProfile}) {
            *list = std::make_unique<CObjPtCloud>();
            (*list)->AddPoint(profileInModel ? model : slice);
            (*list)->CalcBoundingBox();
        }
        s.m_pCandidates = std::make_unique<CObjPtCloud>();
        s.m_pCandidates->AddPoint(pointsInModel ? model : slice);
        s.m_LinePt = pointsInModel ? model : slice;
        s.m_nType = 1;
    }
    return slices;
}

} // namespace

TEST_F(PLDebugDlg, TheInlayViewerPreparesBothCoordinateSetsForEveryDataKind)
{
    for (const int kind : {0, 1, 2, 3}) {
        // Passed for every kind, though only kind 2 may take them over: the others must end with
        // no planes and a disabled button.
        std::vector<CQNLPLInlaySlice> planes = InlayRecords(1);
        auto* dlg = new CPLInlayDebugDlg;
        // The records are a temporary that is gone after this statement, so the viewer has to keep
        // its own data.
        dlg->SetData(m_Model, InlayRecords(kind), m_Line, kind, &planes);
        ASSERT_TRUE(dlg->Create(CPLInlayDebugDlg::IDD));
        // Opens on all slices with "Object", "PL", the classes and "Correct" on.
        EXPECT_EQ(dlg->GetShowAll(), 1) << kind;
        EXPECT_EQ(dlg->GetCurrentSlice(), 0);
        for (const int id : {CPLDebugFrame::IDC_NONE, CPLDebugFrame::IDC_CLASS1, CPLDebugFrame::IDC_CLASS2,
                             CPLDebugFrame::IDC_CLASS3, CPLDebugFrame::IDC_CORRECT, CPLDebugFrame::IDC_PL,
                             CPLDebugFrame::IDC_OBJECT, CPLDebugFrame::IDC_SHOW_ALL})
            EXPECT_EQ(dlg->IsDlgButtonChecked(id), 1) << kind << " " << id;
        EXPECT_EQ(dlg->GetDlgItemText(CPLDebugFrame::IDC_UCUT), "Planes");
        EXPECT_EQ(dlg->IsDlgItemEnabled(CPLDebugFrame::IDC_UCUT), kind == 2);
        EXPECT_EQ(dlg->GetPlanes().size(), kind == 2 ? static_cast<size_t>(kSlices) : 0u);
        // Every datum of slice 5 at the model point in the model set and at its slice
        // coordinates in the slice set.
        const PLDebugSlice& s = dlg->GetSlices()[5];
        // Whatever coordinates the kind delivers, both sets must come out the same. The model set
        // always shows x = 2 and z = 1, the values InlayRecords started from, while the slice set
        // is compared with a fresh conversion of that point.
        const PLDebugSlice& m = dlg->GetModelSlices()[5];
        const CQNLPt inSlice = PLModelToSlice(Pt(2, 0, 1), s.m_Rotation, s.m_Translation);
        for (const CObjPtCloud* list : {m.m_pProfile.get(), m.m_pSorted.get(), m.m_pCandidates.get()}) {
            ASSERT_NE(list, nullptr);
            EXPECT_NEAR(list->m_Points[0].x, 2.0f, 1e-5f) << kind;
            EXPECT_NEAR(list->m_Points[0].z, 1.0f, 1e-5f) << kind;
        }
        EXPECT_NEAR(m.m_LinePt.x, 2.0f, 1e-5f) << kind;
        for (const CObjPtCloud* list : {s.m_pProfile.get(), s.m_pSorted.get(), s.m_pCandidates.get()}) {
            ASSERT_NE(list, nullptr);
            EXPECT_NEAR(list->m_Points[0].x, inSlice.x, 1e-5f) << kind;
            EXPECT_NEAR(list->m_Points[0].y, inSlice.y, 1e-5f) << kind;
        }
        EXPECT_NEAR(s.m_LinePt.y, inSlice.y, 1e-5f) << kind;
        // Kind 3 must give 0 even though its records were built with type 1 like all the others.
        EXPECT_EQ(s.m_nKind, kind == 3 ? 0 : 1) << "the equator's records carry no slice kind";
        dlg->CloseTool();
    }
}

TEST_F(PLDebugDlg, PlanesSwitchesTheShownSetAndReturnsToTheSliceLastShownInEach)
{
    std::vector<CQNLPLInlaySlice> planes = InlayRecords(1);
    // Fewer planes than slices, so that the two sets have different ranges: slice 12 does not
    // exist among the planes.
    planes.resize(6);
    auto* dlg = new CPLInlayDebugDlg;
    dlg->SetData(m_Model, InlayRecords(2), m_Line, 2, &planes);
    ASSERT_TRUE(dlg->Create(CPLInlayDebugDlg::IDD));
    dlg->UserMoveSlider(CPLDebugFrame::IDC_SLICE_SLIDER, 12);
    dlg->UserClick(CPLDebugFrame::IDC_UCUT);
    EXPECT_TRUE(dlg->PlanesShown());
    // The planes have not been shown yet, so they begin at 0 instead of taking over 12.
    EXPECT_EQ(dlg->GetCurrentSlice(), 0);
    int lo = 0, hi = 0;
    dlg->GetRange(CPLDebugFrame::IDC_SLICE_SLIDER, lo, hi);
    EXPECT_EQ(hi, 5);
    // A typed number is clamped to the planes.
    dlg->UserSetText(CPLDebugFrame::IDC_SLICE_EDIT, "9");
    dlg->UserLeaveEdit(CPLDebugFrame::IDC_SLICE_EDIT);
    EXPECT_EQ(dlg->GetCurrentSlice(), 5);
    dlg->UserClick(CPLDebugFrame::IDC_UCUT);
    EXPECT_FALSE(dlg->PlanesShown());
    // The slider has to be back on the range of the 20 slices here; with the planes' limit of 5
    // still in force, 12 could not be reached.
    EXPECT_EQ(dlg->GetCurrentSlice(), 12);
    EXPECT_EQ(dlg->GetDlgItemText(CPLDebugFrame::IDC_SLICE_EDIT), "12");
    dlg->UserClick(CPLDebugFrame::IDC_UCUT);
    // Each set remembers its own position. The whole path is slice 12, plane 0, plane 5 (typed as
    // 9), slice 12, plane 5.
    EXPECT_EQ(dlg->GetCurrentSlice(), 5);
    dlg->CloseTool();
    EXPECT_EQ(Doc().m_nToolActive, 0);
}
