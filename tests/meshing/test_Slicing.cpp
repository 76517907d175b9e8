// Cross sections along a direction: sorting points and triangles into the slice planes, the
// planes over the objects' extent, and the sections of a real scan against a plane cut.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>

#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshing/CQNLSlicing.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

const float kOrigin[3] = {0, 0, 0};
const float kUp[3] = {0, 0, 1};

CQNLPt At(float x, float y, float z)
{
    CQNLPt p;
    p.x = x;
    p.y = y;
    p.z = z;
    return p;
}

// The table as (slice, elements) pairs.
std::vector<std::pair<int, std::vector<int>>> TableOf(const CQNLSlicing::CSliceArray& array)
{
    std::vector<std::pair<int, std::vector<int>>> out;
    for (const auto& e : array.Table())
        out.push_back({e.m_nSlice, std::vector<int>(array.Elements().begin() + e.m_nOffset,
                                                    array.Elements().begin() + e.m_nOffset + e.m_nCount)});
    return out;
}

using Table = std::vector<std::pair<int, std::vector<int>>>;

// Positions of a set of polylines, sorted, for comparing sections traced in another order.
std::vector<std::array<float, 3>> SortedPositions(const std::vector<const CObjPtCloud*>& lines)
{
    std::vector<std::array<float, 3>> out;
    for (const CObjPtCloud* l : lines)
        for (const CQNLPt& p : l->m_Points)
            out.push_back({p.x, p.y, p.z});
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

} // namespace

