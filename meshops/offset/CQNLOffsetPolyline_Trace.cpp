// Polyline offset: marching-squares cells, contour tracing and height assignment.
#include "meshops/offset/CQNLOffsetPolyline.h"

#include <cmath>
#include <utility>

#include "core/services/CQNLMonitor.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"

namespace {

// Corner offsets (col, row) of c0 .. c3 and the corners an edge runs between: edge 0 bottom
// (c0-c1), 1 right (c1-c2), 2 top (c3-c2), 3 left (c0-c3), each from its first-named corner.
constexpr int kCorner[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
// Two cells sharing an edge name its nodes in the same order: the right edge runs c1 to c2, and
// the right neighbour's left edge c0 to c3, which are the same two nodes. EdgeCrossing therefore
// gives identical points from either side.
constexpr int kEdgeCorners[4][2] = {{0, 1}, {1, 2}, {3, 2}, {0, 3}};
// Leaving through edge e enters the neighbour (dcol, drow) through its edge kOpposite[e].
constexpr int kStep[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
constexpr int kOpposite[4] = {2, 3, 0, 1};

// The one-segment cases by corner sign pattern (bit k: corner k positive): its two edges.
constexpr int kSegmentEdges[16][2] = {
    {-1, -1}, {0, 3}, {0, 1}, {1, 3}, {1, 2}, {-1, -1}, {0, 2}, {2, 3},
    {2, 3},   {0, 2}, {-1, -1}, {1, 2}, {1, 3}, {0, 1}, {0, 3}, {-1, -1},
};

} // namespace

// Writes x, y and the interpolated height of the zero crossing on one cell edge. The ends must
// differ in sign, one positive and one not; equal values would make the divisor of t zero.
void CQNLOffsetPolyline::EdgeCrossing(int col, int row, int edge, float* out) const
{
    const int* c0 = kCorner[kEdgeCorners[edge][0]];
    const int* c1 = kCorner[kEdgeCorners[edge][1]];
    const size_t a = m_Grid.Index(col + c0[0], row + c0[1]);
    const size_t b = m_Grid.Index(col + c1[0], row + c1[1]);
    const float va = m_Grid.m_Values[a], vb = m_Grid.m_Values[b];
    // With va = -1 and vb = 3, t is 1/4, a quarter of the way from a to b. An end value of exactly
    // 0 puts the crossing on that node.
    const float t = std::fabs(va) / std::fabs(va - vb);
    const float cell = m_Grid.m_fCell;
    const float xa = m_Grid.m_fOriginX + static_cast<float>(col + c0[0]) * cell;
    const float ya = m_Grid.m_fOriginY + static_cast<float>(row + c0[1]) * cell;
    const float xb = m_Grid.m_fOriginX + static_cast<float>(col + c1[0]) * cell;
    const float yb = m_Grid.m_fOriginY + static_cast<float>(row + c1[1]) * cell;
    out[0] = xa + t * (xb - xa);
    out[1] = ya + t * (yb - ya);
    out[2] = m_Grid.m_Heights[a] + t * (m_Grid.m_Heights[b] - m_Grid.m_Heights[a]);
}

// Returns the number of contour segments in the cell, or -1 if a corner has no value. Segment i
// fills edges[2i] and edges[2i + 1], with the matching crossings at ends[6i] and ends[6i + 3];
// slots of segments not found stay unset.
int CQNLOffsetPolyline::CellSegments(int col, int row, int edges[4], float ends[12])
{
    int pattern = 0;
    for (int k = 0; k < 4; ++k) {
        if (NodeValue(col + kCorner[k][0], row + kCorner[k][1]) != COffsetGrid::kValued)
            return -1;
        // Zero counts as not positive, here as in FindSeed, so a node exactly on the contour still
        // belongs to one side. Only c0 positive gives pattern 1 and so the edges 0 and 3.
        if (m_Grid.m_Values[m_Grid.Index(col + kCorner[k][0], row + kCorner[k][1])] > 0.0f)
            pattern |= 1 << k;
    }
    auto segment = [&](int i, int e1, int e2) {
        edges[2 * i] = e1;
        edges[2 * i + 1] = e2;
        EdgeCrossing(col, row, e1, ends + 6 * i);
        EdgeCrossing(col, row, e2, ends + 6 * i + 3);
    };
    if (pattern == 0 || pattern == 15)
        return 0;
    if (pattern != 5 && pattern != 10) {
        segment(0, kSegmentEdges[pattern][0], kSegmentEdges[pattern][1]);
        return 1;
    }
    // Saddle: of the two ways to pair the four crossings, the chords that cut off one corner
    // each, the one whose chord midpoints lie closer to the offset wins.
    float crossing[4][3];
    for (int e = 0; e < 4; ++e)
        EdgeCrossing(col, row, e, crossing[e]);
    // Chords 0 and 2 together use all four crossings, and so do chords 1 and 3. Choosing a pairing
    // therefore means choosing the even or the odd chords.
    constexpr int kChord[4][2] = {{0, 3}, {0, 1}, {1, 2}, {2, 3}}; // cutting off c0, c1, c2, c3
    float closeness[4];
    for (int c = 0; c < 4; ++c) {
        const float* p = crossing[kChord[c][0]];
        const float* q = crossing[kChord[c][1]];
        float d = 0.0f, height = 0.0f;
        // A real closeness is an absolute value, so -1 can stand for a failed distance query.
        closeness[c] = SignedDistance(0.5f * (p[0] + q[0]), 0.5f * (p[1] + q[1]), d, height) < 0
                           ? -1.0f
                           : std::fabs(d - m_fOffset);
    }
    const bool evenChords = closeness[1] < 0.0f || closeness[3] < 0.0f ||
                            (closeness[0] > 0.0f && closeness[2] > 0.0f &&
                             std::fmin(closeness[0], closeness[2]) < std::fmin(closeness[1], closeness[3]));
    if (evenChords) {
        segment(0, 0, 3);
        segment(1, 1, 2);
    } else {
        segment(0, 0, 1);
        segment(1, 2, 3);
    }
    return 2;
}

// Finds a cell to start the trace in and the edge to enter it by. Only cells with one or three
// positive corners qualify: they hold exactly one segment, which TraceContour relies on to
// recognise the closed loop.
bool CQNLOffsetPolyline::FindSeed(int& seedCol, int& seedRow, int& entry)
{
    for (int col = 0; col + 1 < m_Grid.m_nX; ++col)
        for (int row = 0; row + 1 < m_Grid.m_nY; ++row) {
            if (m_Grid.m_States[m_Grid.Index(col, row)] != COffsetGrid::kNotEvaluated)
                continue;
            float v[4];
            int positive = 0;
            bool valued = true;
            for (int k = 0; k < 4 && valued; ++k) {
                const int c = col + kCorner[k][0], r = row + kCorner[k][1];
                valued = NodeValue(c, r) == COffsetGrid::kValued;
                v[k] = m_Grid.m_Values[m_Grid.Index(c, r)];
                positive += v[k] > 0.0f;
            }
            if (!valued || (positive != 1 && positive != 3))
                continue;
            seedCol = col;
            seedRow = row;
            // Takes the lowest-numbered edge with a sign change. If only c2 is positive, edges 1
            // and 2 are crossed, entry becomes 1 and the trace leaves through 2.
            if ((v[0] > 0.0f) != (v[1] > 0.0f))
                entry = 0;
            else if ((v[1] > 0.0f) != (v[2] > 0.0f))
                entry = 1;
            else if ((v[2] > 0.0f) != (v[3] > 0.0f))
                entry = 2;
            else
                entry = 3;
            return true;
        }
    return false;
}

// Follows the contour from cell to cell until it returns to the seed, then orients it, resamples
// it and sets its heights. On failure it returns -1 with out empty.
int CQNLOffsetPolyline::TraceContour(const CObjPtCloud* source, bool ccw, float spacing, unsigned char heightFlag,
                                     CObjPtCloud* out)
{
    out->Clear();
    int timer = m_pMonitor->StartTimer();
    int seedCol = 0, seedRow = 0, entry = 0;
    const bool seeded = FindSeed(seedCol, seedRow, entry);
    m_pMonitor->LogElapsed(timer, "Seed");
    if (!seeded)
        return -1;
    {
        const auto value = [&](int k) {
            return m_Grid.m_Values[m_Grid.Index(seedCol + kCorner[k][0], seedRow + kCorner[k][1])];
        };
        m_pMonitor->LogFormat("Seed: gx = %d, gy = %d, e1 = %d, d1 = %.3f, d2 = %.3f, d3 = %.3f, d4 = %.3f\n", seedCol,
                              seedRow, entry, value(0), value(1), value(2), value(3));
    }

    timer = m_pMonitor->StartTimer();
    // This is twice the number of cells, because a saddle can be passed twice: 101 by 51 nodes
    // give 100 * 100 = 10000 steps for 5000 cells. The long long factor keeps the product out of
    // int range limits.
    const long long maxSteps = (2LL * m_Grid.m_nY - 2) * (m_Grid.m_nX - 1);
    int col = seedCol, row = seedRow;
    bool closed = false;
    for (long long step = 0; step < maxSteps; ++step) {
        int edges[4];
        float ends[12];
        const int count = CellSegments(col, row, edges, ends);
        int taken = -1;
        for (int i = 0; i < count && taken < 0; ++i)
            if (edges[2 * i] == entry || edges[2 * i + 1] == entry)
                taken = i;
        if (taken < 0) {
            m_pMonitor->LogFormat("i = %d, numLines = %d\n", static_cast<int>(step), count);
            break;
        }
        // The segment may be stored in either direction, so the end away from the entry edge is
        // the one to leave by. For segment 1 with far = 1 its point starts at ends[9].
        const int far = edges[2 * taken] == entry ? 1 : 0;
        const int exit = edges[2 * taken + far];
        const float* end = ends + 6 * taken + 3 * far;
        CQNLPt p;
        p.x = end[0];
        p.y = end[1];
        p.z = end[2];
        out->AddPoint(p);
        col += kStep[exit][0];
        row += kStep[exit][1];
        entry = kOpposite[exit];
        // A contour that runs off the grid stays open, and open contours are rejected below.
        if (col < 0 || row < 0 || col + 1 >= m_Grid.m_nX || row + 1 >= m_Grid.m_nY)
            break;
        // The seed holds a single segment, so coming back to it closes the loop. Each step stores
        // only its exit crossing; the last one stored is the crossing at the seed's entry edge, so
        // no point is doubled.
        if (col == seedCol && row == seedRow) {
            closed = true;
            break;
        }
    }
    m_pMonitor->LogElapsed(timer, "Processing");
    if (!closed) {
        out->Clear();
        return -1;
    }

    CQNLPtCloudFunc cloudFunc;
    if (cloudFunc.IsCounterClockwiseXY(out) != ccw)
        out->ReverseOrder();
    auto resample = [&](float s) {
        // The copy is needed because out is both the input and the cleared output.
        const CObjPtCloud traced(*out);
        out->Clear();
        cloudFunc.ResampleBySpacing(&traced, out, s, -1);
    };
    if (spacing > 0.0f)
        resample(spacing);
    // With heightFlag 1 the heights interpolated from the grid nodes remain. Otherwise
    // AssignHeights replaces them, and the second resampling at three times the spacing follows.
    if (heightFlag != 1) {
        if (AssignHeights(source, out) != 0) {
            out->Clear();
            return -1;
        }
        if (spacing > 0.0f)
            resample(3.0f * spacing);
    }
    out->CalcBoundingBox();
    return 0;
}

// Gives each contour point the mean height of the polygon points between the segments nearest to
// its two neighbours. The first loop must finish before the averaging starts, since that reads the
// state of the previous and the next point.
int CQNLOffsetPolyline::AssignHeights(const CObjPtCloud* source, CObjPtCloud* contour)
{
    // The segment indices name points of the working polygon, so source must be that polygon
    // (Offset2D passes it): the input's own order differs for clockwise input or dropped
    // duplicates, while the working points carry the input's heights.
    std::vector<CQNLPt>& C = contour->m_Points;
    for (CQNLPt& p : C) {
        float d = 0.0f, height = 0.0f;
        p.state = SignedDistance(p.x, p.y, d, height);
        if (p.state < 0)
            return -1;
        p.z = height;
    }
    const std::vector<CQNLPt>& W = source->m_Points;
    const int m = static_cast<int>(W.size());
    const int n = static_cast<int>(C.size());
    if (m == 0)
        return -1;
    std::vector<float> heights(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        int d = C[static_cast<size_t>((k + n - 1) % n)].state;
        int e = C[static_cast<size_t>((k + 1) % n)].state;
        // The range runs the short way round the polygon.
        if (e > d && e - d > m / 2) {
            // With m = 10, d = 1 and e = 9 the range becomes 9 to 11, which the modulo below reads
            // as points 9, 0 and 1.
            const int low = e;
            e = d + m;
            d = low;
        } else if (d > e) {
            // With m = 10, d = 9 and e = 1 also give 9 to 11, while d = 4 and e = 2 are swapped to
            // 2 to 4. A difference d - e of exactly m / 2 matches neither test and leaves the
            // range empty.
            if (d - e > m / 2)
                e += m;
            if (d > e && d - e < m / 2)
                std::swap(d, e);
        }
        // An empty range keeps the height of the nearest polygon point.
        if (e - d + 1 < 1) {
            heights[static_cast<size_t>(k)] = C[static_cast<size_t>(k)].z;
            continue;
        }
        double sum = 0.0;
        for (int i = d; i <= e; ++i)
            sum += W[static_cast<size_t>(i % m)].z;
        heights[static_cast<size_t>(k)] = static_cast<float>(sum / (e - d + 1));
    }
    for (int k = 0; k < n; ++k)
        C[static_cast<size_t>(k)].z = heights[static_cast<size_t>(k)];
    return 0;
}
