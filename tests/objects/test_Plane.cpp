// The plane object: corners, outline, patch mesh, information, record, picking and moving.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/math/CQNLQTrafo.h"
#include "app/document/CQNLDoc.h"
#include "objects/primitives/CObjPlane.h"
#include "platform/CFile.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

// The comma expression is there for its side effect: MeshTestDocument() runs during static
// initialization, before a test body constructs an object, and the constant itself is never read.
const bool kDocumentInstalled = (MeshTestDocument(), true);

// Flattens the four corners into twelve floats, so component a of corner k is at index 3 * k + a.
// The array is contiguous, which lets one pointer range cover all four rows.
std::vector<float> Corners(const CObjPlane& plane)
{
    float c[4][3];
    plane.GetCorners(c[0], c[1], c[2], c[3]);
    return std::vector<float>(&c[0][0], &c[0][0] + 12);
}

// Sets the coordinates only; the other members of the point stay as its constructor left them.
CQNLPt At(float x, float y, float z)
{
    CQNLPt p;
    p.x = x, p.y = y, p.z = z;
    return p;
}

} // namespace

TEST(Plane, CornersFromGeometryOrOutline)
{
    CObjPlane plane(1);
    EXPECT_EQ(plane.GetType(), 4);
    EXPECT_EQ(plane.GetDisplayMode(), 13);
    // The default is a 1 x 1 square about the origin with normal +z. The corners start at (+, +)
    // and run first along -x, then along -y, which is why the text below reports Dir1 as (-1, 0,
    // 0).
    EXPECT_EQ(Corners(plane), (std::vector<float>{0.5f, 0.5f, 0, -0.5f, 0.5f, 0, -0.5f, -0.5f, 0, 0.5f, -0.5f, 0}));
    std::string text;
    plane.GetInfo(text);
    EXPECT_EQ(text, "Center: 0.0000 0.0000 0.0000\nNormal: 0.0000 0.0000 1.0000\n"
                    "Dir1 (-1.0000 / 0.0000 / 0.0000): 1.0000 mm\nDir2 (0.0000 / -1.0000 / 0.0000): 1.0000 mm\n"
                    "Surface area: 1.0000 mm\xC2\xB2\n");

    // Turned by 90 degrees, extents 4 and 2, moved.
    plane.SetAngle(static_cast<float>(M_PI / 2));
    plane.SetExtents(4, 2);
    plane.SetCenterPoint(10, 0, 0);
    const std::vector<float> c = Corners(plane);
    // The first local corner is (4 / 2, 2 / 2) = (2, 1). The quarter turn makes it (-1, 2) and the
    // centre shifts it to (9, 2); the other corners follow the same way in unchanged order.
    const float expected[12] = {9, 2, 0, 9, -2, 0, 11, -2, 0, 11, 2, 0};
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(c[i], expected[i], 1e-5f) << i;
    // The stored box is brought up to date here after the setters. Its order is minimum and
    // maximum per axis, so b[3] is the largest y and b[4] the smallest z, where the flat extent is
    // widened by 0.01.
    plane.CalcBoundingBox();
    float b[6];
    plane.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    EXPECT_NEAR(b[0], 9, 1e-5f);
    EXPECT_NEAR(b[3], 2, 1e-5f);
    EXPECT_FLOAT_EQ(b[4], -0.01f);

    // Four outline points are the corners whatever the geometry says; three or five are not.
    plane.SetOutline({At(0, 0, 1), At(2, 0, 1), At(2, 3, 1), At(0, 3, 1)});
    EXPECT_EQ(Corners(plane), (std::vector<float>{0, 0, 1, 2, 0, 1, 2, 3, 1, 0, 3, 1}));
    plane.GetInfo(text);
    // The text is derived from the corners in use, so the outline decides here too: sides of 2 and
    // 3 give an area of 6.
    EXPECT_NE(text.find("Dir1 (1.0000 / 0.0000 / 0.0000): 2.0000 mm\n"), std::string::npos);
    EXPECT_NE(text.find("Surface area: 6.0000 mm"), std::string::npos);
    // Both outlines must bring back the corners computed earlier, which also shows that setting an
    // outline does not overwrite centre, angle or extents.
    for (const std::vector<CQNLPt>& other : {std::vector<CQNLPt>{At(0, 0, 1), At(2, 0, 1), At(2, 3, 1)},
                                             std::vector<CQNLPt>(5, At(7, 7, 7))}) {
        plane.SetOutline(other);
        const std::vector<float> computed = Corners(plane);
        for (int i = 0; i < 12; ++i)
            EXPECT_NEAR(computed[i], expected[i], 1e-5f) << i;
    }
}

