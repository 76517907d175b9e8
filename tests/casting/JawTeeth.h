#pragma once
// The posterior teeth of a real jaw scan, found by what the scan holds: its tooth-segmentation
// labels (per-face "label" of a binary PLY, else the per-face colours read as vertex colours).
// The scan is laid base down (teeth up, +Z). The gingiva is the label most triangles carry;
// every other label with enough triangles is a tooth. The teeth are chained along the arch from
// one end (each next tooth the nearest unchained one); the end tooth is a molar, and the
// premolar is the first tooth along the chain whose crown covers less than 70 % of the end
// tooth's area. An upper scan holds the palate inside the arch, a lower one does not: the jaw is
// told by whether the scan has surface below the middle of the arch. The margin line of a tooth
// is its gum line (the longest border of its labelled region), as a technician draws it round
// the neck.

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tests/casting/CastingMeshes.h"
#include "tests/support/BaseDownScan.h"
#include "tests/support/FaceLabels.h"
#include "tests/support/TestSupport.h"

struct JawTooth {
    CObjTriMesh crown;   // the labelled triangles of the tooth (largest part)
    float centre[3] = {0, 0, 0};
    float area = 0;
    std::vector<int> faces; // the model's triangles of the crown, where found by shape
};

struct JawTeeth {
    CObjTriMesh model;
    bool upper = false;
    std::vector<JawTooth> chain; // along the arch from one end
    int molar = -1, premolar = -1;
    float middle[2] = {0, 0}; // the arch's middle in x-y: inside the arch, the teeth round it
};

// The per-triangle labels of the scan: the PLY's face labels, else the colour its three corners
// share (-1 where they differ).
inline std::vector<int> TriangleLabels(const std::string& file, const CObjTriMesh& model)
{
    std::vector<int> labels = ReadPlyFaceLabels(SharedDataPath("dental/" + file));
    if (labels.size() == model.m_Triangles.size())
        return labels;
    labels.assign(model.m_Triangles.size(), -1);
    for (size_t i = 0; i < model.m_Triangles.size(); ++i) {
        const CQNLMeshTri& t = model.m_Triangles[i];
        const int c = model.m_Points[static_cast<size_t>(t.v[0])].colour;
        if (model.m_Points[static_cast<size_t>(t.v[1])].colour == c && model.m_Points[static_cast<size_t>(t.v[2])].colour == c)
            labels[i] = c;
    }
    return labels;
}

// The crown's normals and box, and the tooth's centre (the mean of the crown's points).
inline void SetCrownDerivedData(JawTooth& tooth)
{
    tooth.crown.CalcNormals();
    tooth.crown.CalcBoundingBox();
    double c[3] = {0, 0, 0};
    for (const CQNLPt& p : tooth.crown.m_Points)
        c[0] += p.x, c[1] += p.y, c[2] += p.z;
    for (int k = 0; k < 3; ++k)
        tooth.centre[k] = static_cast<float>(c[k] / tooth.crown.GetNumPoints());
}

// An upper scan holds the palate: surface below the middle of the arch (x, y).
inline bool ScanHasPalate(CObjTriMesh& model, const float* middle)
{
    model.UpdateMeshGrid(model.GetAverageEdgeLength());
    float b[6];
    model.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    const float from[3] = {middle[0], middle[1], b[5] + 5.0f}, down[3] = {0, 0, -1};
    int triangle = -1;
    float hit[3];
    model.GetMeshGrid()->FirstHitOnRay(from, down, triangle, hit);
    return triangle >= 0;
}

// False when the scan cannot be read or holds fewer than four labelled teeth.
inline bool FindJawTeeth(const std::string& file, JawTeeth& jaw)
{
    if (!ReadDentalScan(file, jaw.model) || !TurnBaseDown(jaw.model))
        return false;
    CObjTriMesh& model = jaw.model;
    const std::vector<int> labels = TriangleLabels(file, model);
    std::map<int, int> counts;
    for (int l : labels)
        if (l != -1)
            ++counts[l];
    if (counts.size() < 5)
        return false;
    const int gingiva = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                            return a.second < b.second;
                        })->first;
    std::vector<JawTooth> teeth;
    CQNLMeshFunc meshFunc;
    for (const auto& [label, count] : counts) {
        if (label == gingiva || count < 100)
            continue;
        std::vector<CQNLMeshTri*> picked;
        for (size_t i = 0; i < labels.size(); ++i)
            if (labels[i] == label)
                picked.push_back(&model.m_Triangles[i]);
        // A label may mark the same tooth of both sides: each part is a tooth of its own.
        CObjTriMesh labelled;
        model.ExtractTriangles(picked, &labelled);
        std::vector<CObjTriMesh*> parts;
        meshFunc.SplitIntoParts(&labelled, parts);
        for (CObjTriMesh* part : parts) {
            JawTooth tooth;
            tooth.crown = *part;
            delete part;
            if (tooth.crown.GetNumTriangles() < 100)
                continue;
            SetCrownDerivedData(tooth);
            float b[6];
            tooth.crown.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
            tooth.area = (b[1] - b[0]) * (b[3] - b[2]);
            teeth.push_back(std::move(tooth));
        }
    }
    if (teeth.size() < 4)
        return false;
    auto distance = [](const JawTooth& a, const JawTooth& b) {
        return std::hypot(a.centre[0] - b.centre[0], a.centre[1] - b.centre[1]);
    };
    // The chain starts at the tooth farthest from the teeth's middle (an end of the arch)...
    float middle[2] = {0, 0};
    for (const JawTooth& t : teeth)
        middle[0] += t.centre[0] / teeth.size(), middle[1] += t.centre[1] / teeth.size();
    size_t start = 0;
    float best = -1;
    for (size_t i = 0; i < teeth.size(); ++i) {
        const float d = std::hypot(teeth[i].centre[0] - middle[0], teeth[i].centre[1] - middle[1]);
        if (d > best)
            best = d, start = i;
    }
    // ... and goes on to the nearest tooth not yet chained.
    std::vector<bool> used(teeth.size(), false);
    size_t at = start;
    for (;;) {
        used[at] = true;
        jaw.chain.push_back(std::move(teeth[at]));
        size_t next = teeth.size();
        float nearest = 1e30f;
        for (size_t i = 0; i < teeth.size(); ++i)
            if (!used[i] && distance(jaw.chain.back(), teeth[i]) < nearest)
                nearest = distance(jaw.chain.back(), teeth[i]), next = i;
        if (next == teeth.size() || nearest > 15.0f)
            break;
        at = next;
    }
    if (jaw.chain.size() < 3)
        return false;
    jaw.molar = 0;
    for (size_t i = 1; i < jaw.chain.size() && jaw.premolar < 0; ++i)
        if (jaw.chain[i].area < 0.7f * jaw.chain[0].area)
            jaw.premolar = static_cast<int>(i);
    jaw.middle[0] = middle[0], jaw.middle[1] = middle[1];
    jaw.upper = ScanHasPalate(model, middle);
    return jaw.premolar > 0;
}