TEST(Slicing, TheDefaultDistanceGivesOneHundredTwentySlicesAndBadDistancesCountNoPlanes)
{
    EXPECT_EQ(CQNLSlicing::DefaultSliceDistance(1e-6f), 0.1f);
    EXPECT_EQ(CQNLSlicing::DefaultSliceDistance(0.0f), 0.1f);
    EXPECT_FLOAT_EQ(CQNLSlicing::DefaultSliceDistance(24.0f), 0.2f);
    struct Case {
        float minimum, maximum, s;
        long long planes;
    };
    const Case cases[] = {
        {-3.5f, 10.2f, 1.0f, 14}, // planes -3 .. 10
        {2.5f, 10.0f, 1.0f, 9},   // reference point below the objects: planes 2 .. 10
        {-10.0f, -2.5f, 1.0f, 9}, // and above them: planes -10 .. -2
        {0.0f, 1.0f, 0.0f, -1},
        {0.0f, 1.0f, -0.5f, -1},
        {0.0f, 1.0f, NAN, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CQNLSlicing::PlaneCount(c.minimum, c.maximum, c.s), c.planes) << c.minimum << " " << c.maximum << " " << c.s;
}

TEST(Slicing, ACloudPointLiesInEverySliceCloserThanTheNeighbourhood)
{
    CObjPtCloud cloud;
    for (const float z : {0.0f, 0.3f, 0.5f, -1.0f, 2.0f})
        cloud.AddPoint(At(0, 0, z));
    CQNLSlicing::CSliceArray array;
    // h = 0.5: a point exactly 0.5 from a plane belongs to neither neighbour.
    array.BuildFromCloud(&cloud, kOrigin, kUp, 1.0f, 0.5f);
    EXPECT_EQ(TableOf(array), (Table{{-1, {3}}, {0, {0, 1}}, {1, {}}, {2, {4}}}));
    // h = 0.8 (more than half the distance): points lie in two neighbouring slices.
    array.BuildFromCloud(&cloud, kOrigin, kUp, 1.0f, 0.8f);
    EXPECT_EQ(TableOf(array), (Table{{-1, {3}}, {0, {0, 1, 2}}, {1, {1, 2}}, {2, {4}}}));
    // Nothing within h of any plane: an empty table.
    CObjPtCloud between;
    between.AddPoint(At(0, 0, 0.5f));
    array.BuildFromCloud(&between, kOrigin, kUp, 1.0f, 0.2f);
    EXPECT_TRUE(array.Table().empty());
}

TEST(Slicing, ATriangleLiesInTheSlicesThatCrossItOrNearlyTouchAVertex)
{
    CObjTriMesh mesh;
    for (const CQNLPt& p : {At(0, 0, 0.2f), At(1, 0, 0.3f), At(0, 1, 1.0f - 1e-5f), // near plane 1
                            At(3, 0, 0.2f), At(4, 0, 0.3f), At(3, 1, 0.98f),         // touches nothing
                            At(6, 0, -0.5f), At(7, 0, 0.0f), At(6, 1, 2.5f)})        // crosses -0 .. 2
        mesh.AddPoint(p);
    for (int t = 0; t < 3; ++t) {
        CQNLMeshTri tri;
        tri.v[0] = 3 * t;
        tri.v[1] = 3 * t + 1;
        tri.v[2] = 3 * t + 2;
        mesh.AddTriangle(tri);
    }
    mesh.CalcBoundingBox();
    CQNLSlicing::CSliceArray array;
    array.BuildFromMesh(&mesh, kOrigin, kUp, 1.0f);
    EXPECT_EQ(TableOf(array), (Table{{0, {2}}, {1, {0, 2}}, {2, {2}}}));
    // The slice mesh holds the slice's triangles with their own copies of the vertices.
    CObjTriMesh work;
    array.ExtractSliceMesh(1, &work);
    EXPECT_EQ(work.GetNumTriangles(), 2);
    EXPECT_EQ(work.GetNumPoints(), 6);
    EXPECT_EQ(work.m_Points[5].z, 2.5f);
}

TEST(Slicing, CrossSectionsCoverThePlanesOfTheExtentAndDropEmptyEnds)
{
    // A cloud of layers 0.1 apart from z 5 to 9 and a box mesh from z 6.5 to 7.5; the reference
    // point lies below both, so the plane through it has no section.
    CObjPtCloud cloud;
    for (int layer = 0; layer <= 40; ++layer)
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                cloud.AddPoint(At(0.1f * static_cast<float>(i), 0.1f * static_cast<float>(j), 5.0f + 0.1f * static_cast<float>(layer)));
    cloud.CalcBoundingBox();
    CObjTriMesh box;
    MakeBox(box, 2, 2, 6.5f, 3, 3, 7.5f);
    std::vector<CQNLObject*> objects{&cloud, &box};
    CQNLSlicing slicing;
    CMonitorLogCapture log;
    int count = -1, planeSlice = -1;
    ASSERT_EQ(slicing.CalcCrossSections(objects, kOrigin, kUp, 1.0f, 1.0f, count, planeSlice), 0);
    EXPECT_NE(log.Text().find("Object 0, 5 slices: 5-9\n"), std::string::npos) << log.Text();
    EXPECT_NE(log.Text().find("Object 1, 1 slices: 7-7\n"), std::string::npos) << log.Text();
    ASSERT_EQ(count, 5) << "planes 5 .. 9";
    EXPECT_EQ(planeSlice, 0) << "the plane through the reference point lies below the list";
    for (int e = 0; e < count; ++e) {
        const auto& sections = slicing.GetSlice(e);
        ASSERT_EQ(sections.size(), e == 2 ? 2u : 1u) << "entry " << e;
        const CObjPtCloud& layer = *sections[0];
        EXPECT_EQ(layer.GetNumPoints(), 16);
        EXPECT_NEAR(layer.m_Points[0].z, 5.0f + static_cast<float>(e), 1e-5f);
        EXPECT_EQ(layer.GetGroupName(), "Cross section");
        EXPECT_EQ(layer.GetColorIndex(), 15);
        EXPECT_EQ(layer.m_nScanId, 0);
    }
    // The box's section at z 7: one closed contour of the mesh's object number.
    const CObjPtCloud& ring = *slicing.GetSlice(2)[1];
    EXPECT_EQ(ring.GetGroupName(), "Cross section 1");
    EXPECT_EQ(ring.GetDisplayMode(), 5);
    EXPECT_EQ(ring.m_nScanId, 1);
    for (const CQNLPt& p : ring.m_Points)
        EXPECT_NEAR(p.z, 7.0f, 1e-5f);
}

TEST(Slicing, ASliceDistanceOfZeroOrOneNeedingTooManyPlanesIsRefused)
{
    CObjTriMesh box;
    MakeBox(box, 0, 0, 0, 1, 1, 10);
    std::vector<CQNLObject*> objects{&box};
    for (const float s : {0.0f, -1.0f, 10.0f / static_cast<float>(CQNLSlicing::kMaxSlices + 10)}) {
        CQNLSlicing slicing;
        int count = -1, planeSlice = -1;
        EXPECT_EQ(slicing.CalcCrossSections(objects, kOrigin, kUp, s, 1.0f, count, planeSlice), -1) << s;
        EXPECT_EQ(count, 0);
        EXPECT_EQ(slicing.GetSliceCount(), 0);
    }
    // Nothing to cut: an empty list.
    CQNLSlicing slicing;
    int count = -1, planeSlice = -1;
    std::vector<CQNLObject*> none;
    EXPECT_EQ(slicing.CalcCrossSections(none, kOrigin, kUp, 0.1f, 1.0f, count, planeSlice), 0);
    EXPECT_EQ(count, 0);
}

TEST(Slicing, TheSectionsOfAScanMatchAPlaneCutOfTheWholeMesh)
{
    const std::string path = SharedDataPath("dental/upper_ios_100k.stl");
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "shared scan folder absent";
    CObjTriMesh scan;
    ASSERT_EQ(CQNLImportData(1).ReadSTL(path, &scan), 0);
    scan.CalcBoundingBox();
    float b[6];
    scan.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    const float P[3] = {(b[0] + b[1]) / 2, (b[2] + b[3]) / 2, (b[4] + b[5]) / 2};
    const float D[3] = {0.0f, 0.6f, 0.8f};
    std::vector<CQNLObject*> objects{&scan};
    CQNLSlicing slicing;
    float minimum = 0, maximum = 0;
    slicing.CalcExtentAlongDirection(objects, P, D, minimum, maximum);
    const float s = CQNLSlicing::DefaultSliceDistance(maximum - minimum);
    int count = 0, planeSlice = 0;
    ASSERT_EQ(slicing.CalcCrossSections(objects, P, D, s, 1.0f, count, planeSlice), 0);
    // 120 planes over the box's extent; the box corners lie beyond the scan, so a few end
    // planes find nothing and are trimmed.
    EXPECT_GT(count, 80);
    EXPECT_LT(count, 121);
    ASSERT_GT(slicing.GetSlice(planeSlice).size(), 0u);
    std::vector<const CObjPtCloud*> sections;
    for (const auto& c : slicing.GetSlice(planeSlice))
        sections.push_back(c.get());
    // The plane through P cut through the whole mesh crosses the same edges at the same places.
    std::vector<CObjPtCloud*> cut;
    CQNLMeshFunc().PlaneSection(&scan, P, D, cut, true);
    std::vector<const CObjPtCloud*> whole(cut.begin(), cut.end());
    const auto a = SortedPositions(sections), c = SortedPositions(whole);
    EXPECT_EQ(sections.size(), whole.size());
    ASSERT_EQ(a.size(), c.size());
    for (size_t i = 0; i < a.size(); ++i)
        for (int k = 0; k < 3; ++k)
            ASSERT_NEAR(a[i][k], c[i][k], 1e-5f) << i;
    for (CObjPtCloud* p : cut)
        delete p;
}
