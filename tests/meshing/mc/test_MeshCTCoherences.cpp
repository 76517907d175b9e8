// Edge-vertex caches of the cube walk: which edge of which later cube sees a recorded vertex,
// and that nothing leaks across the start of a row or of a slice.
#include <gtest/gtest.h>

#include "meshing/mc/CMeshCTCoherences.h"

namespace {

struct Handoff {
    int edge;       // edge of cube (1, 1) that records vertex 7
    int dc, dr;     // the later cube, relative: next in row (1, 0), next row (0, 1)
    bool nextSlice; // true: the same cube of the next slice
    int seenAs;     // its edge that must find vertex 7
};

// Walks cube by cube over a 3 x 3 slice (and optionally a second slice) up to the target cube,
// recording vertex 7 on the edge of cube (1, 1) of the first slice, and returns what the target
// sees on the edge.
int WalkTo(const Handoff& h)
{
    CMeshCTCoherences caches;
    EXPECT_TRUE(caches.Init(3, 3));
    const int tc = 1 + h.dc, tr = 1 + h.dr, tk = h.nextSlice ? 1 : 0;
    for (int k = 0; k <= tk; ++k) {
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                if (k == tk && r == tr && c == tc)
                    return caches.GetEdgeVertex(c, r, h.seenAs);
                if (k == 0 && r == 1 && c == 1)
                    caches.SetEdgeVertex(h.edge, 7);
                caches.StoreCell(c, r);
            }
            caches.ResetCell();
        }
        caches.ResetRow();
    }
    return -2;
}

} // namespace

TEST(MeshCTCoherences, RecordedVerticesReachTheCubesThatShareTheEdge)
{
    const Handoff table[] = {
        {10, 1, 0, false, 11}, {10, 0, 1, false, 9},  {5, 1, 0, false, 7},  {5, 0, 0, true, 1},
        {1, 1, 0, false, 3},   {9, 1, 0, false, 8},   {2, 0, 1, false, 0},  {6, 0, 1, false, 4},
        {11, 0, 1, false, 8},  {4, 0, 0, true, 0},    {6, 0, 0, true, 2},   {7, 0, 0, true, 3},
    };
    for (const Handoff& h : table)
        EXPECT_EQ(WalkTo(h), 7) << "edge " << h.edge << " seen as " << h.seenAs;
}

TEST(MeshCTCoherences, NothingIsFoundAtTheStartOfARowOrOnTheFirstSlice)
{
    CMeshCTCoherences caches;
    ASSERT_TRUE(caches.Init(2, 2));
    // Cube (1, 0) records every edge; the first cube of the next row sees nothing on the edges
    // it would take from a predecessor, since the row was ended with ResetCell.
    caches.StoreCell(0, 0);
    for (int e = 0; e < 12; ++e)
        caches.SetEdgeVertex(e, 100 + e);
    caches.StoreCell(1, 0);
    caches.ResetCell();
    for (int e : {3, 7, 8, 11})
        EXPECT_EQ(caches.GetEdgeVertex(0, 1, e), -1) << e;
    // On the first slice nothing came from below: the lower edges of cube (0, 1) are empty.
    for (int e : {1, 2})
        EXPECT_EQ(caches.GetEdgeVertex(0, 1, e), -1) << e;
    // A new slice clears the row cache: cube (1, 0) of the next slice does not take edge 0
    // from the previous slice's row, only from the slice cache (its edge 4 there, none).
    caches.ResetRow();
    EXPECT_EQ(caches.GetEdgeVertex(1, 0, 4), -1);
    EXPECT_EQ(caches.GetEdgeVertex(1, 0, 0), 104);
    // Edges that are never handed on from a cube of its own.
    EXPECT_EQ(caches.GetEdgeVertex(1, 0, 5), -1);
    EXPECT_EQ(CMeshCTCoherences::kSliceBytesPerCube, 16);
}

TEST(MeshCTCoherences, StoreCellClearsTheCurrentCube)
{
    CMeshCTCoherences caches;
    ASSERT_TRUE(caches.Init(3, 1));
    caches.SetEdgeVertex(1, 5);
    caches.StoreCell(0, 0);
    caches.StoreCell(1, 0);  // produced nothing: must not hand vertex 5 on to cube 2
    EXPECT_EQ(caches.GetEdgeVertex(2, 0, 3), -1);
    EXPECT_FALSE(caches.Init(-1, 2));
}
