#pragma once
// Colour-pencil markings painted onto a real scan for the tests of the marking detection: the
// scan is laid flat (teeth up, +z), every vertex gets a stone grey far from all marking colours,
// and a marking colours the vertices within a width of a polyline that lies on the surface.
// Curves are given in x-y and dropped onto the surface from above.
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "casting/autoconstruct/CCastAutoConstructSettings.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tests/casting/CastingMeshes.h"
#include "tests/support/BaseDownScan.h"
#include "tests/support/ScanElements.h"

constexpr int kStoneGrey = 0x787878;

// A colour reference (red in the low byte) as a vertex colour 0x00RRGGBB.
inline int VertexColourOf(int reference)
{
    return ((reference & 255) << 16) | (reference & 0xFF00) | ((reference >> 16) & 255);
}

// Lays the scan flat and paints it grey, with normals and search grid; false when it cannot be
// laid flat.
inline bool LayFlatAndGrey(CObjTriMesh& scan)
{
    if (!TurnBaseDown(scan))
        return false;
    for (CQNLPt& p : scan.m_Points)
        p.colour = kStoneGrey;
    scan.m_bVertexColors = true;
    scan.CalcNormals();
    scan.CalcBoundingBox();
    scan.UpdateMeshGrid(3 * scan.GetAverageEdgeLength());
    return true;
}

// Reads the scan, lays it flat and paints it grey; false when the shared scans are absent.
inline bool LoadGreyScan(const std::string& file, CObjTriMesh& scan)
{
    return ReadDentalScan(file, scan) && LayFlatAndGrey(scan);
}

// The x-y points dropped onto the scan's top surface (points that miss it are left out).
inline CObjPtCloud DropOntoScan(CObjTriMesh& scan, const std::vector<std::pair<float, float>>& xy)
{
    float x0, x1, y0, y1, z0, z1;
    scan.GetBoundingBox(x0, x1, y0, y1, z0, z1);
    CObjPtCloud curve;
    const float down[3] = {0, 0, -1};
    for (const auto& [x, y] : xy) {
        const float from[3] = {x, y, z1 + 5};
        int triangle = -1;
        float hit[3];
        if (scan.ProjectPoint(from, down, triangle, hit) < 0 || triangle < 0)
            continue;
        CQNLPt p;
        p.x = hit[0];
        p.y = hit[1];
        p.z = hit[2];
        curve.AddPoint(p);
    }
    curve.CalcBoundingBox();
    return curve;
}

// A circle of the radius about (cx, cy), counter-clockwise seen from +z unless clockwise.
inline CObjPtCloud CircleOnScan(CObjTriMesh& scan, float cx, float cy, float radius, bool clockwise = false)
{
    std::vector<std::pair<float, float>> xy;
    const int n = static_cast<int>(2 * std::numbers::pi * radius / 0.25f);
    for (int k = 0; k < n; ++k) {
        const double a = (clockwise ? -2 : 2) * std::numbers::pi * k / n;
        xy.emplace_back(cx + radius * static_cast<float>(std::cos(a)), cy + radius * static_cast<float>(std::sin(a)));
    }
    return DropOntoScan(scan, xy);
}

// The straight x-y line from a to b every 0.25 mm, dropped onto the scan.
inline CObjPtCloud LineOnScan(CObjTriMesh& scan, float ax, float ay, float bx, float by)
{
    std::vector<std::pair<float, float>> xy;
    const float length = std::hypot(bx - ax, by - ay);
    const int n = std::max(1, static_cast<int>(length / 0.25f));
    for (int k = 0; k <= n; ++k)
        xy.emplace_back(ax + (bx - ax) * k / n, ay + (by - ay) * k / n);
    return DropOntoScan(scan, xy);
}

// Paints the vertices within the half width of the curve's segments (closed: the last joins the
// first) in the colour reference.
inline void PaintMarking(CObjTriMesh& scan, const CObjPtCloud& curve, int reference, bool closed,
                         float halfWidth = 1.0f)
{
    const std::vector<CQNLPt>& c = curve.m_Points;
    const size_t segments = closed ? c.size() : c.size() - 1;
    const int colour = VertexColourOf(reference);
    for (CQNLPt& p : scan.m_Points)
        for (size_t k = 0; k < segments; ++k)
            if (DistanceToSegment(p, &c[k].x, &c[(k + 1) % c.size()].x) <= halfWidth) {
                p.colour = colour;
                break;
            }
}

