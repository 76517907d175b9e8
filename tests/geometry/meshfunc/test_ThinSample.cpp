// Thinning of a random sample: the points kept, their order and normals against a plain walk
// that looks at every kept point near the point (by columns of x and y), on 1, 3 and 8 threads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <omp.h>
#include <unordered_map>
#include <vector>

#include "core/math/CQNLMathCore.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "geometry/meshfunc/QnlThinSample.h"
#include "objects/CObjPtCloud.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

// The thinning rule itself: each point in order, the nearest kept point within s (normal
// agreeing with minDot; equally near: the first kept) absorbs it, or else it is kept.
void ReferenceThin(const CObjPtCloud& raw, float s, const float* minDot, CObjPtCloud* out)
{
    struct Kept {
        CQNLPt p;
        float sum[3];
    };
    std::vector<Kept> kept;
    std::unordered_map<int64_t, std::vector<int>> columns; // kept points by floor(x / s), floor(y / s)
    const float s2 = s * s;
    const auto column = [&](float v) { return static_cast<int64_t>(std::floor(static_cast<double>(v) / s)); };
    const auto key = [](int64_t x, int64_t y) { return x * (int64_t{1} << 32) + y; };
    for (const CQNLPt& p : raw.m_Points) {
        int best = -1;
        float bestSq = s2;
        for (int64_t bx = column(p.x) - 2; bx <= column(p.x) + 2; ++bx)
            for (int64_t by = column(p.y) - 2; by <= column(p.y) + 2; ++by) {
                const auto it = columns.find(key(bx, by));
                if (it == columns.end())
                    continue;
                for (int k : it->second) {
                    const CQNLPt& q = kept[static_cast<size_t>(k)].p;
                    const float d2 = (q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y) + (q.z - p.z) * (q.z - p.z);
                    if (d2 >= s2 || (minDot && q.nx * p.nx + q.ny * p.ny + q.nz * p.nz < *minDot))
                        continue;
                    if (best < 0 || d2 < bestSq || (d2 == bestSq && k < best)) {
                        best = k;
                        bestSq = d2;
                    }
                }
            }
        if (best >= 0) {
            float* sum = kept[static_cast<size_t>(best)].sum;
            sum[0] += p.nx;
            sum[1] += p.ny;
            sum[2] += p.nz;
            continue;
        }
        columns[key(column(p.x), column(p.y))].push_back(static_cast<int>(kept.size()));
        kept.push_back({p, {p.nx, p.ny, p.nz}});
    }
    const CQNLMathCore math;
    for (Kept& k : kept) {
        if (!minDot && math.Normalize(k.sum[0], k.sum[1], k.sum[2]) == 0) {
            k.p.nx = k.sum[0];
            k.p.ny = k.sum[1];
            k.p.nz = k.sum[2];
        }
        out->AddPoint(k.p);
    }
}

// A unit normal that turns from point to point.
CQNLPt PointWithNormal(float x, float y, float z, int i)
{
    CQNLPt p;
    p.x = x;
    p.y = y;
    p.z = z;
    const float a = 0.37f * static_cast<float>(i), b = 0.11f * static_cast<float>(i % 29);
    p.nx = std::cos(a) * std::cos(b);
    p.ny = std::sin(a) * std::cos(b);
    p.nz = std::sin(b);
    p.state = i;
    return p;
}

// A random sample of a sphere of radius 5 (its normals the mesh's).
CObjPtCloud SphereSample(int n)
{
    CObjTriMesh sphere;
    MakeIcosphere(sphere, 3, 5.0f);
    CObjPtCloud raw;
    CQNLMeshFunc().RandomSampleMesh(&sphere, &raw, n);
    return raw;
}

// A lattice of step 0.75 s, every point twice, visited in a scrambled order: exact
// duplicates, many equally near kept points and points on the cells' bounds.
CObjPtCloud DoubledLattice(float s)
{
    CObjPtCloud raw;
    constexpr int kSide = 26;
    constexpr int kCount = kSide * kSide * kSide;
    for (int copy = 0; copy < 2; ++copy)
        for (int j = 0; j < kCount; ++j) {
            const int i = static_cast<int>((static_cast<int64_t>(j) * 7919 + copy * 13) % kCount);
            const float step = 0.75f * s;
            raw.AddPoint(PointWithNormal(step * static_cast<float>(i % kSide), step * static_cast<float>(i / kSide % kSide),
                                         step * static_cast<float>(i / (kSide * kSide)), j));
        }
    return raw;
}

// Pairs of points half the spacing apart along a long diagonal: more cells on every axis than
// 64 bits of cell code and point index can hold.
CObjPtCloud LongDiagonal(float s)
{
    CObjPtCloud raw;
    for (int i = 0; i < 20000; ++i) {
        const float t = 0.05f * static_cast<float>(i);
        raw.AddPoint(PointWithNormal(t, t, t, 2 * i));
        raw.AddPoint(PointWithNormal(t + 0.3f * s, t + 0.3f * s, t - 0.2f * s, 2 * i + 1));
    }
    return raw;
}

void ExpectSameClouds(const CObjPtCloud& expected, const CObjPtCloud& got)
{
    ASSERT_EQ(got.GetNumPoints(), expected.GetNumPoints());
    for (int i = 0; i < got.GetNumPoints(); ++i) {
        const CQNLPt &p = got.m_Points[i], &q = expected.m_Points[i];
        ASSERT_TRUE(p.x == q.x && p.y == q.y && p.z == q.z && p.state == q.state) << "point " << i;
        ASSERT_TRUE(p.nx == q.nx && p.ny == q.ny && p.nz == q.nz) << "normal " << i;
    }
}

} // namespace

TEST(ThinSample, KeepsThePointsAndNormalsOfThePlainWalkOnAnyNumberOfThreads)
{
    MeshTestApp();
    struct Case {
        const char* name;
        CObjPtCloud raw;
        float s;
    };
    const Case cases[] = {
        {"sphere sample", SphereSample(40000), 0.3f},
        {"doubled lattice", DoubledLattice(0.4f), 0.4f},
        {"long diagonal", LongDiagonal(0.0005f), 0.0005f},
    };
    const float dots[] = {0.0f, 0.9f};
    const int threads = omp_get_max_threads();
    for (const Case& c : cases)
        for (int rule = 0; rule < 3; ++rule) {
            const float* minDot = rule == 0 ? nullptr : &dots[rule - 1];
            CObjPtCloud expected;
            expected.AddPoint(PointWithNormal(-1, -1, -1, -1));
            ReferenceThin(c.raw, c.s, minDot, &expected);
            ASSERT_GT(expected.GetNumPoints(), 1000) << c.name;
            ASSERT_LT(expected.GetNumPoints(), c.raw.GetNumPoints()) << c.name;
            for (int n : {1, 3, 8}) {
                SCOPED_TRACE(std::string(c.name) + ", rule " + std::to_string(rule) + ", threads " + std::to_string(n));
                omp_set_num_threads(n);
                CObjPtCloud got;
                got.AddPoint(PointWithNormal(-1, -1, -1, -1));
                QnlThinSample::Thin(c.raw, c.s, minDot, &got);
                ExpectSameClouds(expected, got);
            }
        }
    omp_set_num_threads(threads);
}
