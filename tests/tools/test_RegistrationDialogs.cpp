// The best-fit (182) and matching (204) dialogs opened by their commands: what the object list
// offers and when it is cut off, the overlap minimum derived from the sample count, picking into
// the list, the fixed cloud and the frozen rotations, and OK running the registration.
#include "tests/app/ViewTestSupport.h"

#include <string>
#include <utility>
#include <vector>

#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "platform/CQNLNumberFields.h"
#include "platform/StrFormat.h"
#include "tests/support/MovedScan.h"
#include "tests/support/ScriptedEsc.h"
#include "tests/support/TriMeshFixtures.h"
#include "tools/inspection/CBestFitDlg.h"
#include "tools/inspection/CUniMatchDlg.h"

namespace {

// Puts sheets, clouds or a scan pair into the fixture's document, stages them as selections and
// runs a command number, after which the tests work the dialog that has become the view's active
// element. Objects go in before the command runs, and the dialog is fetched again after each run
// because OK and Cancel close it. The checks then read the dialog's fields and members, and after
// OK the document's object list, the scan ids, the points or the collected messages. The three
// tests that press OK on scans or larger clouds cover a completed fit, one stopped by ESC and a
// matching that finds no overlap.
class RegistrationDialogs : public ViewFixture {
protected:
    // Closes a dialog that a test leaves open, either at its normal end, as the overlap minimum
    // test does, or after a failed ASSERT. It has to run before the base teardown, while the view
    // can still be asked for its active element.
    void TearDown() override
    {
        if (auto* dlg = dynamic_cast<CInteractionDlg*>(View().GetActiveElement()))
            dlg->DestroyWindow();
        ViewFixture::TearDown();
    }
    // The document gets the object, and the returned pointer is for the test to look at, not to
    // delete. The bounding box is that of the points present now, so a cloud filled later needs
    // CalcBoundingBox again.
    template <class T>
    T* Add(const char* name, T* object)
    {
        object->SetName(name);
        object->CalcBoundingBox();
        Doc().AddObject(nullptr, object, 0);
        return object;
    }
    // One default point is enough for the cloud to appear in a dialog's list, but too little for a
    // matching to succeed.
    CObjPtCloud* AddCloud(const char* name)
    {
        auto* cloud = new CObjPtCloud;
        cloud->AddPoint(CQNLPt());
        return Add(name, cloud);
    }
    CObjTriMesh* AddSheet(const char* name)
    {
        auto* mesh = new CObjTriMesh;
        MakeSheet(*mesh, 2, 2);
        return Add(name, mesh);
    }
    // SetStageSelection gets just the list, so m_nStage is set before each call. Without a second
    // list the stage stays 1 when the command runs. For the best fit, stage 1 holds the measured
    // objects and stage 2 the nominal ones.
    void Run(int command, const std::vector<CQNLObject*>& stage1, const std::vector<CQNLObject*>& stage2 = {})
    {
        Doc().m_nPendingCommand = command;
        Doc().m_nStage = 1;
        Doc().SetStageSelection(stage1);
        if (!stage2.empty()) {
            Doc().m_nStage = 2;
            Doc().SetStageSelection(stage2);
        }
        Doc().ExecutePendingCommand();
    }
    // Null when nothing is active or the active element is of another type, so the tests use it
    // both to get a dialog and to see that it has closed.
    template <class Tool> Tool* Active() { return dynamic_cast<Tool*>(View().GetActiveElement()); }
    // The shared 16k scan as "Nominal" and a copy of it moved by a small known motion as
    // "Measured".
    std::pair<CObjTriMesh*, CObjTriMesh*> AddScanAndMovedCopy()
    {
        auto* nominal = new CObjTriMesh;
        // EXPECT and not ASSERT, because ASSERT needs a function returning void. Callers check for
        // the shared data first.
        EXPECT_EQ(CQNLImportData().ReadPLY(SharedDataPath("dental/upper_gap_16k.ply"), nominal), 0);
        nominal->CalcNormals();
        Add("Nominal", nominal);
        auto* measured = new CObjTriMesh;
        CKnownMotion motion;
        motion.degrees = 1.0f;
        // The shift is sqrt(0.04 + 0.01 + 0.01), about 0.245 long, which is nearly five times the
        // 0.05 distance allowed after the fit.
        motion.shift[0] = 0.2f, motion.shift[1] = 0.1f, motion.shift[2] = -0.1f;
        MakeMovedCopy(*nominal, *measured, motion);
        Add("Measured", measured);
        return {nominal, measured};
    }
    // Keeps the row order, so comparing the result checks the order as well as the texts. It
    // serves the object list and the choices of IDC_SHOW alike.
    static std::vector<std::string> Entries(const CQNLDialog& dlg, int id)
    {
        std::vector<std::string> out;
        for (int i = 0; i < dlg.GetCount(id); ++i)
            out.push_back(dlg.GetLBText(id, i));
        return out;
    }
};

} // namespace

