// The cloud grid's build on several threads files its points as the one-thread build does:
// the same cubes in the same order (their representatives), the same points in each cube in
// the same order (the radius queries' lists, the nearest search's ties).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <omp.h>
#include <random>
#include <string>
#include <vector>

#include "geometry/grids/CQNLCloudGrid.h"
#include "objects/CObjPtCloud.h"

namespace {

struct SAnswers {
    int cubes = 0;
    std::vector<CQNLPt*> representatives, radius, filed, nearest;
};

// Queries about points of the cloud, within a few cubes.
SAnswers Ask(const CQNLCloudGrid& grid, const CObjPtCloud& cloud, float cubeSize)
{
    SAnswers a;
    a.cubes = grid.GetNumCubes();
    grid.GetCubeRepresentatives(a.representatives);
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-cubeSize, cubeSize);
    for (int q = 0; q < 300; ++q) {
        const CQNLPt& p = cloud.m_Points[static_cast<size_t>(q) * 131 % cloud.m_Points.size()];
        const float x = p.x + u(rng), y = p.y + u(rng), z = p.z + u(rng), r = static_cast<float>(q % 3 + 1) * cubeSize;
        grid.GetPointsInRadius(x, y, z, a.radius, r);
        grid.GetFiledPointsInRadius(x, y, z, a.filed, r);
        a.nearest.push_back(grid.FindNearestPoint(x, y, z, r));
    }
    return a;
}

void ExpectSame(const SAnswers& expected, const SAnswers& got)
{
    EXPECT_EQ(got.cubes, expected.cubes);
    EXPECT_TRUE(got.representatives == expected.representatives);
    EXPECT_TRUE(got.radius == expected.radius);
    EXPECT_TRUE(got.filed == expected.filed);
    EXPECT_TRUE(got.nearest == expected.nearest);
}

CQNLPt At(float x, float y, float z)
{
    CQNLPt p;
    p.x = x, p.y = y, p.z = z;
    return p;
}

// 40,000 points over a box of +-extent in three clusters of different density, each point
// now and then repeated; the box stored before the last points came (they lie outside it) and,
// with `odd`, points that are not numbers.
CObjPtCloud Cloud(float extent, bool odd)
{
    CObjPtCloud cloud;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    while (cloud.GetNumPoints() < 38000) {
        const int cluster = cloud.GetNumPoints() % 3;
        const float spread = extent * (cluster == 0 ? 1.0f : (cluster == 1 ? 0.2f : 0.02f));
        const CQNLPt p = At(spread * u(rng), spread * u(rng), 0.3f * spread * u(rng));
        cloud.AddPoint(p);
        if (cloud.GetNumPoints() % 17 == 0)
            cloud.AddPoint(p);
    }
    cloud.CalcBoundingBox();
    for (int i = 0; i < 2000; ++i)
        cloud.AddPoint(At(1.5f * extent * u(rng), 1.5f * extent * u(rng), 2.0f * extent * u(rng)));
    if (odd) {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        cloud.m_Points[100] = At(nan, 0, 0);
        cloud.m_Points[20000] = At(nan, nan, nan);
        cloud.m_Points[39999] = At(0, nan, 1);
    }
    return cloud;
}

} // namespace

TEST(CloudGridBuild, FilesAsTheOneThreadBuildOnAnyNumberOfThreads)
{
    struct Case {
        const char* name;
        float extent, cubeSize;
        bool odd;
        size_t found; // radius answers at least
    };
    const Case cases[] = {
        {"clusters", 3.0f, 0.1f, false, 5000},
        {"not numbers", 3.0f, 0.1f, true, 5000},
        // More cubes than a 64-bit code of cube and index holds: filed one by one.
        {"tiny cubes", 1e6f, 1e-3f, false, 300},
    };
    const int threads = omp_get_max_threads();
    for (const Case& c : cases) {
        CObjPtCloud cloud = Cloud(c.extent, c.odd);
        std::vector<CQNLPt*> list;
        for (size_t i = 0; i < cloud.m_Points.size(); i += 3)
            list.push_back(&cloud.m_Points[i]);
        for (int n : {3, 8}) {
            SCOPED_TRACE(std::string(c.name) + ", threads " + std::to_string(n));
            omp_set_num_threads(1);
            const CQNLCloudGrid oneCloud(&cloud, c.cubeSize), oneList(list, c.cubeSize);
            omp_set_num_threads(n);
            const CQNLCloudGrid manyCloud(&cloud, c.cubeSize), manyList(list, c.cubeSize);
            const SAnswers expected = Ask(oneCloud, cloud, c.cubeSize);
            ASSERT_GT(expected.cubes, 1000);
            ASSERT_GE(expected.radius.size(), c.found);
            ExpectSame(expected, Ask(manyCloud, cloud, c.cubeSize));
            ExpectSame(Ask(oneList, cloud, c.cubeSize), Ask(manyList, cloud, c.cubeSize));
        }
    }
    omp_set_num_threads(threads);
}
