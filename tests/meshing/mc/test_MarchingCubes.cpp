// The sparse marching-cubes grid (node counts, records, hash chains, shared edge vertices,
// nearest edge, reset) and the cube triangulation (rows, vertex order, orientation,
// interpolation, both inside tests, closed surfaces).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "meshing/mc/CMCGrid.h"
#include "meshing/mc/CMarchingCubes33.h"
#include "tests/support/LogCapture.h"

namespace {

// Pins down a sparse node grid and a cube triangulator separately, then runs them together. The
// grid tests rely on records having stable indices in order of creation, which EdgeVertex and the
// bucket chains build on. The triangulation tests use the corner and edge numbering of the two
// tables below, where bit c of a case number stands for corner c. The last test joins the two:
// grid values feed PolygoniseCube, each point's state names its cube edge, and EdgeVertex turns
// that edge into one mesh index shared by neighbouring cubes.
TEST(MCGrid, NodeCountsOfTheThreeConstructorsAndReset)
{
    const float a[3] = {1, 2, 3}, b[3] = {1, 2, 3}, c[3] = {2.05f, 2.5f, 3};
    CMCGrid flat(a, b, 0.5f);
    EXPECT_EQ(flat.m_nDim[0], 2);
    EXPECT_EQ(flat.m_nDim[2], 2);
    CMCGrid box(a, c, 0.5f);
    EXPECT_EQ(box.m_nDim[0], 4) << "ceil(1.05 / 0.5) + 1";
    EXPECT_EQ(box.m_nDim[1], 2);
    CMCGrid empty(a, 0, 5, 5, 1.0f);
    EXPECT_EQ(empty.AddCell(0, 0, 0), nullptr);
    box.AddCell(1, 1, 1);
    box.Reset(a, b, 0.25f);
    EXPECT_EQ(box.GetNumCells(), 0);
    EXPECT_EQ(box.FindCell(1, 1, 1), nullptr);
    EXPECT_EQ(box.m_nDim[0], 2);
    EXPECT_EQ(box.AddCellIndex(0, 1, 0), 0) << "records start again at index 0";
}

TEST(MCGrid, RecordsHashChainsAndLookups)
{
    const float o[3] = {0, 0, 0};
    CMCGrid grid(o, 200, 200, 200, 0.1f);
    // The pointer is used only until the next add. Adding can move the record array, so the later
    // checks look the record up again.
    CMCGridCell* first = grid.AddCell(1, 2, 3);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->value, 0.0f);
    EXPECT_EQ(first->weight, -1.0f);
    EXPECT_EQ(first->mark, 0);
    EXPECT_EQ(first->edgeVertex[0], -1);
    first->value = 2.5f;
    // Same bucket, told apart by the chain.
    EXPECT_EQ(grid.AddCellIndex(65, 66, 67), 1);
    // Adding a node that exists returns its old index and leaves its data alone: the value 2.5
    // survives and the count stays at 2.
    EXPECT_EQ(grid.AddCellIndex(1, 2, 3), 0);
    EXPECT_EQ(grid.FindCell(1, 2, 3)->value, 2.5f);
    EXPECT_EQ(grid.FindCell(65, 66, 67)->i, 65);
    EXPECT_EQ(grid.AddCell(200, 0, 0), nullptr);
    EXPECT_EQ(grid.AddCell(-1, 0, 0), nullptr);
    EXPECT_EQ(grid.GetNumCells(), 2);
    EXPECT_EQ(grid.GetCell(-1), nullptr);
    EXPECT_EQ(grid.GetCell(2), nullptr);
    // Many records: the array moves, indices stay.
    for (int i = 0; i < 5000; ++i)
        grid.AddCell(i % 200, i / 200, 7);
    EXPECT_EQ(grid.FindCellIndex(1, 2, 3), 0);
    // The last pass, i = 4999, adds node (4999 % 200, 4999 / 200) = (199, 24).
    EXPECT_EQ(grid.FindCell(199, 24, 7)->j, 24);
    int i, j, k;
    const float below[3] = {-0.05f, 0.31f, 0.0f};
    // Coordinates are rounded down, not towards zero: -0.05 / 0.1 = -0.5 gives node -1, and 0.31 /
    // 0.1 = 3.1 gives 3. The node outputs are filled in even though the result is -1.
    EXPECT_EQ(grid.PointToCell(below, i, j, k), -1);
    EXPECT_EQ(i, -1);
    EXPECT_EQ(j, 3);
    float p[3];
    grid.CellToPoint(3, 4, 5, p);
    EXPECT_FLOAT_EQ(p[1], 0.4f);
}

