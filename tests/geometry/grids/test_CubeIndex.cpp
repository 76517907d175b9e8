// The dense cube index: a row walk gives the cubes that finding them one by one gives, in the
// same order, across block edges and the grid's bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

#include "geometry/grids/CQNLCubeIndex.h"

namespace {

TEST(CubeIndex, RowWalkIsTheCubesFoundOneByOne)
{
    // A 9 x 7 x 13 grid (blocks cut at 4, 8 and 12 along the row), about a third occupied, the
    // cubes numbered in random order as a grid numbers them in creation order.
    const int n[3] = {9, 7, 13};
    std::mt19937 rng(11);
    std::vector<std::array<int, 3>> cubes;
    for (int i = 0; i < n[0]; ++i)
        for (int j = 0; j < n[1]; ++j)
            for (int k = 0; k < n[2]; ++k)
                if (rng() % 3 == 0 || (i == 4 && j == 3))
                    cubes.push_back({i, j, k});
    std::shuffle(cubes.begin(), cubes.end(), rng);
    CQNLCubeIndex index;
    index.Build(n, cubes.size(), [&](size_t c, int* p) {
        for (int a = 0; a < 3; ++a)
            p[a] = cubes[c][static_cast<size_t>(a)];
    });
    ASSERT_TRUE(index.IsDense());

    struct Row {
        int i, j, k0, k1;
    };
    // Whole rows, rows within one block and across block edges, a full row (i = 4, j = 3),
    // rows reaching past either end, empty ranges and rows outside the grid.
    std::vector<Row> rows = {{0, 0, 0, 12}, {4, 3, 0, 12}, {4, 3, 3, 4}, {4, 3, 5, 6},  {4, 3, 7, 12},
                             {2, 5, -3, 2}, {8, 6, 10, 20}, {1, 1, 6, 5}, {-1, 2, 0, 12}, {3, 7, 0, 12},
                             {9, 0, 0, 12}, {5, 4, 13, 15}, {6, 2, -5, -1}};
    for (int q = 0; q < 200; ++q) {
        const int k0 = static_cast<int>(rng() % 17) - 2;
        rows.push_back({static_cast<int>(rng() % 9), static_cast<int>(rng() % 7), k0, k0 + static_cast<int>(rng() % 9)});
    }
    for (const Row& r : rows) {
        std::vector<int> found, walked;
        for (int k = r.k0; k <= r.k1; ++k)
            if (const int c = index.Find(r.i, r.j, k); c >= 0)
                found.push_back(c);
        index.ForRow(r.i, r.j, r.k0, r.k1, [&](int c) { walked.push_back(c); });
        EXPECT_EQ(walked, found) << "row " << r.i << " " << r.j << " " << r.k0 << ".." << r.k1;
    }
    // The full row holds every cube of it, each numbered as listed.
    std::vector<int> full;
    index.ForRow(4, 3, 0, 12, [&](int c) { full.push_back(c); });
    ASSERT_EQ(full.size(), 13u);
    for (int k = 0; k < 13; ++k)
        EXPECT_EQ(cubes[static_cast<size_t>(full[static_cast<size_t>(k)])], (std::array<int, 3>{4, 3, k}));
}

} // namespace
