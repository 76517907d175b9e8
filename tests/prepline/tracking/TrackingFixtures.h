#pragma once
// Synthetic slices for the tracker tests, built in code with known best lines.
//
// Stump: n radial half-profiles around the z axis; slice j at angle 2 pi j / n, slice
// coordinates x = distance from the axis, y = height. Each half-profile runs from the occlusal
// top down the preparation wall to the shoulder and out to the root; its candidates are made the
// way the profile analysis makes them: the shoulder corner (type 9), the occlusal edge (type 7)
// and a weak bend below the shoulder (type 2).
//
// Inlay ring: slices laid across a tilted circle, each frame's origin on the circle; candidates
// are 3-D points in model coordinates: the ring itself and an inner ring.

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "objects/CObjPtCloud.h"
#include "prepline/CQNLPLInlaySlice.h"
#include "prepline/PLSlice.h"

namespace tracking_fixtures {

constexpr double kPi = 3.14159265358979323846;

inline CQNLPt Pt(float x, float y, float z = 0.0f, float nx = 0.0f, float ny = 0.0f, float nz = 0.0f)
{
    CQNLPt p;
    p.x = x;
    p.y = y;
    p.z = z;
    p.nx = nx;
    p.ny = ny;
    p.nz = nz;
    return p;
}

// Rotation of slice j of n about the z axis: model p -> slice (radius, height, off-plane).
inline void RadialFrame(int j, int n, float* R, float* t)
{
    const double a = 2.0 * kPi * j / n;
    const float c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
    const float r[9] = {c, s, 0, 0, 0, 1, -s, c, 0};
    for (int k = 0; k < 9; ++k)
        R[k] = r[k];
    t[0] = t[1] = t[2] = 0.0f;
}

// A small deterministic generator for noise (the same values on every run and machine).
class CNoise {
public:
    explicit CNoise(uint32_t seed) : m_State(seed) {}
    // Uniform in [-amplitude, amplitude].
    float Next(float amplitude)
    {
        m_State = m_State * 1664525u + 1013904223u;
        return amplitude * (static_cast<float>(m_State >> 8) / 8388608.0f - 1.0f);
    }

private:
    uint32_t m_State;
};

struct StumpOptions {
    int n = 200;
    std::function<float(int)> height;   // shoulder height of slice j
    std::function<float(int)> radius;   // shoulder radius of slice j
    std::set<int> gaps;                 // slices without a shoulder candidate
    float noise = 0.0f;                 // height noise of the shoulder candidates
    bool edge = true;                   // occlusal edge candidates (type 7) at height 6
    bool bend = true;                   // weak bend candidates (type 2) below the shoulder
    int shoulderType = 9;
};

inline float DefaultHeight(int j, int n)
{
    const double a = 2.0 * kPi * j / n;
    return static_cast<float>(3.0 + 0.5 * std::sin(a) + 0.2 * std::cos(2.0 * a));
}

inline float DefaultRadius(int j, int n)
{
    return static_cast<float>(4.0 + 0.2 * std::cos(2.0 * kPi * j / n));
}

// The shoulder of every slice as it was placed (noise included); gap slices hold the noiseless
// point.
struct Stump {
    std::vector<PLSlice> slices;
    std::vector<CQNLPt> shoulder;
};

inline Stump MakeStump(StumpOptions o)
{
    const int n = o.n;
    if (!o.height)
        o.height = [n](int j) { return DefaultHeight(j, n); };
    if (!o.radius)
        o.radius = [n](int j) { return DefaultRadius(j, n); };
    CNoise noise(7);
    Stump stump;
    for (int j = 0; j < n; ++j) {
        PLSlice s;
        RadialFrame(j, n, s.m_Rotation, s.m_Translation);
        const float r = o.radius(j), h = o.height(j);
        s.m_pProfile = std::make_unique<CObjPtCloud>();
        for (const CQNLPt& p : {Pt(0, 6), Pt(r - 0.8f, 6), Pt(r - 0.3f, h + 1.0f), Pt(r, h), Pt(r + 0.6f, h - 0.3f),
                                Pt(r + 0.9f, 0)})
            s.m_pProfile->AddPoint(p);
        s.m_pCandidates = std::make_unique<CObjPtCloud>();
        const CQNLPt shoulder = Pt(r, h + noise.Next(o.noise), 0, 1, 0);
        stump.shoulder.push_back(o.gaps.count(j) ? Pt(r, h) : shoulder);
        if (!o.gaps.count(j)) {
            s.m_pCandidates->AddPoint(shoulder);
            s.m_CandidateTypes.push_back(o.shoulderType);
        }
        if (o.edge) {
            s.m_pCandidates->AddPoint(Pt(r - 0.8f, 6.0f, 0, 0, 1));
            s.m_CandidateTypes.push_back(7);
        }
        if (o.bend) {
            s.m_pCandidates->AddPoint(Pt(r + 0.5f, h - 0.5f, 0, 1, 0));
            s.m_CandidateTypes.push_back(2);
        }
        stump.slices.push_back(std::move(s));
    }
    return stump;
}

// Slices of the inlay and equator kind with one candidate cloud each, from a point list per
// slice (all with the same score) and frames about the z axis; the profile is the stump profile
// through the first point.
inline std::vector<CQNLPLInlaySlice> MakeInlaySlices(int n, const std::function<std::vector<CQNLPt>(int)>& points,
                                                     const std::function<int(int, int)>& score)
{
    std::vector<CQNLPLInlaySlice> slices;
    for (int j = 0; j < n; ++j) {
        CQNLPLInlaySlice s;
        RadialFrame(j, n, s.m_Rotation, s.m_Translation);
        s.m_pCandidates = std::make_unique<CObjPtCloud>();
        const std::vector<CQNLPt> pts = points(j);
        for (size_t k = 0; k < pts.size(); ++k) {
            s.m_pCandidates->AddPoint(pts[k]);
            s.m_CandidateLabels.push_back(score(j, static_cast<int>(k)));
        }
        slices.push_back(std::move(s));
    }
    return slices;
}

// The tilted ring of the inlay trackers: centre (0, 0, 5), radius rho, tilted by 15 degrees
// about the x axis. Point, unit tangent and the slice frame at parameter j of n (frame origin on
// the ring, z axis along the tangent, y axis the tilted up direction).
struct RingPoint {
    float p[3];
    float tangent[3];
};

inline RingPoint Ring(int j, int n, float rho)
{
    const double a = 2.0 * kPi * j / n, tilt = 15.0 * kPi / 180.0;
    const double x = rho * std::cos(a), y0 = rho * std::sin(a);
    const double tx = -std::sin(a), ty0 = std::cos(a);
    RingPoint r;
    r.p[0] = static_cast<float>(x);
    r.p[1] = static_cast<float>(y0 * std::cos(tilt));
    r.p[2] = static_cast<float>(5.0 + y0 * std::sin(tilt));
    r.tangent[0] = static_cast<float>(tx);
    r.tangent[1] = static_cast<float>(ty0 * std::cos(tilt));
    r.tangent[2] = static_cast<float>(ty0 * std::sin(tilt));
    return r;
}

// A frame whose origin is the point and whose local z axis is the tangent: rows x = up x tangent
// (normalised), y = tangent x x, z = tangent; translation -R p.
inline void FrameAt(const RingPoint& r, float* R, float* t)
{
    const double up[3] = {0, -std::sin(15.0 * kPi / 180.0), std::cos(15.0 * kPi / 180.0)};
    const double* T = nullptr;
    double tg[3] = {r.tangent[0], r.tangent[1], r.tangent[2]};
    T = tg;
    double X[3] = {up[1] * T[2] - up[2] * T[1], up[2] * T[0] - up[0] * T[2], up[0] * T[1] - up[1] * T[0]};
    const double lx = std::sqrt(X[0] * X[0] + X[1] * X[1] + X[2] * X[2]);
    for (double& v : X)
        v /= lx;
    const double Y[3] = {T[1] * X[2] - T[2] * X[1], T[2] * X[0] - T[0] * X[2], T[0] * X[1] - T[1] * X[0]};
    for (int k = 0; k < 3; ++k) {
        R[k] = static_cast<float>(X[k]);
        R[3 + k] = static_cast<float>(Y[k]);
        R[6 + k] = static_cast<float>(T[k]);
    }
    for (int k = 0; k < 3; ++k)
        t[k] = -(R[3 * k] * r.p[0] + R[3 * k + 1] * r.p[1] + R[3 * k + 2] * r.p[2]);
}

} // namespace tracking_fixtures
