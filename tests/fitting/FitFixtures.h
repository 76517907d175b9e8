#pragma once
// Point sets of the line, plane and spline tests built in code, in every input form of the
// fits, and the vertices of the real scans.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "objects/CObjPointCloud.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "tests/support/TestSupport.h"

namespace fitfix {

struct V {
    float x, y, z;
};

// One point set held as a point list, a pointer vector, a point-reference cloud and a float
// array at once.
struct Forms {
    CObjPtCloud list;
    std::vector<CQNLPt*> ptrs;
    CObjPointCloud refs{0, true};
    std::vector<float> xyz;

    explicit Forms(const std::vector<V>& points)
    {
        for (const V& v : points) {
            CQNLPt p;
            p.x = v.x, p.y = v.y, p.z = v.z;
            list.AddPoint(p);
            refs.AddPoint(v.x, v.y, v.z);
            xyz.insert(xyz.end(), {v.x, v.y, v.z});
        }
        for (CQNLPt& p : list.m_Points)
            ptrs.push_back(&p);
        list.CalcBoundingBox();
    }
    int Count() const { return list.GetNumPoints(); }
};

inline float Dot(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

inline float Dist(const float* a, const float* b)
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// The mesh of a scan in the shared data folder, or null when it cannot be read.
inline std::unique_ptr<CObjTriMesh> LoadScan(const std::string& relative)
{
    auto mesh = std::make_unique<CObjTriMesh>();
    if (CQNLImportData(1).ReadSTL(SharedDataPath(relative), mesh.get()) != 0)
        return nullptr;
    return mesh;
}

} // namespace fitfix
