// Line parts through the slices: the start search, the tracking forwards and backwards with its
// bridging and miss limit, the joins of parts, the closing of short parts, the selection of the
// highest closed part, the seam check, and the trackers' order and fallback.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "meshing/tesk/CTesk_PointCloud.h"
#include "meshing/tesk/CTesk_SliceData.h"
#include "tests/meshing/tesk/TeskSliceFixtures.h"
#include "tests/support/LogCapture.h"

namespace {

constexpr int kN = 200;

// kN slices, each a column of points; primary candidate at index 20 (u = -2) where given.
std::unique_ptr<CTesk_SliceData> Columns(const std::vector<int>& withCandidate = {})
{
    auto data = std::make_unique<CTesk_SliceData>();
    SliceCylinder(*data, kN);
    for (int k = 0; k < kN; ++k)
        SetProfile(*data, k, Column());
    for (int k : withCandidate)
        data->Slice(k).m_Primary = {20};
    return data;
}

std::vector<int> Range(int first, int last)
{
    std::vector<int> r;
    for (int k = first; k <= last; ++k)
        r.push_back(k);
    return r;
}

// A part over the slices first .. first + count - 1 at profile index 20 (or the index given by
// index(k) for element k).
PrepLinePart* MakePart(CTesk_SliceData& data, int first, int count, int (*index)(int) = nullptr)
{
    auto* part = new PrepLinePart;
    part->startSlice = part->firstStartSlice = first % kN;
    for (int k = 0; k < count; ++k) {
        const int m = index ? index(k) : 20;
        part->points.push_back(data.Slice((first + k) % kN).m_pProfile->GetPoint(m));
        part->indices.push_back(m);
    }
    return part;
}

// The part tracked from the first start point, which must lie in startSlice.
PrepLinePart TrackFirstStart(CTesk_SliceData& data, int startSlice, int missLimit)
{
    PrepLinePart part;
    int slice = -1, index = -1, previous = -1, next = -1;
    EXPECT_TRUE(data.FindStartPoint(slice, index, previous, next, 2));
    EXPECT_EQ(slice, startSlice);
    if (slice != startSlice)
        return part;
    part.startSlice = part.firstStartSlice = slice;
    part.startNeighbours[0] = previous;
    part.startNeighbours[1] = next;
    data.TrackPart(part, index, 3, missLimit);
    return part;
}

void DeleteParts(std::vector<PrepLinePart*>& parts)
{
    for (PrepLinePart* p : parts)
        delete p;
    parts.clear();
}

TEST(TeskLineParts, StartNeedsOnePartnerOnEachSide)
{
    auto data = Columns(Range(0, kN - 1));
    int slice = -1, index = -1, previous = -1, next = -1;
    ASSERT_TRUE(data->FindStartPoint(slice, index, previous, next, 2));
    EXPECT_EQ(slice, 0);
    EXPECT_EQ(index, 20);
    EXPECT_EQ(previous, 20);
    EXPECT_EQ(next, 20);
    // Two candidates within the tolerance in the previous slice: slice 0 is no start, slice 1
    // (whose previous slice 0 has one) is.
    data->Slice(kN - 1).m_Primary = {20, 21};
    ASSERT_TRUE(data->FindStartPoint(slice, index, previous, next, 2));
    EXPECT_EQ(slice, 1);
}

// One candidate per slice: the forward run goes round once and the part is closed; a second
// unmarked candidate in the start slice lets the run go on past it.
TEST(TeskLineParts, TrackingGoesRoundOnce)
{
    for (bool second : {false, true}) {
        auto data = Columns(Range(0, kN - 1));
        if (second)
            data->Slice(0).m_Primary = {20, 22};
        const PrepLinePart part = TrackFirstStart(*data, 0, 10);
        EXPECT_EQ(part.Size(), second ? kN + 1 : kN);
        EXPECT_EQ(part.startSlice, 0);
        EXPECT_EQ(part.indices.back(), second ? 22 : 20);
        for (const CTesk_Point* p : part.points)
            EXPECT_EQ(p->state, 2);
    }
}

// An empty slice is bridged from a candidate in the slice after it, with the profile point
// nearest to the midpoint even though it is no candidate.
TEST(TeskLineParts, EmptySliceIsBridged)
{
    std::vector<int> slices = Range(0, kN - 1);
    slices.erase(slices.begin() + 5);
    auto data = Columns(slices);
    // The candidates beyond the gap lie 0.1 higher: the bridge takes the point halfway.
    for (int k = 6; k < kN; ++k)
        data->Slice(k).m_Primary = {18};
    const PrepLinePart part = TrackFirstStart(*data, 0, 10);
    ASSERT_EQ(part.Size(), kN);
    EXPECT_EQ(part.startSlice, 0);
    EXPECT_EQ(part.indices[5], 19);
    EXPECT_EQ(part.indices[6], 18);
}

// Secondary candidates fill at most the miss limit of slices in a row; a primary pick resets
// the count.
TEST(TeskLineParts, MissLimitStopsSecondaryRuns)
{
    auto data = Columns(Range(0, 2));
    data->Slice(5).m_Primary = {20};
    for (int k : {3, 4, 6, 7, 8, 9, 10})
        data->Slice(k).m_Secondary = {20};
    const PrepLinePart part = TrackFirstStart(*data, 1, 3);
    EXPECT_EQ(part.startSlice, 0);
    EXPECT_EQ(part.Size(), 9);  // slices 0 .. 8: 3, 4 secondary, 5 primary, 6, 7, 8 secondary
}

// A in slices 0 - 49 and B in 52 - 90 at one height: A's point in slice 47 and B's in slice 52
// win the tie; A is cut back to 47, slices 48 - 51 are filled, and the part has 91 points.
TEST(TeskLineParts, NonOverlappingJoinFillsTheGap)
{
    auto data = Columns();
    std::vector<PrepLinePart*> parts = {MakePart(*data, 0, 50), MakePart(*data, 52, 39)};
    const CTesk_Point* firstOfB = parts[1]->points.front();
    CMonitorLogCapture log;
    data->ConnectParts(parts, 6, 1.5f, 2);
    ASSERT_EQ(parts.size(), 1u);
    const PrepLinePart& joined = *parts[0];
    EXPECT_EQ(joined.Size(), 91);
    EXPECT_EQ(joined.startSlice, 0);
    EXPECT_EQ(joined.points[52], firstOfB);
    for (int k = 48; k <= 51; ++k)
        EXPECT_EQ(joined.points[static_cast<size_t>(k)], data->Slice(k).m_pProfile->GetPoint(20)) << k;
    EXPECT_TRUE(log.Has("Connected non-overlapping parts 0(0 - 49) with 1(52 - 90) to new part with 91 pts\n"))
        << log.Text();
    DeleteParts(parts);
}

TEST(TeskLineParts, JoinsThatMustNotHappen)
{
    struct Case {
        const char* name;
        int firstB, countB, heightB;
    } cases[] = {{"inside the other's range", 10, 11, 20}, {"beyond the gap limit", 57, 30, 20},
                 {"too far in height", 52, 30, 40}};
    for (const Case& c : cases) {
        auto data = Columns();
        static int height;
        height = c.heightB;
        std::vector<PrepLinePart*> parts = {MakePart(*data, 0, 50), MakePart(*data, c.firstB, c.countB, [](int) { return height; })};
        data->ConnectParts(parts, 6, 1.5f, 2);
        ASSERT_EQ(parts.size(), 2u) << c.name;
        EXPECT_EQ(parts[0]->Size(), 50) << c.name;
        EXPECT_EQ(parts[1]->Size(), c.countB) << c.name;
        DeleteParts(parts);
    }
}

// A part missing three slices closes across them; of two closed parts the higher one (smaller
// sum of u) is selected.
TEST(TeskLineParts, ShortPartClosesAndTheHighestIsSelected)
{
    auto data = Columns();
    std::vector<PrepLinePart*> parts = {MakePart(*data, 0, kN - 3)};
    CMonitorLogCapture log;
    PrepLinePart* line = data->ConnectAndSelect(parts, 5, 6, 1.5f, 2);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->Size(), kN);
    EXPECT_TRUE(log.Has("Closed to short Prepline "));
    DeleteParts(parts);

