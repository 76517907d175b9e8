// The slab-sorted even-odd test answers every point as the plain walk over all edges does:
// polygons with many vertices (a star, a random self-crossing one), with horizontal edges and
// repeated vertices, open and closed, smaller than their bounds and reaching past them, flat
// and degenerate; points at random, on every vertex, on edge midpoints and at vertex heights.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/math/CQNLMathCore.h"
#include "core/math/CQNLPolygonSlabs.h"

namespace {

struct CPolygon {
    std::string name;
    std::vector<float> xs, ys;
    float box[4]; // xmin, xmax, ymin, ymax
};

std::vector<CPolygon> Polygons()
{
    std::vector<CPolygon> out;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    CPolygon star{"star of 400 vertices", {}, {}, {-2, 2, -2, 2}};
    for (int i = 0; i < 400; ++i) {
        const float a = 6.2831853f * i / 400, r = (i % 2 ? 0.4f : 1.0f) + 0.2f * unit(random);
        star.xs.push_back(r * std::cos(a));
        star.ys.push_back(r * std::sin(a));
    }
    out.push_back(star);
    CPolygon closedStar = star;
    closedStar.name = "the star closed";
    closedStar.xs.push_back(star.xs[0]);
    closedStar.ys.push_back(star.ys[0]);
    out.push_back(closedStar);
    CPolygon tangle{"random self-crossing polygon", {}, {}, {0, 1, 0, 1}};
    for (int i = 0; i < 300; ++i) {
        // Coarse values, so that many vertices share heights and abscissae.
        tangle.xs.push_back(std::round(unit(random) * 64) / 64);
        tangle.ys.push_back(std::round(unit(random) * 64) / 64);
    }
    out.push_back(tangle);
    CPolygon stairs{"staircase with repeated vertices", {0}, {0}, {0, 10, 0, 10}};
    for (int i = 1; i <= 10; ++i) {
        stairs.xs.insert(stairs.xs.end(), {float(i), float(i), float(i)});
        stairs.ys.insert(stairs.ys.end(), {float(i - 1), float(i - 1), float(i)});
    }
    stairs.xs.push_back(0);
    stairs.ys.push_back(10);
    out.push_back(stairs);
    CPolygon narrow = star;
    narrow.name = "the star in narrower bounds";
    narrow.box[0] = -0.5f, narrow.box[1] = 0.7f, narrow.box[2] = -0.3f, narrow.box[3] = 0.6f;
    out.push_back(narrow);
    CPolygon unequal = star;
    unequal.name = "unequal lengths";
    unequal.xs.resize(250);
    out.push_back(unequal);
    out.push_back({"flat", {0, 1, 2, 3, 4, 5}, {1, 1, 1, 1, 1, 1}, {0, 5, 1, 1}});
    out.push_back({"flat bounds", star.xs, star.ys, {-2, 2, 0.5f, 0.5f}});
    out.push_back({"triangle", {0, 1, 0}, {0, 0, 1}, {0, 1, 0, 1}});
    out.push_back({"single point", {0.5f}, {0.5f}, {0, 1, 0, 1}});
    out.push_back({"empty", {}, {}, {0, 1, 0, 1}});
    return out;
}

TEST(PolygonSlabs, AnswersAsTheWalkOverAllEdges)
{
    const CQNLMathCore math;
    std::mt19937 random(11);
    for (const CPolygon& p : Polygons()) {
        SCOPED_TRACE(p.name);
        const CQNLPolygonSlabs slabs(p.xs, p.ys, p.box[0], p.box[1], p.box[2], p.box[3]);
        std::vector<std::pair<float, float>> queries;
        std::uniform_real_distribution<float> x(p.box[0] - 0.1f, p.box[1] + 0.1f), y(p.box[2] - 0.1f, p.box[3] + 0.1f);
        for (int k = 0; k < 3000; ++k)
            queries.emplace_back(x(random), y(random));
        const size_t n = std::min(p.xs.size(), p.ys.size());
        for (size_t i = 0; i < n; ++i) {
            const size_t j = (i + 1) % n;
            queries.emplace_back(p.xs[i], p.ys[i]);
            queries.emplace_back(0.5f * (p.xs[i] + p.xs[j]), 0.5f * (p.ys[i] + p.ys[j]));
            queries.emplace_back(x(random), p.ys[i]);
        }
        int inside = 0;
        for (const auto& [qx, qy] : queries) {
            const int expected = math.PointInPolygon(qx, qy, p.xs, p.ys, p.box[0], p.box[1], p.box[2], p.box[3]);
            ASSERT_EQ(slabs.Contains(qx, qy), expected) << qx << ", " << qy;
            inside += expected;
        }
        // The many-vertex polygons do hold points, so the agreement is not that of two zeros.
        if (n >= 40 && p.box[3] > p.box[2]) {
            EXPECT_GT(inside, 100);
        }
    }
}

} // namespace
