// The wax-up comparison of the Plenk module: the proximity tests on sheets a known distance
// apart, the mesh subtraction (normal limit, hidden subtrahend triangles, small parts), the
// alignment and the wax shell on the lower arch scan with one tooth waxed by 0.3 mm, and the
// three commands through the dispatcher with their dialogs, groups and undo steps.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjTriMesh.h"
#include "scanmodules/plenk/CPlenk_WaxUpDiff.h"
#include "tests/commands/geometry/MeshCommandFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MeshVolume.h"
#include "tests/support/TriMeshFixtures.h"
#include "tests/support/WaxUpScans.h"
#include "tools/editing/CMeshSubtractionDlg.h"
#include "tools/scanmodules/CPlenk_WaxUpDiffDlg.h"

namespace {

constexpr float kPi = 3.1415927f;

// The sheet turned over (its normals face -z).
void TurnOver(CObjTriMesh& mesh)
{
    for (CQNLMeshTri& T : mesh.m_Triangles)
        std::swap(T.v[1], T.v[2]);
    mesh.DropDerivedData();
    mesh.CalcNormals();
}

float MinX(const CObjTriMesh& mesh)
{
    float x = mesh.m_Points.front().x;
    for (const CQNLPt& p : mesh.m_Points)
        x = std::min(x, p.x);
    return x;
}

// The rigid motion p' = R p + t with R a turn by the angle (degrees) about the z axis through c.
void Move(CObjTriMesh& mesh, float degrees, const float* c, const float* t)
{
    const float a = degrees * kPi / 180.0f, ca = std::cos(a), sa = std::sin(a);
    for (CQNLPt& p : mesh.m_Points) {
        const float x = p.x - c[0], y = p.y - c[1];
        p.x = c[0] + ca * x - sa * y + t[0];
        p.y = c[1] + sa * x + ca * y + t[1];
        p.z += t[2];
    }
    mesh.DropDerivedData();
    mesh.CalcNormals();
    mesh.CalcBoundingBox();
}

// Root mean square distance of the vertices off the tooth from their places in the stump.
double RmsOffTooth(const WaxUpScan& scan, const CObjTriMesh& moved)
{
    double sum = 0.0;
    int n = 0;
    for (size_t i = 0; i < scan.onTooth.size(); ++i) {
        if (scan.onTooth[i] == 1)
            continue;
        const CQNLPt& p = scan.stump.m_Points[i];
        const CQNLPt& q = moved.m_Points[i];
        sum += (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z);
        ++n;
    }
    return std::sqrt(sum / n);
}

} // namespace

TEST(PlenkWaxUpDiff, ProximityCountsDistanceNormalsAndVisibleTriangles)
{
    MeshTestDocument();
    struct Case {
        float gap;
        bool turned;
        float degrees; // < 0: no normal test
        bool hidden;
        int near;
        const char* what;
    };
    const Case cases[] = {
        {0.03f, false, -1, false, 1, "within the distance"},
        {0.08f, false, -1, false, 0, "beyond the distance"},
        {0.03f, true, -1, false, 1, "without a normal test the orientation does not count"},
        {0.03f, false, 45, false, 1, "same orientation"},
        {0.03f, true, 45, false, 0, "facing away by more than the angle"},
        {0.03f, true, 180, false, 1, "180 degrees takes every orientation"},
        {0.03f, false, -1, true, 0, "flagged triangles are invisible"},
    };
    for (const Case& c : cases) {
        CObjTriMesh A, B;
        MakeSheet(A, 4, 4);
        MakeSheet(B, 4, 4, 1.0f, c.gap);
        if (c.turned)
            TurnOver(B);
        for (CQNLMeshTri& T : B.m_Triangles)
            T.flag = c.hidden ? -1 : 0;
        B.BuildMeshGrid(3.0f * B.GetAverageEdgeLength());
        CPlenk_WaxUpDiff w;
        const CQNLMeshTri* T = &A.m_Triangles[9];
        const int near = c.degrees < 0 ? w.IsTriangleNearMesh(T, &A, &B, 0.05f)
                                       : w.IsTriangleNearMeshWithNormal(T, &A, &B, 0.05f, std::cos(c.degrees * kPi / 180));
        EXPECT_EQ(near, c.near) << c.what;
    }
}

