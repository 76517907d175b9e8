// The molar and premolar found by shape on a full arch, judged by the tooth labels of the
// labelled full arches: the found crown lies in one labelled tooth of its kind and covers most
// of it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "tests/casting/ArchTeeth.h"

namespace {

// The kind of each chained labelled tooth by its footprint in the arch's own frame (along and
// across the line between its neighbours in the chain): the molars have the largest (at least
// 75 % of the largest), the premolars are the others within two teeth of a molar.
enum class Kind { other, molar, premolar };

std::vector<float> Footprints(const JawTeeth& jaw)
{
    const size_t n = jaw.chain.size();
    std::vector<float> areas;
    for (size_t i = 0; i < n; ++i) {
        const JawTooth& a = jaw.chain[i > 0 ? i - 1 : i];
        const JawTooth& b = jaw.chain[i + 1 < n ? i + 1 : i];
        float d[2] = {b.centre[0] - a.centre[0], b.centre[1] - a.centre[1]};
        const float l = std::hypot(d[0], d[1]);
        d[0] /= l, d[1] /= l;
        float box[4] = {1e30f, -1e30f, 1e30f, -1e30f};
        for (const CQNLPt& p : jaw.chain[i].crown.m_Points) {
            const float s = p.x * d[0] + p.y * d[1], q = p.x * d[1] - p.y * d[0];
            box[0] = std::min(box[0], s), box[1] = std::max(box[1], s);
            box[2] = std::min(box[2], q), box[3] = std::max(box[3], q);
        }
        areas.push_back((box[1] - box[0]) * (box[3] - box[2]));
    }
    return areas;
}

std::vector<Kind> ChainKinds(const JawTeeth& jaw)
{
    const size_t n = jaw.chain.size();
    const std::vector<float> areas = Footprints(jaw);
    const float largest = *std::max_element(areas.begin(), areas.end());
    std::vector<Kind> kinds(n, Kind::other);
    for (size_t i = 0; i < n; ++i)
        if (areas[i] >= 0.75f * largest)
            kinds[i] = Kind::molar;
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i >= 2 ? i - 2 : 0; j <= std::min(n - 1, i + 2) && kinds[i] == Kind::other; ++j)
            if (kinds[j] == Kind::molar)
                kinds[i] = Kind::premolar;
    return kinds;
}

class ArchTeethByShape : public ::testing::TestWithParam<const char*> {};

} // namespace

TEST_P(ArchTeethByShape, FoundCrownsLieInOneLabelledToothOfTheirKindAndCoverMostOfIt)
{
    if (!SharedDataAvailable())
        GTEST_SKIP() << "shared scan folder is absent";
    const std::string file = GetParam();
    JawTeeth found, labelled;
    std::string reason;
    ASSERT_TRUE(FindArchTeeth(file, found, reason)) << reason;
    ASSERT_TRUE(FindJawTeeth(file, labelled));
    const std::vector<int> labels = TriangleLabels(file, found.model);
    const arch_teeth::Triangles triangles = arch_teeth::TriangleData(found.model);
    const std::vector<Kind> kinds = ChainKinds(labelled);
    for (int which : {found.molar, found.premolar}) {
        SCOPED_TRACE(which == found.molar ? "molar" : "premolar");
        const std::vector<int>& region = found.chain[static_cast<size_t>(which)].faces;
        // Triangles whose corners carry different labels lie on a labelled border: neither side's.
        std::map<int, int> counts;
        size_t labelledCount = 0;
        for (int f : region)
            if (labels[static_cast<size_t>(f)] != -1)
                ++counts[labels[static_cast<size_t>(f)]], ++labelledCount;
        const auto [label, count] =
            *std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; });
        EXPECT_GE(count, 0.85 * labelledCount) << "of " << labelledCount << " labelled triangles, " << count << " carry label " << label;
        // The labelled tooth: the triangles of that label connected to the found ones.
        std::vector<char> in(labels.size(), 0), tooth(labels.size(), 0);
        for (int f : region)
            in[static_cast<size_t>(f)] = 1;
        std::vector<int> grow;
        for (int f : region)
            if (labels[static_cast<size_t>(f)] == label && !tooth[static_cast<size_t>(f)])
                tooth[static_cast<size_t>(f)] = 1, grow.push_back(f);
        for (size_t k = 0; k < grow.size(); ++k)
            for (int nb : triangles.next[static_cast<size_t>(grow[k])])
                if (nb >= 0 && labels[static_cast<size_t>(nb)] == label && !tooth[static_cast<size_t>(nb)])
                    tooth[static_cast<size_t>(nb)] = 1, grow.push_back(nb);
        EXPECT_GE(count, 0.5 * grow.size()) << "the labelled tooth has " << grow.size() << " triangles";
        // Its kind: the chained labelled tooth nearest the labelled tooth's centre.
        double c[2] = {0, 0};
        for (int f : grow)
            c[0] += triangles.centre[static_cast<size_t>(f)][0] / grow.size(),
                c[1] += triangles.centre[static_cast<size_t>(f)][1] / grow.size();
        size_t nearest = 0;
        for (size_t i = 1; i < labelled.chain.size(); ++i)
            if (std::hypot(labelled.chain[i].centre[0] - c[0], labelled.chain[i].centre[1] - c[1]) <
                std::hypot(labelled.chain[nearest].centre[0] - c[0], labelled.chain[nearest].centre[1] - c[1]))
                nearest = i;
        EXPECT_EQ(kinds[nearest], which == found.molar ? Kind::molar : Kind::premolar) << "chain tooth " << nearest;
    }
    EXPECT_EQ(found.upper, labelled.upper);
}

INSTANTIATE_TEST_SUITE_P(LabelledFullArches, ArchTeethByShape,
                         ::testing::Values("upper_ios_100k.ply", "lower_full_16k.ply", "upper_16k_b.ply"));
