#pragma once
// A series of Velt grid scans shot in code from a mesh by the scan simulation, for the
// matching tests: per scanner position (tilt, rotation) the camera looks along the position's
// direction at the mesh's box centre, through an image plane of 90 x 67.5 mm that stands 50 mm
// in front of the centre, so that the whole model is in the field. Each shot keeps its hits in
// the camera frame (z < 0 in front of the camera, the pixel in the state) and its true pose
// local -> common frame. A shot is written as a ".3d" file whose header holds its pose moved
// by a small known error, as a scanner's calibration would be off.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "scanmodules/CQNLScanSimulation.h"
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

// Ten scanner positions, tilts 10 to 65 at rotations all round.
inline const std::vector<std::pair<int, int>> kTenPositions = {
    {10, 0}, {25, 36}, {40, 72}, {55, 108}, {65, 144}, {10, 180}, {25, 216}, {40, 252}, {55, 288}, {65, 324}};

struct Shot {
    int tilt = 0, rotation = 0;
    int width = 0, height = 0; // pixel grid
    Pose pose;         // true camera frame -> common frame
    CObjPtCloud local; // the hits in the camera frame, state column + 65536 x row
};

// A scan simulation set up as the series' camera: a 90 x 67.5 mm image plane of the
// resolution, depth of field 100 mm.
inline void SetUpSeriesCamera(CQNLScanSimulation& scanner, CObjTriMesh& mesh, int xResolution, int yResolution)
{
    scanner.SetMesh({&mesh});
    scanner.m_fWidth = 90.0f;
    scanner.m_fHeight = 67.5f;
    scanner.m_nXResolution = xResolution;
    scanner.m_nYResolution = yResolution;
    scanner.m_fMaxDepth = 100.0f;
}

// One shot of the scanner looking along -d (d the unit direction towards the camera) at the
// centre, its image plane 50 mm in front of the centre.
inline Shot ShootAlong(CQNLScanSimulation& scanner, const float* centre, const float* d, int tilt, int rotation)
{
    Shot shot;
    shot.tilt = tilt;
    shot.rotation = rotation;
    shot.width = scanner.m_nXResolution;
    shot.height = scanner.m_nYResolution;
    // Camera axes: x horizontal, y up in the image, z = x cross y towards the camera.
    float x[3] = {-d[1], d[0], 0.0f};
    const float lx = std::sqrt(x[0] * x[0] + x[1] * x[1]);
    x[0] /= lx;
    x[1] /= lx;
    const float y[3] = {d[1] * x[2] - d[2] * x[1], d[2] * x[0] - d[0] * x[2], d[0] * x[1] - d[1] * x[0]};
    float origin[3];
    for (int r = 0; r < 3; ++r) {
        origin[r] = centre[r] + 50.0f * d[r];
        shot.pose.R[3 * r] = x[r];
        shot.pose.R[3 * r + 1] = y[r];
        shot.pose.R[3 * r + 2] = d[r];
        shot.pose.t[r] = origin[r];
    }
    CObjPtCloud hits;
    scanner.CastRays(origin, x, y, &hits);
    const Pose toLocal = shot.pose.Inverse();
    for (const CQNLPt& p : hits.m_Points) {
        CQNLPt q = p;
        toLocal.Apply(&p.x, &q.x);
        q.nx = 1.0f, q.ny = q.nz = 0.0f;
        shot.local.AddPoint(q);
    }
    // In file order: column by column, rows inside.
    const auto order = [](const CQNLPt& p) { return static_cast<long>(p.state & 0xFFFF) * 65536 + (p.state >> 16); };
    std::sort(shot.local.m_Points.begin(), shot.local.m_Points.end(),
              [&](const CQNLPt& a, const CQNLPt& b) { return order(a) < order(b); });
    shot.local.CalcBoundingBox();
    return shot;
}

// The centre of the mesh's box.
inline void BoxCentre(CObjTriMesh& mesh, float* centre)
{
    mesh.CalcBoundingBox();
    float box[6];
    mesh.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    centre[0] = (box[0] + box[1]) / 2, centre[1] = (box[2] + box[3]) / 2, centre[2] = (box[4] + box[5]) / 2;
}

// The shots of the positions, each camera looking along the position's direction
// (CVeltTools::TiltRotToDirection) at the mesh's box centre.
inline std::vector<Shot> ShootSeries(CObjTriMesh& mesh, const std::vector<std::pair<int, int>>& positions,
                                     int xResolution = 600, int yResolution = 450)
{
    float centre[3];
    BoxCentre(mesh, centre);
    CQNLScanSimulation scanner;
    SetUpSeriesCamera(scanner, mesh, xResolution, yResolution);
    std::vector<Shot> shots;
    CVeltTools tools;
    for (const auto& [tilt, rotation] : positions) {
        float d[3];
        tools.TiltRotToDirection(tilt, rotation, d);
        shots.push_back(ShootAlong(scanner, centre, d, tilt, rotation));
    }
    return shots;
}