TEST(PlenkWaxUpDiff, SubtractMeshCutsWhereTheSubtrahendLiesAndFacesTheSameWay)
{
    MeshTestDocument();
    CObjTriMesh A;
    MakeSheet(A, 20, 20);
    CObjTriMesh left, leftTurned, all;
    MakeSheet(left, 10, 20, 1.0f, 0.02f);
    leftTurned = left;
    TurnOver(leftTurned);
    MakeSheet(all, 20, 20, 1.0f, -0.02f);

    CPlenk_WaxUpDiff w;
    CObjTriMesh cut;
    ASSERT_EQ(w.SubtractMesh(&A, &left, &cut, 0.05f, 45 * kPi / 180, 10), 0);
    EXPECT_GE(MinX(cut), 10.0f) << "the covered half is gone";
    EXPECT_GT(cut.GetNumTriangles(), A.GetNumTriangles() / 3);
    EXPECT_LT(cut.GetNumTriangles(), A.GetNumTriangles() / 2);

    // A wall seen from its other side stays, unless the angle admits every orientation.
    CObjTriMesh kept, cutAnyway;
    ASSERT_EQ(w.SubtractMesh(&A, &leftTurned, &kept, 0.05f, 45 * kPi / 180, 10), 0);
    EXPECT_EQ(kept.GetNumTriangles(), A.GetNumTriangles());
    ASSERT_EQ(w.SubtractMesh(&A, &leftTurned, &cutAnyway, 0.05f, kPi, 10), 0);
    EXPECT_EQ(cutAnyway.GetNumTriangles(), cut.GetNumTriangles());

    // Flagged subtrahend triangles are not seen; the flags are used as they are.
    for (CQNLMeshTri& T : left.m_Triangles)
        T.flag = 1;
    CObjTriMesh unseen;
    ASSERT_EQ(w.SubtractMesh(&A, &left, &unseen, 0.05f, 45 * kPi / 180, 10), 0);
    EXPECT_EQ(unseen.GetNumTriangles(), A.GetNumTriangles());

    CObjTriMesh nothing;
    EXPECT_EQ(w.SubtractMesh(&A, &all, &nothing, 0.05f, 45 * kPi / 180, 10), -1) << "everything covered";
    EXPECT_EQ(nothing.GetNumTriangles(), 0);
}

// A sheet of 0.25 mm squares beside a strip of 30 mm long, 1 mm wide triangles: the average edge
// is short, so the work copy splits the long triangles into pieces whose corners lie on the
// long triangles' faces, far from their corners and centroids. Subtracted from itself nothing
// is left.
TEST(PlenkWaxUpDiff, SurfaceOfLongThinTrianglesMinusItselfLeavesNothing)
{
    MeshTestDocument();
    CObjTriMesh A;
    MakeSheet(A, 40, 40, 0.25f);
    int a = AddTestPoint(A, 10.0f, 0.0f, 0.0f), b = AddTestPoint(A, 40.0f, 0.0f, 0.0f);
    for (int i = 1; i <= 10; ++i) {
        const float y = static_cast<float>(i);
        const int c = AddTestPoint(A, 40.0f, y, 0.0f), d = AddTestPoint(A, 10.0f, y, 0.0f);
        AddTestTriangle(A, a, b, c);
        AddTestTriangle(A, a, c, d);
        a = d, b = c;
    }
    A.DropDerivedData();
    A.CalcNormals();
    A.CalcBoundingBox();
    CObjTriMesh B = A;
    CPlenk_WaxUpDiff w;
    for (float angle : {45 * kPi / 180, kPi}) {
        CObjTriMesh result;
        EXPECT_EQ(w.SubtractMesh(&A, &B, &result, 0.05f, angle, 1), -1) << "nothing is left";
        EXPECT_EQ(result.GetNumTriangles(), 0) << "normal limit " << angle;
    }
}

TEST(PlenkWaxUpDiff, SubtractMeshWithoutCommonRegionDropsOnlyTheSmallParts)
{
    MeshTestDocument();
    CObjTriMesh A, small, far;
    MakeSheet(A, 20, 20);
    MakeSheet(small, 2, 2, 1.0f, 0.0f, 40.0f, 0.0f);
    A.Append(&small);
    A.CalcNormals();
    MakeSheet(far, 5, 5, 1.0f, 30.0f);

    CPlenk_WaxUpDiff w;
    CObjTriMesh result;
    ASSERT_EQ(w.SubtractMesh(&A, &far, &result, 0.05f, 45 * kPi / 180, 50), 0);
    EXPECT_EQ(result.GetNumTriangles(), 800) << "the 9-vertex sheet is below the minimum size";
    EXPECT_EQ(result.GetNumPoints(), 441);
    CObjTriMesh none;
    EXPECT_EQ(w.SubtractMesh(&A, &far, &none, 0.05f, 45 * kPi / 180, 1000), -1) << "every part too small";
}

