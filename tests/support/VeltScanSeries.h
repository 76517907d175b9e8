#pragma once
// A series of Velt grid scans shot in code from a mesh, for the matching tests: per scanner
// position (tilt, rotation) the camera looks along the position's direction at the mesh's box
// centre from 100 mm away; a vertex is measured when it faces the camera (normal . direction
// above 0.2) and lies within the field radius of the camera axis. Each shot keeps its points
// in the camera frame (z < 0 in front of the camera, each point its own pixel of a one-row
// grid) and its true pose local -> common frame. A shot is written as a ".3d" file whose
// header holds its pose moved by a small known error, as a scanner's calibration would be
// off.

#include <cmath>
#include <string>
#include <vector>

#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "scanmodules/velt/CVeltFileIO.h"
#include "scanmodules/velt/CVeltTools.h"
#include "tests/support/VeltScanFiles.h"

namespace velt_series {

// p' = R p + t, R row by row.
struct Pose {
    float R[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float t[3] = {0, 0, 0};

    void Apply(const float* p, float* out) const
    {
        for (int r = 0; r < 3; ++r)
            out[r] = R[3 * r] * p[0] + R[3 * r + 1] * p[1] + R[3 * r + 2] * p[2] + t[r];
    }
    void Turn(const float* n, float* out) const
    {
        for (int r = 0; r < 3; ++r)
            out[r] = R[3 * r] * n[0] + R[3 * r + 1] * n[1] + R[3 * r + 2] * n[2];
    }
    // this after other: p -> this(other(p)).
    Pose After(const Pose& other) const
    {
        Pose out;
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c)
                out.R[3 * r + c] = R[3 * r] * other.R[c] + R[3 * r + 1] * other.R[3 + c] + R[3 * r + 2] * other.R[6 + c];
            out.t[r] = R[3 * r] * other.t[0] + R[3 * r + 1] * other.t[1] + R[3 * r + 2] * other.t[2] + t[r];
        }
        return out;
    }
    Pose Inverse() const
    {
        Pose out;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                out.R[3 * r + c] = R[3 * c + r];
        for (int r = 0; r < 3; ++r)
            out.t[r] = -(out.R[3 * r] * t[0] + out.R[3 * r + 1] * t[1] + out.R[3 * r + 2] * t[2]);
        return out;
    }
    // The pose of a 12-float transform (rotation column by column, then translation).
    static Pose FromTransform12(const float* T)
    {
        Pose out;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                out.R[3 * r + c] = T[3 * c + r];
        for (int r = 0; r < 3; ++r)
            out.t[r] = T[9 + r];
        return out;
    }
    // A turn by degrees about the unit axis, then the shift.
    static Pose Turned(const float* axis, float degrees, const float* shift)
    {
        Pose out;
        const double a = degrees * M_PI / 180.0, c = std::cos(a), s = std::sin(a), C = 1.0 - c;
        const double x = axis[0], y = axis[1], z = axis[2];
        const double M[9] = {c + x * x * C,     x * y * C - z * s, x * z * C + y * s, y * x * C + z * s, c + y * y * C,
                             y * z * C - x * s, z * x * C - y * s, z * y * C + x * s, c + z * z * C};
        for (int k = 0; k < 9; ++k)
            out.R[k] = static_cast<float>(M[k]);
        for (int k = 0; k < 3; ++k)
            out.t[k] = shift[k];
        return out;
    }
};

struct Shot {
    int tilt = 0, rotation = 0;
    Pose pose;        // true camera frame -> common frame
    CObjPtCloud local; // the measured points in the camera frame, normals turned along
};

