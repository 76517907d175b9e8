#pragma once
// Stumps and a jaw from the labelled intraoral scan dental/upper_ios_100k.ply, for the tests of
// the models with insertable stumps: the scan is turned half about x so that the crowns point
// up (+z), each chosen tooth (by its per-face label) becomes a stump mesh open at its cut
// border, the cut border of each is its preparation line, and the rest of the scan is the jaw.
// The labels are read straight from the binary file (vertices x, y, z as floats; faces as a
// uchar count, three int indices and the int label).
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "meshops/offset/CQNLOffset.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "tests/support/TestSupport.h"

struct StumpScan {
    // The whole turned scan, the rest of it without the stumps, the stumps and their borders.
    CObjTriMesh full;
    CObjTriMesh jaw;
    std::vector<CObjTriMesh> stumps;
    std::vector<CObjPtCloud> lines;
};

// The labels of the faces of the file in order; empty when the file cannot be read.
inline std::vector<int> ReadFaceLabels(const std::string& path, int& vertices)
{
    std::ifstream in(path, std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string endHeader = "end_header\n";
    const size_t body = data.find(endHeader);
    const size_t v = data.find("element vertex "), f = data.find("element face ");
    if (body == std::string::npos || v == std::string::npos || f == std::string::npos)
        return {};
    vertices = std::stoi(data.substr(v + 15));
    const int faces = std::stoi(data.substr(f + 13));
    size_t at = body + endHeader.size() + 12u * static_cast<size_t>(vertices);
    if (data.size() < at + 17u * static_cast<size_t>(faces))
        return {};
    std::vector<int> labels(static_cast<size_t>(faces));
    for (int k = 0; k < faces; ++k, at += 17)
        std::memcpy(&labels[static_cast<size_t>(k)], data.data() + at + 13, 4);
    return labels;
}

// The scan at the path split by the labels; false when the scan is missing or unreadable.
inline bool LoadStumpScanFrom(const std::string& path, const std::vector<int>& toothLabels, StumpScan& out)
{
    int vertexCount = 0;
    const std::vector<int> labels = ReadFaceLabels(path, vertexCount);
    CObjTriMesh scan;
    if (labels.empty() || CQNLImportData().ReadPLY(path, &scan) != 0 ||
        labels.size() != scan.m_Triangles.size())
        return false;
    for (CQNLPt& p : scan.m_Points) {
        p.y = -p.y;
        p.z = -p.z;
    }
    out.full = scan;
    out.full.CalcNormals();
    out.full.CalcBoundingBox();
    out.full.SetName("Scan");
    std::map<int, std::vector<CQNLMeshTri*>> parts;
    std::vector<CQNLMeshTri*> rest;
    for (size_t t = 0; t < labels.size(); ++t) {
        bool stump = false;
        for (int label : toothLabels)
            stump = stump || labels[t] == label;
        (stump ? parts[labels[t]] : rest).push_back(&scan.m_Triangles[t]);
    }
    scan.ExtractTriangles(rest, &out.jaw);
    out.jaw.CalcNormals();
    out.jaw.CalcBoundingBox();
    for (int label : toothLabels) {
        out.stumps.emplace_back();
        CObjTriMesh& stump = out.stumps.back();
        scan.ExtractTriangles(parts[label], &stump);
        stump.SetName("Stump " + std::to_string(label));
        stump.CalcNormals();
        stump.CalcBoundingBox();
        out.lines.emplace_back();
        if (CQNLOffset().GetLongestBorder(&stump, &out.lines.back()) < 0)
            return false;
        out.lines.back().CalcBoundingBox();
    }
    out.jaw.SetName("Jaw");
    return true;
}

// The shared scan dental/upper_ios_100k.ply split by the labels.
inline bool LoadStumpScan(const std::vector<int>& toothLabels, StumpScan& out)
{
    return LoadStumpScanFrom(SharedDataPath("dental/upper_ios_100k.ply"), toothLabels, out);
}