TEST(PlenkWaxUpDiff, AlignWaxUpBringsTheWaxUpBackOntoTheStump)
{
    QNL_REQUIRE_SHARED_DATA();
    MeshTestDocument();
    WaxUpScan scan;
    ASSERT_TRUE(LoadWaxUpScan(0.3f, scan));
    const float centre[3] = {0, 0, 0}, shift[3] = {0.05f, -0.04f, 0.03f};
    CObjTriMesh moved = scan.waxUp;
    Move(moved, 0.15f, centre, shift);
    ASSERT_GT(RmsOffTooth(scan, moved), 0.05);
    const CObjTriMesh stumpBefore = scan.stump;

    CMonitorLogCapture log;
    CPlenk_WaxUpDiff w;
    CObjTriMesh aligned;
    ASSERT_EQ(w.AlignWaxUpTo(&moved, &scan.stump, &aligned, 0.2f), 0);
    EXPECT_TRUE(log.Has("Overlap: ")) << log.Text();
    EXPECT_TRUE(log.Has("Registration result: ")) << log.Text();
    ASSERT_EQ(aligned.GetNumPoints(), scan.stump.GetNumPoints());
    EXPECT_LT(RmsOffTooth(scan, aligned), 0.01);
    for (size_t i = 0; i < stumpBefore.m_Points.size(); ++i)
        ASSERT_EQ(stumpBefore.m_Points[i].x, scan.stump.m_Points[i].x) << "the stump stays";

    // Placed far away, no part of the wax-up lies on the stump.
    const float away[3] = {0, 0, 40.0f};
    Move(moved, 0, centre, away);
    CObjTriMesh failed;
    EXPECT_EQ(w.AlignWaxUpTo(&moved, &scan.stump, &failed, 0.2f), -1);
    EXPECT_TRUE(log.Has("Overlap: 0.000000%\n")) << log.Text();
}

TEST(PlenkWaxUpDiff, AlignWaxUpNeedsAFifthOfTheWaxUpOnTheStump)
{
    QNL_REQUIRE_SHARED_DATA();
    MeshTestDocument();
    WaxUpScan scan;
    ASSERT_TRUE(LoadWaxUpScan(0.3f, scan));
    // Stumps cut from the arch at an x that leaves the share of its triangles given.
    std::vector<float> xs;
    for (const CQNLMeshTri& T : scan.stump.m_Triangles)
        xs.push_back(scan.stump.m_Points[static_cast<size_t>(T.v[0])].x);
    std::sort(xs.begin(), xs.end());
    for (const auto& [share, result] : {std::pair{0.15, -1}, std::pair{0.3, 0}}) {
        const float cut = xs[static_cast<size_t>(share * static_cast<double>(xs.size()))];
        CObjTriMesh part = scan.stump, piece;
        for (CQNLMeshTri& T : part.m_Triangles)
            T.flag = part.m_Points[static_cast<size_t>(T.v[0])].x < cut ? 0 : -1;
        part.CopyUnmarkedTo(&piece);
        piece.CalcNormals();
        piece.CalcBoundingBox();
        CObjTriMesh aligned;
        EXPECT_EQ(CPlenk_WaxUpDiff().AlignWaxUpTo(&scan.stump, &piece, &aligned, 0.2f), result) << share;
    }
}