    parts = {MakePart(*data, 0, kN, [](int) { return 30; }), MakePart(*data, 7, kN, [](int) { return 10; })};
    EXPECT_EQ(data->SelectClosedPart(parts), 1);
    DeleteParts(parts);
    EXPECT_EQ(data->SelectClosedPart(parts), -1);
}

// The seam check: up to 10 slice arcs of jump pass; beyond, only steep ends that continue the
// jump's direction pass. A rejected seam gives no line and logs the big gap.
TEST(TeskLineParts, SeamCheck)
{
    auto data = Columns();
    const float arc = data->SliceArc(4);
    struct Case {
        const char* name;
        float jump;        // the step of u halfway along the part, in arcs
        float startSlope;  // u(P0) - u(P2), in arcs
        float endSlope;    // u(P[n-1]) - u(P[n-3]), in arcs
        bool accepted;
    } cases[] = {{"9 arcs, flat ends", 9, 0, 0, true},
                 {"11 arcs, flat ends", 11, 0, 0, false},
                 // Seam jumps of 11 arcs whose ends slope by 2 arcs over two slices.
                 {"down, steep ends", 15, 2, -2, true},
                 {"down, ends the wrong way", 7, -2, 2, false},
                 {"up, steep ends", -15, -2, 2, true}};
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<CTesk_Point>> owned;
        PrepLinePart part;
        for (int k = 0; k < kN; ++k) {
            float u = -2;
            if (k == 0)
                u += c.startSlope * arc;
            if (k >= kN / 2)
                u += c.jump * arc;
            if (k == kN - 1)
                u += c.endSlope * arc;
            owned.push_back(std::make_unique<CTesk_Point>(u, 4.0f, 0.0f));
            part.points.push_back(owned.back().get());
            part.indices.push_back(0);
        }
        EXPECT_EQ(data->CheckSeam(part, 10), c.accepted) << c.name;
    }
    // Through the whole step: a closed part with an 11-arc jump and flat ends is refused.
    // Heights -1 and -2.4: 11.1 arcs apart.
    std::vector<PrepLinePart*> parts = {MakePart(*data, 0, kN, [](int k) { return k < kN / 2 ? 40 : 12; })};
    CMonitorLogCapture log;
    EXPECT_EQ(data->ConnectAndSelect(parts, 5, 6, 1.5f, 2), nullptr);
    EXPECT_TRUE(log.Has("\n*** Big Gap in PL\n\n"));
    DeleteParts(parts);
}

