#pragma once
// A stump and its wax-up from the lower arch scan dental/lower_full_16k.stl: the arch turned so
// that the crowns point up (+z; the scan's occlusal side faces +y), and a copy in which one tooth
// carries a wax layer of 0.3 mm (its vertices moved along their normals). The tooth is the one
// holding the highest cusp, found by the per-face colour labels of dental/lower_full_16k.ply
// (the same triangles in the same order; white is the gum).
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "tests/support/TestSupport.h"

struct WaxUpScan {
    CObjTriMesh stump;
    CObjTriMesh waxUp;
    // Per stump vertex: 1 when a triangle of the waxed tooth uses it; 2 when only triangles of
    // other teeth and the gum do and one of another tooth does; else 0.
    std::vector<char> onTooth;
    // The waxed tooth's box in the turned frame: x min, x max, y min, y max, z min, z max.
    float toothBox[6] = {0, 0, 0, 0, 0, 0};
};

// The colour of every face of an ASCII PLY with per-face RGBA, as 0xRRGGBB; empty when the file
// cannot be read.
inline std::vector<int> ReadFaceColours(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    int vertices = -1, faces = -1;
    while (std::getline(in, line) && line != "end_header") {
        std::sscanf(line.c_str(), "element vertex %d", &vertices);
        std::sscanf(line.c_str(), "element face %d", &faces);
    }
    if (!in || vertices < 0 || faces < 0)
        return {};
    for (int i = 0; i < vertices && std::getline(in, line); ++i) {
    }
    std::vector<int> colours;
    for (int i = 0; i < faces && std::getline(in, line); ++i) {
        std::istringstream row(line);
        int n, a, b, c, r, g, bl;
        if (!(row >> n >> a >> b >> c >> r >> g >> bl))
            return {};
        colours.push_back((r << 16) | (g << 8) | bl);
    }
    return static_cast<int>(colours.size()) == faces ? colours : std::vector<int>{};
}

// The pair of scans with the layer on the tooth holding the highest cusp; false when the scan is
// missing or unreadable.
inline bool LoadWaxUpScan(float layer, WaxUpScan& out)
{
    const std::vector<int> colours = ReadFaceColours(SharedDataPath("dental/lower_full_16k.ply"));
    if (colours.empty() || CQNLImportData(1).ReadSTL(SharedDataPath("dental/lower_full_16k.stl"), &out.stump) != 0 ||
        colours.size() != out.stump.m_Triangles.size())
        return false;
    // A quarter turn about x: (x, y, z) -> (x, -z, y).
    for (CQNLPt& p : out.stump.m_Points) {
        const float y = p.y;
        p.y = -p.z;
        p.z = y;
    }
    out.stump.DropDerivedData();
    out.stump.CalcNormals();
    out.stump.CalcBoundingBox();

    int top = 0, topTriangle = 0;
    for (size_t t = 0; t < out.stump.m_Triangles.size(); ++t)
        for (int v : out.stump.m_Triangles[t].v)
            if (out.stump.m_Points[static_cast<size_t>(v)].z > out.stump.m_Points[static_cast<size_t>(top)].z) {
                top = v;
                topTriangle = static_cast<int>(t);
            }
    const int tooth = colours[static_cast<size_t>(topTriangle)];
    constexpr int kGum = 0xFFFFFF;
    out.onTooth.assign(out.stump.m_Points.size(), 0);
    for (size_t t = 0; t < colours.size(); ++t)
        for (int v : out.stump.m_Triangles[t].v) {
            char& mark = out.onTooth[static_cast<size_t>(v)];
            if (colours[t] == tooth)
                mark = 1;
            else if (colours[t] != kGum && mark == 0)
                mark = 2;
        }

    out.waxUp = out.stump;
    bool first = true;
    for (size_t i = 0; i < out.onTooth.size(); ++i) {
        if (out.onTooth[i] != 1)
            continue;
        CQNLPt& p = out.waxUp.m_Points[i];
        p.x += layer * p.nx;
        p.y += layer * p.ny;
        p.z += layer * p.nz;
        const float* s = &out.stump.m_Points[i].x;
        for (int a = 0; a < 3; ++a) {
            out.toothBox[2 * a] = first ? s[a] : std::min(out.toothBox[2 * a], s[a]);
            out.toothBox[2 * a + 1] = first ? s[a] : std::max(out.toothBox[2 * a + 1], s[a]);
        }
        first = false;
    }
    out.waxUp.DropDerivedData();
    out.waxUp.CalcNormals();
    out.waxUp.CalcBoundingBox();
    return true;
}
