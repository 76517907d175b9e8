#pragma once
// The causes a swept bar may be refused for that lie in the scan, not in the program: the
// scan's surface crosses itself under the line (a fold of the scan), or an edge there is one of
// three triangles. A test that sweeps bars over real scans takes a refusal only when it names
// one of them and the scan really holds it under the line; any other refusal is a fault of the
// sweep or the subtraction.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

// The scan's triangles with every corner within the margin of the line's box.
inline CObjTriMesh ScanNear(const CObjTriMesh& scan, const CObjPtCloud& line, float margin)
{
    float b[6] = {1e30f, -1e30f, 1e30f, -1e30f, 1e30f, -1e30f};
    for (const CQNLPt& p : line.m_Points) {
        const float c[3] = {p.x, p.y, p.z};
        for (int k = 0; k < 3; ++k)
            b[2 * k] = std::min(b[2 * k], c[k] - margin), b[2 * k + 1] = std::max(b[2 * k + 1], c[k] + margin);
    }
    auto inside = [&](const CQNLPt& p) {
        return p.x >= b[0] && p.x <= b[1] && p.y >= b[2] && p.y <= b[3] && p.z >= b[4] && p.z <= b[5];
    };
    CObjTriMesh near;
    std::vector<int> index(scan.m_Points.size(), -1);
    for (const CQNLMeshTri& t : scan.m_Triangles) {
        if (!std::all_of(std::begin(t.v), std::end(t.v), [&](int v) { return inside(scan.m_Points[static_cast<size_t>(v)]); }))
            continue;
        CQNLMeshTri copy = t;
        for (int& v : copy.v) {
            int& mapped = index[static_cast<size_t>(v)];
            if (mapped < 0) {
                mapped = near.GetNumPoints();
                near.AddPoint(scan.m_Points[static_cast<size_t>(v)]);
            }
            v = mapped;
        }
        near.AddTriangle(copy);
    }
    near.CalcNormals();
    near.CalcBoundingBox();
    return near;
}

// The scan's surface within 3 mm of the line crosses itself (a fold of the scan).
inline bool ScanCrossesItselfUnder(const CObjTriMesh& scan, const CObjPtCloud& line)
{
    CObjTriMesh near = ScanNear(scan, line, 3.0f);
    CObjPtCloud crossings;
    return CQNLMeshFunc().FindSelfIntersections(&near, &crossings) > 0;
}

// An edge of the scan within 3 mm of the line is one of three triangles or more.
inline bool ScanHasEdgeOfThreeTrianglesUnder(const CObjTriMesh& scan, const CObjPtCloud& line)
{
    std::map<std::pair<int, int>, int> uses;
    for (const CQNLMeshTri& t : ScanNear(scan, line, 3.0f).m_Triangles)
        for (int k = 0; k < 3; ++k)
            if (++uses[std::minmax(t.v[k], t.v[(k + 1) % 3])] == 3)
                return true;
    return false;
}

// A refusal (why) of the bar along the line on the scan (in the line's frame) names a cause
// the scan holds within 3 mm of the line, and says what to change; else the test fails.
inline void ExpectRefusedForACauseTheScanHolds(const CObjTriMesh& scan, const CObjPtCloud& line, const std::string& why)
{
    if (why.find("crosses itself under the line") != std::string::npos) {
        EXPECT_TRUE(ScanCrossesItselfUnder(scan, line)) << "the scan crosses itself under the line: " << why;
        EXPECT_NE(why.find("repair the model there"), std::string::npos) << why;
    } else if (why.find("edge of more than two triangles under the line") != std::string::npos) {
        EXPECT_TRUE(ScanHasEdgeOfThreeTrianglesUnder(scan, line))
            << "an edge of the scan under the line has three triangles: " << why;
    } else {
        ADD_FAILURE() << "refused for no cause the scan holds: " << why;
    }
}

// The bars swept along the lines drawn on one scan: how many lines, how many bars were built,
// and how many lines lie over sound scan (no fold and no edge of three triangles within 3 mm).
struct SweptBarTally {
    int lines = 0, built = 0, overSoundScan = 0;

    void Count(const CObjTriMesh& scan, const CObjPtCloud& line, bool barBuilt)
    {
        ++lines;
        built += barBuilt;
        overSoundScan += !ScanCrossesItselfUnder(scan, line) && !ScanHasEdgeOfThreeTrianglesUnder(scan, line);
    }
};

// The floor of bars built on a scan, from what the scan holds: at least one bar (a scan on
// which every bar is refused, each for a cause the scan holds, shows nothing of the sweep), and
// at least one for every line over sound scan, where the scan gives no cause to refuse one.
inline void ExpectTheFloorOfBarsBuilt(const SweptBarTally& tally)
{
    EXPECT_GE(tally.built, std::max(1, tally.overSoundScan))
        << tally.built << " of " << tally.lines << " bars built, " << tally.overSoundScan
        << " of the lines over sound scan: too few bars were built on the scan";
}