TEST(PlenkWaxUpDiff, SubtractMeshGivesOneResultOnOneAndAllThreads)
{
    QNL_REQUIRE_SHARED_DATA();
    MeshTestDocument();
    WaxUpScan scan;
    ASSERT_TRUE(LoadWaxUpScan(0.3f, scan));
    const auto subtract = [&scan](int threads) {
        const int before = omp_get_max_threads();
        omp_set_num_threads(threads);
        CObjTriMesh result;
        EXPECT_EQ(CPlenk_WaxUpDiff().SubtractMesh(&scan.waxUp, &scan.stump, &result, 0.05f, 45 * kPi / 180, 100), 0);
        omp_set_num_threads(before);
        return result;
    };
    const CObjTriMesh one = subtract(1), all = subtract(omp_get_num_procs());
    ASSERT_GT(one.GetNumTriangles(), 0);
    EXPECT_LT(one.GetNumTriangles(), scan.waxUp.GetNumTriangles() / 5) << "only the waxed tooth stays";
    ASSERT_EQ(one.GetNumTriangles(), all.GetNumTriangles());
    ASSERT_EQ(one.GetNumPoints(), all.GetNumPoints());
    for (size_t i = 0; i < one.m_Points.size(); ++i)
        ASSERT_EQ(one.m_Points[i].x, all.m_Points[i].x) << i;
}