// Normals of a grid scan from its pixel neighbours: the cross product of the differences
// along the row and along the column (central where both neighbours are measured), turned
// towards the camera (+z of the camera frame); (0, 0, 1) where a direction has no neighbour.
inline void GridNormals(CObjPtCloud& cloud, int width, int height)
{
    std::vector<int> at(static_cast<size_t>(width) * static_cast<size_t>(height), -1);
    for (size_t k = 0; k < cloud.m_Points.size(); ++k) {
        const int s = cloud.m_Points[k].state;
        at[static_cast<size_t>(s & 0xFFFF) * height + (s >> 16)] = static_cast<int>(k);
    }
    auto point = [&](int i, int j) -> const CQNLPt* {
        if (i < 0 || j < 0 || i >= width || j >= height)
            return nullptr;
        const int k = at[static_cast<size_t>(i) * height + j];
        return k < 0 ? nullptr : &cloud.m_Points[k];
    };
    auto difference = [](const CQNLPt* a, const CQNLPt* b, const CQNLPt& p, float* out) {
        const CQNLPt& from = a ? *a : p;
        const CQNLPt& to = b ? *b : p;
        out[0] = to.x - from.x, out[1] = to.y - from.y, out[2] = to.z - from.z;
        return a || b;
    };
    std::vector<float> normals(3 * cloud.m_Points.size());
    for (size_t k = 0; k < cloud.m_Points.size(); ++k) {
        const CQNLPt& p = cloud.m_Points[k];
        const int i = p.state & 0xFFFF, j = p.state >> 16;
        float u[3], v[3], n[3] = {0, 0, 1};
        if (difference(point(i - 1, j), point(i + 1, j), p, u) && difference(point(i, j - 1), point(i, j + 1), p, v)) {
            n[0] = u[1] * v[2] - u[2] * v[1], n[1] = u[2] * v[0] - u[0] * v[2], n[2] = u[0] * v[1] - u[1] * v[0];
            const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            const float sign = n[2] < 0.0f ? -1.0f : 1.0f;
            for (float& c : n)
                c = length > 0.0f ? sign * c / length : 0.0f;
            if (length == 0.0f)
                n[2] = 1.0f;
        }
        std::copy(n, n + 3, &normals[3 * k]);
    }
    for (size_t k = 0; k < cloud.m_Points.size(); ++k) {
        cloud.m_Points[k].nx = normals[3 * k];
        cloud.m_Points[k].ny = normals[3 * k + 1];
        cloud.m_Points[k].nz = normals[3 * k + 2];
    }
    cloud.m_bHasNormals = true;
}

// The small calibration error of shot i: about 1 degree about a tilted axis and 0.3 mm.
inline Pose ErrorOf(int i)
{
    const float s = (i % 2 == 0) ? 1.0f : -1.0f;
    float axis[3] = {0.6f, s * 0.64f, 0.48f};
    const float shift[3] = {0.3f * s * 0.6f, 0.3f * 0.8f, -0.3f * s * 0.0f};
    return Pose::Turned(axis, s * 1.0f, shift);
}

// Writes the shot as a ".3d" file of its pixel grid whose header holds the pose `written`
// (local -> common frame): M = D R^T D and T = D R^T t with D = diag(-1, 1, 1), the inverse of
// the reader's conversion; pixel records (x, -y, -z) of the hits, zeros for empty pixels.
inline void WriteShot(const std::string& path, const Shot& shot, const Pose& written)
{
    double M[9], T[3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const double sign = (r == 0) != (c == 0) ? -1.0 : 1.0;
            M[3 * r + c] = sign * written.R[3 * c + r];
        }
    // T = D R^T D (D t) = M (D t).
    const double mirrored[3] = {-written.t[0], written.t[1], written.t[2]};
    for (int r = 0; r < 3; ++r)
        T[r] = M[3 * r] * mirrored[0] + M[3 * r + 1] * mirrored[1] + M[3 * r + 2] * mirrored[2];
    std::vector<float> records(3 * static_cast<size_t>(shot.width) * static_cast<size_t>(shot.height), 0.0f);
    for (const CQNLPt& p : shot.local.m_Points) {
        const size_t pixel = static_cast<size_t>(p.state & 0xFFFF) * shot.height + (p.state >> 16);
        records[3 * pixel] = p.x;
        records[3 * pixel + 1] = -p.y;
        records[3 * pixel + 2] = -p.z;
    }
    velt_files::WriteScan(path, M, T, shot.width, shot.height, 3, records);
}

// Reads the shot's ".3d" file into placed, with the normals a grid scan gets from its pixel
// neighbours before it is matched, moved by the pose the file holds. The points keep the
// shot's order (column by column). False when the file does not read back as the shot.
inline bool ReadPlacedShot(const std::string& path, const Shot& shot, CObjPtCloud& placed)
{
    CObjPtCloud read;
    float t[3], R[9];
    if (CVeltFileIO().ReadBinaryScan(path, &read, t, R) != 0 || read.GetNumPoints() != shot.local.GetNumPoints())
        return false;
    GridNormals(read, read.m_nScanId & 0xFFFF, read.m_nScanId >> 16);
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

// The last cloud of the list named "Shot i", null when there is none.
inline const CObjPtCloud* ShotNamed(const std::vector<CObjPtCloud*>& clouds, size_t i)
{
    const CObjPtCloud* found = nullptr;
    for (const CObjPtCloud* cloud : clouds)
        if (cloud->GetName() == "Shot " + std::to_string(i))
            found = cloud;
    return found;
}

// Root-mean-square distance of the moved cloud's points from the shot's own points placed by
// the true pose, point by point (the moved cloud has at most the shot's points).
inline double RmsFromTruth(const CObjPtCloud& moved, const CObjPtCloud& local, const Pose& truth)
{
    double sum = 0.0;
    for (int q = 0; q < moved.GetNumPoints(); ++q) {
        float expected[3];
        truth.Apply(&local.m_Points[static_cast<size_t>(q)].x, expected);
        const CQNLPt& p = moved.m_Points[static_cast<size_t>(q)];
        sum += (p.x - expected[0]) * (p.x - expected[0]) + (p.y - expected[1]) * (p.y - expected[1]) +
               (p.z - expected[2]) * (p.z - expected[2]);
    }
    return std::sqrt(sum / moved.GetNumPoints());
}

} // namespace velt_series
