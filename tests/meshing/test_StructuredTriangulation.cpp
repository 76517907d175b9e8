// The slice meshing of a stump: strips between neighbouring slices from their preparation-line
// points down to the cap end, the cap fan, and the rebuilding of exactly the strips next to a
// slice whose line point moved.
#include <cmath>
#include <gtest/gtest.h>
#include <map>

#include "meshing/CStructuredTriangulation.h"
#include "objects/CObjTriangCloud.h"
#include "objects/io/CSTLDuplexPoint.h"
#include "objects/io/CSTLDuplexTriangle.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

constexpr float kPi = 3.14159265f;

// n slices around the z axis; slice s has counts[s] points going down from the top at height
// 5 and radius 1 to radius 3 in equal steps (index 0 next to the cap).
void MakeSlices(CStructuredTriangulation& t, const std::vector<int>& counts)
{
    const int n = static_cast<int>(counts.size());
    for (int s = 0; s < n; ++s) {
        auto slice = std::make_unique<CObjPointCloud>(0, true);
        const float a = 2.0f * kPi * s / n;
        for (int k = 0; k < counts[s]; ++k) {
            const float f = counts[s] > 1 ? static_cast<float>(k) / (counts[s] - 1) : 0.0f;
            const float r = 1.0f + 2.0f * f;
            slice->AddPoint(r * std::cos(a), r * std::sin(a), 5.0f - 4.0f * f);
        }
        t.m_Slices.push_back(std::move(slice));
    }
}

// The triangles of the cloud that join slices i and k, the cap triangle included.
int StripSize(const CStructuredTriangulation& t, CObjTriangCloud& cloud, int i, int k)
{
    int count = 0;
    for (CSTLDuplexTriangle* tri : cloud.GetTriangles())
        count += t.TriangleConnectsSlices(tri, i, k);
    return count;
}

// Per strip run the slice (0 = A, 1 = B) that gave each triangle its new corner.
std::vector<int> StepSides(const CStructuredTriangulation& t, CObjTriangCloud& cloud, int a)
{
    std::vector<int> sides;
    const std::vector<CSTLDuplexPoint*>& A = t.m_Topology[static_cast<size_t>(a)];
    for (CSTLDuplexTriangle* tri : cloud.GetTriangles()) {
        if (tri->GetPoint(1) == t.m_pCapPoint)
            continue;
        const bool onA = std::find(A.begin(), A.end(), tri->GetPoint(1)) != A.end();
        sides.push_back(onA ? 0 : 1);
    }
    return sides;
}

} // namespace

TEST(StructuredTriangulation, StripHasOneTrianglePerStepAndItsCapTriangle)
{
    MeshTestDocument();
    struct Case {
        int pA, pB;
    } cases[] = {{0, 0}, {5, 0}, {0, 3}, {4, 7}, {9, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pA << " " << c.pB);
        CStructuredTriangulation t;
        MakeSlices(t, {10, 10});
        t.m_Topology = {std::vector<CSTLDuplexPoint*>(10), std::vector<CSTLDuplexPoint*>(10)};
        CObjTriangCloud cloud(0, true);
        CSTLDuplexPoint* cap = cloud.AddNewPoint(0, 0, 5.5f);
        t.m_pCapPoint = cap;
        t.BuildStrip(&cloud, 0, 1, c.pA, c.pB, cap);
        EXPECT_EQ(cloud.GetNumTriangles(), c.pA + c.pB + 1);
        // The last triangle closes the cap end: (A[0], cap, B[0]).
        CSTLDuplexTriangle* last = cloud.GetTriangles().back();
        EXPECT_EQ(last->GetPoint(0), t.m_Topology[0][0]);
        EXPECT_EQ(last->GetPoint(1), cap);
        EXPECT_EQ(last->GetPoint(2), t.m_Topology[1][0]);
        // Every corner knows its triangles.
        for (CSTLDuplexTriangle* tri : cloud.GetTriangles())
            for (int k = 0; k < 3; ++k) {
                const auto& around = tri->GetPoint(k)->triangles;
                EXPECT_NE(std::find(around.begin(), around.end(), tri), around.end());
            }
    }
}