TEST_F(RegistrationDialogs, BestFitOffersTheOtherObjectsOnlyForOneMeasuredObject)
{
    CObjTriMesh* nominal = AddSheet("Nominal");
    CObjTriMesh* measured = AddSheet("Measured");
    CObjPtCloud* other = AddCloud("Other");
    CObjPtCloud* hidden = AddCloud("Hidden");
    hidden->SetVisible(0);

    Run(33072, {measured}, {nominal});
    auto* fit = Active<CBestFitDlg>();
    ASSERT_NE(fit, nullptr);
    EXPECT_EQ(fit->m_Nominal, std::vector<CQNLObject*>{nominal});
    // The candidates leave out the nominal and the measured object but include the hidden cloud;
    // hiding is applied later, when the list is filled.
    EXPECT_EQ(fit->m_ListObjects, (std::vector<CQNLObject*>{other, hidden}));
    EXPECT_EQ(fit->m_nInteractionKind, 1);
    EXPECT_EQ(fit->GetDlgItemText(CBestFitDlg::IDC_SEARCH_RADIUS), "5");
    EXPECT_EQ(fit->GetDlgItemText(CBestFitDlg::IDC_OVERLAP), "15");
    EXPECT_FALSE(fit->IsDlgItemEnabled(CBestFitDlg::IDC_LIST)) << "folded";
    fit->UserClick(CBestFitDlg::IDC_MORE);
    EXPECT_EQ(fit->GetDlgItemText(CBestFitDlg::IDC_MORE), "<< Less");
    EXPECT_TRUE(fit->IsDlgItemEnabled(CBestFitDlg::IDC_LIST));
    // The hidden object is listed only without "Ignore Hidden Objects", and never picked.
    EXPECT_EQ(Entries(*fit, CBestFitDlg::IDC_LIST), std::vector<std::string>{other->GetDisplayName()});
    EXPECT_EQ(Entries(*fit, CBestFitDlg::IDC_SHOW), (std::vector<std::string>{"All Objects", "Pointclouds"}));
    fit->UserClick(CBestFitDlg::IDC_IGNORE_HIDDEN);
    EXPECT_EQ(fit->GetCount(CBestFitDlg::IDC_LIST), 2);
    EXPECT_EQ(fit->GetObjects(), std::vector<CQNLObject*>{other});

    // Picks select; CTRL keeps the earlier selection.
    float hit[3] = {0, 0, 0};
    // With the hidden cloud listed, other is row 0 and hidden is row 1. The handler is called
    // directly, so hidden can be passed although GetObjects leaves it out. The selection goes {0},
    // then {0, 1} with the CTRL bit 8, then empty.
    fit->OnPick(other, 0, -1, hit, 4);
    EXPECT_EQ(fit->GetSelItems(CBestFitDlg::IDC_LIST), std::vector<int>{0});
    fit->OnPick(hidden, 0, -1, hit, 4 | 8);
    EXPECT_EQ(fit->GetSelItems(CBestFitDlg::IDC_LIST), (std::vector<int>{0, 1}));
    fit->OnPick(hidden, 0, -1, hit, 4);
    EXPECT_TRUE(fit->GetSelItems(CBestFitDlg::IDC_LIST).empty()) << "without CTRL: the others cleared, it toggled off";
    fit->UserClick(IDCANCEL);
    EXPECT_EQ(Active<CBestFitDlg>(), nullptr);

    // Two measured objects: no list and no picking.
    Run(33072, {measured, other}, {nominal});
    fit = Active<CBestFitDlg>();
    ASSERT_NE(fit, nullptr);
    EXPECT_EQ(fit->m_nInteractionKind, -1);
    fit->UserClick(CBestFitDlg::IDC_MORE);
    // The enabled sample field proves that the dialog is unfolded, so the disabled list below
    // comes from the second measured object and not from folding.
    EXPECT_TRUE(fit->IsDlgItemEnabled(CBestFitDlg::IDC_SAMPLE_POINTS));
    EXPECT_FALSE(fit->IsDlgItemEnabled(CBestFitDlg::IDC_LIST));
}

