// The molar and premolar found by shape on a full arch, judged by the tooth labels of the
// labelled full arches: the found crown lies in one labelled tooth of its kind and covers most
// of it; and the molar's mesial neighbour, judged by its place, size and contact with the molar
// and by the labels where the arch has them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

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

// The labelled tooth a found crown lies in: the label most of its labelled triangles carry, the
// triangles of that label connected to the found ones, and the chained labelled tooth nearest
// their centre.
struct LabelledTooth {
    int label = -1;
    size_t count = 0, labelledCount = 0, triangles = 0, chainIndex = 0;
};

LabelledTooth LabelledToothOf(const std::vector<int>& region, const std::vector<int>& labels,
                              const arch_teeth::Triangles& triangles, const JawTeeth& labelled)
{
    LabelledTooth found;
    // Triangles whose corners carry different labels lie on a labelled border: neither side's.
    std::map<int, size_t> counts;
    for (int f : region)
        if (labels[static_cast<size_t>(f)] != -1)
            ++counts[labels[static_cast<size_t>(f)]], ++found.labelledCount;
    if (counts.empty())
        return found;
    std::tie(found.label, found.count) =
        *std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; });
    std::vector<char> tooth(labels.size(), 0);
    std::vector<int> grow;
    for (int f : region)
        if (labels[static_cast<size_t>(f)] == found.label && !tooth[static_cast<size_t>(f)])
            tooth[static_cast<size_t>(f)] = 1, grow.push_back(f);
    for (size_t k = 0; k < grow.size(); ++k)
        for (int nb : triangles.next[static_cast<size_t>(grow[k])])
            if (nb >= 0 && labels[static_cast<size_t>(nb)] == found.label && !tooth[static_cast<size_t>(nb)])
                tooth[static_cast<size_t>(nb)] = 1, grow.push_back(nb);
    found.triangles = grow.size();
    double c[2] = {0, 0};
    for (int f : grow)
        c[0] += triangles.centre[static_cast<size_t>(f)][0] / grow.size(),
            c[1] += triangles.centre[static_cast<size_t>(f)][1] / grow.size();
    const auto distance = [&](size_t i) {
        return std::hypot(labelled.chain[i].centre[0] - c[0], labelled.chain[i].centre[1] - c[1]);
    };
    for (size_t i = 1; i < labelled.chain.size(); ++i)
        if (distance(i) < distance(found.chainIndex))
            found.chainIndex = i;
    return found;
}

// The found crown lies in one labelled tooth (the share of its labelled triangles), covers at
// least half of it, and that tooth is of the kind.
LabelledTooth ExpectInOneLabelledTooth(const std::vector<int>& region, const std::vector<int>& labels,
                                       const arch_teeth::Triangles& triangles, const JawTeeth& labelled, Kind kind,
                                       double share = 0.85)
{
    const LabelledTooth tooth = LabelledToothOf(region, labels, triangles, labelled);
    EXPECT_GE(tooth.count, share * tooth.labelledCount)
        << "of " << tooth.labelledCount << " labelled triangles, " << tooth.count << " carry label " << tooth.label;
    EXPECT_GE(tooth.count, 0.5 * tooth.triangles) << "the labelled tooth has " << tooth.triangles << " triangles";
    EXPECT_EQ(ChainKinds(labelled)[tooth.chainIndex], kind) << "chain tooth " << tooth.chainIndex;
    return tooth;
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
    for (int which : {found.molar, found.premolar}) {
        SCOPED_TRACE(which == found.molar ? "molar" : "premolar");
        ExpectInOneLabelledTooth(found.chain[static_cast<size_t>(which)].faces, labels, triangles, labelled,
                                 which == found.molar ? Kind::molar : Kind::premolar);
    }
    EXPECT_EQ(found.upper, labelled.upper);
}

INSTANTIATE_TEST_SUITE_P(LabelledFullArches, ArchTeethByShape,
                         ::testing::Values("upper_ios_100k.ply", "lower_full_16k.ply", "upper_16k_b.ply"));

namespace {

// A found crown's extent along the half arch's path and its footprint across it.
struct Extent {
    float from = 1e30f, to = -1e30f, acrossFrom = 1e30f, acrossTo = -1e30f;
    float Length() const { return to - from; }
    float Width() const { return acrossTo - acrossFrom; }
};

Extent ExtentOf(const arch_teeth::ArchPlaces& places, const JawTooth& tooth)
{
    Extent e;
    for (int f : tooth.faces) {
        const size_t i = static_cast<size_t>(f);
        e.from = std::min(e.from, places.S[i]), e.to = std::max(e.to, places.S[i]);
        e.acrossFrom = std::min(e.acrossFrom, places.Q[i]), e.acrossTo = std::max(e.acrossTo, places.Q[i]);
    }
    return e;
}

class MolarNeighbourByShape : public ::testing::TestWithParam<const char*> {};

} // namespace

