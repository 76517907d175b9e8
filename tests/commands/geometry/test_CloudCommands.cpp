/*
 * Runs three point-cloud commands end to end in a headless session: space sampling, outlier
 * removal and sorting. Each test builds small synthetic objects with a known answer, adds them to
 * the document, and starts the command by number through Run. Where a command opens a parameter
 * dialog, a scripted answer is queued first, because the dialog is answered while Run is
 * executing. Results are then read back by group name, and undo must bring the sources back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/headless/CHeadlessDialogPeer.h"
#include "tests/meshops/CommandSession.h"
#include "tests/support/LogCapture.h"
#include "objects/CObjTriMesh.h"
#include "tests/support/TriMeshFixtures.h"
#include "tools/filters/CEditRemoveOutliersDlg.h"
#include "tools/reduction/CEditSpaceSamplingDlg.h"

namespace {

class CloudSamplingCommands : public CommandSession {
protected:
    // The queued dialog answers are reached through HeadlessDialogs(), not held by the fixture, so
    // they are reset here before the base class takes its session down.
    void TearDown() override
    {
        HeadlessDialogs().Reset();
        CommandSession::TearDown();
    }

    // 250 clusters of 4 points on the corners of a square of side 0.1, ten units apart: every
    // point of a cluster covers the whole cluster at three average point distances.
    CObjPtCloud* AddClusters()
    {
        CObjPtCloud c;
        for (int k = 0; k < 250; ++k)
            for (int corner = 0; corner < 4; ++corner) {
                CQNLPt p;
                // The clusters fill a grid 16 wide: k = 37 lands in column 5, row 2, so its
                // corners start at (50, 20). The low bit of corner shifts x and the high bit
                // shifts y, so corner 3 is (50.1, 20.1).
                p.x = 10.0f * (k % 16) + 0.1f * (corner & 1);
                p.y = 10.0f * (k / 16) + 0.1f * (corner >> 1);
                p.nz = 1.0f;
                c.AddPoint(p);
            }
        c.CalcBoundingBox();
        // The document receives a heap copy that the tests never delete. The returned pointer is
        // kept so that a test can check that undo restores this very object.
        auto* o = new CObjPtCloud(c);
        o->SetName("Clusters");
        o->SetDisplayMode(CQNLObject::kPoints);
        Doc().AddObject(nullptr, o, 0);
        return o;
    }
};

TEST_F(CloudSamplingCommands, SpaceSamplingLogsTheQuotientAndUndoes)
{
    CObjPtCloud* src = AddClusters();
    CMonitorLogCapture log;
    HeadlessDialogs().m_ModalScript.push_back([&](CQNLDialog& dlg) {
        EXPECT_EQ(dlg.GetWindowText(), "Space Sampling");
        // The dialog is confirmed unchanged, so the expected counts below depend on these
        // defaults.
        EXPECT_EQ(dlg.GetDlgItemText(CEditSpaceSamplingDlg::IDC_SAMPLE_RADIUS), "3.000");
        EXPECT_EQ(dlg.IsDlgButtonChecked(CEditSpaceSamplingDlg::IDC_SMOOTHING), 1);
        dlg.UserClick(IDOK);
    });
    Run(33124, {src});
    EXPECT_TRUE(log.Has("Sample factor = 3.000000, sampling 1000 -> 250 pts, quot = 4.000000\n")) << log.Text();
    const auto sampled = InGroup("Space sampled");
    ASSERT_EQ(sampled.size(), 1u);
    EXPECT_EQ(sampled[0]->GetNumPoints(), 250);
    EXPECT_EQ(sampled[0]->GetDisplayMode(), CQNLObject::kPoints);
    // Smoothing on: each kept point is its cluster's centre.
    for (const CQNLPt& p : sampled[0]->m_Points) {
        // A centre lies at 10 * column + 0.05, so the remainder is 0.05 in each column. An
        // unsmoothed corner would give about 0 or 0.1 and miss the tolerance.
        EXPECT_NEAR(std::fmod(p.x, 10.0f), 0.05f, 1e-3f);
        EXPECT_EQ(p.colour, 0xC0C0C0);
    }
    EXPECT_EQ(Doc().m_Objects.GetCount(), 1) << "the source left into the undo step";
    EXPECT_EQ(HeadlessUI().m_StatusText[0], "Ready");
    std::string undo;
    ASSERT_TRUE(Doc().OnUpdateUndo(undo));
    EXPECT_EQ(undo, "Undo Space Sampling\tCtrl+Z");
    Doc().OnUndo();
    ASSERT_EQ(Doc().m_Objects.GetCount(), 1);
    // The count is 1 both before and after undo, so only the pointer shows that the source has
    // replaced the result.
    EXPECT_EQ(Doc().m_Objects.GetFirst(), src);
    EXPECT_EQ(src->GetNumPoints(), 1000);
}

TEST_F(CloudSamplingCommands, SpaceSamplingCancelChangesNothing)
{
    CObjPtCloud* src = AddClusters();
    HeadlessDialogs().m_ModalScript.push_back([&](CQNLDialog& dlg) { dlg.UserClick(IDCANCEL); });
    Run(33124, {src});
    EXPECT_EQ(Doc().m_Objects.GetCount(), 1);
    EXPECT_TRUE(InGroup("Space sampled").empty());
    std::string undo;
    // Adding the clusters records no undo step of its own, so a step found here would come from
    // the cancelled command.
    EXPECT_FALSE(Doc().OnUpdateUndo(undo));
}

TEST_F(CloudSamplingCommands, RemoveOutliersOnCloudsAndMeshes)
{
    // A cloud: one cluster of 1000 grid points and 30 stray points; a mesh: a large sheet and
    // one stray triangle.
    CObjPtCloud c;
    // A 40 by 25 grid with unit spacing. Its 1000 points exactly meet the dialog's default minimum
    // size, so the test also covers the inclusive limit.
    for (int k = 0; k < 1000; ++k) {
        CQNLPt p;
        p.x = static_cast<float>(k % 40);
        p.y = static_cast<float>(k / 40);
        p.state = 5;
        c.AddPoint(p);
    }
    // The strays run from x = 100 to 390 in steps of 10, far from the grid's edge at x = 39. Each
    // forms a part of its own, which with the grid makes the 31 parts expected in the log.
    for (int k = 0; k < 30; ++k) {
        CQNLPt p;
        p.x = 100.0f + 10.0f * k;
        c.AddPoint(p);
    }
    c.CalcBoundingBox();
    auto* cloud = new CObjPtCloud(c);
    cloud->SetName("Cloud");
    Doc().AddObject(nullptr, cloud, 0);
    auto* mesh = new CObjTriMesh;
    MakeSheet(*mesh, 40, 30);
    // Counted before the stray triangle is added, so it is the number that must remain after
    // cleaning.
    const int sheetTriangles = mesh->GetNumTriangles();
    const int a = AddTestPoint(*mesh, 500, 0, 0), b = AddTestPoint(*mesh, 501, 0, 0), d = AddTestPoint(*mesh, 500, 1, 0);
    AddTestTriangle(*mesh, a, b, d);
    mesh->BuildEdges();
    mesh->CalcNormals();
    mesh->SetName("Mesh");
    Doc().AddObject(nullptr, mesh, 0);

    CMonitorLogCapture log;
    HeadlessDialogs().m_ModalScript.push_back([&](CQNLDialog& dlg) {
        EXPECT_EQ(dlg.GetWindowText(), "Remove Outliers");
        EXPECT_EQ(dlg.GetDlgItemText(CEditRemoveOutliersDlg::IDC_GROW_RADIUS), "2.000");
        EXPECT_EQ(dlg.GetDlgItemText(CEditRemoveOutliersDlg::IDC_MIN_SIZE), "1000");
        dlg.UserClick(IDOK);
    });
    Run(33097, {cloud, mesh});
    EXPECT_TRUE(log.Has("\n*** Removing outliers\n"));
    EXPECT_TRUE(log.Has("1/31 parts >= 1000 points\n")) << log.Text();
    ASSERT_EQ(InGroup("Outliers removed").size(), 2u);
    CObjPtCloud* cleanedCloud = nullptr;
    CObjTriMesh* cleanedMesh = nullptr;
    for (CQNLObject* o = Doc().m_Objects.GetFirst(); o; o = o->GetNext())
        if (o->GetGroupName() == "Outliers removed") {
            // The two results are told apart by type, so the check does not depend on their order
            // in the list.
            if (auto* m = dynamic_cast<CObjTriMesh*>(o))
                cleanedMesh = m;
            else
                cleanedCloud = dynamic_cast<CObjPtCloud*>(o);
        }
    ASSERT_TRUE(cleanedCloud);
    ASSERT_TRUE(cleanedMesh);
    EXPECT_EQ(cleanedCloud->GetNumPoints(), 1000);
    // The grid points were given state 5, which shows that point attributes survive the filtering.
    for (const CQNLPt& p : cleanedCloud->m_Points)
        EXPECT_EQ(p.state, 5);
    EXPECT_EQ(cleanedMesh->GetNumTriangles(), sheetTriangles);
    EXPECT_EQ(Doc().m_Objects.GetCount(), 2) << "both sources left into the undo step";
    Doc().OnUndo();
    EXPECT_EQ(Doc().m_Objects.GetCount(), 2);
    EXPECT_TRUE(InGroup("Outliers removed").empty());
    // The source still has its 1000 grid points and 30 strays, so the command did not filter it in
    // place.
    EXPECT_EQ(cloud->GetNumPoints(), 1030);

    // Cancel changes nothing.
    HeadlessDialogs().m_ModalScript.push_back([&](CQNLDialog& dlg) { dlg.UserClick(IDCANCEL); });
    Run(33097, {cloud});
    EXPECT_TRUE(InGroup("Outliers removed").empty());
}

TEST_F(CloudSamplingCommands, SortOrdersABandAndRefusesTwoPoints)
{
    CObjPtCloud band;
    for (int k = 0; k < 120; ++k) {
        // 37 and 120 share no factor, so each position from 0 to 119 occurs exactly once: 0, 37,
        // 74, 111, 28 and so on.
        const int i = (k * 37) % 120; // shuffled positions along a line with a slight bend
        CQNLPt p;
        p.x = 0.2f * i;
        p.y = 0.002f * i * i;
        // The state carries the true position along the line, so the order after sorting can be
        // checked without using coordinates.
        p.state = i;
        band.AddPoint(p);
    }
    band.CalcBoundingBox();
    auto* src = new CObjPtCloud(band);
    src->SetName("Band");
    Doc().AddObject(nullptr, src, 0);
    CObjPtCloud pair;
    pair.AddPoint(band.m_Points[0]);
    pair.AddPoint(band.m_Points[1]);
    pair.CalcBoundingBox();
    auto* two = new CObjPtCloud(pair);
    two->SetName("Two");
    Doc().AddObject(nullptr, two, 0);
    Run(32905, {src, two});
    const auto sorted = InGroup("Sorted");
    ASSERT_EQ(sorted.size(), 1u);
    EXPECT_EQ(sorted[0]->GetDisplayMode(), CQNLObject::kPolyline);
    // Must stop the test on failure, since points 0 and 119 are indexed next.
    ASSERT_EQ(sorted[0]->GetNumPoints(), 120);
    int inversions = 0;
    // The band may be sorted from either end. With states falling from 119 to 0, dir is -1 and
    // each step of -1 gives a product of +1, which is no inversion.
    const int dir = sorted[0]->m_Points[0].state < sorted[0]->m_Points[119].state ? 1 : -1;
    for (int i = 1; i < 120; ++i)
        if ((sorted[0]->m_Points[i].state - sorted[0]->m_Points[i - 1].state) * dir < 0)
            ++inversions;
    // Up to 3 of the 119 steps may run backwards, so a nearly perfect order passes.
    EXPECT_LE(inversions, 3);
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    // The refused pair is reported by its object name, while the band in the same run is still
    // sorted.
    EXPECT_EQ(HeadlessUI().m_Messages[0], "Error in Sort Object Two");
    EXPECT_EQ(Doc().m_Objects.GetCount(), 2) << "the band replaced, the pair kept";
    Doc().OnUndo();
    EXPECT_TRUE(InGroup("Sorted").empty());
    EXPECT_EQ(Doc().m_Objects.GetCount(), 2);
}

} // namespace
