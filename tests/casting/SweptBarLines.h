#pragma once
// Lines for the swept bars on a real jaw scan, placed by what the scan holds (its teeth found by
// JawTeeth.h or ArchTeeth.h, base down, teeth up): a clasp's arm round the buccal side of a
// tooth at its height of contour, and a lower base's bar along the lingual (palatal) gum of the
// posterior teeth. Every point carries the normal of the triangle it lies on, and a control
// point every 5 mm, as the curve definition hands a line over.

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/grids/CQNLMeshGrid.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tests/casting/JawTeeth.h"

namespace swept_bar_lines {

// The point where the ray first meets the model, with that triangle's normal; false on a miss.
inline bool HitOnModel(CObjTriMesh& model, const float* from, const float* direction, CQNLPt& p)
{
    int triangle = -1;
    float hit[3];
    model.GetMeshGrid()->FirstHitOnRay(from, direction, triangle, hit);
    if (triangle < 0)
        return false;
    const CQNLMeshTri& t = model.m_Triangles[static_cast<size_t>(triangle)];
    p = CQNLPt();
    p.x = hit[0], p.y = hit[1], p.z = hit[2];
    p.nx = t.nx, p.ny = t.ny, p.nz = t.nz;
    return true;
}

// A control point every 20th point (5 mm at 0.25 mm) and at the end.
inline void MarkControlPoints(CObjPtCloud& line)
{
    for (size_t i = 0; i < line.m_Points.size(); ++i)
        line.m_Points[i].state = i % 20 == 0 || i + 1 == line.m_Points.size() ? 0 : -1;
    line.CalcBoundingBox();
}

// The unit x-y direction from a to b.
inline std::array<float, 2> Towards(const float* a, const float* b)
{
    const float d[2] = {b[0] - a[0], b[1] - a[1]};
    const float l = std::hypot(d[0], d[1]);
    return {d[0] / l, d[1] / l};
}

} // namespace swept_bar_lines

// The model's normals, box, search grid and edges, as the dialogs and builders find them.
inline void PrepareJawModel(CObjTriMesh& model)
{
    model.CalcNormals();
    model.CalcBoundingBox();
    model.UpdateMeshGrid(3 * model.GetAverageEdgeLength());
    model.UpdateEdges();
}

// The unit x-y direction out of the arch (buccal) at the chain's tooth: across the chain there,
// on the side away from the arch's middle.
inline std::array<float, 2> OutOfArch(const JawTeeth& jaw, size_t index)
{
    const JawTooth& before = jaw.chain[index > 0 ? index - 1 : index];
    const JawTooth& after = jaw.chain[std::min(index + 1, jaw.chain.size() - 1)];
    const std::array<float, 2> along = swept_bar_lines::Towards(before.centre, after.centre);
    std::array<float, 2> out = {along[1], -along[0]};
    const JawTooth& t = jaw.chain[index];
    if (out[0] * (t.centre[0] - jaw.middle[0]) + out[1] * (t.centre[1] - jaw.middle[1]) < 0)
        out = {-out[0], -out[1]};
    return out;
}

// A clasp's arm round the buccal side of the chain's tooth, over the degrees about that side,
// at the tooth's height of contour (where the arm holds the tooth): in each few degrees the
// height of the crown's widest point seen from its centre, averaged with its neighbours. Each
// point is where a level ray at that height towards the tooth's axis first meets the model,
// kept where it lies on the crown; the longest run without a gap over 1 mm is the arm.
inline CObjPtCloud ClaspArmRoundTooth(JawTeeth& jaw, size_t index, float degrees = 120.0f)
{
    using namespace swept_bar_lines;
    JawTooth& tooth = jaw.chain[index];
    const std::array<float, 2> buccal = OutOfArch(jaw, index);
    const float facing = std::atan2(buccal[1], buccal[0]);
    const float half = 0.5f * degrees * std::numbers::pi_v<float> / 180;
    constexpr int kSectors = 30;
    std::vector<float> widest(kSectors, 0.0f), height(kSectors, 0.0f);
    float reach = 0;
    for (const CQNLPt& p : tooth.crown.m_Points) {
        const float dx = p.x - tooth.centre[0], dy = p.y - tooth.centre[1], r = std::hypot(dx, dy);
        reach = std::max(reach, r);
        const float a = std::remainder(std::atan2(dy, dx) - facing, 2 * std::numbers::pi_v<float>);
        if (std::fabs(a) >= half)
            continue;
        const size_t s = std::min<size_t>(kSectors - 1, static_cast<size_t>((a + half) / (2 * half) * kSectors));
        if (r > widest[s])
            widest[s] = r, height[s] = p.z;
    }
    std::vector<float> level(kSectors, 0.0f);
    for (int s = 0; s < kSectors; ++s) {
        float sum = 0;
        int counted = 0;
        for (int k = std::max(0, s - 2); k <= std::min(kSectors - 1, s + 2); ++k)
            if (widest[static_cast<size_t>(k)] > 0)
                sum += height[static_cast<size_t>(k)], ++counted;
        level[static_cast<size_t>(s)] = counted ? sum / static_cast<float>(counted) : tooth.centre[2];
    }
    tooth.crown.UpdateMeshGrid(3 * tooth.crown.GetAverageEdgeLength());
    std::vector<CObjPtCloud> runs(1);
    const int n = static_cast<int>(2 * half * reach / 0.25f);
    for (int i = 0; i <= n; ++i) {
        const float f = static_cast<float>(i) / static_cast<float>(n);
        const float a = facing - half + 2 * half * f;
        // The level between the middles of the two nearest sectors.
        const float at = std::clamp(f * kSectors - 0.5f, 0.0f, kSectors - 1.0f);
        const size_t s = std::min<size_t>(kSectors - 2, static_cast<size_t>(at));
        const float z = level[s] + (at - static_cast<float>(s)) * (level[s + 1] - level[s]);
        const float out[2] = {std::cos(a), std::sin(a)};
        const float from[3] = {tooth.centre[0] + (reach + 5) * out[0], tooth.centre[1] + (reach + 5) * out[1], z};
        const float in[3] = {-out[0], -out[1], 0};
        CQNLPt p;
        float u, v, d;
        int code;
        if (!HitOnModel(jaw.model, from, in, p) ||
            !tooth.crown.GetMeshGrid()->FindClosestTriangle(&p.x, 0.3f, u, v, d, code, 0))
            continue;
        CObjPtCloud& run = runs.back();
        if (!run.m_Points.empty()) {
            const CQNLPt& q = run.m_Points.back();
            if (std::hypot(p.x - q.x, p.y - q.y, p.z - q.z) > 1.0f)
                runs.emplace_back();
        }
        runs.back().AddPoint(p);
    }
    CObjPtCloud arm = *std::max_element(runs.begin(), runs.end(), [](const CObjPtCloud& a, const CObjPtCloud& b) {
        return a.GetNumPoints() < b.GetNumPoints();
    });
    MarkControlPoints(arm);
    return arm;
}