TEST_F(RegistrationDialogs, OverlapMinimumFollowsTheSampleCountReadAsDecimal)
{
    CObjTriMesh* nominal = AddSheet("Nominal");
    CObjTriMesh* measured = AddSheet("Measured");
    Run(33072, {measured}, {nominal});
    auto* fit = Active<CBestFitDlg>();
    ASSERT_NE(fit, nullptr);
    fit->UserClick(CBestFitDlg::IDC_MORE);
    struct Case {
        const char* samples;
        // The expected values are 3 percent of the count, rounded down and at least 3: 150 gives
        // 4.5 and so 4, while "abc" and "0" end at the lower bound. "0500" must give 15; read as
        // octal it would be 320 and give 9.
        const char* overlap;
    } cases[] = {{"1000", "30"}, {"150", "4"}, {"abc", "3"}, {"0", "3"}, {"0500", "15"}};
    for (const Case& c : cases) {
        // The overlap is read right after the text is set, without leaving the field, so it has to
        // follow the change itself.
        fit->UserSetText(CBestFitDlg::IDC_SAMPLE_POINTS, c.samples);
        EXPECT_EQ(fit->GetDlgItemText(CBestFitDlg::IDC_OVERLAP), c.overlap) << c.samples;
    }
    // Octal reading would give 8 here. The next line shows that a leading blank is skipped and
    // that reading ends at the first character that is no digit.
    EXPECT_EQ(CRegistrationListDlg::ReadCount("010"), 10) << "not octal";
    EXPECT_EQ(CRegistrationListDlg::ReadCount(" 42x"), 42);
}