// A tracker without candidates logs its statistics in order and gives up with -1, touching no
// line index.
TEST(TeskLineParts, TrackerWithoutPartsGivesUp)
{
    auto data = Columns();
    CTesk_PointCloud line(true);
    CMonitorLogCapture log;
    EXPECT_EQ(data->Tracker1(line), -1);
    const std::string& t = log.Text();
    const size_t head = t.find("***Tracker1 statistics\n"), found = t.find("Found 0 single prepline parts\n"),
                 before = t.find("Parts before connecting:\n"), none = t.find("\n*** No closed PL\n\n");
    ASSERT_NE(head, std::string::npos);
    EXPECT_LT(head, found);
    EXPECT_LT(found, before);
    ASSERT_NE(none, std::string::npos);
    EXPECT_LT(before, none);
    EXPECT_EQ(line.GetNumPoints(), 0);
    EXPECT_EQ(data->Slice(0).m_nLineIndex, -1);
}

// Tracker 3's fallback: a longest part of n / 2 + 1 points is closed across the missing slices
// (a height tolerance of a whole turn), one of n / 2 points gives no line.
TEST(TeskLineParts, TrackerThreeFallback)
{
    constexpr int n = 20;
    for (int length : {n / 2 + 1, n / 2}) {
        CTesk_SliceData data;
        SliceCylinder(data, n);
        for (int k = 0; k < n; ++k)
            SetProfile(data, k, Column(), k < length ? std::vector<int>{20} : std::vector<int>{});
        CTesk_PointCloud line(true);
        const int result = data.Tracker3(line);
        if (length > n / 2) {
            EXPECT_EQ(result, length);
            EXPECT_EQ(line.GetNumPoints(), n);
            for (int k = 0; k < n; ++k)
                EXPECT_EQ(data.Slice(k).m_nLineIndex, 20) << k;
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(line.GetNumPoints(), 0);
        }
    }
}

} // namespace
