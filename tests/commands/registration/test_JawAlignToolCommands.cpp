// The grid-scan commands of the jaw alignment through the dispatcher: scans rendered from the
// real upper scan into ".dat" files are filtered and aligned by their files' transforms back
// onto the jaw; Apply Trafo; feature points, segmentation and the part filter; Align Parts.

#include <gtest/gtest.h>

#include "app/dispatch/CObjectSelectionDlg.h"
#include "registration/jawalign/CQNLJawAlignTools.h"
#include "tests/commands/registration/JawAlignFixture.h"
#include "tools/registration/CQNLJawAlignFilterDlg.h"
#include "tools/parameters/CDoubleParamDlg.h"
#include "tools/registration/CQNLJawAlignPartRegiDlg.h"

namespace {

// The tests drive each command the way a user would: put objects into the document, queue the
// answers for its modal dialog, run it by number, then read the results back by group name,
// message or undo text. The answer has to be queued before RunOn, because the dialog opens while
// the command runs; a second object is handed over afterwards through Choose. Filter is the common
// first step of the three tests on rendered scans, since the commands after it work on its meshes
// or on clouds made from them. Objects stay in the document between commands, so later counts
// depend on what earlier steps left there.
constexpr int kFilterScans = 33409;
constexpr int kAlignScans = 33410;
constexpr int kFeaturePoints = 33420;
constexpr int kSegment = 33423;
constexpr int kFilterParts = 33425;
constexpr int kAlignParts = 33426;
constexpr int kApplyTrafo = 33427;

class JawAlignCommands : public JawAlignFixture {
protected:
    // Filter Scans with its defaults on the objects; the results in group "Filtered".
    std::vector<CObjTriMesh*> Filter(const std::vector<CQNLObject*>& scans, int keep = 0)
    {
        // The defaults are checked inside the callback, before the script changes anything, so a
        // changed default fails here and not later as an odd mesh.
        HeadlessDialogs().m_ModalScript.push_back([keep](CQNLDialog& d) {
            using D = CQNLJawAlignFilterDlg;
            EXPECT_EQ(d.GetWindowText(), "Filter Scans");
            EXPECT_EQ(d.GetDlgItemText(D::IDC_SMOOTHING_MASK), "3");
            EXPECT_EQ(d.GetDlgItemText(D::IDC_SKIP), "2");
            EXPECT_EQ(d.GetDlgItemText(D::IDC_MIN_SIZE_SPLIT), "1000");
            // Compared as a number, so the count of decimals the field shows does not matter.
            EXPECT_FLOAT_EQ(std::stof(d.GetDlgItemText(D::IDC_MESHING_FACTOR)), 6.0f);
            EXPECT_EQ(d.IsDlgButtonChecked(D::IDC_KEEP_OLD_DATA), 0);
            // A click toggles the box, and it was just seen unchecked, so this turns it on.
            if (keep)
                d.UserClick(D::IDC_KEEP_OLD_DATA);
            d.UserClick(IDOK);
        });
        RunOn(kFilterScans, scans);
        // Returns whatever is in the group, so meshes of an earlier call that are still there
        // would come back too.
        return MeshesIn("Filtered");
    }
};

} // namespace

