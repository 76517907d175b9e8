// Joining block meshes of the block-parallel CT meshing: seam welding to the block below, blocks
// without triangles left out, and the orientation step giving what the general alignment gives.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshing/ct/CQNLCTMeshing.h"
#include "objects/CObjTriMesh.h"

namespace {

// Builds small meshes from literal points and corner indices, keeping the order of both lists, so
// the tests can name vertices and triangles by position. The first test hands three such blocks to
// JoinBlockMeshes and checks the numbering of the joined mesh. The second runs two orientation
// methods on equal copies and compares the results triangle by triangle.
CObjTriMesh Mesh(const std::vector<std::array<float, 3>>& points, const std::vector<std::array<int, 3>>& triangles)
{
    CObjTriMesh mesh;
    for (const auto& p : points) {
        CQNLPt q;
        q.x = p[0];
        q.y = p[1];
        q.z = p[2];
        mesh.AddPoint(q);
    }
    for (const auto& t : triangles) {
        CQNLMeshTri tri;
        tri.v[0] = t[0];
        tri.v[1] = t[1];
        tri.v[2] = t[2];
        mesh.AddTriangle(tri);
    }
    return mesh;
}

} // namespace

TEST(CTBlockJoin, SeamVerticesWeldToTheBlockBelowAndEmptyBlocksAreLeftOut)
{
    // Slice distance 1, seam plane z = 1 between blocks 0 and 1 (g = 0.0015).
    std::vector<CObjTriMesh> blocks;
    blocks.push_back(Mesh({{0, 0, 1}, {1, 0, 1}, {0, 1, 0}}, {{0, 1, 2}}));
    blocks.push_back(Mesh({{0, 0, 1.001f}, {1.01f, 0, 1}, {0, 1, 2}, {0, 1, 1.002f}}, {{0, 1, 2}, {0, 3, 2}}));
    blocks.push_back(Mesh({{5, 5, 3}}, {}));  // points but no triangle
    // Ranges are half-open and neighbours share one slice: {0, 2} ends with slice 1, where {1, 3}
    // begins, which puts the seam at z = 1.
    const std::vector<CQNLCTMeshing::Range> meshing = {{0, 2}, {1, 3}, {2, 4}};
    CQNLCTMeshing joining;
    CObjTriMesh output;
    joining.JoinBlockMeshes(blocks, meshing, 0.0f, 1.0f, output);
    // (0, 0, 1.001) is welded to (0, 0, 1); (1.01, 0, 1) is too far off in x, (0, 1, 1.002) lies
    // beyond the seam's reach above the plane.
    ASSERT_EQ(output.GetNumPoints(), 6);
    // Vertices that are not welded are appended in their block's order: local 1, 2 and 3 of block
    // 1 become 3, 4 and 5, after the three of block 0.
    EXPECT_FLOAT_EQ(output.m_Points[3].x, 1.01f);
    EXPECT_FLOAT_EQ(output.m_Points[5].z, 1.002f);
    ASSERT_EQ(output.GetNumTriangles(), 3);
    // Local 0 of block 1 maps to the welded vertex 0, so its {0, 1, 2} becomes {0, 3, 4} and {0,
    // 3, 2} becomes {0, 5, 4}.
    const int expected[3][3] = {{0, 1, 2}, {0, 3, 4}, {0, 5, 4}};
    for (int t = 0; t < 3; ++t)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(output.m_Triangles[size_t(t)].v[c], expected[t][c]) << t << ", " << c;
}

TEST(CTBlockJoin, OrientationStepEqualsTheGeneralAlignment)
{
    const std::vector<std::array<float, 3>> tetra = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    struct Case {
        const char* name;
        CObjTriMesh mesh;
    };
    // Neighbours agree when they run along their shared edge in opposite directions. In the second
    // case {1, 3, 2} runs 1 to 3 just as {0, 1, 3} does. In the third, three triangles share edge
    // 0-1, so two must run the same way whatever is flipped.
    Case cases[] = {
        {"consistent", Mesh(tetra, {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}})},
        {"one triangle flipped", Mesh(tetra, {{0, 2, 1}, {0, 1, 3}, {1, 3, 2}, {0, 3, 2}})},
        {"three triangles on one edge", Mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}}, {{0, 1, 2}, {1, 0, 3}, {0, 1, 4}})},
        {"two triangles alike on an edge", Mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}}, {{0, 1, 2}, {0, 1, 3}})},
    };
    for (Case& c : cases) {
        // Copied first, because both methods change their mesh in place.
        CObjTriMesh general = c.mesh;
        CQNLMeshFunc func;
        func.AlignNormals(&general, &general);
        CQNLCTMeshing::AlignOrientation(c.mesh);
        ASSERT_EQ(c.mesh.GetNumTriangles(), general.GetNumTriangles()) << c.name;
        for (int t = 0; t < general.GetNumTriangles(); ++t) {
            const CQNLMeshTri &a = c.mesh.m_Triangles[size_t(t)], &b = general.m_Triangles[size_t(t)];
            EXPECT_TRUE(a.v[0] == b.v[0] && a.v[1] == b.v[1] && a.v[2] == b.v[2] && a.flag == b.flag) << c.name << ", " << t;
        }
        for (int p = 0; p < general.GetNumPoints(); ++p)
            EXPECT_FLOAT_EQ(c.mesh.m_Points[size_t(p)].nz, general.m_Points[size_t(p)].nz) << c.name << ", " << p;
        EXPECT_NE(c.mesh.GetEdges(), nullptr);
    }
}
