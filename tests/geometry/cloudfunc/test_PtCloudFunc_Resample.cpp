#include <gtest/gtest.h>

#include <cmath>

#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "tests/geometry/PolylineFixtures.h"

using namespace fixtures;

namespace {

// Arc length along the closed polyline from point 0 to the point p lying on it (the first
// segment within 1e-4 of p).
double ArcPosition(const CObjPtCloud& pl, const CQNLPt& p)
{
    const int n = pl.GetNumPoints();
    double acc = 0;
    for (int i = 0; i < n; ++i) {
        const CQNLPt& A = pl.m_Points[i];
        const CQNLPt& B = pl.m_Points[(i + 1) % n];
        const double len = Dist(A, B);
        const double d = Dist(A, p) + Dist(p, B) - len;
        if (d < 1e-4)
            return acc + Dist(A, p);
        acc += len;
    }
    return -1;
}

void ExpectAt(const CQNLPt& p, float x, float y, float z = 0.0f)
{
    EXPECT_NEAR(p.x, x, 1e-5);
    EXPECT_NEAR(p.y, y, 1e-5);
    EXPECT_NEAR(p.z, z, 1e-5);
}

} // namespace

TEST(PtCloudFuncResample, ClosedByCountAndBySpacingOnSquare)
{
    CQNLPtCloudFunc f;
    CObjPtCloud sq, out;
    Square(sq, 1.0f);
    f.ResampleByCount(&sq, &out, 4);
    ASSERT_EQ(out.GetNumPoints(), 4);
    for (int i = 0; i < 4; ++i)
        ExpectAt(out.m_Points[i], sq.m_Points[i].x, sq.m_Points[i].y);

    out.Clear();
    f.ResampleBySpacing(&sq, &out, 0.3f, 4);
    ASSERT_EQ(out.GetNumPoints(), 14);
    for (int i = 0; i < 14; ++i)
        EXPECT_NEAR(ArcPosition(sq, out.m_Points[i]), 0.3 * i, 1e-5);
    ExpectAt(out.m_Points[13], 0.0f, 0.1f); // the last point 0.1 before point 0

    // A spacing longer than the curve gives the minimum count, evenly spaced.
    out.Clear();
    f.ResampleBySpacing(&sq, &out, 10.0f, 8);
    ASSERT_EQ(out.GetNumPoints(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(ArcPosition(sq, out.m_Points[i]), 0.5 * i, 1e-5);
}

TEST(PtCloudFuncResample, EqualArcLengthOnCirclesAndRandomPolylines)
{
    CQNLPtCloudFunc f;
    for (int trial = 0; trial < 4; ++trial) {
        CObjPtCloud pl, out;
        if (trial < 2)
            Circle(pl, 37 + trial * 50, 4.0f);
        else
            RandomPolyline(pl, 30, trial);
        const double L = f.PolylineLength(&pl, 1);
        f.ResampleByCount(&pl, &out, 50);
        ASSERT_EQ(out.GetNumPoints(), 50);
        for (int i = 0; i < 50; ++i) {
            EXPECT_NEAR(ArcPosition(pl, out.m_Points[i]), L * i / 50, 1e-3 * L) << trial << " " << i;
            EXPECT_EQ(out.m_Points[i].colour, 0xC0C0C0);
            EXPECT_EQ(out.m_Points[i].state, 0);
        }
        if (trial < 2) { // interpolated circle normals are unit and point outwards
            const CQNLPt& p = out.m_Points[17];
            EXPECT_NEAR(p.nx * p.nx + p.ny * p.ny, 1.0, 1e-5);
            EXPECT_GT(p.nx * p.x + p.ny * p.y, 0.0f);
        }
    }
}

TEST(PtCloudFuncResample, TwoPointsAndDegenerateClosedInput)
{
    CQNLPtCloudFunc f;
    CObjPtCloud pl, out;
    // Two points: the steps are L / n along the segment (its closed length is L).
    SetPoints(pl, {{0, 0, 0}, {4, 0, 0}});
    f.ResampleByCount(&pl, &out, 4);
    ASSERT_EQ(out.GetNumPoints(), 4);
    for (int i = 0; i < 4; ++i)
        ExpectAt(out.m_Points[i], static_cast<float>(i), 0.0f);
    // All points in one place, a single point or nothing: no output and no division by zero.
    for (int n : {0, 1, 3}) {
        pl.Clear();
        for (int i = 0; i < n; ++i)
            pl.AddPoint(Pt(2, 2, 2));
        out.Clear();
        f.ResampleByCount(&pl, &out, 5);
        f.ResampleBySpacing(&pl, &out, 0.5f, 3);
        f.ResamplePolyline(&pl, &out, 5, 0.5f);
        EXPECT_EQ(out.GetNumPoints(), 0) << n;
    }
    // A zero count or a zero spacing leaves the output untouched.
    Square(pl, 1.0f);
    out.Clear();
    out.AddPoint(Pt(9, 9, 9));
    f.ResampleByCount(&pl, &out, 0);
    f.ResampleBySpacing(&pl, &out, 0.0f, 3);
    f.ResamplePolyline(&pl, &out, 0, 1.0f);
    EXPECT_EQ(out.GetNumPoints(), 1);
}

TEST(PtCloudFuncResample, OpenByCount)
{
    CQNLPtCloudFunc f;
    CObjPtCloud line, out;
    line.AddPoint(Pt(0, 0, 0));
    CQNLPt end = Pt(4, 0, 0);
    end.colour = 0x0000FF;
    end.state = 5;
    line.AddPoint(end);

    struct Case {
        int n, keepEnd;
        int expectedCount;
    };
    const Case cases[] = {{5, 1, 5}, {5, 0, 4}, {1, 1, 1}, {1, 0, 0}, {0, 1, 0}};
    for (const Case& c : cases) {
        out.Clear();
        f.ResampleOpenPolyline(&line, &out, c.n, c.keepEnd);
        ASSERT_EQ(out.GetNumPoints(), c.expectedCount) << c.n << "/" << c.keepEnd;
        for (int i = 0; i < c.expectedCount && c.n > 1; ++i)
            ExpectAt(out.m_Points[i], static_cast<float>(i), 0.0f);
    }
    out.Clear();
    f.ResampleOpenPolyline(&line, &out, 5, 1);
    EXPECT_EQ(out.m_Points[4].colour, 0x0000FF) << "the end point is copied whole";
    EXPECT_EQ(out.m_Points[4].state, 5);

    // A random polyline: n points at equal arc steps from start to end.
    CObjPtCloud pl;
    RandomPolyline(pl, 20, 3);
    const double L = f.PolylineLength(&pl, 0);
    out.Clear();
    f.ResampleOpenPolyline(&pl, &out, 31, 1);
    ASSERT_EQ(out.GetNumPoints(), 31);
    for (int i = 0; i < 30; ++i)
        EXPECT_NEAR(ArcPosition(pl, out.m_Points[i]), L * i / 30, 1e-3 * L);
    ExpectAt(out.m_Points[30], pl.m_Points[19].x, pl.m_Points[19].y, pl.m_Points[19].z);

    // Coincident points: n copies of the position, no division by zero.
    SetPoints(pl, {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}});
    out.Clear();
    f.ResampleOpenPolyline(&pl, &out, 4, 1);
    ASSERT_EQ(out.GetNumPoints(), 4);
    for (const CQNLPt& p : out.m_Points)
        ExpectAt(p, 1, 2, 3);
}

TEST(PtCloudFuncResample, ByStep)
{
    CQNLPtCloudFunc f;
    CObjPtCloud pl, out;
    SetPoints(pl, {{0, 0, 0}, {0.6f, 0, 0}, {1.2f, 0, 0}, {1.8f, 0, 0}});
    out.AddPoint(Pt(9, 9, 9)); // cleared
    f.ResampleByStep(&pl, &out, 1.0f);
    ASSERT_EQ(out.GetNumPoints(), 3);
    ExpectAt(out.m_Points[0], 0, 0);
    ExpectAt(out.m_Points[1], 1.0f, 0); // on the second segment, 0.2 before its end
    ExpectAt(out.m_Points[2], 1.8f, 0);

    // A zero-length last segment adds no copy of the end; zero-length segments never divide.
    SetPoints(pl, {{0, 0, 0}, {0, 0, 0}, {2.5f, 0, 0}, {2.5f, 0, 0}});
    f.ResampleByStep(&pl, &out, 1.0f);
    ASSERT_EQ(out.GetNumPoints(), 2);
    ExpectAt(out.m_Points[1], 1.0f, 0);

    // Zero or negative steps, and one point, copy the polyline.
    RandomPolyline(pl, 6, 1);
    for (float step : {0.0f, -1.0f}) {
        f.ResampleByStep(&pl, &out, step);
        ASSERT_EQ(out.GetNumPoints(), 6);
        EXPECT_EQ(out.m_Points[3].colour, pl.m_Points[3].colour);
    }
    // In place the source is read from a copy.
    CObjPtCloud circle;
    Circle(circle, 100, 10.0f);
    f.ResampleByStep(&circle, &circle, 3.0f);
    EXPECT_GT(circle.GetNumPoints(), 15);
    EXPECT_LT(circle.GetNumPoints(), 25);
    // Consecutive placed points are at least one step apart along the curve (the chord of an
    // arc of 3 on this circle is 20 sin(0.15) = 2.9888); only the copied end point may come
    // closer.
    for (int i = 1; i + 1 < circle.GetNumPoints(); ++i)
        EXPECT_GE(Dist(circle.m_Points[i - 1], circle.m_Points[i]), 2.988);
}

TEST(PtCloudFuncResample, Densify)
{
    CQNLPtCloudFunc f;
    CObjPtCloud pl, out;
    SetPoints(pl, {{0, 0, 0}, {2.5f, 0, 0}, {2.5f, 1, 0}, {2.5f, 1, 0}});
    pl.m_Points[0].nx = 1.0f;
    pl.m_Points[0].colour = 0xFF;
    pl.m_Points[0].state = 3;
    f.Densify(&pl, &out, 1.0f);
    const float xs[] = {0, 1, 2, 2.5f, 2.5f, 2.5f};
    const float ys[] = {0, 0, 0, 0, 1, 1};
    ASSERT_EQ(out.GetNumPoints(), 6);
    for (int i = 0; i < 6; ++i) {
        ExpectAt(out.m_Points[i], xs[i], ys[i]);
        EXPECT_EQ(out.m_Points[i].nx, 0.0f);
        EXPECT_EQ(out.m_Points[i].colour, 0xC0C0C0);
        EXPECT_EQ(out.m_Points[i].state, 0);
    }
    // Every output segment of a random polyline is at most the step long, and the original
    // points all remain.
    RandomPolyline(pl, 15, 9);
    f.Densify(&pl, &out, 0.3f);
    int found = 0;
    for (int i = 0; i < out.GetNumPoints(); ++i) {
        if (i > 0)
            EXPECT_LE(Dist(out.m_Points[i - 1], out.m_Points[i]), 0.3 + 1e-5);
        if (found < 15 && Dist(out.m_Points[i], pl.m_Points[found]) < 1e-6)
            ++found;
    }
    EXPECT_EQ(found, 15);
    SetPoints(pl, {{1, 1, 1}});
    f.Densify(&pl, &out, 1.0f);
    EXPECT_EQ(out.GetNumPoints(), 1);
}

TEST(PtCloudFuncResample, ThinSequence)
{
    CQNLPtCloudFunc f;
    CObjPtCloud pl, out;
    SetPoints(pl, {{0, 0, 0}, {0.6f, 0, 0}, {1.2f, 0, 0}, {1.8f, 0, 0}});
    pl.m_Points[3].state = 1;
    f.ThinSequence(&pl, &out, 1.0f, 1);
    ASSERT_EQ(out.GetNumPoints(), 2);
    ExpectAt(out.m_Points[0], 0.3f, 0);
    ExpectAt(out.m_Points[1], 1.5f, 0);
    EXPECT_EQ(out.m_Points[0].state, -1);
    EXPECT_EQ(out.m_Points[1].state, 1);
    out.Clear();
    f.ThinSequence(&pl, &out, 1.0f, 0);
    ASSERT_EQ(out.GetNumPoints(), 2);
    ExpectAt(out.m_Points[1], 1.2f, 0);
    // A limit of 0 keeps every point; nothing in, nothing out.
    out.Clear();
    f.ThinSequence(&pl, &out, 0.0f, 1);
    EXPECT_EQ(out.GetNumPoints(), 4);
    pl.Clear();
    out.Clear();
    f.ThinSequence(&pl, &out, 1.0f, 1);
    EXPECT_EQ(out.GetNumPoints(), 0);
}
