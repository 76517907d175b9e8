#pragma once
// Scans and known rigid motions for the registration tests: a scan read once per process,
// copies moved by a turn about an axis through the scan's centre and a shift, and the error of
// a recovered transform measured on the scan's own vertices.
#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "core/math/CQNLMathCore.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "tests/support/TestSupport.h"

namespace regtest {

// A rigid motion p' = R p + t (R row by row).
struct CMotion {
    float R[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float t[3] = {0, 0, 0};
};

// A dental scan of the shared data (PLY or STL by its extension), read once per process.
inline const CObjTriMesh& Scan(const std::string& file)
{
    static std::map<std::string, std::unique_ptr<CObjTriMesh>> scans;
    std::unique_ptr<CObjTriMesh>& scan = scans[file];
    if (!scan) {
        scan = std::make_unique<CObjTriMesh>();
        const std::string path = SharedDataPath("dental/" + file);
        CQNLImportData reader(1);
        const int result = file.ends_with(".ply") ? reader.ReadPLY(path, scan.get()) : reader.ReadSTL(path, scan.get());
        // A scan that cannot be read stops the test there (the test reports the exception).
        if (result != 0) {
            scan.reset();
            throw std::runtime_error("cannot read the scan " + path);
        }
        scan->CalcBoundingBox();
    }
    return *scan;
}

inline void Centre(const CObjTriMesh& mesh, float* c)
{
    float b[6];
    mesh.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    for (int k = 0; k < 3; ++k)
        c[k] = (b[2 * k] + b[2 * k + 1]) / 2;
}

// A turn by degrees about the unit axis through the point, then the shift.
inline CMotion TurnAndShift(const float* point, const float* axis, float degrees, const float* shift)
{
    CMotion m;
    CQNLMathCore math;
    math.RotationAboutAxis(point, axis, degrees * std::numbers::pi_v<float> / 180.0f, m.R, m.t);
    for (int k = 0; k < 3; ++k)
        m.t[k] += shift[k];
    return m;
}

// The scan turned 2 degrees about a slanted axis through its centre and moved 0.5 mm.
inline CMotion TwoDegreesHalfMillimetre(const CObjTriMesh& scan)
{
    float c[3];
    Centre(scan, c);
    const float s = 1.0f / std::sqrt(3.0f);
    const float axis[3] = {s, -s, s};
    const float shift[3] = {0.3f, -0.4f, 0.0f};
    return TurnAndShift(c, axis, 2.0f, shift);
}

inline void Moved(const CObjTriMesh& scan, const CMotion& m, CObjTriMesh& out)
{
    CQNLMeshFunc meshFunc;
    meshFunc.TransformMesh(const_cast<CObjTriMesh*>(&scan), &out, m.R, m.t);
    out.CalcBoundingBox();
}

// Root-mean-square and largest distance between every vertex of the scan and the same vertex
// moved by the motion and then by the recovered transform (rotation row by row).
inline void RecoveryError(const CObjTriMesh& scan, const CMotion& motion, const float* R, const float* t,
                          float& rms, float& largest)
{
    CQNLMathCore math;
    double sum = 0;
    largest = 0;
    for (const CQNLPt& p : scan.m_Points) {
        float q[3];
        math.TransformPoint(&p.x, q, motion.R, motion.t);
        math.TransformPoint(q, q, R, t);
        const float d = std::sqrt(math.SquaredDistance(q, &p.x));
        sum += static_cast<double>(d) * d;
        largest = std::max(largest, d);
    }
    rms = static_cast<float>(std::sqrt(sum / scan.m_Points.size()));
}

// Rotation row by row from 12 floats of a transforms buffer (column by column).
inline void RowsOf(const float* transform12, float* R)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            R[3 * r + c] = transform12[3 * c + r];
}

// A scan as the nominal object and its copy turned 2 degrees and moved 0.5 mm as the measured.
struct CMovedScan {
    explicit CMovedScan(const std::string& file) : scan(Scan(file)), motion(TwoDegreesHalfMillimetre(scan))
    {
        nominal = scan;
        nominal.CalcBoundingBox();
        Moved(scan, motion, measured);
    }
    const CObjTriMesh& scan;
    CMotion motion;
    CObjTriMesh nominal, measured;
};

} // namespace regtest