TEST(Plane, PatchMeshFollowsTheCorners)
{
    CObjPlane plane(1);
    // Extents of 99 make the patch spacing exactly 1: 100 x 100 points span 99 x 99 cells of two
    // triangles, hence 19602.
    plane.SetExtents(99, 99);
    CObjTriMesh* patch = plane.GetPatchMesh();
    ASSERT_EQ(patch->GetNumPoints(), 10000);
    ASSERT_EQ(patch->GetNumTriangles(), 19602);
    // Point 100 i + j = c1 + i / 99 (c4 - c1) + j / 99 (c2 - c1): c1 = (49.5, 49.5), c4 - c1
    // runs along -y and c2 - c1 along -x.
    const CQNLPt& p = patch->m_Points[100 * 3 + 7];
    EXPECT_NEAR(p.x, 49.5f - 7, 1e-4f);
    EXPECT_NEAR(p.y, 49.5f - 3, 1e-4f);
    EXPECT_EQ(p.nz, 1.0f);
    EXPECT_EQ(p.colour, 0xC0C0C0);
    // The cell at point k is split into (k, k + 1, k + 100) and (k + 100, k + 1, k + 101). This
    // winding turns counterclockwise seen from +z, in agreement with the point normals. The last
    // cell starts at k = 9898.
    const CQNLMeshTri& t0 = patch->m_Triangles[0];
    EXPECT_EQ(std::vector<int>(t0.v, t0.v + 3), (std::vector<int>{0, 1, 100}));
    const CQNLMeshTri& t1 = patch->m_Triangles[1];
    EXPECT_EQ(std::vector<int>(t1.v, t1.v + 3), (std::vector<int>{100, 1, 101}));
    const CQNLMeshTri& last = patch->m_Triangles.back();
    EXPECT_EQ(std::vector<int>(last.v, last.v + 3), (std::vector<int>{9998, 9899, 9999}));

    // Changed geometry: the patch is made anew from the new corners.
    plane.SetCenterPoint(0, 0, 5);
    // The pointer is fetched again because a setter can make the earlier patch obsolete. The
    // checked index is arbitrary, as the whole patch now lies at z = 5.
    patch = plane.GetPatchMesh();
    ASSERT_EQ(patch->GetNumPoints(), 10000);
    EXPECT_EQ(patch->m_Points[1234].z, 5.0f);
}

TEST(Plane, RecordLayoutAndShortRecords)
{
    CObjPlane plane(1);
    plane.SetCenterPoint(1, 2, 3);
    plane.SetAngle(0.5f);
    plane.SetExtents(6, 7);
    plane.SetOutline({At(1, 1, 1), At(2, 2, 2)});
    CMemFile file;
    ASSERT_TRUE(plane.Write(file));
    const std::vector<unsigned char>& bytes = file.GetBytes();
    // Nine floats take 36 bytes and the int32 point count four more; each outline point adds only
    // its three coordinates, so two points give 24 bytes.
    ASSERT_EQ(bytes.size(), 40u + 24u);
    float head[9];
    std::memcpy(head, bytes.data(), sizeof head);
    EXPECT_EQ(std::vector<float>(head, head + 9), (std::vector<float>{1, 2, 3, 0, 0, 1, 0.5f, 6, 7}));
    int32_t count;
    std::memcpy(&count, bytes.data() + 36, 4);
    EXPECT_EQ(count, 2);

    CObjPlane copy(2);
    CMemFile in(bytes);
    ASSERT_TRUE(copy.Read(in));
    EXPECT_EQ(copy.GetOutline().GetNumPoints(), 2);
    EXPECT_EQ(copy.GetOutline().m_Points[1].y, 2.0f);
    CMemFile again;
    copy.Write(again);
    // Comparing the rewritten bytes covers every stored field at once, including those without a
    // check of their own.
    EXPECT_EQ(again.GetBytes(), bytes);

    // One missing byte cuts the last outline coordinate, after the whole head could be read. The
    // object must still equal a newly built plane, so nothing may be taken over before the record
    // is complete.
    std::vector<unsigned char> cut(bytes.begin(), bytes.end() - 1);
    CMemFile shortFile(cut);
    CObjPlane untouched(3);
    EXPECT_FALSE(untouched.Read(shortFile));
    EXPECT_EQ(Corners(untouched), Corners(CObjPlane(4)));
}

TEST(Plane, PickingAndMoving)
{
    CObjPlane plane(1);
    plane.SetExtents(2, 2);
    // Both start at 5 so that the -1 checked below must have been written by the call.
    int element = 5, second = 5;
    float hit[3];
    const float origin[3] = {0.5f, 0.5f, 10}, down[3] = {0, 0, -1};
    EXPECT_NEAR(plane.PickDistance(origin, down, 0.01f, element, second, hit), 10, 1e-5f);
    EXPECT_EQ(element, -1);
    EXPECT_EQ(second, -1);
    const float outside[3] = {1.5f, 0, 10};
    EXPECT_EQ(plane.PickDistance(outside, down, 0.01f, element, second, hit), -1.0f);

    // A turned plane (also about its own normal) has the moved corners and the moved patch.
    plane.SetAngle(0.3f);
    plane.SetNormal(0, 0.6f, 0.8f);
    const std::vector<float> before = Corners(plane);
    // The points are copied, since Transform may change or replace the patch that the pointer
    // leads to.
    const std::vector<CQNLPt> patchBefore = plane.GetPatchMesh()->m_Points;
    CQNLQTrafo t;
    t.MakeTrafoFromAngles(1.2, 0.1, -0.4, 1, 2, 3);
    plane.Transform(t);
    const std::vector<float> after = Corners(plane);
    for (int k = 0; k < 4; ++k) {
        float p[3] = {before[3 * k], before[3 * k + 1], before[3 * k + 2]};
        t.TransformPoint(p[0], p[1], p[2]);
        for (int a = 0; a < 3; ++a)
            EXPECT_NEAR(after[3 * k + a], p[a], 1e-4f);
    }
    float e1, e2;
    plane.GetExtents(e1, e2);
    // Turning and shifting must leave the extents exactly as set, so no tolerance is allowed.
    EXPECT_EQ(e1, 2.0f);
    const CQNLPt& moved = plane.GetPatchMesh()->m_Points[4321];
    float p[3] = {patchBefore[4321].x, patchBefore[4321].y, patchBefore[4321].z};
    t.TransformPoint(p[0], p[1], p[2]);
    EXPECT_NEAR(moved.x, p[0], 1e-4f);
    EXPECT_NEAR(moved.z, p[2], 1e-4f);
}
