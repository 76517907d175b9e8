// Every sampling, smoothing, copying, split and conversion command through the dispatcher on
// the real scans (an intraoral jaw STL, the bunny PLY, the kitten point cloud with normals), its
// dialog answered with its presets: each adds its results and Undo gives the document back.
#include "tests/tools/EditCommandSession.h"

#include <algorithm>
#include <array>
#include <functional>
#include <omp.h>

#include "geometry/editfunc/CQNLEditFunc.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjPointCloudHashGrid.h"
#include "objects/CObjTriMesh.h"
#include "objects/CObjTriangCloud.h"
#include "objects/io/CQNLImportData.h"

namespace {

class EditCommandsOnScans : public EditCommandSession {
protected:
    void SetUp() override
    {
        EditCommandSession::SetUp();
        if (!SharedDataAvailable())
            return;
        CQNLImportData importer;
        m_pJaw = new CObjTriMesh;
        ASSERT_EQ(importer.ReadSTL(SharedDataPath("dental/upper_ios_100k.stl"), m_pJaw), 0);
        m_pBunny = new CObjTriMesh;
        ASSERT_EQ(importer.ReadPLY(SharedDataPath("general/bunny_lowres.ply"), m_pBunny), 0);
        m_pKitten = new CObjPointCloud(0, true);
        ASSERT_EQ(importer.ReadASCIIPoints(SharedDataPath("general/kitten_normals.xyz"), m_pKitten), 0);
        m_pKitten->CalcBoundingBox();
        // The kitten as a point list and the bunny as a triangulated cloud, for the old kinds.
        CQNLEditFunc func;
        m_pKittenList = new CObjPtCloud;
        func.CopyPointCloudToPtCloud(m_pKitten, m_pKittenList);
        m_pBunnyTriangles = new CObjTriangCloud(0, true);
        func.CopyTriMeshToTriangCloud(m_pBunny, m_pBunnyTriangles);
        for (auto [o, name] : {std::pair<CQNLObject*, const char*>{m_pJaw, "Jaw"}, {m_pBunny, "Bunny"},
                               {m_pKitten, "Kitten"}, {m_pKittenList, "KittenList"},
                               {m_pBunnyTriangles, "BunnyTriangles"}}) {
            o->CalcBoundingBox();
            Add(o, name);
        }
    }
    std::vector<CQNLObject*> Objects()
    {
        std::vector<CQNLObject*> out;
        for (CQNLObject* o = Doc().m_Objects.GetFirst(); o; o = o->GetNext())
            out.push_back(o);
        std::sort(out.begin(), out.end());
        return out;
    }
    // The jaw's vertices as an indexed cloud with its box.
    void JawAsIndexedCloud(CObjPointCloud& jaw) const
    {
        for (const CQNLPt& p : m_pJaw->m_Points)
            jaw.AddPoint(p.x, p.y, p.z);
        jaw.CalcBoundingBox();
    }
    CObjTriMesh* m_pJaw = nullptr;
    CObjTriMesh* m_pBunny = nullptr;
    CObjPointCloud* m_pKitten = nullptr;
    CObjPtCloud* m_pKittenList = nullptr;
    CObjTriangCloud* m_pBunnyTriangles = nullptr;
};

TEST_F(EditCommandsOnScans, EveryCommandMakesItsResultsAndUndoRestores)
{
    QNL_REQUIRE_SHARED_DATA();
    struct Case {
        int id;
        std::vector<CQNLObject*> selection;
        const char* group; // a group every result carries ("" : the source's group is kept)
        size_t results;
        const char* undo;
    };
    CObjPtCloud* secondList = new CObjPtCloud(*m_pKittenList);
    Add(secondList, "KittenCopy");
    const std::vector<Case> cases = {
        {33431, {m_pKittenList}, "Sampled", 1, "Sampling"},
        {33123, {m_pKitten, m_pKittenList}, "Grid Sampled", 2, "Grid Sampling"},
        {32823, {m_pKitten}, "Thinned", 1, "Thin"},
        {32988, {m_pJaw, m_pKittenList, m_pKitten}, "Random Sampled", 3, "Random Sampling"},
        {32914, {m_pBunny, m_pKitten}, "Smoothed", 2, "Smoothing"},
        {32915, {m_pKitten, m_pBunnyTriangles}, "Smoothed", 2, "Smooth"},
        {32918, {m_pJaw, m_pKittenList}, "Noisy", 2, "Add Noise"},
        {32841, {m_pKittenList, secondList}, "Merged", 1, "Merge"},
        {32929, {m_pJaw, m_pBunnyTriangles}, "Unpolygonized", 2, "Unpolygonize"},
        {32931, {m_pJaw, m_pKittenList, m_pKitten}, "Match Data", 3, "Create Match Data"},
        {33241, {m_pJaw, m_pKittenList}, "Flipped", 2, "Flip"},
        {33515, {m_pBunny}, "Altered", 1, "Function"},
        {33075, {m_pKitten}, "Part 1", 0, "Split Clouds"},
        {33108, {m_pKitten}, "", 1, "Old->New Cloud"},
        {33109, {m_pKittenList}, "", 1, "New->Old Cloud"},
        {33110, {m_pBunnyTriangles}, "", 1, "Old->New Mesh"},
        {33111, {m_pJaw}, "", 1, "New->Old Mesh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        HeadlessUI().Reset();
        const std::vector<CQNLObject*> before = Objects();
        Answer([](CQNLDialog& d) { d.UserClick(IDOK); });
        Run(c.id, c.selection);
        EXPECT_TRUE(HeadlessUI().m_Messages.empty()) << HeadlessUI().m_Messages.front();
        std::vector<CQNLObject*> made;
        for (CQNLObject* o : Objects())
            if (!std::binary_search(before.begin(), before.end(), o))
                made.push_back(o);
        if (c.results == 0) {
            // The kitten is one connected scan: Split leaves it as it is.
            EXPECT_TRUE(made.empty());
            continue;
        }
        ASSERT_EQ(made.size(), c.results);
        for (CQNLObject* o : made) {
            if (*c.group)
                EXPECT_EQ(o->GetGroupName(), c.group);
            float b[6];
            o->GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
            EXPECT_LT(b[0], b[1]) << "a result with points and its box";
        }
        std::string undo;
        ASSERT_TRUE(Doc().OnUpdateUndo(undo));
        EXPECT_EQ(undo, std::string("Undo ") + c.undo + "\tCtrl+Z");
        Doc().OnUndo();
        EXPECT_EQ(Objects(), before) << "Undo gives the document back";
    }
}

// Grid sampling without a hash grid computes the cells itself: the same centroids in the same
// order as the grid's own iteration, on one thread and on several.
TEST_F(EditCommandsOnScans, GridSamplingWithoutAGridMatchesTheGridsCells)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjPointCloud jaw(0, true);
    JawAsIndexedCloud(jaw);
    CQNLEditFunc func;
    for (CObjPointCloud* cloud : {&jaw, m_pKitten}) { // the jaw runs on threads, the kitten on one
        const float cell = 3.0f * cloud->GetAvgPointDistance();
        cloud->DeleteGrids();
        CObjPointCloud fromGrid(0, true);
        cloud->GetHashGrid(cell);
        func.GridSamplePointCloud(cloud, &fromGrid, cell);
        cloud->DeleteGrids();
        ASSERT_GT(fromGrid.GetNumPoints(), 100);
        for (const int threads : {1, 4}) {
            SCOPED_TRACE(threads);
            const int before = omp_get_max_threads();
            omp_set_num_threads(threads);
            CObjPointCloud direct(0, true);
            func.GridSamplePointCloud(cloud, &direct, cell);
            omp_set_num_threads(before);
            EXPECT_FALSE(cloud->HasHashGrid()) << "no grid is kept";
            ASSERT_EQ(direct.GetNumPoints(), fromGrid.GetNumPoints());
            for (int i = 0; i < direct.GetNumPoints(); ++i) {
                ASSERT_EQ(direct.GetPoint(i)->x, fromGrid.GetPoint(i)->x) << i;
                ASSERT_EQ(direct.GetPoint(i)->y, fromGrid.GetPoint(i)->y) << i;
                ASSERT_EQ(direct.GetPoint(i)->z, fromGrid.GetPoint(i)->z) << i;
            }
        }
    }
}

// Split Clouds gives the parts a region growing over the hash grid finds, in the same order and
// with the same points, on one thread and on several.
TEST_F(EditCommandsOnScans, SplitMatchesRegionGrowingOverTheHashGrid)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjPointCloud jaw(0, true);
    JawAsIndexedCloud(jaw);
    CQNLEditFunc func;
    const auto sorted = [](const CObjPointCloud* part) {
        std::vector<std::array<float, 3>> xyz;
        for (const CQNLPoint* p : part->m_Points)
            xyz.push_back({p->x, p->y, p->z});
        std::sort(xyz.begin(), xyz.end());
        return xyz;
    };
    // A radius below the point spacing breaks the jaw into many parts, the preset keeps it whole.
    for (const float factor : {0.6f, 2.0f}) {
        SCOPED_TRACE(factor);
        const float radius = factor * jaw.GetAvgPointDistance();
        std::vector<std::vector<std::array<float, 3>>> expected;
        CObjPointCloudHashGrid* grid = jaw.GetHashGrid(1.01f * jaw.GetAvgPointDistance());
        for (CQNLPoint* p : jaw.m_Points)
            p->mark = 1;
        for (CQNLPoint* p : jaw.m_Points)
            if (p->mark == 1) {
                p->mark = 0;
                std::vector<CQNLPoint*> seeds{p};
                CObjPointCloud part(0, true);
                func.CollectConnectedPoints(&jaw, &part, seeds, grid, radius);
                expected.push_back(sorted(&part));
            }
        jaw.DeleteGrids();
        ASSERT_GT(expected.size(), factor < 1 ? 100u : 0u);
        for (const int threads : {1, 4}) {
            SCOPED_TRACE(threads);
            const int before = omp_get_max_threads();
            omp_set_num_threads(threads);
            std::vector<CObjPointCloud*> parts;
            func.SplitPointCloudByRadius(&jaw, parts, radius);
            omp_set_num_threads(before);
            ASSERT_EQ(parts.size(), expected.size());
            for (size_t i = 0; i < parts.size(); ++i) {
                EXPECT_EQ(sorted(parts[i]), expected[i]) << "part " << i;
                delete parts[i];
            }
        }
    }
}

} // namespace