TEST_F(JawAlignCommands, FilteredGridScansAreAlignedOntoTheJawByTheirFiles)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjPtCloud* straight = AddGridScan("molars", UpperMolarView(Jaw(), kSpacing));
    CObjPtCloud* tilted = AddGridScan("tilted", TurnedMolarView(20.0f, true));
    // Read before the command runs, as Filter leaves "Keep Old Data" off here and the source
    // clouds need not survive it. The id packs rows in the high 16 bits and columns in the low
    // ones: 60 rows of 80 columns give 60 * 65536 + 80 = 3932240.
    const int gridSize = straight->m_nScanId;
    const std::vector<CObjTriMesh*> filtered = Filter({straight, tilted});
    ASSERT_EQ(filtered.size(), 2u);
    EXPECT_EQ(filtered[0]->GetName(), "molars");
    EXPECT_EQ(filtered[0]->m_nScanId, gridSize) << "the unthinned grid size";
    EXPECT_GT(filtered[0]->GetNumTriangles(), 10000);
    EXPECT_EQ(UndoText(), "Undo Filter\tCtrl+Z");

    // A mesh without its file is reported; the others are placed by their files.
    auto* orphan = new CObjTriMesh(*filtered[0]);
    // The transform file is found by the object's name, so the new name alone takes the file away.
    // The group name stays "Filtered" from the copy, which is why three meshes are counted after
    // the undo.
    orphan->SetName("orphan");
    Doc().AddObject(nullptr, orphan, 0);
    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Align Scans");
        d.UserClick(IDOK);
    });
    RunOn(kAlignScans, {filtered[0], filtered[1], orphan});
    EXPECT_EQ(HeadlessUI().m_Messages.back(), "Error aligning orphan");
    const std::vector<CObjTriMesh*> aligned = MeshesIn("Aligned");
    ASSERT_EQ(aligned.size(), 2u);
    for (CObjTriMesh* mesh : aligned) {
        SCOPED_TRACE(mesh->GetName());
        double rms = 0, largest = 0;
        PixelErrors(*mesh, mesh->GetName(), 2, rms, largest);
            // Only the depth is smoothed (over 0.7 mm): the grid positions land exactly.
        EXPECT_LT(rms, 0.05) << "mm";
        EXPECT_LT(largest, 0.5) << "mm";
    }
    EXPECT_EQ(UndoText(), "Undo Align Scans\tCtrl+Z");
    // One undo step covers both aligned meshes.
    Doc().OnUndo();
    EXPECT_EQ(MeshesIn("Filtered").size(), 3u) << "the two and the orphan";
    EXPECT_TRUE(MeshesIn("Aligned").empty());
}

TEST_F(JawAlignCommands, ApplyTrafoMovesByThePlacementAndKeepsTheOwnRecord)
{
    auto* cloud = new CObjPtCloud;
    for (int i = 0; i < 4; ++i) {
        CQNLPt p;
        p.x = float(i);
        cloud->AddPoint(p);
    }
    // An id that is easy to recognise; the results must carry it over.
    cloud->m_nScanId = 77;
    cloud->SetName("points");
    Doc().AddObject(nullptr, cloud, 0);
    // Only the placement record of this copy matters to the command, not its points.
    auto* placed = new CObjPtCloud(*cloud);
    placed->SetName("placed");
    // Read row by row, this takes (1, 0, 0) to (0, 1, 0); with the shift, the first round ends at
    // (0, 1, 2) and the second at (-1, 0, 4).
    const float R[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1}; // a quarter turn about z
    const float t[3] = {0, 0, 2};
    placed->SetRotation(R);
    placed->SetTranslation(t);
    Doc().AddObject(nullptr, placed, 0);

    CQNLObject* current = cloud;
    for (int round = 1; round <= 2; ++round) {
        HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) {
            EXPECT_EQ(d.GetWindowText(), "Apply Trafo");
            EXPECT_EQ(d.IsDlgButtonChecked(1015), 0);
            d.UserClick(IDOK);
        });
        RunOn(kApplyTrafo, {current});
        Choose("Select Transformed Object", {placed});
        const std::vector<CObjPtCloud*> moved = CloudsIn("transformed");
        // One cloud in the second round as well: the first result was replaced, not kept beside
        // the new one.
        ASSERT_EQ(moved.size(), 1u);
        current = moved[0];
        float own[9];
        current->GetRotation(own);
        // The same entry of the placement applied is -1, so a 0 shows that its rotation was not
        // copied into the result.
        EXPECT_EQ(own[1], 0.0f) << "the object keeps its own placement record";
        EXPECT_EQ(current->m_nScanId, 77);
    }
    // Twice a quarter turn and twice 2 mm up: (1, 0, 0) went to (-1, 0, 4).
    const CQNLPt& p = static_cast<CObjPtCloud*>(current)->m_Points[1];
    EXPECT_NEAR(p.x, -1.0f, 1e-6f);
    EXPECT_NEAR(p.y, 0.0f, 1e-6f);
    EXPECT_NEAR(p.z, 4.0f, 1e-6f);
}

