// Framework commands without a menu, started by their id through the document's command route
// and run through the dispatcher's stages on real scans: a loop around a cusp and a line through
// it are the curves, the keep-old-data box is on and off, and Undo brings back what was there.
#include "tests/commands/geometry/MeshCommandFixture.h"

#include <algorithm>

#include "objects/CObjPtCloud.h"
#include "tests/meshops/CurveOnMeshChecks.h"

namespace {

class FrameworkRowsOnScans : public MeshCommandFixture {
protected:
    void AddCurves()
    {
        m_pLoop = new CObjPtCloud;
        ASSERT_TRUE(curve_checks::LoopAroundCusp(*m_pScan, *m_pLoop));
        m_pLoop->SetName("Loop");
        Doc().AddObject(nullptr, m_pLoop, 0);
        // A vertical line through the middle of the loop, across the whole scan.
        float mid[2] = {0, 0};
        for (const CQNLPt& p : m_pLoop->m_Points)
            mid[0] += p.x / m_pLoop->GetNumPoints(), mid[1] += p.y / m_pLoop->GetNumPoints();
        float low = 1e9f, high = -1e9f;
        for (const CQNLPt& p : m_pScan->m_Points)
            low = std::min(low, p.z), high = std::max(high, p.z);
        m_pLine = new CObjPtCloud;
        for (float z : {low - 5.0f, high + 5.0f}) {
            CQNLPt p{};
            p.x = mid[0], p.y = mid[1], p.z = z;
            m_pLine->m_Points.push_back(p);
        }
        m_pLine->SetName("Line");
        Doc().AddObject(nullptr, m_pLine, 0);
    }
    // The document's objects in a fixed order (Undo puts restored objects at the end).
    std::vector<CQNLObject*> Sorted()
    {
        std::vector<CQNLObject*> all = Objects();
        std::sort(all.begin(), all.end());
        return all;
    }
    bool Holds(const CQNLObject* o)
    {
        const std::vector<CQNLObject*> all = Objects();
        return std::find(all.begin(), all.end(), o) != all.end();
    }
    size_t InGroupCount(const std::string& group)
    {
        const std::vector<CQNLObject*> all = Objects();
        return std::count_if(all.begin(), all.end(), [&](const CQNLObject* o) { return o->GetGroupName() == group; });
    }

    CObjTriMesh* m_pScan = nullptr;
    CObjPtCloud* m_pLoop = nullptr;
    CObjPtCloud* m_pLine = nullptr;
};

} // namespace

TEST_F(FrameworkRowsOnScans, StagedRowsRunOnTheChosenObjectsAndUndoBringsTheDocumentBack)
{
    QNL_REQUIRE_SHARED_DATA();
    enum Pick { kScan, kLoop, kLine };
    struct Case {
        int id;
        const char* title;
        Pick first;
        const char* prompt; // the stage-2 dialog; null where the one candidate is taken at once
        Pick second;
        const char* group;
        Pick leavesWithoutKeep;
    };
    const Case cases[] = {
        {33205, "Clip Mesh", kScan, "Select Curve", kLoop, "In", kScan},
        {33524, "Command 33524", kScan, "Select Line", kLine, "Intersection", kLine},
        {33593, "Fit Splinecurve", kLoop, nullptr, kScan, "Fitted Curve", kLoop},
    };
    for (const char* file : {"upper_ios_100k.stl", "lower_full_16k.stl"}) {
        Doc().DeleteAllObjects();
        m_pScan = AddScan(file, "Scan");
        AddCurves();
        const int triangles = m_pScan->GetNumTriangles();
        const std::vector<CQNLObject*> before = Sorted();
        for (const Case& c : cases)
            for (int keep : {1, 0}) {
                SCOPED_TRACE(std::string(file) + " " + c.title + " keep " + std::to_string(keep));
                CQNLObject* picks[] = {m_pScan, m_pLoop, m_pLine};
                HeadlessUI().m_Messages.clear();
                AnswerOK(keep);
                ASSERT_TRUE(Doc().OnCommand(c.id));
                Choose(c.title, {picks[c.first]});
                if (c.prompt)
                    Choose(c.prompt, {picks[c.second]});
                EXPECT_EQ(CObjectSelectionDlg::GetOpenDialog(), nullptr);
                EXPECT_TRUE(HeadlessUI().m_Messages.empty());
                EXPECT_GE(InGroupCount(c.group), 1u);
                EXPECT_EQ(Holds(picks[c.leavesWithoutKeep]), keep == 1);
                Doc().OnUndo();
                EXPECT_EQ(Sorted(), before);
                EXPECT_EQ(m_pScan->GetNumTriangles(), triangles);
            }
        // Delete takes the scan into its undo step; Undo restores it.
        RunOn(32827, {m_pScan});
        EXPECT_FALSE(Holds(m_pScan));
        Doc().OnUndo();
        EXPECT_EQ(Sorted(), before);
    }
}