// A grid small enough for the direct index and one too large for it answer alike, and both
// keep every record on its bucket's chain in the order of creation.
TEST(MCGrid, IndexedAndChainedLookupsAgree)
{
    const float o[3] = {0, 0, 0};
    // 130 * 70 * 200 is 1.82 million nodes, while 6000 cubed is 2.16e11, more than a 32-bit node
    // number can hold.
    CMCGrid small(o, 130, 70, 200, 0.1f);
    CMCGrid large(o, 6000, 6000, 6000, 0.1f);
    unsigned seed = 12345;
    // A fixed seed makes each run draw the same nodes. The unsigned product wraps by definition,
    // and the shift drops the lowest bits, which repeat with very short periods in such a
    // generator.
    auto draw = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<unsigned>(n));
    };
    for (int n = 0; n < 20000; ++n) {
        // Clustered nodes with repeats, and bucket mates 64 apart.
        const int i = draw(130), j = draw(70), k = draw(4) * 64 + draw(3);
        // k takes only 12 values (0 to 2, plus 0, 64, 128 or 192), so the draws come from 130 * 70
        // * 12 = 109200 nodes and 20000 of them include repeats. The largest k, 194, still fits
        // the small grid.
        const int a = small.AddCellIndex(i, j, k), b = large.AddCellIndex(i, j, k);
        // Both grids see the same sequence and number records by creation, so the indices differ
        // as soon as one of them misses a repeat or merges two nodes.
        ASSERT_EQ(a, b);
        ASSERT_EQ(small.m_Cells[a].i, i);
        ASSERT_EQ(small.m_Cells[a].k, k);
    }
    EXPECT_LT(small.GetNumCells(), 20000) << "repeats found again";
    // k now runs over all 200 layers, of which only 12 hold records, so this compares mostly
    // misses.
    for (int n = 0; n < 20000; ++n) {
        const int i = draw(130), j = draw(70), k = draw(200);
        ASSERT_EQ(small.FindCellIndex(i, j, k), large.FindCellIndex(i, j, k));
    }
    for (const CMCGrid* grid : {&small, &large}) {
        int reached = 0;
        for (uint32_t b = 0; b < grid->m_nHashSize; ++b) {
            // Starting at -1 lets index 0 pass as the first record of a chain. The strict increase
            // also ends the test on a chain that loops back, instead of walking it forever.
            int previous = -1;
            for (int c = grid->m_HashHeads[b]; c >= 0; c = grid->m_Cells[c].next) {
                const CMCGridCell& cell = grid->m_Cells[c];
                // The bucket is made of the low six bits of each coordinate: (1, 2, 3) and (65,
                // 66, 67) both give (1 * 64 + 2) * 64 + 3 = 4227.
                ASSERT_EQ(((cell.i & 63) * 64 + (cell.j & 63)) * 64 + (cell.k & 63), static_cast<int>(b));
                ASSERT_GT(c, previous) << "chains in order of creation";
                previous = c;
                ++reached;
            }
        }
        // Rising indices and matching buckets rule out a record being counted twice, so an equal
        // total means that no record has dropped off its chain.
        EXPECT_EQ(reached, grid->GetNumCells());
    }
}

TEST(MCGrid, EdgeVerticesAreSharedByTheOwningNode)
{
    const float o[3] = {0, 0, 0};
    CMCGrid grid(o, 10, 10, 10, 1.0f);
    grid.AddCell(2, 2, 2);
    grid.AddCell(3, 2, 2);
    // Edge 1 of cube (2, 2, 2) is edge 3 of cube (3, 2, 2): the y edge of node (3, 2, 2).
    EXPECT_EQ(grid.EdgeVertex(2, 2, 2, 1, 7), 7);
    // The last argument is only a proposal: the slot already holds 7, so 9 is ignored. A caller
    // learns from the returned index whether its vertex was taken or an earlier one must be used.
    EXPECT_EQ(grid.EdgeVertex(3, 2, 2, 3, 9), 7);
    // Slots are numbered by axis, so 1 is the y edge that starts at this node.
    EXPECT_EQ(grid.FindCell(3, 2, 2)->edgeVertex[1], 7);
    // The cube's own edges are 0 to 11. For number 12 the proposed vertex simply comes back.
    EXPECT_EQ(grid.EdgeVertex(2, 2, 2, 12, 4), 4);
    EXPECT_EQ(grid.EdgeVertex(5, 5, 5, 0, 4), 4) << "owner without a record";
    EXPECT_EQ(grid.FindCell(5, 5, 5), nullptr);
}