// The molar's mesial neighbour (the second premolar) on the full arches, judged by what the scan
// holds: its crown lies between the molar and the tooth in front of it along the arch, shares
// no triangle with either, has a premolar's size, and reaches the molar at their contact; on a
// labelled arch it lies in the labelled premolar next to the molar's labelled tooth and covers
// most of it. The molar and the point further along are the ones FindArchTeeth gives.
// (upper_16k_b is left out: by its labels the molar found there is its second molar, whose
// neighbour is the first molar.)
TEST_P(MolarNeighbourByShape, LiesBetweenTheMolarAndTheToothInFrontAndTouchesTheMolar)
{
    if (!SharedDataAvailable())
        GTEST_SKIP() << "shared scan folder is absent";
    const std::string file = GetParam();
    JawTeeth jaw, plain;
    std::string reason;
    ASSERT_TRUE(FindArchMolarAndNeighbour(file, jaw, reason)) << reason;
    ASSERT_TRUE(FindArchTeeth(file, plain, reason)) << reason;
    ASSERT_EQ(jaw.chain.size(), 4u);
    EXPECT_EQ(jaw.molar, 0);
    EXPECT_EQ(jaw.premolar, 1);
    EXPECT_EQ(jaw.chain[0].faces, plain.chain[0].faces);
    EXPECT_EQ(jaw.chain[3].centre[0], plain.chain[2].centre[0]);
    EXPECT_EQ(jaw.chain[3].centre[1], plain.chain[2].centre[1]);
    arch_teeth::ArchPlaces places;
    ASSERT_TRUE(arch_teeth::PlaceAlongArch(jaw.model, places, reason)) << reason;
    const JawTooth &molar = jaw.chain[0], &neighbour = jaw.chain[1], &ahead = jaw.chain[2];
    const Extent m = ExtentOf(places, molar), n = ExtentOf(places, neighbour), p = ExtentOf(places, ahead);
    SCOPED_TRACE("along the arch: molar " + std::to_string(m.from) + ".." + std::to_string(m.to) + ", neighbour " +
                 std::to_string(n.from) + ".." + std::to_string(n.to) + " across " + std::to_string(n.Width()) +
                 ", the tooth in front " + std::to_string(p.from) + ".." + std::to_string(p.to));
    // Between them (the crowns' borders interlock at a contact), sharing no triangle.
    EXPECT_LT(n.from, m.from);
    EXPECT_LT(n.to, m.to - 0.5f * m.Length());
    EXPECT_GT(n.to, p.to);
    EXPECT_GT(n.from, p.from + 0.5f * p.Length());
    for (const JawTooth* other : {&molar, &ahead}) {
        std::vector<char> in(jaw.model.m_Triangles.size(), 0);
        for (int f : other->faces)
            in[static_cast<size_t>(f)] = 1;
        EXPECT_EQ(std::count_if(neighbour.faces.begin(), neighbour.faces.end(), [&](int f) { return in[static_cast<size_t>(f)]; }), 0)
            << "triangles shared with the " << (other == &molar ? "molar" : "tooth in front");
    }
    // A premolar's size: 5 to 10.5 mm along the arch (its border reaches round the contacts), 6
    // to 11 mm across it, shorter along it than the molar.
    EXPECT_GE(n.Length(), 5.0f);
    EXPECT_LE(n.Length(), 10.5f);
    EXPECT_GE(n.Width(), 6.0f);
    EXPECT_LE(n.Width(), 11.0f);
    EXPECT_LT(n.Length(), m.Length());
    // At the contact the two crowns come within 1 mm of each other.
    float nearest = 1e30f;
    for (const CQNLPt& a : neighbour.crown.m_Points)
        for (const CQNLPt& b : molar.crown.m_Points)
            nearest = std::min(nearest, std::hypot(a.x - b.x, a.y - b.y, a.z - b.z));
    EXPECT_LE(nearest, 1.0f);
    // By the labels: the premolar next to the molar (where the molar's found crown leaves part of
    // its labelled tooth, the neighbour's may reach round into it: 75 % in one tooth here).
    JawTeeth labelled;
    if (!FindJawTeeth(file, labelled))
        return;
    const std::vector<int> labels = TriangleLabels(file, jaw.model);
    const arch_teeth::Triangles triangles = arch_teeth::TriangleData(jaw.model);
    const LabelledTooth molarTooth = LabelledToothOf(molar.faces, labels, triangles, labelled);
    const LabelledTooth tooth =
        ExpectInOneLabelledTooth(neighbour.faces, labels, triangles, labelled, Kind::premolar, 0.75);
    EXPECT_EQ(std::abs(static_cast<int>(tooth.chainIndex) - static_cast<int>(molarTooth.chainIndex)), 1)
        << "chain teeth " << tooth.chainIndex << " and " << molarTooth.chainIndex;
}

INSTANTIATE_TEST_SUITE_P(FullArches, MolarNeighbourByShape,
                         ::testing::Values("arch_12k.obj", "upper_ios_100k.ply", "lower_full_16k.ply"));
