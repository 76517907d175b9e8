#pragma once
// Closed lines on real scans for the polyline meshers and the curve tools: a scan read once
// per process, and the longest closed contour of an axis-parallel plane section through it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "tests/support/TestSupport.h"

namespace sections {

// The dental scans of the shared data folder, every file and format.
inline const char* const kDentalScans[] = {"upper_ios_100k.stl", "upper_ios_100k.ply", "lower_full_16k.stl",
                                           "lower_full_16k.ply", "upper_gap_16k.ply",  "upper_gap_16k_ascii.stl",
                                           "upper_16k_b.ply",    "arch_12k.obj"};

// A scan file's name as a part of a test name: every character but letters and digits becomes
// '_' ("upper_gap_16k_ascii.stl" gives "upper_gap_16k_ascii_stl").
inline std::string TestNameOf(std::string file)
{
    for (char& c : file)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return file;
}

// A test name for a scan parameter: "upper_gap_16k_ascii.stl" gives "upper_gap_16k_ascii_stl".
inline std::string ScanTestName(const ::testing::TestParamInfo<const char*>& info)
{
    return TestNameOf(info.param);
}

// The scan of the shared data folder "dental/<file>" (PLY, OBJ or STL), read once; null when the
// file cannot be read.
inline const CObjTriMesh* Scan(const std::string& file)
{
    static std::map<std::string, std::unique_ptr<CObjTriMesh>> scans;
    std::unique_ptr<CObjTriMesh>& scan = scans[file];
    if (!scan) {
        auto mesh = std::make_unique<CObjTriMesh>();
        const std::string path = SharedDataPath("dental/" + file);
        const std::string ext = file.size() > 4 ? file.substr(file.size() - 4) : "";
        CQNLImportData reader(1);
        const int result = ext == ".ply"   ? reader.ReadPLY(path, mesh.get())
                           : ext == ".obj" ? reader.ReadOBJ(path, mesh.get())
                                           : reader.ReadSTL(path, mesh.get());
        if (result != 0)
            return nullptr;
        mesh->CalcBoundingBox();
        mesh->CalcNormals();
        scan = std::move(mesh);
    }
    return scan.get();
}

// The longest closed contour (at least minPoints points, closing duplicate removed) of the
// plane through the point with the unit normal; empty when there is none.
inline void ClosedContourAt(CObjTriMesh& mesh, const float* point, const float* normal, CObjPtCloud& out,
                            int minPoints = 30)
{
    out.Clear();
    CQNLMeshFunc func;
    std::vector<CObjPtCloud*> contours;
    func.PlaneSection(&mesh, point, normal, contours, true);
    for (CObjPtCloud* c : contours) {
        const int n = c->GetNumPoints();
        const bool closed = n > 3 && std::fabs(c->m_Points.front().x - c->m_Points.back().x) < 1e-5f &&
                            std::fabs(c->m_Points.front().y - c->m_Points.back().y) < 1e-5f &&
                            std::fabs(c->m_Points.front().z - c->m_Points.back().z) < 1e-5f;
        if (closed && n - 1 >= minPoints && n - 1 > out.GetNumPoints())
            out.m_Points.assign(c->m_Points.begin(), c->m_Points.end() - 1);
        delete c;
    }
    for (CQNLPt& p : out.m_Points)
        p.state = -1;
    out.CalcBoundingBox();
}

// A closed section contour of the mesh: planes across the z, y and x axes at fractions of
// the box (the middle first), the first plane with a closed contour of at least minPoints
// points giving its longest one. The plane's normal goes to normal; out is empty when no
// plane has one.
inline void ClosedContour(CObjTriMesh& mesh, CObjPtCloud& out, float* normal = nullptr, int minPoints = 30)
{
    float box[6];
    mesh.CalcBoundingBox();
    mesh.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    for (int axis : {2, 1, 0})
        for (float f : {0.5f, 0.3f, 0.7f, 0.2f, 0.8f, 0.1f, 0.9f}) {
            float point[3] = {(box[0] + box[1]) / 2, (box[2] + box[3]) / 2, (box[4] + box[5]) / 2};
            float n[3] = {0, 0, 0};
            n[axis] = 1.0f;
            point[axis] = box[2 * axis] + f * (box[2 * axis + 1] - box[2 * axis]);
            ClosedContourAt(mesh, point, n, out, minPoints);
            if (out.GetNumPoints() > 0) {
                if (normal)
                    std::copy(n, n + 3, normal);
                return;
            }
        }
}

// The line scaled towards its centroid by the factor and moved by the vector.
inline void Shrunk(const CObjPtCloud& line, float factor, const float* move, CObjPtCloud& out)
{
    double c[3] = {0, 0, 0};
    for (const CQNLPt& p : line.m_Points) {
        c[0] += p.x;
        c[1] += p.y;
        c[2] += p.z;
    }
    const int n = line.GetNumPoints();
    out.Clear();
    for (CQNLPt p : line.m_Points) {
        p.x = static_cast<float>(c[0] / n + (p.x - c[0] / n) * factor) + move[0];
        p.y = static_cast<float>(c[1] / n + (p.y - c[1] / n) * factor) + move[1];
        p.z = static_cast<float>(c[2] / n + (p.z - c[2] / n) * factor) + move[2];
        out.AddPoint(p);
    }
    out.CalcBoundingBox();
}

} // namespace sections