TEST_F(JawAlignCommands, FeaturePointsSegmentAndFilterPartsCutAScanIntoParts)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjPtCloud* scan = AddGridScan("molars", UpperMolarView(Jaw(), kSpacing));
    // The old data is kept because the scan itself is chosen as a surplus feature cloud further
    // down.
    const std::vector<CObjTriMesh*> filtered = Filter({scan}, 1);
    ASSERT_EQ(filtered.size(), 1u);
    CObjTriMesh* mesh = filtered[0];

    // An "Angle Diff:" below one position is no angle (-3 read outside the line's cells).
    for (const char* typed : {"0", "-3", "0.5", "1e9"}) {
        SCOPED_TRACE(typed);
        // The message list is compared as a whole, so the message of the previous value has to go
        // first. The first three values lie below 1, the last above 65535.
        HeadlessUI().Reset();
        HeadlessDialogs().m_ModalScript.push_back([typed](CQNLDialog& d) {
            d.UserSetText(CDoubleParamDlg::IDC_VALUE1, typed);
            d.UserClick(IDOK);
        });
        RunOn(kFeaturePoints, {mesh});
        EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Angle Diff: must be between 1 and 65535"});
        EXPECT_TRUE(CloudsIn("Feature").empty());
    }

    AnswerOK(1);
    RunOn(kFeaturePoints, {mesh});
    const std::vector<CObjPtCloud*> features = CloudsIn("Feature");
    ASSERT_EQ(features.size(), 1u);
    EXPECT_GT(features[0]->GetNumPoints(), 2 * 60) << "at least the two ends of every line";
    EXPECT_EQ(features[0]->GetColor(), 255);
    EXPECT_EQ(UndoText(), "Undo Feature Points\tCtrl+Z");

    // Different numbers of scans and feature clouds are refused before the dialog.
    RunOn(kSegment, {mesh});
    // Two clouds for one mesh. No dialog answer is queued for this run; the one queued next
    // belongs to the run after it.
    Choose("Select Feature Clouds", {features[0], scan});
    EXPECT_EQ(HeadlessUI().m_Messages.back(), "Number of objects does not agree!");
    AnswerOK(1);
    RunOn(kSegment, {mesh});
    Choose("Select Feature Clouds", {features[0]});
    std::vector<CObjPtCloud*> parts;
    // Collected in the order of the group numbers, which the check for falling sizes relies on.
    // The count after filtering looks at the same six groups, so both totals cover the same parts.
    for (int j = 0; j < 6; ++j)
        for (CObjPtCloud* p : CloudsIn("Part " + std::to_string(j)))
            parts.push_back(p);
    ASSERT_GE(parts.size(), 1u);
    EXPECT_GT(parts[0]->GetNumPoints(), 500) << "the largest part first";
    for (size_t j = 1; j < parts.size(); ++j)
        EXPECT_GE(parts[j - 1]->GetNumPoints(), parts[j]->GetNumPoints());

    // Filter Parts removes the parts under 500 points or 20 lines, never a cloud that is no
    // grid scan.
    auto* stray = new CObjPtCloud;
    // With a single point it is far below the 500 limit, so only the missing grid size can save
    // it.
    stray->AddPoint(CQNLPt{});
    stray->SetName("stray");
    Doc().AddObject(nullptr, stray, 0);
    std::vector<CQNLObject*> selection(parts.begin(), parts.end());
    selection.push_back(stray);
    // Counted before the command runs, while every part is still there, with the limits the
    // command uses. Of four parts with one small, three must be left.
    int small = 0;
    for (CObjPtCloud* p : parts)
        small += CQNLJawAlignTools::IsSmallPart(p, 500, 20) ? 1 : 0;
    AnswerOK(0);
    RunOn(kFilterParts, selection);
    int left = 0;
    for (int j = 0; j < 6; ++j)
        left += static_cast<int>(CloudsIn("Part " + std::to_string(j)).size());
    EXPECT_EQ(left, static_cast<int>(parts.size()) - small);
    EXPECT_NE(Doc().m_Objects.FindById(stray->GetId()), nullptr);
    EXPECT_EQ(HeadlessUI().m_StatusText[0], "Ready");
}

