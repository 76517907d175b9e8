// Parts of a point set connected by steps shorter than a radius.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "geometry/editfunc/CQNLRadiusComponents.h"
#include "objects/CQNLPoint.h"

namespace {

struct Case {
    const char* name;
    std::vector<std::array<float, 3>> points;
    float radius;
    std::vector<int> labels;
};

TEST(RadiusComponents, LabelsFollowTheFirstPointAndStepsMustBeShorterThanTheRadius)
{
    const float nan = std::nanf("");
    const Case cases[] = {
        {"empty", {}, 1.0f, {}},
        // A step of exactly the radius does not join; 0.75 does, also across a cell border.
        {"strict", {{0, 0, 0}, {1, 0, 0}, {1.75f, 0, 0}, {3, 0, 0}}, 1.0f, {0, 1, 1, 2}},
        // A chain joins its ends; parts are numbered by their first point, whatever comes between.
        {"chain", {{5, 5, 5}, {0, 0, 0}, {0, 0.5f, 0.5f}, {5, 5.5f, 5}, {0, 1, 1}, {0, 1.5f, 1.5f}}, 0.8f,
         {0, 1, 1, 0, 1, 1}},
        // Neighbours across a cell corner, the later cell behind in y or in z.
        {"diagonal", {{0, 0, 0}, {0.9f, 1.1f, 0.9f}, {1.1f, 0.9f, 1.1f}, {3.9f, 0.9f, 1.1f}, {4.1f, 1.1f, 0.9f}}, 1.0f,
         {0, 1, 1, 2, 2}},
        {"radius 0", {{0, 0, 0}, {0, 0, 0}}, 0.0f, {0, 1}},
        {"negative radius", {{0, 0, 0}, {0, 0, 0}}, -1.0f, {0, 1}},
        {"not finite", {{0, 0, 0}, {nan, 0, 0}, {0.1f, 0, 0}, {INFINITY, 0, 0}}, 1.0f, {0, 1, 0, 2}},
        // Far apart points with a tiny radius: the cells grow so their numbers fit.
        {"wide", {{0, 0, 0}, {1e7f, 0, 0}, {1e-7f, 0, 0}, {1e7f, 0, 1e-7f}}, 1e-6f, {0, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<CQNLPoint>> owned;
        std::vector<CQNLPoint*> points;
        for (const auto& xyz : c.points) {
            owned.push_back(std::make_unique<CQNLPoint>(xyz[0], xyz[1], xyz[2]));
            points.push_back(owned.back().get());
        }
        EXPECT_EQ(CQNLRadiusComponents::Label(points, c.radius), c.labels);
    }
}

} // namespace