inline std::vector<Shot> ShootSeries(CObjTriMesh& mesh, const std::vector<std::pair<int, int>>& positions,
                                     float fieldRadius = 35.0f)
{
    mesh.CalcBoundingBox();
    float box[6];
    mesh.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    const float centre[3] = {(box[0] + box[1]) / 2, (box[2] + box[3]) / 2, (box[4] + box[5]) / 2};
    std::vector<Shot> shots;
    CVeltTools tools;
    for (const auto& [tilt, rotation] : positions) {
        Shot shot;
        shot.tilt = tilt;
        shot.rotation = rotation;
        float d[3];
        tools.TiltRotToDirection(tilt, rotation, d);
        // Camera axes: x horizontal, y up in the image, z towards the camera.
        float x[3] = {-d[1], d[0], 0.0f};
        const float lx = std::sqrt(x[0] * x[0] + x[1] * x[1]);
        x[0] /= lx;
        x[1] /= lx;
        const float y[3] = {d[1] * x[2] - d[2] * x[1], d[2] * x[0] - d[0] * x[2], d[0] * x[1] - d[1] * x[0]};
        for (int r = 0; r < 3; ++r) {
            shot.pose.R[3 * r] = x[r];
            shot.pose.R[3 * r + 1] = y[r];
            shot.pose.R[3 * r + 2] = d[r];
            shot.pose.t[r] = centre[r] + 100.0f * d[r];
        }
        const Pose toLocal = shot.pose.Inverse();
        for (const CQNLPt& p : mesh.m_Points) {
            if (p.nx * d[0] + p.ny * d[1] + p.nz * d[2] < 0.2f)
                continue;
            const float v[3] = {p.x - centre[0], p.y - centre[1], p.z - centre[2]};
            const float along = v[0] * d[0] + v[1] * d[1] + v[2] * d[2];
            const float off2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2] - along * along;
            if (off2 > fieldRadius * fieldRadius)
                continue;
            CQNLPt q = p;
            toLocal.Apply(&p.x, &q.x);
            toLocal.Turn(&p.nx, &q.nx);
            q.state = shot.local.GetNumPoints();
            shot.local.AddPoint(q);
        }
        shot.local.m_bHasNormals = true;
        shot.local.CalcBoundingBox();
        shots.push_back(std::move(shot));
    }
    return shots;
}

// The small calibration error of shot i: about 1 degree about a tilted axis and 0.3 mm.
inline Pose ErrorOf(int i)
{
    const float s = (i % 2 == 0) ? 1.0f : -1.0f;
    float axis[3] = {0.6f, s * 0.64f, 0.48f};
    const float shift[3] = {0.3f * s * 0.6f, 0.3f * 0.8f, -0.3f * s * 0.0f};
    return Pose::Turned(axis, s * 1.0f, shift);
}

// Writes the shot as a ".3d" file of a W x 1 grid whose header holds the pose `written`
// (local -> common frame): M = D R^T D and T = D R^T t with D = diag(-1, 1, 1), the inverse of
// the reader's conversion; pixel records (x, -y, -z) of the local points.
inline void WriteShot(const std::string& path, const Shot& shot, const Pose& written)
{
    double M[9], T[3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const double sign = (r == 0) != (c == 0) ? -1.0 : 1.0;
            M[3 * r + c] = sign * written.R[3 * c + r];
        }
    const double mt[3] = {-written.t[0], written.t[1], written.t[2]}; // D t
    for (int r = 0; r < 3; ++r) {
        // T = D R^T D (D t) = M (D t)
        T[r] = M[3 * r] * mt[0] + M[3 * r + 1] * mt[1] + M[3 * r + 2] * mt[2];
    }
    std::vector<float> records;
    records.reserve(3 * shot.local.m_Points.size());
    for (const CQNLPt& p : shot.local.m_Points)
        records.insert(records.end(), {p.x, -p.y, -p.z});
    velt_files::WriteScan(path, M, T, shot.local.GetNumPoints(), 1, 3, records);
}

// Reads the shot's ".3d" file into placed, moved by the pose the file holds, with the normals
// a grid scan gets from its pixel neighbours before it is matched (here the shot's own, in the
// same pixel order). False when the file does not read back as the shot.
inline bool ReadPlacedShot(const std::string& path, const Shot& shot, CObjPtCloud& placed)
{
    CObjPtCloud read;
    float t[3], R[9];
    if (CVeltFileIO().ReadBinaryScan(path, &read, t, R) != 0 || read.GetNumPoints() != shot.local.GetNumPoints())
        return false;
    for (size_t q = 0; q < read.m_Points.size(); ++q) {
        const CQNLPt& p = shot.local.m_Points[q];
        read.m_Points[q].nx = p.nx;
        read.m_Points[q].ny = p.ny;
        read.m_Points[q].nz = p.nz;
    }
    read.m_bHasNormals = true;
    CQNLPtCloudFunc().TransformCloud(&read, &placed, R, t);
    return true;
}

// Root-mean-square distance between the images of the cloud's points under two poses.
inline double RmsBetween(const CObjPtCloud& cloud, const Pose& a, const Pose& b)
{
    double sum = 0.0;
    for (const CQNLPt& p : cloud.m_Points) {
        float u[3], v[3];
        a.Apply(&p.x, u);
        b.Apply(&p.x, v);
        sum += (u[0] - v[0]) * (u[0] - v[0]) + (u[1] - v[1]) * (u[1] - v[1]) + (u[2] - v[2]) * (u[2] - v[2]);
    }
    return cloud.m_Points.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(cloud.m_Points.size()));
}

} // namespace velt_series