TEST_F(RegistrationDialogs, MatchingTakesTheFirstListedCloudAsFixedAndFreezesRotations)
{
    CObjPtCloud* first = AddCloud("First");
    first->SetVisible(0);
    CObjPtCloud* second = AddCloud("Second");
    CObjTriMesh* third = AddSheet("Third");
    first->m_nScanId = (7 << 16) | 9; // a grid scan keeps its size
    Run(33071, {first, second, third});
    auto* match = Active<CUniMatchDlg>();
    ASSERT_NE(match, nullptr);
    EXPECT_FALSE(match->m_bSingleProjections);
    EXPECT_EQ(match->GetDlgItemText(CUniMatchDlg::IDC_SEARCH_RADIUS), "10");
    EXPECT_EQ(match->GetDlgItemText(CUniMatchDlg::IDC_OVERLAP), "10");
    EXPECT_EQ(match->GetDlgItemText(CUniMatchDlg::IDC_HOPPE_RADIUS), "3.5");
    match->UserClick(CUniMatchDlg::IDC_MORE);
    EXPECT_EQ(Entries(*match, CUniMatchDlg::IDC_SHOW),
              (std::vector<std::string>{"All Objects", "Pointclouds", "Triangle Meshes"}));
    EXPECT_EQ(match->GetCurSel(CUniMatchDlg::IDC_LIST), 0);
    EXPECT_EQ(match->GetLBText(CUniMatchDlg::IDC_LIST, 0), second->GetDisplayName());
    // The index counts the candidates, not the list rows: row 0 shows second, which is candidate 1
    // because the hidden first keeps its place. Picking third therefore gives 2.
    EXPECT_EQ(match->FixedCloudIndex(), 1) << "the hidden first candidate is not the fixed one";
    float hit[3] = {0, 0, 0};
    match->OnPick(third, 0, 0, hit, 4);
    EXPECT_EQ(match->FixedCloudIndex(), 2);
    match->UserClick(CUniMatchDlg::IDC_FIX_ROTATIONS);
    // OK with too few points fails in the matching; the parameters are read all the same.
    match->m_ListObjects = {first, second, third};
    match->UserClick(IDOK);
    EXPECT_EQ(Active<CUniMatchDlg>(), nullptr);
    // The low byte 9 has become 0x38 while the 7 in the upper half stays, so 0x70009 turns into
    // 0x70038. For second just the low byte is compared.
    EXPECT_EQ(first->m_nScanId, (7 << 16) | 0x38);
    EXPECT_EQ(second->m_nScanId & 0xFF, 0x38);

    // The same dialog class serves three commands, which differ here in the flags they set. The
    // last one stays open and is closed by TearDown.
    Run(33135, {second, third});
    match = Active<CUniMatchDlg>();
    ASSERT_NE(match, nullptr);
    EXPECT_TRUE(match->m_bSingleProjections);
    match->UserClick(IDCANCEL);
    Run(33558, {third});
    match = Active<CUniMatchDlg>();
    ASSERT_NE(match, nullptr);
    EXPECT_TRUE(match->m_bMeshes);
}

TEST_F(RegistrationDialogs, BestFitOkRegistersTheMeasuredScan)
{
    QNL_REQUIRE_SHARED_DATA();
    const auto [nominal, measured] = AddScanAndMovedCopy();
    Run(33072, {measured}, {nominal});
    auto* fit = Active<CBestFitDlg>();
    ASSERT_NE(fit, nullptr);
    fit->UserClick(IDOK);
    EXPECT_EQ(Active<CBestFitDlg>(), nullptr);
    // The measured scan has left the list but its id is still read, so the object must outlive its
    // replacement.
    EXPECT_EQ(Doc().m_Objects.FindById(measured->GetId()), nullptr) << "replaced by its registered copy";
    CQNLObject* last = Doc().m_Objects.GetFirst();
    // The registered copy is appended, so it is found at the end of the list. Point 100 can be
    // compared with the nominal one because the moved copy and the registration keep the point
    // order.
    while (last->GetNext())
        last = last->GetNext();
    EXPECT_EQ(last->GetGroupName(), "Registrated");
    const CQNLPt& a = static_cast<CObjTriMesh*>(last)->m_Points[100];
    const CQNLPt& b = nominal->m_Points[100];
    EXPECT_LT(std::hypot(a.x - b.x, a.y - b.y, a.z - b.z), 0.05f);
}

