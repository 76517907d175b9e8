// The sampling, smoothing, copying, split and conversion commands of the editing toolbox, run
// through the dispatcher on small fixtures that show each behaviour: dialog presets, results and
// their groups, undo steps, and the messages for objects a command cannot handle.
#include "tests/tools/EditCommandSession.h"

#include <cmath>

#include "geometry/CQNLRandom.h"
#include "geometry/editfunc/CQNLEditFunc.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/CObjTriangCloud.h"
#include "objects/primitives/CObjLine.h"
#include "objects/io/CSTLDuplexPoint.h"
#include "tools/parameters/CSingleParamInputDlg.h"
#include "tools/smoothing/CSmoothLaplaceDlg.h"

namespace {

// Helpers for queueing dialog answers and building small fixtures. The tests queue an answer with
// Answer or Ok before calling Run, because the command shows its dialog inside Run and the queued
// handler has to be waiting by then.
class SampleCopyCommands : public EditCommandSession {
protected:
    // The undo menu text, "" when there is nothing to undo.
    std::string UndoText()
    {
        std::string text;
        // OnUpdateUndo fills text and also reports whether an undo is available; the text counts
        // only when it returns true, so a false result always comes back as an empty string.
        return Doc().OnUpdateUndo(text) ? text : "";
    }
    std::vector<CQNLObject*> InGroup(const std::string& group)
    {
        std::vector<CQNLObject*> out;
        // Walks the document's linked list from its head, so results come back in document order.
        // The tests lean on this: index 0 and 1 match the order of the selection, and back() is
        // the result added last.
        for (CQNLObject* o = Doc().m_Objects.GetFirst(); o; o = o->GetNext())
            if (o->GetGroupName() == group)
                out.push_back(o);
        return out;
    }
    // Answers the next dialog with OK after setting the edit, when one is given.
    void Ok(int id = 0, std::string text = "")
    {
        // id and text are captured by value, since Ok has returned and its parameters are gone by
        // the time the dialog runs the handler.
        Answer([id, text](CQNLDialog& d) {
            // An id of 0 stands for no edit: the dialog is then confirmed with its presets
            // untouched.
            if (id)
                d.UserSetText(id, text);
            d.UserClick(IDOK);
        });
    }
    // Two triangles (0 0 0, 1 0 0, 0 1 0) and (1 0 0, 1 1 0, 0 1 0) as a soup of six vertices.
    static CObjTriMesh* Soup()
    {
        // Ownership passes to the caller, which either hands the mesh to Add or keeps it in a
        // unique_ptr.
        auto* mesh = new CObjTriMesh;
        const float corners[6][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        for (const auto& c : corners) {
            CQNLPt p;
            p.x = c[0], p.y = c[1], p.z = c[2];
            mesh->AddPoint(p);
        }
        for (int t = 0; t < 2; ++t) {
            CQNLMeshTri tri;
            // Triangle t takes vertices 3t to 3t + 2, so the second one uses 3, 4 and 5 and shares
            // no index with the first. The corners (1 0 0) and (0 1 0) are therefore stored twice:
            // six points for four positions.
            tri.v[0] = 3 * t, tri.v[1] = 3 * t + 1, tri.v[2] = 3 * t + 2;
            mesh->AddTriangle(tri);
        }
        // Both triangles run counter-clockwise seen from +z, so the normals come out as (0 0 1).
        // The flip, noise and conversion tests compare against that nz of 1.
        mesh->CalcNormals();
        mesh->CalcBoundingBox();
        return mesh;
    }
    // An indexed cloud of two rows of n points along x, step apart, from x0 (a flat patch: the
    // average point distance needs an area).
    static void AddRows(CObjPointCloud* cloud, int n, float x0, float step)
    {
        // Adds 2n points to whatever the cloud already holds, so it can be called repeatedly to
        // build several patches. With n = 0 nothing is added and the cloud stays empty.
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < n; ++i)
                cloud->AddPoint(x0 + step * static_cast<float>(i), step * static_cast<float>(j), 0.0f);
        cloud->CalcBoundingBox();
    }
    CObjPointCloud* AddRow(std::string name, int n, float x0, float step)
    {
        auto* cloud = new CObjPointCloud(0, true);
        AddRows(cloud, n, x0, step);
        return Add(cloud, std::move(name));
    }
};

// Points at x = 0 to n - 1, one apart, so a line of 57 points has length 56.
std::vector<std::array<float, 3>> Line(int n)
{
    std::vector<std::array<float, 3>> points;
    for (int i = 0; i < n; ++i)
        points.push_back({static_cast<float>(i), 0.0f, 0.0f});
    return points;
}

TEST_F(SampleCopyCommands, PolylineSamplingPresetsTheCountAndTruncatesIt)
{
    CObjPtCloud* a = AddCloud("A", Line(57));
    std::string preset;
    // Capturing by reference works because the handler runs during Run, while preset is still in
    // scope. The preset has to be read before UserSetText overwrites the edit.
    Answer([&](CQNLDialog& d) {
        preset = d.GetDlgItemText(CSingleParamInputDlg::IDC_VALUE);
        EXPECT_EQ(d.GetWindowText(), "Sample Polyline");
        // The fraction tells truncation from rounding: 12.9 must give 12 points, where rounding
        // would give 13.
        d.UserSetText(CSingleParamInputDlg::IDC_VALUE, "12.9");
        d.UserClick(IDOK);
    });
    Run(33431, {a});
    EXPECT_EQ(preset, "57.000");
    auto sampled = InGroup("Sampled");
    ASSERT_EQ(sampled.size(), 1u);
    auto* line = static_cast<CObjPtCloud*>(sampled[0]);
    ASSERT_EQ(line->GetNumPoints(), 12);
    // Twelve points span eleven steps, so over the length of 56 the second point lies at 56 / 11,
    // about 5.09.
    EXPECT_FLOAT_EQ(line->m_Points[1].x, 56.0f / 11.0f) << "equal steps from the first to the last point";
    EXPECT_EQ(line->m_Points[11].x, 56.0f);
    EXPECT_EQ(UndoText(), "Undo Sampling\tCtrl+Z");

    // Two polylines: 100; a closed one of length 4 asked for 8 points is sampled every 0.5.
    CObjPtCloud* square = AddCloud("Square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    // The flag adds the side from the last corner back to the first, making the length 4 instead
    // of 3. Eight points then lie 4 / 8 = 0.5 apart with the start not repeated; an open line
    // would give 3 / 7, about 0.43.
    square->m_DisplayFlags |= CObjPtCloud::kFlagLineClosed;
    Answer([&](CQNLDialog& d) {
        preset = d.GetDlgItemText(CSingleParamInputDlg::IDC_VALUE);
        d.UserSetText(CSingleParamInputDlg::IDC_VALUE, "8");
        d.UserClick(IDOK);
    });
    Run(33431, {line, square});
    EXPECT_EQ(preset, "100.000");
    // The group already holds the result of the first run, and the square was selected last, so
    // its sampled copy is the last entry.
    const auto* closed = static_cast<CObjPtCloud*>(InGroup("Sampled").back());
    ASSERT_EQ(closed->GetNumPoints(), 8);
    EXPECT_NEAR(closed->m_Points[1].x, 0.5f, 1e-5f);
}

TEST_F(SampleCopyCommands, GridSamplingKeepsRecordsOfListsAndCentroidsOfIndexedClouds)
{
    // Pairs of points 0.1 apart, pairs 1 apart: cells of 3 x the average distance (0.1 ... ) hold one pair.
    std::vector<std::array<float, 3>> pairs;
    for (int i = 0; i < 4; ++i)
        pairs.push_back({static_cast<float>(i), 0, 0}), pairs.push_back({static_cast<float>(i) + 0.1f, 0, 0});
    CObjPtCloud* list = AddCloud("List", pairs);
    list->m_Points[3].colour = 0x123456;
    CObjPointCloud* indexed = AddRow("Indexed", 0, 0, 1);
    auto* cloud = new CObjPointCloud(0, true);
    for (const auto& p : pairs)
        cloud->AddPoint(p[0], p[1], p[2]);
    cloud->CalcBoundingBox();
    Add(cloud, "Cloud");
    Ok(CSingleParamInputDlg::IDC_VALUE, "2");
    Run(33123, {list, indexed, cloud});
    const auto sampled = InGroup("Grid Sampled");
    ASSERT_EQ(sampled.size(), 3u) << "the empty indexed cloud gives an empty result";
    for (CQNLObject* o : sampled) {
        // The box is checked for the empty result too, since a box taken over no points could
        // easily be left infinite or undefined.
        float b[6];
        o->GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
        for (float v : b)
            EXPECT_TRUE(std::isfinite(v)) << o->GetName();
    }
    // The cast also checks that the kind is kept: a list gives a list here, and an indexed cloud
    // gives an indexed cloud below.
    auto* fromList = dynamic_cast<CObjPtCloud*>(sampled[0]);
    ASSERT_NE(fromList, nullptr);
    ASSERT_EQ(fromList->GetNumPoints(), 4);
    for (const CQNLPt& p : fromList->m_Points) {
        // The small shift before floor keeps a coordinate stored just under a whole number from
        // being taken as a fraction near 1. Measured points have the fraction 0 or 0.1, while a
        // centroid would have 0.05 and fail.
        const float frac = p.x - std::floor(p.x + 1e-4f);
        EXPECT_TRUE(frac < 1e-4f || std::fabs(frac - 0.1f) < 1e-4f) << "a measured point: " << p.x;
    }
    auto* fromCloud = dynamic_cast<CObjPointCloud*>(sampled[2]);
    ASSERT_NE(fromCloud, nullptr);
    ASSERT_EQ(fromCloud->GetNumPoints(), 4);
    std::vector<float> xs;
    for (const CQNLPoint* p : fromCloud->m_Points)
        xs.push_back(p->x);
    // Sorted because the order in which the cells are emitted is not part of what is tested.
    std::sort(xs.begin(), xs.end());
    // Each cell holds the pair i and i + 0.1, whose mean is i + 0.05; for i = 2 that is 2.05.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(xs[i], static_cast<float>(i) + 0.05f, 1e-5f) << "cell centroids";
    EXPECT_EQ(UndoText(), "Undo Grid Sampling\tCtrl+Z");
}

TEST_F(SampleCopyCommands, SmoothingOfMeshesHasNoRadiusAndGaussRefusesLists)
{
    CObjTriMesh* mesh = Add(Soup(), "Mesh");
    // The expectations run while the dialog is open. Cancel then ends the command, so the mesh
    // stays as it was for the second half of the test.
    Answer([](CQNLDialog& d) {
        EXPECT_FALSE(d.IsDlgItemEnabled(CSmoothLaplaceDlg::IDC_SEARCH_RADIUS));
        EXPECT_EQ(d.GetDlgItemText(CSmoothLaplaceDlg::IDC_SEARCH_RADIUS), "0");
        d.UserClick(IDCANCEL);
    });
    Run(32914, {mesh});
    EXPECT_EQ(HeadlessDialogs().m_ModalTemplates.back(), 402);

    CObjPtCloud* list = AddCloud("Scan", Line(5));
    // One answer serves the whole selection: the dialog is confirmed once, and afterwards each
    // refused object gives its own message, in selection order.
    Ok();
    Run(32915, {list, mesh});
    EXPECT_EQ(HeadlessUI().m_Messages,
              (std::vector<std::string>{"Error in Smooth Object Scan", "Error in Smooth Object Mesh"}));
    EXPECT_TRUE(InGroup("Smoothed").empty());
    EXPECT_EQ(UndoText(), "") << "nothing was made: the document is unchanged";
}

// The commands that name the objects they cannot handle, one message each, and go on.
TEST_F(SampleCopyCommands, UnhandledObjectsAreNamedAndSkipped)
{
    auto* line = new CObjLine(0);
    line->SetEndPoint(1, 0, 0);
    Add(line, "Axis");
    CObjPtCloud* list = AddCloud("List", Line(4));
    CObjTriMesh* mesh = Add(Soup(), "Mesh");
    struct Case {
        int id;
        std::vector<CQNLObject*> selection;
        std::vector<std::string> messages;
        const char* group;
    };
    // Each row gives the command, its selection, the messages expected in selection order and the
    // group of the result. The list is refused by the first command only and is therefore left out
    // of the second selection.
    const Case cases[] = {
        {32929, {list, line, mesh}, {"Error in Unpolygonize Object List", "Error in Unpolygonize Object Axis"},
         "Unpolygonized"},
        {32931, {line, mesh}, {"Error in Create Match Data Object Axis"}, "Match Data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The whole message list is compared, so messages left from the previous case would make
        // this one fail.
        HeadlessUI().Reset();
        Ok();
        Run(c.id, c.selection);
        EXPECT_EQ(HeadlessUI().m_Messages, c.messages);
        // Exactly one result also shows that the refused objects left nothing behind in the group.
        EXPECT_EQ(InGroup(c.group).size(), 1u) << "the mesh is still handled";
        // Takes the result back so that the next case starts from the same three objects, whose
        // pointers are already stored in the table.
        Doc().OnUndo();
    }
}

TEST_F(SampleCopyCommands, TestFunctionWeldsASoupAndResamplesAClosedPolyline)
{
    CObjTriMesh* soup = Add(Soup(), "Soup");
    CObjPtCloud* square = AddCloud("Square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    Answer([](CQNLDialog& d) {
        EXPECT_EQ(d.IsDlgButtonChecked(1015), 1) << "the test function keeps the old data";
        d.UserClick(IDOK);
    });
    Run(33515, {soup, square});
    const auto altered = InGroup("Altered");
    ASSERT_EQ(altered.size(), 2u);
    // Both sources stay beside the two results because the keep box was left checked: 2 + 2 = 4.
    EXPECT_EQ(Doc().m_Objects.GetCount(), 4);
    auto* welded = dynamic_cast<CObjTriMesh*>(altered[0]);
    ASSERT_NE(welded, nullptr);
    // The two corners stored twice are merged, so six points become four while both triangles
    // survive.
    EXPECT_EQ(welded->GetNumPoints(), 4);
    EXPECT_EQ(welded->GetNumTriangles(), 2);
    EXPECT_EQ(welded->GetColor(), 255);
    EXPECT_EQ(welded->GetPointSize(), 3.0f);
    const std::string& log = m_pLog->Text();
    size_t at = 0;
    for (const char* label : {"Building mesh", "Edges", "Normals", "bbox", "DeSo total"}) {
        // Each search starts where the previous label was found, so a label that is present but
        // logged too early is not found and fails the test.
        const size_t found = log.find(label, at);
        ASSERT_NE(found, std::string::npos) << label << " in order";
        at = found;
    }
    // The closed spline through the corners, sampled about every 0.1 mm.
    auto* curve = dynamic_cast<CObjPtCloud*>(altered[1]);
    ASSERT_NE(curve, nullptr);
    // The curve through the corners is longer than the square's three sides between them, so steps
    // near 0.1 need more than 30 points. The bound is loose on purpose of not fixing the exact
    // count.
    ASSERT_GT(curve->GetNumPoints(), 30);
    float longest = 0;
    for (size_t i = 1; i < curve->m_Points.size(); ++i) {
        const CQNLPt& p = curve->m_Points[i - 1];
        const CQNLPt& q = curve->m_Points[i];
        longest = std::max(longest, std::hypot(q.x - p.x, q.y - p.y, q.z - p.z));
    }
    EXPECT_LT(longest, 0.13f);
    for (const auto& corner : {std::array<float, 2>{1, 0}, {1, 1}, {0, 1}}) {
        // The index at which a corner is sampled is not fixed, so all points are searched for one
        // that matches it within 1e-5.
        bool through = false;
        for (const CQNLPt& p : curve->m_Points)
            through = through || (std::fabs(p.x - corner[0]) < 1e-5f && std::fabs(p.y - corner[1]) < 1e-5f);
        EXPECT_TRUE(through) << corner[0] << " " << corner[1];
    }
}

TEST_F(SampleCopyCommands, FlipKeepsOrientationForTwoAxesAndReversesItForOne)
{
    // The first pass clicks X and Y on and Z off; the second confirms the dialog as it opens, with
    // Z alone.
    for (const bool oneAxis : {false, true}) {
        SCOPED_TRACE(oneAxis);
        CObjTriMesh* mesh = Add(Soup(), "Mesh");
        Answer([&](CQNLDialog& d) {
            if (!oneAxis) {
                d.UserClick(1005); // X
                d.UserClick(1006); // Y
                d.UserClick(1007); // Z off
            }
            d.UserClick(IDOK);
        });
        Run(33241, {mesh});
        auto* flipped = dynamic_cast<CObjTriMesh*>(InGroup("Flipped").back());
        ASSERT_NE(flipped, nullptr);
        const CQNLMeshTri& t = flipped->m_Triangles[0];
        const CQNLPt& a = flipped->m_Points[t.v[0]];
        const CQNLPt& b = flipped->m_Points[t.v[1]];
        const CQNLPt& c = flipped->m_Points[t.v[2]];
        // The z part of the cross product of two edges, which is twice the signed area seen from
        // +z. The half turn gives corners (0 0), (-1 0), (0 -1) and +1; the mirror with its
        // swapped corners gives (0 0), (0 1), (1 0) and -1.
        const float windZ = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        // The half turn about z keeps the winding seen from +z; the mirror in z leaves the flat
        // surface in place but turns it over, so its corners wind the other way.
        EXPECT_EQ(windZ > 0.0f, !oneAxis);
        EXPECT_EQ(t.v[1], oneAxis ? 2 : 1) << "corners 1 and 2 swapped only for the mirror";
        EXPECT_FLOAT_EQ(t.nz, oneAxis ? -1.0f : 1.0f) << "the normal points away from the turned surface";
        Doc().OnUndo();
    }
}

TEST_F(SampleCopyCommands, MergeRefusesMixedKindsBeforeAnyDialog)
{
    CObjPtCloud* list = AddCloud("List", Line(3));
    CObjPointCloud* cloud = AddRow("Cloud", 3, 0, 1);
    // No answer is queued, because the refusal has to come before a dialog is opened; the empty
    // template list below confirms it.
    Run(32841, {cloud, list});
    EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Incompatible types"});
    EXPECT_TRUE(HeadlessDialogs().m_ModalTemplates.empty());

    CObjPointCloud* other = AddRow("Other", 2, 10, 1);
    Ok();
    Run(32841, {cloud, other});
    const auto merged = InGroup("Merged");
    ASSERT_EQ(merged.size(), 1u);
    // The sources hold two rows each, so 2 * 3 + 2 * 2 = 10 points.
    EXPECT_EQ(static_cast<CObjPointCloud*>(merged[0])->GetNumPoints(), 10);
    // What remains is the untouched list and the merged cloud. Undo brings both sources back and
    // removes the result, giving 3.
    EXPECT_EQ(Doc().m_Objects.GetCount(), 2) << "both sources left into the undo step";
    EXPECT_EQ(UndoText(), "Undo Merge\tCtrl+Z");
    Doc().OnUndo();
    EXPECT_EQ(Doc().m_Objects.GetCount(), 3);
}

TEST_F(SampleCopyCommands, NoiseOffAndMatchDataZeroGiveUnmovedCopies)
{
    CObjTriMesh* mesh = Add(Soup(), "Mesh");
    for (CQNLPt& p : mesh->m_Points)
        p.nx = 1, p.ny = 0, p.nz = 0; // stale normals the copy must not keep
    CObjPtCloud* list = AddCloud("List", Line(4));
    Answer([](CQNLDialog& d) {
        d.UserClick(1088); // X off
        d.UserClick(1089); // Y off
        d.UserClick(IDOK);
    });
    Run(32918, {mesh, list});
    // A fresh soup serves as the reference, because the normals of the mesh in the document were
    // overwritten above.
    const std::unique_ptr<CObjTriMesh> given(Soup());
    auto noisy = InGroup("Noisy");
    ASSERT_EQ(noisy.size(), 2u);
    auto* noisyMesh = static_cast<CObjTriMesh*>(noisy[0]);
    for (int i = 0; i < 6; ++i) {
        // Compared exactly: with the noise off, the coordinates must come through without even a
        // rounding difference.
        EXPECT_EQ(noisyMesh->m_Points[i].x, given->m_Points[i].x);
        EXPECT_FLOAT_EQ(noisyMesh->m_Points[i].nz, 1.0f) << "normals computed afresh";
    }
    EXPECT_EQ(static_cast<CObjPtCloud*>(noisy[1])->m_Points[3].x, 3.0f);
    EXPECT_EQ(UndoText(), "Undo Add Noise\tCtrl+Z");

    Ok();
    // The noisy copies are the input here, and Ok changes no edit, so the unmoved result depends
    // on the dialog's presets describing a zero move.
    Run(32931, {noisy[0], noisy[1]});
    const auto copies = InGroup("Match Data");
    ASSERT_EQ(copies.size(), 2u);
    auto* movedMesh = static_cast<CObjTriMesh*>(copies[0]);
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(movedMesh->m_Points[i].x, given->m_Points[i].x, 1e-5f);
        EXPECT_NEAR(movedMesh->m_Points[i].y, given->m_Points[i].y, 1e-5f);
    }
    EXPECT_NEAR(static_cast<CObjPtCloud*>(copies[1])->m_Points[3].x, 3.0f, 1e-5f);
    EXPECT_EQ(UndoText(), "Undo Create Match Data\tCtrl+Z");
}

TEST_F(SampleCopyCommands, RandomMovesDrawInTheirOrder)
{
    // With no angle the move is the translation of the first three draws; exactly seven draws
    // are taken.
    CObjPtCloud cloud;
    CQNLPt p;
    p.x = 1, p.y = 2, p.z = 3;
    cloud.AddPoint(p);
    QnlSrand(77);
    // One more draw than the move takes. The eighth value serves only to find out where the
    // generator stands afterwards.
    int draws[8];
    for (int& d : draws)
        d = QnlRand();
    // The same seed replays the same sequence, so the move receives exactly the values recorded in
    // draws.
    QnlSrand(77);
    CQNLEditFunc func;
    CObjPtCloud moved;
    func.RandomMovePtCloud(&cloud, &moved, 2.0f, 0.0f);
    // Must come directly after the move, before anything else draws. Had the move taken six or
    // eight values, this would return a different entry of the sequence.
    EXPECT_EQ(QnlRand(), draws[7]);
    ASSERT_EQ(moved.GetNumPoints(), 1);
    // Maps a draw to a signed fraction: 0 gives -1, 16383 gives 0 and 32766 gives 1. Scaled by the
    // distance 2, a draw of 0 would move x from 1 to -1.
    auto u = [](int v) { return static_cast<float>((v - 16383) / 16383.0); };
    EXPECT_NEAR(moved.m_Points[0].x, 1 + 2 * u(draws[0]), 1e-5f);
    EXPECT_NEAR(moved.m_Points[0].y, 2 + 2 * u(draws[1]), 1e-5f);
    EXPECT_NEAR(moved.m_Points[0].z, 3 + 2 * u(draws[2]), 1e-5f);
}

TEST_F(SampleCopyCommands, SplitCloudsGivesNumberedPartsAndLeavesAConnectedCloud)
{
    // Two patches of points 0.5 apart, 20 mm from each other, in one cloud.
    auto* blobs = new CObjPointCloud(0, true);
    // The first patch ends at x = 4.5 and the second starts at 20, a gap many times the point
    // spacing of 0.5, so the two cannot be joined as neighbours.
    AddRows(blobs, 10, 0.0f, 0.5f);
    AddRows(blobs, 10, 20.0f, 0.5f);
    Add(blobs, "Blobs");
    CObjPointCloud* row = AddRow("Row", 10, 0, 0.5f);
    Ok();
    // Run first on the connected row, while the document has no undo step yet, so that the empty
    // undo text proves none was made.
    Run(33075, {row});
    EXPECT_EQ(Doc().m_Objects.GetCount(), 2);
    EXPECT_EQ(UndoText(), "") << "one part: nothing changes";
    Ok();
    Run(33075, {blobs});
    const auto one = InGroup("Part 1");
    const auto two = InGroup("Part 2");
    ASSERT_EQ(one.size(), 1u);
    ASSERT_EQ(two.size(), 1u);
    EXPECT_EQ(one[0]->GetColorIndex(), 0);
    EXPECT_EQ(two[0]->GetColorIndex(), 1);
    EXPECT_EQ(static_cast<CObjPointCloud*>(one[0])->GetNumPoints(), 20);
    EXPECT_TRUE(m_pLog->Has("Result: 2 parts\n"));
    // The row and the two parts remain: 1 + 2 = 3.
    EXPECT_EQ(Doc().m_Objects.GetCount(), 3) << "the split cloud left into the undo step";
    EXPECT_EQ(UndoText(), "Undo Split Clouds\tCtrl+Z");
}

TEST_F(SampleCopyCommands, ConversionsKeepTheLookAndCanBeUndone)
{
    auto* triangles = new CObjTriangCloud(0, true);
    CQNLEditFunc func;
    std::unique_ptr<CObjTriMesh> soup(Soup());
    func.CopyTriMeshToTriangCloud(soup.get(), triangles);
    // Overwrites the node flags with a value that is no valid index here, so the numbering
    // expected at the end can only come from the command.
    for (CSTLDuplexPoint* p : triangles->GetPoints())
        p->flag = 99;
    Add(triangles, "Old");
    // Visibility and colour are set to values that are easy to tell apart in the result, to show
    // that the conversion carries them over.
    triangles->SetVisible(0);
    triangles->SetColorIndex(4);
    const int id = triangles->GetId();
    // Runs without a queued answer, as this conversion asks nothing.
    Run(33110, {triangles});
    CObjTriMesh* mesh = nullptr;
    // The new mesh takes over the name of its source, which has left the document, so a search by
    // name finds the replacement. If the source were still there, the cast would not yield a mesh
    // for it.
    for (CQNLObject* o = Doc().m_Objects.GetFirst(); o; o = o->GetNext())
        if (o->GetName() == "Old")
            mesh = dynamic_cast<CObjTriMesh*>(o);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->IsVisible(), 0) << "a hidden object stays hidden";
    EXPECT_EQ(mesh->GetColorIndex(), 4);
    // The six soup vertices arrive as they are; unlike the test function, the conversion does not
    // weld them.
    ASSERT_EQ(mesh->GetNumPoints(), 6);
    for (const CQNLPt& p : mesh->m_Points) {
        EXPECT_EQ(p.colour, 0xC0C0C0);
        EXPECT_FLOAT_EQ(p.nz, 1.0f) << "fresh normals";
    }
    // The source can still be read although it is out of the document, because the undo step holds
    // it. That is also why undo returns the very same pointer under the old id.
    EXPECT_EQ(triangles->GetPoint(5)->flag, 5) << "the nodes are numbered";
    EXPECT_EQ(UndoText(), "Undo Old->New Mesh\tCtrl+Z");
    // One undo step keeps the source: the conversion can be undone.
    Doc().OnUndo();
    EXPECT_EQ(Doc().m_Objects.FindById(id), triangles);
    EXPECT_EQ(Doc().m_Objects.GetCount(), 1);
}

} // namespace
