// The segment grid answers exactly what the brute-force polyline distance answers.
#include <gtest/gtest.h>

#include <random>

#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/grids/CQNLSegmentGrid.h"
#include "tests/geometry/PolylineFixtures.h"

using namespace fixtures;

TEST(SegmentGrid, DistanceEqualsBruteForce)
{
    CObjPtCloud walk, single;
    RandomPolyline(walk, 400, 7);
    single.AddPoint(Pt(1, 2, 3));
    CQNLPtCloudFunc func;
    struct Case {
        unsigned char closed;
        float cell;
    };
    // Fine cells, coarse cells, and a cell so small the axis cap decides.
    const Case cases[] = {{1, 0.5f}, {0, 0.5f}, {1, 7.0f}, {0, 1e-6f}};
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> near(-25.0f, 25.0f), far(-400.0f, 400.0f);
    for (const Case& c : cases) {
        CQNLSegmentGrid grid(&walk, c.closed, c.cell);
        for (int q = 0; q < 300; ++q) {
            std::uniform_real_distribution<float>& range = q % 5 == 0 ? far : near;
            const float p[3] = {range(rng), range(rng), range(rng)};
            ASSERT_EQ(grid.Distance(p), func.DistanceToPolyline(p, &walk, c.closed))
                << int(c.closed) << " " << c.cell << " query " << q;
        }
    }
    const float p[3] = {0, 0, 0};
    EXPECT_EQ(CQNLSegmentGrid(&single, 1, 1.0f).Distance(p), -1.0f);
}