// The fit at its fields' highest sample count and iterations (it ran for a minute on the 16k
// scan, and a bar that moves only every hundredth iteration looked for ESC seconds apart): ESC
// after a few iterations ends it at once, with nothing moved, the bar emptied and no undo step.
TEST_F(RegistrationDialogs, BestFitAtItsHighestCountsStopsOnEscWithNothingMoved)
{
    QNL_REQUIRE_SHARED_DATA();
    const auto [nominal, measured] = AddScanAndMovedCopy();
    Run(33072, {measured}, {nominal});
    auto* fit = Active<CBestFitDlg>();
    ASSERT_NE(fit, nullptr);
    fit->UserClick(CBestFitDlg::IDC_MORE);
    for (int id : {CBestFitDlg::IDC_SAMPLE_POINTS, CBestFitDlg::IDC_THIRD}) {
        // The upper limits come from the dialog's own field table, so the test follows a change of
        // them. Leaving the field must accept the value too, since a limit itself counts as in
        // range.
        const CQNLNumberField* field = QnlFindNumberField(CBestFitDlg::IDD, id);
        ASSERT_NE(field, nullptr) << id;
        ASSERT_TRUE(fit->UserSetText(id, StrFormat("%.0f", field->hi)) && fit->UserLeaveEdit(id)) << id;
    }
    const std::vector<CQNLPt> before = measured->m_Points;
    constexpr int kEscAtPump = 3;
    int pumps = 0;
    std::vector<int> bar;
    {
        // ESC is scripted just for the OK click. The pump count and bar values are copied out
        // because the object is gone after this block.
        CScriptedEsc esc(kEscAtPump);
        fit->UserClick(IDOK);
        pumps = esc.m_UI.m_PumpCalls;
        bar = esc.m_UI.m_Progress;
    }
    EXPECT_EQ(Active<CBestFitDlg>(), nullptr);
    EXPECT_GE(pumps, kEscAtPump) << "the fit reached ESC";
    // One further pump is allowed for the fit to unwind after it has seen ESC.
    EXPECT_LE(pumps, kEscAtPump + 1) << "the fit went on after ESC";
    ASSERT_FALSE(bar.empty());
    EXPECT_EQ(bar.back(), 0) << "the bar emptied";
    EXPECT_EQ(Doc().m_Objects.FindById(measured->GetId()), measured) << "not replaced";
    // Sizes are compared first so that the loop stays within both arrays. Exact float equality is
    // right here, as a stopped fit must not write any coordinate.
    bool same = measured->m_Points.size() == before.size();
    for (size_t i = 0; same && i < before.size(); ++i)
        same = measured->m_Points[i].x == before[i].x && measured->m_Points[i].y == before[i].y &&
               measured->m_Points[i].z == before[i].z;
    EXPECT_TRUE(same) << "the measured scan where it was";
    std::string undo;
    EXPECT_FALSE(Doc().OnUpdateUndo(undo)) << undo;
}

// OK on scans that share no area: the message says so and nothing is moved.
TEST_F(RegistrationDialogs, MatchingOfScansWithoutOverlapSaysSoAndMovesNothing)
{
    auto* sheet = new CObjTriMesh;
    MakeSheet(*sheet, 30, 30, 0.2f);
    CObjPtCloud* near = Add("Near", new CObjPtCloud);
    CObjPtCloud* far = Add("Far", new CObjPtCloud);
    // p is a copy, so the sheet stays as it is. The near cloud takes the point before the 200
    // shift is added, the far cloud after it.
    for (CQNLPt p : sheet->m_Points) {
        p.nz = 1;
        near->AddPoint(p);
        p.x += 200.0f;
        far->AddPoint(p);
    }
    delete sheet;
    // Both clouds were empty when Add computed their boxes, so the boxes are computed again now
    // that the points are in.
    for (CObjPtCloud* cloud : {near, far})
        cloud->CalcBoundingBox();
    // Emptied first because the whole message list is compared later; an earlier message would
    // fail the test.
    HeadlessUI().m_Messages.clear();
    Run(33071, {near, far});
    auto* match = Active<CUniMatchDlg>();
    ASSERT_NE(match, nullptr);
    match->UserClick(IDOK);
    EXPECT_EQ(Active<CUniMatchDlg>(), nullptr);
    EXPECT_EQ(HeadlessUI().m_Messages, (std::vector<std::string>{CUniMatchDlg::kNoOverlapText}));
    EXPECT_EQ(Doc().m_Objects.GetCount(), 2);
    EXPECT_EQ(Doc().m_Objects.GetFirst(), near);
}