// The largest distance from a point of the traced curve to the painted curve's polyline.
inline float FarthestFrom(const CObjPtCloud& traced, const CObjPtCloud& painted, bool closed)
{
    const std::vector<CQNLPt>& c = painted.m_Points;
    const size_t segments = closed ? c.size() : c.size() - 1;
    float worst = 0;
    for (const CQNLPt& p : traced.m_Points) {
        float best = 1e30f;
        for (size_t k = 0; k < segments; ++k)
            best = std::min(best, DistanceToSegment(p, &c[k].x, &c[(k + 1) % c.size()].x));
        worst = std::max(worst, best);
    }
    return worst;
}

// The scan's centre in x-y, and the x-y place at the fractions of its box.
inline std::pair<float, float> BoxPlace(CObjTriMesh& scan, float fx, float fy)
{
    float x0, x1, y0, y1, z0, z1;
    scan.GetBoundingBox(x0, x1, y0, y1, z0, z1);
    return {x0 + fx * (x1 - x0), y0 + fy * (y1 - y0)};
}

// 10 mm lines laid on rows of the scan, as a technician might draw them anywhere: centred at
// tenths of its box across (0.15 .. 0.85) on each row (a fraction of its depth), along x and
// along y; those that run off the scan are left out. Each with its name for a trace.
inline std::vector<std::pair<std::string, CObjPtCloud>> RowLines(CObjTriMesh& scan, const std::vector<float>& rows)
{
    std::vector<std::pair<std::string, CObjPtCloud>> lines;
    for (size_t r = 0; r < rows.size(); ++r)
        for (int i = 0; i < 8; ++i)
            for (const bool alongX : {true, false}) {
                const auto [x, y] = BoxPlace(scan, 0.15f + 0.1f * static_cast<float>(i), rows[r]);
                CObjPtCloud line = alongX ? LineOnScan(scan, x - 5, y, x + 5, y) : LineOnScan(scan, x, y - 5, x, y + 5);
                if (line.GetNumPoints() >= 30)
                    lines.emplace_back((rows.size() > 1 ? "row " + std::to_string(r) + " " : "") + "line " +
                                           std::to_string(i) + (alongX ? " along x" : " along y"),
                                       std::move(line));
            }
    return lines;
}

// The lines of the front row (0.15 deep).
inline std::vector<std::pair<std::string, CObjPtCloud>> FrontRowLines(CObjTriMesh& scan)
{
    return RowLines(scan, {0.15f});
}

// The framework the automated-construction tests paint on the upper jaw: two retention-area
// borders on the palate's slopes, a base border over the palate and three clasp lines on the
// teeth. Returns the first retention-area border and the first clasp line.
struct PaintedFramework {
    CObjPtCloud firstArea, firstClasp;
};
inline PaintedFramework PaintUpperFramework(CObjTriMesh& m)
{
    const CCastAutoConstructSettings s;
    PaintedFramework painted;
    const auto [lx, ly] = BoxPlace(m, 0.38f, 0.45f);
    const auto [rx, ry] = BoxPlace(m, 0.62f, 0.45f);
    painted.firstArea = CircleOnScan(m, lx, ly, 4.0f);
    PaintMarking(m, painted.firstArea, s.retentionArea.colour, true);
    PaintMarking(m, CircleOnScan(m, rx, ry, 4.0f), s.retentionArea.colour, true);
    const auto [bx, by] = BoxPlace(m, 0.5f, 0.66f);
    PaintMarking(m, CircleOnScan(m, bx, by, 6.0f), s.base.colour, true);
    const auto [ax, ay] = BoxPlace(m, 0.11f, 0.35f);
    painted.firstClasp = LineOnScan(m, ax, ay, ax, ay + 12);
    PaintMarking(m, painted.firstClasp, s.clasp.colour, false);
    const auto [cx, cy] = BoxPlace(m, 0.87f, 0.35f);
    PaintMarking(m, LineOnScan(m, cx, cy, cx, cy + 12), s.clasp.colour, false);
    const auto [fx, fy] = BoxPlace(m, 0.5f, 0.88f);
    PaintMarking(m, LineOnScan(m, fx - 6, fy, fx + 6, fy), s.clasp.colour, false);
    return painted;
}