TEST_F(JawAlignCommands, AlignPartsPlacesAMovedPartBackOrSaysItFailed)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjPtCloud* scan = AddGridScan("molars", UpperMolarView(Jaw(), kSpacing));
    const std::vector<CObjTriMesh*> filtered = Filter({scan}, 1);
    ASSERT_EQ(filtered.size(), 1u);
    // Align Parts takes clouds, so the mesh's vertices are copied in their order together with the
    // grid size.
    auto* fixed = new CObjPtCloud;
    for (const CQNLPt& p : filtered[0]->m_Points)
        fixed->AddPoint(p);
    fixed->m_nScanId = filtered[0]->m_nScanId;
    fixed->SetName("fixed");
    fixed->CalcBoundingBox();
    Doc().AddObject(nullptr, fixed, 0);
    auto* moving = new CObjPtCloud(*fixed);
    moving->SetName("moving");
    // A shift of 0.5 in all (0.4 and 0.3 at right angles). The order of the points stays, so point
    // 100 of both clouds is the same spot and can be compared directly after the alignment.
    for (CQNLPt& p : moving->m_Points)
        p.x += 0.4f, p.z -= 0.3f;
    // The box copied from the fixed part still describes the points before the shift.
    moving->CalcBoundingBox();
    Doc().AddObject(nullptr, moving, 0);

    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) {
        using D = CQNLJawAlignPartRegiDlg;
        EXPECT_EQ(d.GetWindowText(), "Align Part");
        EXPECT_EQ(d.IsDlgButtonChecked(D::IDC_PRE_REGISTRATION), 1);
        EXPECT_EQ(d.IsDlgButtonChecked(D::IDC_BEST_FIT), 1);
        EXPECT_EQ(d.IsDlgButtonChecked(D::IDC_KEEP_OLD_DATA), 0);
        d.UserClick(IDOK);
    });
    RunOn(kAlignParts, {moving});
    Choose("Fixed Part", {fixed});
    const std::vector<CObjPtCloud*> aligned = CloudsIn("Aligned");
    ASSERT_EQ(aligned.size(), 1u);
    EXPECT_EQ(aligned[0]->GetName(), "moving");
    EXPECT_NEAR(aligned[0]->m_Points[100].x, fixed->m_Points[100].x, 0.02f);
    EXPECT_NEAR(aligned[0]->m_Points[100].z, fixed->m_Points[100].z, 0.02f);
    EXPECT_EQ(Doc().m_Objects.FindById(moving->GetId()), nullptr) << "replaced";
    EXPECT_EQ(UndoText(), "Undo Align Parts\tCtrl+Z");

    // A fixed part of 40 points: no start can reach 50 pairs.
    auto* tiny = new CObjPtCloud;
    // Consecutive points from the middle of the cloud: of 10000 points, numbers 5000 to 5039.
    for (int i = 0; i < 40; ++i)
        tiny->AddPoint(fixed->m_Points[static_cast<size_t>(fixed->GetNumPoints() / 2 + i)]);
    tiny->m_nScanId = fixed->m_nScanId;
    tiny->SetName("tiny");
    tiny->CalcBoundingBox();
    Doc().AddObject(nullptr, tiny, 0);
    AnswerOK(0);
    RunOn(kAlignParts, {aligned[0]});
    Choose("Fixed Part", {tiny});
    EXPECT_EQ(HeadlessUI().m_Messages.back(), "Aligning parts failed!");
    // The one left is the result of the first alignment: a failed run neither adds a cloud nor
    // takes its input away.
    EXPECT_EQ(CloudsIn("Aligned").size(), 1u);
}
