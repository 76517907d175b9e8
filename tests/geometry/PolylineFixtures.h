#pragma once
// Polylines built in code for the toolbox and smoother tests: squares, regular polygons on a
// circle, seeded random polylines, and a monitor whose log a test can read back.

#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <random>
#include <sstream>
#include <string>

#include "core/services/CQNLMonitor.h"
#include "objects/CObjPtCloud.h"
#include "tests/support/TestSupport.h"

namespace fixtures {

constexpr double kPi = 3.14159265358979323846;

inline CQNLPt Pt(float x, float y, float z = 0.0f)
{
    CQNLPt p;
    p.x = x;
    p.y = y;
    p.z = z;
    return p;
}

struct P3 {
    float x, y, z;
};

inline void SetPoints(CObjPtCloud& pl, std::initializer_list<P3> pts)
{
    pl.Clear();
    for (const P3& p : pts)
        pl.AddPoint(Pt(p.x, p.y, p.z));
    pl.CalcBoundingBox();
}

// Axis-parallel square of the given side, corners (0,0), (s,0), (s,s), (0,s) counter-clockwise
// (clockwise when ccw is false), at height z.
inline void Square(CObjPtCloud& pl, float side = 1.0f, bool ccw = true, float z = 0.0f)
{
    if (ccw)
        SetPoints(pl, {{0, 0, z}, {side, 0, z}, {side, side, z}, {0, side, z}});
    else
        SetPoints(pl, {{0, 0, z}, {0, side, z}, {side, side, z}, {side, 0, z}});
}

// n points on the circle of radius r around (cx, cy) in z = 0, counter-clockwise from angle 0;
// normals point outwards.
inline void Circle(CObjPtCloud& pl, int n, float r, float cx = 0.0f, float cy = 0.0f)
{
    pl.Clear();
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * kPi * i / n;
        CQNLPt p = Pt(cx + r * static_cast<float>(std::cos(a)), cy + r * static_cast<float>(std::sin(a)));
        p.nx = static_cast<float>(std::cos(a));
        p.ny = static_cast<float>(std::sin(a));
        pl.AddPoint(p);
    }
    pl.CalcBoundingBox();
}

// A seeded random walk of n points in 3-D with steps of 0.1 .. 2 in every direction; colours
// and states are set so tests can see whether they survive.
inline void RandomPolyline(CObjPtCloud& pl, int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> step(-2.0f, 2.0f);
    pl.Clear();
    float x = 0, y = 0, z = 0;
    for (int i = 0; i < n; ++i) {
        CQNLPt p = Pt(x, y, z);
        p.colour = static_cast<int>(rng() & 0xFFFFFF);
        p.state = i % 7 - 1;
        pl.AddPoint(p);
        x += step(rng);
        y += step(rng);
        z += step(rng);
    }
    pl.CalcBoundingBox();
}

inline double Dist(const CQNLPt& a, const CQNLPt& b)
{
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Shoelace area of the x-y polygon (signed, positive counter-clockwise), in double.
inline double ShoelaceArea(const CObjPtCloud& pl)
{
    const size_t n = pl.m_Points.size();
    double a = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const CQNLPt& p = pl.m_Points[i];
        const CQNLPt& q = pl.m_Points[(i + 1) % n];
        a += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
    }
    return 0.5 * a;
}

// A monitor that writes into its own scratch folder; Text() flushes and reads the log back.
class CLogCapture {
public:
    explicit CLogCapture(const std::string& name) : m_Dir(TestTempDir(name)), m_Monitor({m_Dir}) {}
    CQNLMonitor* Monitor() { return &m_Monitor; }
    std::string Text()
    {
        m_Monitor.FlushLog();
        std::ifstream in(m_Dir / "Logfile.txt", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    std::filesystem::path m_Dir;
    CQNLMonitor m_Monitor;
};

} // namespace fixtures