TEST(MCGrid, NearestEdgeKeepsTheLowerNodeOnTies)
{
    const float o[3] = {0, 0, 0};
    CMCGrid grid(o, 10, 10, 10, 1.0f);
    int i, j, k, axis;
    const float middle[3] = {2.5f, 3.5f, 4.0f};
    grid.PointToNearestEdge(middle, i, j, k, axis);
    EXPECT_EQ(axis, 2);
    EXPECT_EQ(i, 2);
    EXPECT_EQ(j, 3);
    // The x edge through (2, 3, 4) is 0.1 away, the z edge through that node 0.3.
    const float onX[3] = {2.3f, 3.0f, 4.1f};
    grid.PointToNearestEdge(onX, i, j, k, axis);
    EXPECT_EQ(axis, 0);
    EXPECT_EQ(i, 2);
    EXPECT_EQ(k, 4);
    // 2.7 is closer to node 3, but the edge between nodes 2 and 3 belongs to node 2, so i must not
    // be rounded up.
    const float upper[3] = {2.7f, 3.0f, 4.0f};
    grid.PointToNearestEdge(upper, i, j, k, axis);
    EXPECT_EQ(axis, 0);
    EXPECT_EQ(i, 2) << "the lower end of the edge";
}

// Edges 0 to 3 run round the bottom face, 4 to 7 round the top, and 8 to 11 join the two. The
// order must match the edge numbers in the triangle rows and in EdgeVertex, or the checks compare
// different edges.
const int kEdgeCorners[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
const float kCornerPos[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};

TEST(MarchingCubes, RowsUseExactlyTheSignChangeEdgesAndFaceTheInside)
{
    int perCount[6] = {};
    for (int c = 0; c < 256; ++c) {
        const int8_t* row = CMarchingCubes33::TriangleRow(c);
        std::set<int> used;
        int n = 0;
        // A row ends at a negative entry or after 15 edges (five triangles); the bound is tested
        // first so that the entry is not read past 15.
        while (n < 15 && row[n] >= 0) {
            for (int k = 0; k < 3; ++k)
                used.insert(row[n + k]);
            // With one corner on its own (inside or outside) the normal points towards the
            // inside: checked at t = 0.5. (Consistency of all other rows: the closed-surface
            // test below.)
            float p[3][3];
            for (int k = 0; k < 3; ++k)
                for (int a = 0; a < 3; ++a)
                    p[k][a] = 0.5f * (kCornerPos[kEdgeCorners[row[n + k]][0]][a] + kCornerPos[kEdgeCorners[row[n + k]][1]][a]);
            const float u[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
            const float w[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
            const float nrm[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
            const int bits = __builtin_popcount(static_cast<unsigned>(c));
            for (int k = 0; k < 3 && (bits == 1 || bits == 7); ++k) {
                const int e = row[n + k];
                // A crossed edge has exactly one inside end, so if the first corner's bit is clear
                // the second corner is the inside one.
                const int in = (c >> kEdgeCorners[e][0] & 1) ? kEdgeCorners[e][0] : kEdgeCorners[e][1];
                float d = 0;
                for (int a = 0; a < 3; ++a)
                    d += nrm[a] * (kCornerPos[in][a] - p[k][a]);
                // Case 1 has the edges 0, 8, 3 with midpoints (0.5, 0, 0), (0, 0, 0.5), (0, 0.5,
                // 0). The normal is (-0.25, -0.25, -0.25), and towards corner 0 from the first
                // point d = 0.125.
                EXPECT_GT(d, 0.0f) << "case " << c;
            }
            n += 3;
        }
        // Must stop the test rather than just report, as n / 3 indexes the six counters next.
        ASSERT_LE(n / 3, 5) << "case " << c;
        ++perCount[n / 3];
        std::set<int> changes;
        for (int e = 0; e < 12; ++e)
            if ((c >> kEdgeCorners[e][0] & 1) != (c >> kEdgeCorners[e][1] & 1))
                changes.insert(e);
        EXPECT_EQ(used, changes) << "case " << c;
    }
    // Cases 0 and 255 have no crossed edge. The 16 single triangles are the eight cases with one
    // inside corner and the eight with one outside.
    EXPECT_EQ(perCount[0], 2);
    EXPECT_EQ(perCount[1], 16);
}

TEST(MarchingCubes, SingleCornerCasesInBothInsideTests)
{
    CMarchingCubes33 mc;
    mc.SetCellSize(2.0f);
    const float corner[3] = {10, 20, 30};
    float values[8] = {1, -1, -1, -1, -1, -1, -1, -3};
    values[0] = 1;
    std::vector<CQNLPt> points;
    std::vector<CQNLMeshTri> tris;
    mc.PolygoniseCube(corner, values, points, tris);
    ASSERT_EQ(points.size(), 3u);
    // The state of a point carries the number of the edge it lies on, in rising order here.
    EXPECT_EQ(points[0].state, 0);
    EXPECT_EQ(points[1].state, 3);
    EXPECT_EQ(points[2].state, 8);
    EXPECT_FLOAT_EQ(points[0].x, 11.0f) << "halfway along edge 0";
    EXPECT_EQ(points[0].colour, 0xC0C0C0);
    ASSERT_EQ(tris.size(), 1u);
    // Triangle entries index the points, not the edges: 0, 2, 1 stands for edges 0, 8, 3.
    EXPECT_EQ(tris[0].v[0], 0);
    EXPECT_EQ(tris[0].v[1], 2);
    EXPECT_EQ(tris[0].v[2], 1);

    // The grid form counts values below 0 as inside: case 254, the reversed triangle.
    points.clear();
    tris.clear();
    // The grid form takes node indices, so it needs the origin too; with this one, cell (0, 0, 0)
    // is the same cube as before.
    mc.SetGrid(2.0f, 2.0f, 2.0f, corner);
    mc.PolygoniseGridCell(0, 0, 0, values, points, tris);
    ASSERT_EQ(tris.size(), 1u);
    EXPECT_EQ(tris[0].v[0], 0);
    EXPECT_EQ(tris[0].v[1], 1);
    EXPECT_EQ(tris[0].v[2], 2);

    // Values -1 and 3 on edge 0: a quarter of the cube from corner 0.
    const float quarter[8] = {-1, 3, 3, 3, 3, 3, 3, 3};
    points.clear();
    tris.clear();
    mc.PolygoniseCube(corner, quarter, points, tris);
    // The crossing is at 1 / (1 + 3) = 0.25 of an edge of length 2: 10 + 0.5.
    EXPECT_FLOAT_EQ(points[0].x, 10.5f);
    // All on one side: the grid form leaves the outputs untouched.
    const float below[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    mc.PolygoniseGridCell(0, 0, 0, below, points, tris);
    // The three points are those of the previous call.
    EXPECT_EQ(points.size(), 3u);
    points.clear();
    tris.clear();
    mc.PolygoniseCube(corner, below, points, tris);
    EXPECT_TRUE(points.empty() && tris.empty());
}

TEST(MarchingCubes, ZeroCornerNextToAnInsideCornerIsLogged)
{
    CMonitorLogCapture log;
    CMarchingCubes33 mc;
    mc.SetCellSize(1.0f);
    const float corner[3] = {0, 0, 0};
    // Between 1 and 0 the crossing on edge 0 lies at 1 / (1 - 0) = 1, exactly on corner 1.
    const float values[8] = {1, 0, -1, -1, -1, -1, -1, -1};
    std::vector<CQNLPt> points;
    std::vector<CQNLMeshTri> tris;
    mc.PolygoniseCube(corner, values, points, tris);
    EXPECT_TRUE(log.Has("Marching Cubes: invalid triangle 0\n")) << log.Text();
    EXPECT_TRUE(log.Has("\t1.000000 0.000000 -1.000000"));
}

TEST(MarchingCubes, RandomFieldGivesAClosedConsistentSurface)
{
    // Random values on a lattice of 30 nodes a side, every cube triangulated with shared edge
    // vertices: every edge of the result has exactly two triangles running opposite ways
    // (the lattice's border nodes are outside). Some hundred thousand edges meet every
    // configuration of a face shared by two cubes, also those where each cube could draw a
    // diagonal in that face.
    constexpr int kNodes = 30;
    const float o[3] = {0, 0, 0};
    CMCGrid grid(o, kNodes, kNodes, kNodes, 1.0f);
    unsigned seed = 12345;
    // The offset keeps every value off zero: a draw of 500 gives 0.0007 and 499 gives about
    // -0.0013. No vertex therefore falls on a lattice node.
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<float>((seed >> 16) % 1000) / 500.0f - 1.0f + 0.0007f;
    };
    for (int k = 0; k < kNodes; ++k)
        for (int j = 0; j < kNodes; ++j)
            for (int i = 0; i < kNodes; ++i) {
                const bool rim = i == 0 || j == 0 || k == 0 || i == kNodes - 1 || j == kNodes - 1 || k == kNodes - 1;
                // Every node gets a record, so the unchecked FindCell below finds one and each
                // edge has an owner that can store its vertex.
                grid.AddCell(i, j, k)->value = rim ? -1.0f : next();
            }
    CMarchingCubes33 mc;
    mc.SetCellSize(1.0f);
    std::vector<CQNLPt> mesh;
    std::vector<CQNLMeshTri> all;
    for (int k = 0; k + 1 < kNodes; ++k)
        for (int j = 0; j + 1 < kNodes; ++j)
            for (int i = 0; i + 1 < kNodes; ++i) {
                float v[8];
                for (int c = 0; c < 8; ++c)
                    v[c] = grid.FindCell(i + (int)kCornerPos[c][0], j + (int)kCornerPos[c][1], k + (int)kCornerPos[c][2])->value;
                std::vector<CQNLPt> pts;
                std::vector<CQNLMeshTri> tris;
                float corner[3];
                grid.CellToPoint(i, j, k, corner);
                mc.PolygoniseCube(corner, v, pts, tris);
                std::vector<int> map(pts.size());
                for (size_t l = 0; l < pts.size(); ++l) {
                    // Proposes the next free mesh index. Getting it back means the edge is new,
                    // and the point must be appended at once so that its position equals the
                    // stored index; a smaller result is a neighbour's vertex.
                    map[l] = grid.EdgeVertex(i, j, k, pts[l].state, static_cast<int>(mesh.size()));
                    if (map[l] == static_cast<int>(mesh.size()))
                        mesh.push_back(pts[l]);
                }
                for (CQNLMeshTri t : tris) {
                    for (int& x : t.v)
                        x = map[x];
                    all.push_back(t);
                }
            }
    ASSERT_FALSE(all.empty());
    std::map<std::pair<int, int>, int> directed;
    for (const CQNLMeshTri& t : all)
        for (int e = 0; e < 3; ++e)
            ++directed[{t.v[e], t.v[(e + 1) % 3]}];
    int faults = 0;
    // A shared edge must occur once in each direction. The lookup only asks whether the reverse
    // exists; if that is used twice, its own entry counts as the fault.
    for (const auto& [edge, count] : directed)
        faults += count != 1 || directed.count({edge.second, edge.first}) != 1;
    EXPECT_EQ(faults, 0) << "edges open, used twice the same way or by more than two triangles";
    // The normals point into the positive blobs: the signed volume is negative.
    double volume = 0;
    for (const CQNLMeshTri& t : all) {
        const CQNLPt &a = mesh[t.v[0]], &b = mesh[t.v[1]], &c = mesh[t.v[2]];
        // Adds a . (b x c) / 6, the signed volume of the tetrahedron from the origin. (1, 0, 0),
        // (0, 1, 0), (0, 0, 1) faces away from the origin and gives +1/6, so a closed surface
        // facing inwards sums to a negative value.
        volume += (a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) + a.z * (b.x * c.y - b.y * c.x)) / 6.0;
    }
    EXPECT_LT(volume, 0.0);
}

} // namespace
