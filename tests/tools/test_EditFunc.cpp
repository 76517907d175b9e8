/*
 * Checks two mesh edits of CQNLEditFunc on a generated cube, without a view or document. The first
 * test copies the mesh vertices into a cloud that already holds a point, and compares them field
 * by field. The second mirrors an off-centre cube into a separate target mesh, then tests
 * positions, corner order and stored normals for three axis combinations.
 */
#include <gtest/gtest.h>

#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tests/support/TriMeshFixtures.h"
#include "geometry/editfunc/CQNLEditFunc.h"

TEST(EditFunc, CopyMeshVerticesAppendsThemWithNormalsColoursAndStates)
{
    CObjTriMesh mesh;
    MakeCube(mesh, 2.0f);
    mesh.m_Points[3].colour = 0xFF0000;
    mesh.m_Points[5].state = 17;
    CObjPtCloud cloud;
    CQNLPt first;
    // This point lies outside the cube on the negative side, so it shifts the copied vertices to
    // index i + 1 and later supplies the minimum x of the box.
    first.x = -5.0f;
    cloud.AddPoint(first);
    CQNLEditFunc edit;
    edit.CopyMeshVerticesToPtCloud(&mesh, &cloud);
    ASSERT_EQ(cloud.GetNumPoints(), 9);
    EXPECT_TRUE(cloud.m_bHasNormals);
    for (int i = 0; i < 8; ++i) {
        const CQNLPt& a = mesh.m_Points[i];
        const CQNLPt& b = cloud.m_Points[i + 1];
        EXPECT_EQ(a.x, b.x);
        EXPECT_EQ(a.nz, b.nz);
        EXPECT_EQ(a.colour, b.colour);
        EXPECT_EQ(a.state, b.state);
    }
    float box[6];
    cloud.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    // The minimum comes from the point that was there before and the maximum from the copied cube,
    // so the box must cover old and new points together.
    EXPECT_EQ(box[0], -5.0f);
    EXPECT_EQ(box[1], 2.0f);
}

TEST(EditFunc, FlipTriMeshMirrorsAndKeepsTrianglesFacingOutwards)
{
    MeshTestApp();
    struct Case {
        bool x, y, z;
    };
    // One, two and three mirrored axes: odd counts must reverse the triangles.
    const Case cases[] = {{false, false, true}, {true, true, false}, {true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << c.y << c.z);
        CObjTriMesh cube, flipped;
        MakeCube(cube, 2.0f);
        for (CQNLPt& p : cube.m_Points)
            p.x += 1.0f, p.y += 2.0f, p.z += 3.0f; // centre (2, 3, 4)
        CQNLEditFunc edit;
        edit.FlipTriMesh(&cube, &flipped, c.x, c.y, c.z);
        ASSERT_EQ(flipped.GetNumPoints(), cube.GetNumPoints());
        ASSERT_EQ(flipped.GetNumTriangles(), cube.GetNumTriangles());
        for (int i = 0; i < cube.GetNumPoints(); ++i) {
            EXPECT_EQ(flipped.m_Points[i].x, c.x ? -cube.m_Points[i].x : cube.m_Points[i].x);
            EXPECT_EQ(flipped.m_Points[i].y, c.y ? -cube.m_Points[i].y : cube.m_Points[i].y);
            EXPECT_EQ(flipped.m_Points[i].z, c.z ? -cube.m_Points[i].z : cube.m_Points[i].z);
        }
        // Mirroring negates the centre along with the vertices: with x and y flipped, (2, 3, 4)
        // becomes (-2, -3, 4).
        const float centre[3] = {c.x ? -2.0f : 2.0f, c.y ? -3.0f : 3.0f, c.z ? -4.0f : 4.0f};
        for (int t = 0; t < flipped.GetNumTriangles(); ++t) {
            float mid[3], n[3];
            flipped.GetTriangleCenter(t, mid);
            flipped.CalcTriangleNormal(t, n); // from the corner order
            const CQNLMeshTri& T = flipped.m_Triangles[t];
            // From the cube's centre to a triangle's centre is an outward direction, so a positive
            // dot product means the normal faces out. Negating one or three axes without swapping
            // corners would turn the computed normal inwards.
            const float out[3] = {mid[0] - centre[0], mid[1] - centre[1], mid[2] - centre[2]};
            EXPECT_GT(out[0] * n[0] + out[1] * n[1] + out[2] * n[2], 0.0f) << t;
            EXPECT_GT(out[0] * T.nx + out[1] * T.ny + out[2] * T.nz, 0.0f) << t; // stored normal
        }
    }
}