// A lower base's bar along the lingual (palatal) gum of the first crowns of the chain, the depth
// below their gum line. Along the chain from crown to crown every 0.25 mm, with the crowns'
// lingual directions (across the chain, into the arch), lingual sides and gum lines (their
// lowest points on that side) interpolated, a level ray from inside the arch towards the
// crowns meets the gum; where the scan ends above that depth the bar runs as deep as the scan
// reaches, to at most 1 mm below the gum line (the depths averaged over 2 mm either side, as a
// line drawn by hand does not zigzag).
inline CObjPtCloud BarAlongLingualGum(JawTeeth& jaw, size_t crowns, float depth = 2.0f)
{
    using namespace swept_bar_lines;
    struct CCrownSide {
        float centre[2], lingual[2], side, gum;
    };
    std::vector<CCrownSide> sides;
    for (size_t i = 0; i < jaw.chain.size() && sides.size() < crowns; ++i) {
        const JawTooth& t = jaw.chain[i];
        if (t.crown.m_Points.empty())
            continue;
        const std::array<float, 2> out = OutOfArch(jaw, i);
        CCrownSide c{{t.centre[0], t.centre[1]}, {-out[0], -out[1]}, 0, 1e30f};
        for (const CQNLPt& p : t.crown.m_Points) {
            const float s = (p.x - t.centre[0]) * c.lingual[0] + (p.y - t.centre[1]) * c.lingual[1];
            c.side = std::max(c.side, s);
            if (s > 0)
                c.gum = std::min(c.gum, p.z);
        }
        sides.push_back(c);
    }
    std::vector<CCrownSide> places;
    for (size_t k = 1; k < sides.size(); ++k) {
        const CCrownSide &a = sides[k - 1], &b = sides[k];
        const int n = std::max(1, static_cast<int>(std::hypot(b.centre[0] - a.centre[0], b.centre[1] - a.centre[1]) / 0.25f));
        for (int i = k == 1 ? 0 : 1; i <= n; ++i) {
            const float f = static_cast<float>(i) / static_cast<float>(n);
            const auto mix = [f](float u, float v) { return u + f * (v - u); };
            CCrownSide c{{mix(a.centre[0], b.centre[0]), mix(a.centre[1], b.centre[1])},
                         {mix(a.lingual[0], b.lingual[0]), mix(a.lingual[1], b.lingual[1])},
                         mix(a.side, b.side), mix(a.gum, b.gum)};
            const float l = std::hypot(c.lingual[0], c.lingual[1]);
            c.lingual[0] /= l, c.lingual[1] /= l;
            places.push_back(c);
        }
    }
    // The gum the depth below the place's gum line, met from inside the arch: a hit on a
    // triangle facing the ray, within the place's reach across.
    const auto gumAt = [&](const CCrownSide& c, float below, CQNLPt& p) {
        const float from[3] = {c.centre[0] + (c.side + 12) * c.lingual[0], c.centre[1] + (c.side + 12) * c.lingual[1],
                               c.gum - below};
        const float towards[3] = {-c.lingual[0], -c.lingual[1], 0};
        if (!HitOnModel(jaw.model, from, towards, p) || p.nx * towards[0] + p.ny * towards[1] >= 0)
            return false;
        const float across = (p.x - c.centre[0]) * c.lingual[0] + (p.y - c.centre[1]) * c.lingual[1];
        return across > c.side - 1 && across < c.side + 10;
    };
    std::vector<float> reached(places.size(), 0.0f);
    for (size_t i = 0; i < places.size(); ++i) {
        CQNLPt p;
        for (float below = depth; below >= 1.0f && reached[i] == 0; below -= 0.25f)
            if (gumAt(places[i], below, p))
                reached[i] = below;
    }
    CObjPtCloud bar;
    for (size_t i = 0; i < places.size(); ++i) {
        float sum = 0;
        int counted = 0;
        for (size_t k = i > 8 ? i - 8 : 0; k <= std::min(places.size() - 1, i + 8); ++k)
            if (reached[k] > 0)
                sum += reached[k], ++counted;
        CQNLPt p;
        for (float below = counted ? sum / static_cast<float>(counted) : 0; below >= 1.0f; below -= 0.25f)
            if (gumAt(places[i], below, p)) {
                bar.AddPoint(p);
                break;
            }
    }
    MarkControlPoints(bar);
    return bar;
}