TEST(PlenkWaxUpDiff, WaxShellLiesOverTheWaxedToothOnly)
{
    QNL_REQUIRE_SHARED_DATA();
    MeshTestDocument();
    WaxUpScan scan;
    ASSERT_TRUE(LoadWaxUpScan(0.3f, scan));
    CPlenk_WaxUpDiff w;
    CObjTriMesh shell;
    ASSERT_EQ(w.CalcWaxUpDifference(&scan.waxUp, &scan.stump, &shell, 0.05f), 0);
    ASSERT_GT(shell.GetNumTriangles(), 100);
    // Over the tooth only: every shell vertex lies within two edge lengths of the waxed tooth
    // (the wax layer stretches the ring of gum triangles round it), and the shell covers the
    // tooth's vertices, but for a rim of the border smoothing, and next to none of the other
    // teeth's (they touch the waxed one).
    std::vector<const CQNLPt*> tooth, others, shellPoints;
    for (size_t i = 0; i < scan.onTooth.size(); ++i)
        if (scan.onTooth[i])
            (scan.onTooth[i] == 1 ? tooth : others).push_back(&scan.stump.m_Points[i]);
    for (const CQNLPt& p : shell.m_Points)
        shellPoints.push_back(&p);
    const auto nearest = [](const CQNLPt& p, const std::vector<const CQNLPt*>& points) {
        float best = 1e30f;
        for (const CQNLPt* r : points)
            best = std::min(best, (p.x - r->x) * (p.x - r->x) + (p.y - r->y) * (p.y - r->y) + (p.z - r->z) * (p.z - r->z));
        return std::sqrt(best);
    };
    const float e = scan.stump.GetAverageEdgeLength();
    for (const CQNLPt& p : shell.m_Points)
        ASSERT_LT(nearest(p, tooth), 2.0f * e);
    const auto coveredOf = [&](const std::vector<const CQNLPt*>& points) {
        size_t n = 0;
        for (const CQNLPt* p : points)
            n += nearest(*p, shellPoints) < 0.5f * e;
        return n;
    };
    EXPECT_GT(coveredOf(tooth), tooth.size() * 8 / 10);
    EXPECT_LT(coveredOf(others), tooth.size() / 10);
    // Closed but for a few seam gaps: the two parts are joined along their whole borders.
    std::vector<CObjPtCloud*> borders;
    CQNLMeshFunc().GetBorders(&shell, borders);
    size_t open = 0;
    for (CObjPtCloud* b : borders) {
        open += b->m_Points.size();
        delete b;
    }
    EXPECT_LT(open, 20u) << "border points left open in the shell";
    // It faces out of the wax, and holds about the layer over the tooth's surface.
    double area = 0.0;
    for (const CQNLMeshTri& T : scan.stump.m_Triangles)
        if (scan.onTooth[T.v[0]] == 1 && scan.onTooth[T.v[1]] == 1 && scan.onTooth[T.v[2]] == 1) {
            const CQNLPt &a = scan.stump.m_Points[T.v[0]], &b = scan.stump.m_Points[T.v[1]], &c = scan.stump.m_Points[T.v[2]];
            const double u[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, v[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
            const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
            area += 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        }
    const double volume = EnclosedVolume(shell);
    EXPECT_GT(volume, 0.6 * 0.3 * area);
    EXPECT_LT(volume, 1.4 * 0.3 * area);

    // Two identical scans: the growth stops at its seed.
    CObjTriMesh copy = scan.stump, none;
    EXPECT_EQ(w.CalcWaxUpDifference(&copy, &scan.stump, &none, 0.05f), -1);
}

namespace {

class PlenkWaxUpCommands : public MeshCommandFixture {
protected:
    // The stump and the wax-up of the lower arch in the document (group "Scan").
    bool AddPair(WaxUpScan& scan, float layer = 0.3f)
    {
        if (!LoadWaxUpScan(layer, scan))
            return false;
        m_pStump = AddCopy(scan.stump, "Stump");
        m_pWaxUp = AddCopy(scan.waxUp, "Wax-Up");
        m_pStump->SetDisplayMode(CQNLObject::kPoints);
        return true;
    }
    CObjTriMesh* AddCopy(const CObjTriMesh& mesh, const std::string& name)
    {
        auto* copy = new CObjTriMesh;
        *copy = mesh;
        copy->SetName(name);
        copy->SetGroupName("Scan");
        copy->CalcBoundingBox();
        Doc().AddObject(nullptr, copy, 0);
        return copy;
    }
    // The next parameter dialog: check, set "Keep old data", then OK.
    static void Answer(int keep, std::function<void(CQNLDialog&)> check)
    {
        HeadlessDialogs().m_ModalScript.push_back([keep, check](CQNLDialog& d) {
            check(d);
            if (d.IsDlgButtonChecked(1015) != keep)
                d.UserClick(1015);
            d.UserClick(IDOK);
        });
    }
    std::vector<std::string>& Messages() { return HeadlessUI().m_Messages; }

    CObjTriMesh* m_pStump = nullptr;
    CObjTriMesh* m_pWaxUp = nullptr;
};

} // namespace

TEST_F(PlenkWaxUpCommands, AlignWaxUpAddsTheAlignedWaxUpInStumpDisplay)
{
    QNL_REQUIRE_SHARED_DATA();
    WaxUpScan scan;
    ASSERT_TRUE(AddPair(scan));
    const float centre[3] = {0, 0, 0}, shift[3] = {0.05f, 0.0f, 0.05f};
    Move(*m_pWaxUp, 0.1f, centre, shift);
    Answer(1, [](CQNLDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Align Wax-Up");
        EXPECT_EQ(d.GetDlgItemText(CPlenk_WaxUpDiffDlg::IDC_LABEL), "Max. Difference:");
        EXPECT_EQ(d.GetDlgItemText(CPlenk_WaxUpDiffDlg::IDC_VALUE), "0.200");
        EXPECT_EQ(d.IsDlgButtonChecked(CPlenk_WaxUpDiffDlg::IDC_KEEP_OLD_DATA), 0);
    });
    // The stump is the only other mesh: stage 2 takes it at once.
    RunOn(33344, {m_pWaxUp});
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    const auto aligned = InGroup("Aligned");
    ASSERT_EQ(aligned.size(), 1u);
    EXPECT_EQ(aligned[0]->GetName(), "Wax-Up");
    EXPECT_EQ(aligned[0]->GetDisplayMode(), CQNLObject::kPoints) << "the stump's display mode";
    EXPECT_LT(RmsOffTooth(scan, *aligned[0]), 0.01);
    EXPECT_EQ(InGroup("Scan").size(), 2u) << "kept";
    EXPECT_EQ(UndoText(), "Undo Align Wax-Up\tCtrl+Z");
    EXPECT_EQ(HeadlessUI().m_StatusText[0], "Ready");

    // Far apart: nothing changes but the message.
    const float away[3] = {0, 0, 40.0f};
    Move(*m_pWaxUp, 0, centre, away);
    const size_t before = Objects().size();
    AnswerOK(0);
    RunOn(33344, {m_pWaxUp});
    Choose("Select Stump", {m_pStump});
    EXPECT_EQ(Messages(), std::vector<std::string>{"Aligning failed!"});
    EXPECT_EQ(Objects().size(), before);
}

TEST_F(PlenkWaxUpCommands, MeshSubtractionWithItsDialogAndFailure)
{
    MeshTestDocument();
    auto* A = new CObjTriMesh;
    MakeSheet(*A, 20, 20);
    A->SetName("Sheet");
    A->SetDisplayMode(CQNLObject::kPoints);
    Doc().AddObject(nullptr, A, 0);
    auto* B = new CObjTriMesh;
    MakeSheet(*B, 10, 20, 1.0f, 0.02f);
    B->SetName("Half");
    Doc().AddObject(nullptr, B, 0);

    Answer(0, [](CQNLDialog& d) {
        EXPECT_EQ(d.GetDlgItemText(CMeshSubtractionDlg::IDC_MAX_DIFFERENCE), "0.050");
        EXPECT_EQ(d.GetDlgItemText(CMeshSubtractionDlg::IDC_MAX_NRV_DIFF), "45.000");
        EXPECT_EQ(d.GetDlgItemText(CMeshSubtractionDlg::IDC_MIN_SIZE), "1000");
        d.UserSetText(CMeshSubtractionDlg::IDC_MIN_SIZE, "10");
    });
    RunOn(33444, {A});
    const auto cut = InGroup("Difference");
    ASSERT_EQ(cut.size(), 1u) << (Messages().empty() ? "" : Messages().front());
    EXPECT_GE(MinX(*cut[0]), 10.0f);
    EXPECT_EQ(cut[0]->GetDisplayMode(), CQNLObject::kPoints);
    EXPECT_EQ(cut[0]->GetName(), "Sheet");
    EXPECT_EQ(UndoText(), "Undo Mesh Difference\tCtrl+Z");
    EXPECT_TRUE(m_pLog->Has("Subtract Mesh: ")) << m_pLog->Text();
    EXPECT_EQ(Objects().size(), 2u) << "the cut mesh replaced the sheet";

    // The half sheet minus a sheet under all of it, chosen among two candidates: nothing is left.
    auto* cover = new CObjTriMesh;
    MakeSheet(*cover, 20, 20, 1.0f, -0.02f);
    cover->SetName("Cover");
    Doc().AddObject(nullptr, cover, 0);
    const std::vector<CQNLObject*> before = Objects();
    AnswerOK(1);
    RunOn(33444, {B});
    Choose("Select Subtrahend", {cover});
    EXPECT_EQ(Messages(), std::vector<std::string>{"Subtraction failed!"});
    EXPECT_EQ(Objects(), before);
}

TEST_F(PlenkWaxUpCommands, WaxUpReplacesBothScansInOneUndoStep)
{
    QNL_REQUIRE_SHARED_DATA();
    WaxUpScan scan;
    ASSERT_TRUE(AddPair(scan));
    Answer(0, [](CQNLDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Wax-Up Difference");
        EXPECT_EQ(d.GetDlgItemText(CPlenk_WaxUpDiffDlg::IDC_LABEL), "Min. Difference:");
        EXPECT_EQ(d.GetDlgItemText(CPlenk_WaxUpDiffDlg::IDC_VALUE), "0.050");
    });
    RunOn(33341, {m_pWaxUp});
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    const auto shells = InGroup("Wax-Up Difference");
    ASSERT_EQ(shells.size(), 1u);
    EXPECT_EQ(shells[0]->GetName(), "Stump");
    EXPECT_EQ(shells[0]->GetDisplayMode(), CQNLObject::kPoints);
    EXPECT_EQ(Objects().size(), 1u) << "the shell replaced both scans";
    EXPECT_EQ(UndoText(), "Undo Wax-Up Difference\tCtrl+Z");
    Doc().OnUndo();
    std::vector<CQNLObject*> back = Objects();
    std::sort(back.begin(), back.end());
    std::vector<CQNLObject*> inputs = {m_pStump, m_pWaxUp};
    std::sort(inputs.begin(), inputs.end());
    EXPECT_EQ(back, inputs) << "one Undo brings both scans back";
}

TEST_F(PlenkWaxUpCommands, WaxUpKeepsBothScansOrFailsOnIdenticalScans)
{
    QNL_REQUIRE_SHARED_DATA();
    WaxUpScan scan;
    ASSERT_TRUE(AddPair(scan));
    AnswerOK(1);
    RunOn(33341, {m_pWaxUp});
    EXPECT_EQ(InGroup("Wax-Up Difference").size(), 1u);
    EXPECT_EQ(InGroup("Scan").size(), 2u);

    // A second stump equal to the first, asked for among two candidates.
    CObjTriMesh* same = AddCopy(scan.stump, "Same");
    const std::vector<CQNLObject*> before = Objects();
    AnswerOK(0);
    RunOn(33341, {same});
    Choose("Select Stump", {m_pStump});
    EXPECT_EQ(Messages(), std::vector<std::string>{"Calculation failed!"});
    EXPECT_EQ(Objects(), before);
}