TEST(StructuredTriangulation, DenserSliceStepsAtMostFourTimesInARow)
{
    MeshTestDocument();
    CStructuredTriangulation t;
    MakeSlices(t, {41, 5}); // slice A is ten times denser
    t.m_Topology = {std::vector<CSTLDuplexPoint*>(41), std::vector<CSTLDuplexPoint*>(5)};
    CObjTriangCloud cloud(0, true);
    CSTLDuplexPoint* cap = cloud.AddNewPoint(0, 0, 5.5f);
    t.m_pCapPoint = cap;
    t.BuildStrip(&cloud, 0, 1, 40, 4, cap);
    ASSERT_EQ(cloud.GetNumTriangles(), 45);
    const std::vector<int> sides = StepSides(t, cloud, 0);
    // While B can still move, A takes at most four steps in a row; once B is at 0 A is forced.
    int run = 0, stepsOnB = 0;
    for (int side : sides) {
        run = side == 0 ? run + 1 : 0;
        stepsOnB += side;
        if (stepsOnB < 4)
            EXPECT_LE(run, 4);
    }
    EXPECT_EQ(stepsOnB, 4);
}

TEST(StructuredTriangulation, MovingOneLinePointRebuildsOnlyItsTwoStrips)
{
    MeshTestDocument();
    CStructuredTriangulation t;
    MakeSlices(t, std::vector<int>(8, 12));
    // Slice 3 holds only its top point, far above the others.
    t.m_Slices[3] = std::make_unique<CObjPointCloud>(0, true);
    t.m_Slices[3]->AddPoint(0, 0, 100.0f);
    CObjTriangCloud cloud(0, true);
    std::vector<int> indices(8, 6);
    indices[3] = 0;
    ASSERT_EQ(t.BuildAll(&cloud, indices), 0);
    EXPECT_EQ(cloud.GetPoints().back(), t.m_pCapPoint) << "the cap point comes last";
    EXPECT_EQ(t.m_MeshedPLIndices, indices);
    // Strips: 6 + 6 + 1 each, except the two next to slice 3 (6 + 0 + 1).
    EXPECT_EQ(cloud.GetNumTriangles(), 6 * 13 + 2 * 7);
    // The cap lies on the axis at the mean height of the slices' first points.
    EXPECT_NEAR(t.m_vCapPos[0], 0.0f, 1e-5f);
    EXPECT_NEAR(t.m_vCapPos[2], (7 * 5.0f + 100.0f) / 8, 1e-4f);

    // The triangles before the move carry a mark; rebuilt ones come with flag 1.
    const int before = cloud.GetNumTriangles();
    for (CSTLDuplexTriangle* tri : cloud.GetTriangles())
        tri->SetFlag(7);
    std::map<int, int> sizes;
    for (int i = 0; i < 8; ++i)
        sizes[i] = StripSize(t, cloud, i, (i + 1) % 8);
    indices[5] = 9;
    ASSERT_EQ(t.MovePLPoint(&cloud, indices), 0);
    EXPECT_EQ(t.m_MeshedPLIndices, indices);
    for (int i = 0; i < 8; ++i) {
        const int expected = (i == 4 || i == 5) ? sizes[i] + 3 : sizes[i];
        EXPECT_EQ(StripSize(t, cloud, i, (i + 1) % 8), expected) << i;
    }
    // Triangles of the other strips are the same records as before; the two strips are new.
    int kept = 0;
    for (CSTLDuplexTriangle* tri : cloud.GetTriangles()) {
        const bool old = tri->GetFlag() == 7;
        const bool moved = t.TriangleConnectsSlices(tri, 4, 5) || t.TriangleConnectsSlices(tri, 5, 6);
        EXPECT_NE(old, moved);
        kept += old;
        for (int k = 0; k < 3; ++k) {
            const auto& around = tri->GetPoint(k)->triangles;
            EXPECT_NE(std::find(around.begin(), around.end(), tri), around.end());
        }
    }
    EXPECT_EQ(kept, before - sizes[4] - sizes[5]);
    // No triangle record is linked after its removal.
    for (CSTLDuplexPoint* p : cloud.GetPoints())
        for (CSTLDuplexTriangle* tri : p->triangles)
            EXPECT_NE(std::find(cloud.GetTriangles().begin(), cloud.GetTriangles().end(), tri),
                      cloud.GetTriangles().end());

    // Indices that do not fit change nothing.
    const int triangles = cloud.GetNumTriangles();
    EXPECT_EQ(t.MovePLPoint(&cloud, std::vector<int>(8, 12)), -1);
    EXPECT_EQ(t.MovePLPoint(&cloud, std::vector<int>(7, 1)), -1);
    EXPECT_EQ(cloud.GetNumTriangles(), triangles);
}
