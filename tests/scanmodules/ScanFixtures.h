#pragma once
// Scans for the scan-processing tests: the vertices of a real scan as a cloud with normals, its
// two overlapping halves, and the covering check of the cylinder operations.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "tests/support/TestSupport.h"

namespace scan_fixtures {

// A mesh of the shared data read by its extension (.ply or .stl), normals computed; false when
// it cannot be read.
inline bool ReadMesh(const std::string& file, CObjTriMesh& mesh)
{
    const std::string path = SharedDataPath(file);
    CQNLImportData reader(1);
    const int result = file.ends_with(".ply") ? reader.ReadPLY(path, &mesh) : reader.ReadSTL(path, &mesh);
    if (result != 0)
        return false;
    mesh.CalcNormals();
    mesh.CalcBoundingBox();
    return true;
}

// The scan's vertices with their vertex normals as a cloud with normals.
inline bool ReadScanCloud(const std::string& file, CObjPtCloud& cloud)
{
    CObjTriMesh mesh;
    if (!ReadMesh(file, mesh))
        return false;
    cloud.Clear();
    cloud.m_Points = mesh.m_Points;
    cloud.m_bHasNormals = true;
    cloud.CalcBoundingBox();
    return true;
}

// The cloud's points left of x = centre + overlap / 2 and right of centre - overlap / 2: two
// halves that share a band of the width.
inline void SplitWithOverlap(const CObjPtCloud& cloud, float overlap, CObjPtCloud& left, CObjPtCloud& right)
{
    float lo = cloud.m_Points.front().x, hi = lo;
    for (const CQNLPt& p : cloud.m_Points)
        lo = std::min(lo, p.x), hi = std::max(hi, p.x);
    const float centre = 0.5f * (lo + hi);
    for (const CQNLPt& p : cloud.m_Points) {
        if (p.x <= centre + 0.5f * overlap)
            left.AddPoint(p);
        if (p.x >= centre - 0.5f * overlap)
            right.AddPoint(p);
    }
    for (CObjPtCloud* half : {&left, &right}) {
        half->m_bHasNormals = cloud.m_bHasNormals;
        half->CalcBoundingBox();
    }
}

// How many input points (with a unit normal) lie farther than reach from every output point.
inline int UncoveredPoints(const std::vector<CQNLPt>& input, const CObjPtCloud& output, float reach)
{
    int uncovered = 0;
    for (const CQNLPt& p : input) {
        if (std::fabs(p.nx * p.nx + p.ny * p.ny + p.nz * p.nz - 1.0f) > 1e-3f)
            continue;
        bool near = false;
        for (const CQNLPt& q : output.m_Points) {
            const float dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
            if (dx * dx + dy * dy + dz * dz <= reach * reach) {
                near = true;
                break;
            }
        }
        uncovered += near ? 0 : 1;
    }
    return uncovered;
}

} // namespace scan_fixtures
