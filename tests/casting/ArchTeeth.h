#pragma once
// A molar and a premolar of a full-arch scan without labels, found by its shape alone. The scan
// is laid base down (teeth up, +Z). The crowns' tops are the surface within 4 mm of the highest
// point within 8 mm; the arch's midline is the axis of the tops' footprint along which the arch
// narrows (towards the incisors), and each half arch is the path of the cusps from the midline
// backwards. A first molar and a premolar lie at fairly constant fractions of the half arch's
// length from the midline (by the mean widths of the teeth; a third molar, present or not,
// moves them by less than half a tooth). Round each such place the crown's stretch along the
// path is bounded by its two contacts, where the arch's cross-section above the crowns' level is
// smallest, about a tooth's width apart. Within that stretch and the crown's half width across
// the path, the crown region grows from its highest triangle over the surface; it stops at
// concave creases below the fissures (the neck) and at the crown's height under its top, and its
// border is then smoothed. The margin line is the region's border. The molar's mesial
// neighbour (the second premolar) is found from the molar on: its stretch starts at the contact
// it shares with the molar's stretch and ends at its own front contact a premolar's width ahead,
// and its crown grows there on no triangle of the molar's. The longer half arch is used; one
// shorter than a full half arch gives no teeth, with the reason.

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "tests/casting/JawTeeth.h"

namespace arch_teeth {

struct Triangles {
    std::vector<std::array<float, 3>> centre, normal;
    std::vector<std::array<int, 3>> next; // the triangle across each edge, -1 at a border
};

inline Triangles TriangleData(const CObjTriMesh& mesh)
{
    Triangles t;
    const size_t n = mesh.m_Triangles.size();
    t.centre.resize(n), t.normal.resize(n), t.next.assign(n, {-1, -1, -1});
    std::map<std::pair<int, int>, std::pair<int, int>> edges; // (low, high) -> (triangle, edge)
    for (size_t i = 0; i < n; ++i) {
        const CQNLMeshTri& tri = mesh.m_Triangles[i];
        const CQNLPt* p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = &mesh.m_Points[static_cast<size_t>(tri.v[k])];
        const float a[3] = {p[1]->x - p[0]->x, p[1]->y - p[0]->y, p[1]->z - p[0]->z};
        const float b[3] = {p[2]->x - p[0]->x, p[2]->y - p[0]->y, p[2]->z - p[0]->z};
        float c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
        const float l = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
        for (float& x : c)
            x = l > 0 ? x / l : 0;
        t.normal[i] = {c[0], c[1], c[2]};
        t.centre[i] = {(p[0]->x + p[1]->x + p[2]->x) / 3, (p[0]->y + p[1]->y + p[2]->y) / 3,
                       (p[0]->z + p[1]->z + p[2]->z) / 3};
        for (int k = 0; k < 3; ++k) {
            const int u = tri.v[k], v = tri.v[(k + 1) % 3];
            const auto key = std::make_pair(std::min(u, v), std::max(u, v));
            const auto found = edges.find(key);
            if (found == edges.end()) {
                edges[key] = {static_cast<int>(i), k};
            } else {
                t.next[i][static_cast<size_t>(k)] = found->second.first;
                t.next[static_cast<size_t>(found->second.first)][static_cast<size_t>(found->second.second)] =
                    static_cast<int>(i);
            }
        }
    }
    return t;
}

// The arch's frame and its two half-arch paths (crown tops from the midline backwards).
struct ArchPaths {
    std::vector<std::array<float, 2>> side[2];
    float length[2] = {0, 0};
    float middle[2] = {0, 0};
};

inline ArchPaths FindArchPaths(const CObjTriMesh& mesh)
{
    // The highest point of each 1.5 mm cell; a top cell lies within 4 mm of the highest cell
    // within 8 mm of it.
    const float cell = 1.5f;
    float b[6];
    const_cast<CObjTriMesh&>(mesh).GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    const int nx = static_cast<int>((b[1] - b[0]) / cell) + 1, ny = static_cast<int>((b[3] - b[2]) / cell) + 1;
    std::vector<float> top(static_cast<size_t>(nx) * ny, -1e30f);
    for (const CQNLPt& p : mesh.m_Points) {
        const int i = static_cast<int>((p.x - b[0]) / cell), j = static_cast<int>((p.y - b[2]) / cell);
        float& z = top[static_cast<size_t>(j) * nx + i];
        z = std::max(z, p.z);
    }
    const int reach = static_cast<int>(8.0f / cell);
    std::vector<std::array<float, 3>> tops;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const float z = top[static_cast<size_t>(j) * nx + i];
            if (z < -1e29f)
                continue;
            float highest = z;
            for (int dj = -reach; dj <= reach; ++dj)
                for (int di = -reach; di <= reach; ++di)
                    if (i + di >= 0 && i + di < nx && j + dj >= 0 && j + dj < ny && di * di + dj * dj <= reach * reach)
                        highest = std::max(highest, top[static_cast<size_t>(j + dj) * nx + i + di]);
            if (z > highest - 4.0f)
                tops.push_back({b[0] + (i + 0.5f) * cell, b[2] + (j + 0.5f) * cell, z});
        }
    ArchPaths arch;
    if (tops.size() < 20)
        return arch;
    double m[2] = {0, 0};
    for (const auto& t : tops)
        m[0] += t[0], m[1] += t[1];
    m[0] /= tops.size(), m[1] /= tops.size();
    double sxx = 0, sxy = 0, syy = 0;
    for (const auto& t : tops)
        sxx += (t[0] - m[0]) * (t[0] - m[0]), sxy += (t[0] - m[0]) * (t[1] - m[1]),
            syy += (t[1] - m[1]) * (t[1] - m[1]);
    const double angle = 0.5 * std::atan2(2 * sxy, sxx - syy);
    const double axes[2][2] = {{std::cos(angle), std::sin(angle)}, {-std::sin(angle), std::cos(angle)}};
    // The midline: the axis along which the distance across it correlates most with the
    // position along it (the arch narrows towards its front).
    double bestCorrelation = 0;
    double front[2] = {0, 0}, across[2] = {0, 0};
    for (int a = 0; a < 2; ++a) {
        const double* s = axes[a];
        const double* q = axes[1 - a];
        double ms = 0, mq = 0;
        std::vector<double> S, Q;
        for (const auto& t : tops) {
            S.push_back((t[0] - m[0]) * s[0] + (t[1] - m[1]) * s[1]);
            Q.push_back(std::fabs((t[0] - m[0]) * q[0] + (t[1] - m[1]) * q[1]));
            ms += S.back() / tops.size(), mq += Q.back() / tops.size();
        }
        double c = 0, vs = 0, vq = 0;
        for (size_t i = 0; i < S.size(); ++i)
            c += (S[i] - ms) * (Q[i] - mq), vs += (S[i] - ms) * (S[i] - ms), vq += (Q[i] - mq) * (Q[i] - mq);
        const double r = c / std::sqrt(vs * vq + 1e-12);
        if (std::fabs(r) > std::fabs(bestCorrelation)) {
            bestCorrelation = r;
            const double sign = r > 0 ? -1 : 1; // the front is where the arch is narrow
            front[0] = sign * s[0], front[1] = sign * s[1];
            across[0] = q[0], across[1] = q[1];
        }
    }
    arch.middle[0] = static_cast<float>(m[0]), arch.middle[1] = static_cast<float>(m[1]);
    // Each side's tops binned by their angle from the front round the middle, 6 degrees a bin;
    // a bin's place is the middle of its tops within 2.5 mm of its highest (the cusps, not the
    // palate's or the gum's high places beside them).
    for (int side = 0; side < 2; ++side) {
        std::vector<std::vector<size_t>> members(32);
        for (size_t i = 0; i < tops.size(); ++i) {
            const auto& t = tops[i];
            const double s = (t[0] - m[0]) * front[0] + (t[1] - m[1]) * front[1];
            const double q = (t[0] - m[0]) * across[0] + (t[1] - m[1]) * across[1];
            if ((q >= 0) != (side == 0))
                continue;
            members[static_cast<size_t>(std::min(31, static_cast<int>(std::atan2(std::fabs(q), s) / (M_PI / 30))))]
                .push_back(i);
        }
        std::vector<std::array<double, 3>> bins(32, {0, 0, 0});
        for (size_t k = 0; k < 32; ++k) {
            float highest = -1e30f;
            for (size_t i : members[k])
                highest = std::max(highest, tops[i][2]);
            for (size_t i : members[k])
                if (tops[i][2] >= highest - 2.5f)
                    bins[k][0] += tops[i][0], bins[k][1] += tops[i][1], bins[k][2] += 1;
        }
        std::vector<std::array<float, 2>>& path = arch.side[side];
        for (const auto& bin : bins)
            if (bin[2] >= 2)
                path.push_back({static_cast<float>(bin[0] / bin[2]), static_cast<float>(bin[1] / bin[2])});
        if (path.empty())
            continue;
        // The path starts on the midline, in front of its first point.
        const double q = (path[0][0] - m[0]) * across[0] + (path[0][1] - m[1]) * across[1];
        path.insert(path.begin(), {static_cast<float>(path[0][0] - q * across[0]),
                                   static_cast<float>(path[0][1] - q * across[1])});
        for (size_t i = 1; i < path.size(); ++i)
            arch.length[side] += std::hypot(path[i][0] - path[i - 1][0], path[i][1] - path[i - 1][1]);
    }
    return arch;
}

// The point at a fraction of the path's length from its start.
inline std::array<float, 2> PointAlong(const std::vector<std::array<float, 2>>& path, float length)
{
    for (size_t i = 1; i < path.size(); ++i) {
        const float l = std::hypot(path[i][0] - path[i - 1][0], path[i][1] - path[i - 1][1]);
        if (length <= l && l > 0) {
            const float f = length / l;
            return {path[i - 1][0] + f * (path[i][0] - path[i - 1][0]), path[i - 1][1] + f * (path[i][1] - path[i - 1][1])};
        }
        length -= l;
    }
    return path.back();
}

// A point's place along the path (s, from its start) and across it (q), by the nearest segment.
inline void PlaceOnPath(const std::vector<std::array<float, 2>>& path, const float* p, float& s, float& q)
{
    float best = 1e30f, along = 0;
    for (size_t i = 1; i < path.size(); ++i) {
        const float d[2] = {path[i][0] - path[i - 1][0], path[i][1] - path[i - 1][1]};
        const float l = std::hypot(d[0], d[1]);
        if (l <= 0)
            continue;
        const float r[2] = {p[0] - path[i - 1][0], p[1] - path[i - 1][1]};
        const float t = std::clamp((r[0] * d[0] + r[1] * d[1]) / l, 0.0f, l);
        const float off = (r[0] * d[1] - r[1] * d[0]) / l;
        const float e = std::hypot(r[0] - t * d[0] / l, r[1] - t * d[1] / l);
        if (e < best)
            best = e, s = along + t, q = off;
        along += l;
    }
}

// The arch's cross-section above the crowns' level (5 mm under the highest point of the
// window) at each of `stations` stations 0.5 mm apart from `first` along the path, each the
// mean of its own and its neighbours' areas: the embrasures narrow it on both sides of a
// contact and the contact lies low; a groove across a molar leaves its cusps standing.
struct ArchSections {
    float first = 0, step = 0.5f;
    std::vector<float> smooth;
    int StationOf(float s) const { return static_cast<int>((s - first) / step); }
    float PlaceOf(int station) const { return first + (station + 0.5f) * step; }
    // The two contacts, l in [l0, l1] and r in [r0, r1], a tooth's width apart (0.8 to 1.2 of
    // the usual width), whose cross-sections are smallest together; false without such a pair.
    bool Contacts(int l0, int l1, int r0, int r1, float width, float& from, float& to) const
    {
        float best = 1e30f;
        for (int l = std::max(0, l0); l <= l1; ++l)
            for (int r = std::max(0, r0); r <= r1 && r < static_cast<int>(smooth.size()); ++r) {
                const float w = (r - l) * step;
                if (w < 0.8f * width || w > 1.2f * width)
                    continue;
                const float sum = smooth[static_cast<size_t>(l)] + smooth[static_cast<size_t>(r)];
                if (sum < best)
                    best = sum, from = PlaceOf(l), to = PlaceOf(r);
            }
        return best < 1e29f;
    }
};

inline ArchSections SectionsAlong(const std::vector<float>& S, const std::vector<float>& Q, const std::vector<float>& Z,
                                  float first, int stations)
{
    const float across = 0.5f, half = 8.0f;
    const int bins = static_cast<int>(2 * half / across);
    ArchSections sections;
    sections.first = first;
    std::vector<float> top(static_cast<size_t>(stations) * bins, -1e30f);
    float highest = -1e30f;
    for (size_t i = 0; i < S.size(); ++i) {
        const int a = static_cast<int>(std::floor((S[i] - first) / sections.step)), b = static_cast<int>((Q[i] + half) / across);
        if (a < 0 || a >= stations || b < 0 || b >= bins || Q[i] < -half)
            continue;
        float& z = top[static_cast<size_t>(a) * bins + b];
        z = std::max(z, Z[i]);
        highest = std::max(highest, Z[i]);
    }
    const float level = highest - 5.0f;
    std::vector<float> area(static_cast<size_t>(stations), 0);
    for (int a = 0; a < stations; ++a)
        for (int b = 0; b < bins; ++b)
            area[static_cast<size_t>(a)] += std::max(0.0f, top[static_cast<size_t>(a) * bins + b] - level) * across;
    sections.smooth = area;
    for (int a = 1; a + 1 < stations; ++a)
        sections.smooth[static_cast<size_t>(a)] =
            (area[static_cast<size_t>(a) - 1] + area[static_cast<size_t>(a)] + area[static_cast<size_t>(a) + 1]) / 3;
    return sections;
}

// The crown's stretch [from, to] along the path round the place s0: bounded by the contacts
// with its neighbours, one on each side of s0.
inline bool CrownStretch(const std::vector<float>& S, const std::vector<float>& Q, const std::vector<float>& Z,
                         float s0, float width, float& from, float& to)
{
    const int stations = static_cast<int>(2 * 1.6f * width / 0.5f) + 1;
    const ArchSections sections = SectionsAlong(S, Q, Z, s0 - 1.6f * width, stations);
    const int middle = sections.StationOf(s0);
    return sections.Contacts(0, middle, middle, stations - 1, width, from, to);
}

// The stretch [from, to] of the crown in front of (towards the midline from) a crown whose
// front contact was found at `contact`: its two contacts, the back one at most 2 mm in front of
// that contact (the contact it shares with the crown behind, which may have been found a little
// behind the true one).
inline bool StretchInFront(const std::vector<float>& S, const std::vector<float>& Q, const std::vector<float>& Z,
                           float contact, float width, float& from, float& to)
{
    const float shared = 2.0f;
    const int stations = static_cast<int>((1.6f * width + 2 * shared) / 0.5f) + 1;
    const ArchSections sections = SectionsAlong(S, Q, Z, contact + shared - (stations - 1) * 0.5f, stations);
    const int back = sections.StationOf(contact);
    return sections.Contacts(0, back, back - static_cast<int>(shared / sections.step), back, width, from, to);
}

// The crown region: the triangles connected to the highest one in the middle of the stretch,
// within the stretch and the crown's half width across the path, not below the crown's height under its top,
// stopping at concave creases below the fissures; never a triangle `taken` marks (a neighbour's
// crown), where given.
inline std::vector<int> GrowCrown(const Triangles& t, const std::vector<float>& S, const std::vector<float>& Q,
                                  float from, float to, float across, float height,
                                  const std::vector<char>* taken = nullptr)
{
    const auto free = [taken](size_t i) { return !taken || !(*taken)[i]; };
    int seed = -1;
    const float middle = 0.5f * (from + to), reach = 0.25f * (to - from);
    for (size_t i = 0; i < t.centre.size(); ++i)
        if (std::fabs(S[i] - middle) < reach && std::fabs(Q[i]) < across && free(i) &&
            (seed < 0 || t.centre[i][2] > t.centre[static_cast<size_t>(seed)][2]))
            seed = static_cast<int>(i);
    if (seed < 0)
        return {};
    float zTop = -1e30f;
    for (size_t i = 0; i < t.centre.size(); ++i)
        if (S[i] >= from && S[i] <= to && std::fabs(Q[i]) < across)
            zTop = std::max(zTop, t.centre[i][2]);
    std::vector<char> in(t.centre.size(), 0);
    std::vector<int> region(1, seed);
    in[static_cast<size_t>(seed)] = 1;
    for (size_t k = 0; k < region.size(); ++k) {
        const size_t a = static_cast<size_t>(region[k]);
        for (int e = 0; e < 3; ++e) {
            const int nb = t.next[a][static_cast<size_t>(e)];
            if (nb < 0 || in[static_cast<size_t>(nb)])
                continue;
            const size_t n = static_cast<size_t>(nb);
            const auto& c = t.centre[n];
            if (S[n] < from || S[n] > to || std::fabs(Q[n]) > across || c[2] < zTop - height || !free(n))
                continue;
            const auto& n1 = t.normal[a];
            const auto& n2 = t.normal[n];
            const float d[3] = {c[0] - t.centre[a][0], c[1] - t.centre[a][1], c[2] - t.centre[a][2]};
            const bool concave = d[0] * n1[0] + d[1] * n1[1] + d[2] * n1[2] > 0;
            const float cosine = n1[0] * n2[0] + n1[1] * n2[1] + n1[2] * n2[2];
            if (concave && cosine < std::cos(35.0f * static_cast<float>(M_PI) / 180) && c[2] < zTop - 2.5f)
                continue;
            in[n] = 1;
            region.push_back(nb);
        }
    }
    // A smooth border: notches (triangles outside with two sides on the region) are filled and
    // spurs (triangles inside with one side or none on it) cut, twice.
    for (int pass = 0; pass < 2; ++pass)
        for (int fill = 1; fill >= 0; --fill) {
            std::vector<size_t> change;
            for (size_t i = 0; i < in.size(); ++i) {
                if (in[i] != (fill ? 0 : 1) || !free(i))
                    continue;
                int sides = 0;
                for (int nb : t.next[i])
                    sides += nb >= 0 && in[static_cast<size_t>(nb)];
                if (fill ? sides >= 2 : sides <= 1)
                    change.push_back(i);
            }
            for (size_t i : change)
                in[i] = static_cast<char>(fill);
        }
    // The part connected to the seed.
    std::vector<char> kept(in.size(), 0);
    region.assign(1, seed);
    kept[static_cast<size_t>(seed)] = in[static_cast<size_t>(seed)] = 1;
    for (size_t k = 0; k < region.size(); ++k)
        for (int nb : t.next[static_cast<size_t>(region[k])])
            if (nb >= 0 && in[static_cast<size_t>(nb)] && !kept[static_cast<size_t>(nb)])
                kept[static_cast<size_t>(nb)] = 1, region.push_back(nb);
    return region;
}

// The scan's triangles placed along its longer half arch (the other may be cut short by the
// scan): each triangle's place along the path (S), across it (Q) and its height (Z).
struct ArchPlaces {
    Triangles triangles;
    ArchPaths arch;
    int side = 0;
    std::vector<float> S, Q, Z;
    const std::vector<std::array<float, 2>>& Path() const { return arch.side[side]; }
    float Length() const { return arch.length[side]; }
};

inline bool PlaceAlongArch(const CObjTriMesh& model, ArchPlaces& places, std::string& reason)
{
    places.arch = FindArchPaths(model);
    places.side = places.arch.length[0] >= places.arch.length[1] ? 0 : 1;
    if (places.Length() < 35.0f) {
        reason = "its half arch is shorter than a full one";
        return false;
    }
    places.triangles = TriangleData(model);
    const size_t n = places.triangles.centre.size();
    places.S.resize(n), places.Q.resize(n), places.Z.resize(n);
    for (size_t i = 0; i < n; ++i) {
        PlaceOnPath(places.Path(), places.triangles.centre[i].data(), places.S[i], places.Q[i]);
        places.Z[i] = places.triangles.centre[i][2];
    }
    return true;
}

// A tooth's kind on the arch: its place (the fraction of the half arch's length from the
// midline), its usual mesio-distal width, the crown's half width across the path and its height.
struct ToothKind {
    float fraction, width, across, height;
};
constexpr ToothKind kFirstMolar{0.76f, 10.0f, 5.0f, 6.0f}, kPremolar{0.50f, 7.0f, 4.0f, 6.0f};

// The tooth whose crown region grows in the stretch [from, to] (and outside `taken`, where
// given); false with the reason when none grows there.
inline bool CrownInStretch(CObjTriMesh& model, const ArchPlaces& places, const ToothKind& kind, float from, float to,
                           JawTooth& tooth, std::string& reason, const std::vector<char>* taken = nullptr)
{
    const std::vector<int> region = GrowCrown(places.triangles, places.S, places.Q, from, to, kind.across, kind.height, taken);
    if (region.size() < 50) {
        reason = "no crown region grew at the tooth's place on the arch";
        return false;
    }
    std::vector<CQNLMeshTri*> picked;
    for (int i : region)
        picked.push_back(&model.m_Triangles[static_cast<size_t>(i)]);
    tooth.faces = region;
    model.ExtractTriangles(picked, &tooth.crown);
    SetCrownDerivedData(tooth);
    return true;
}

// The tooth of the kind at its place on the arch, and its stretch's front contact.
inline bool ToothAtPlace(CObjTriMesh& model, const ArchPlaces& places, const ToothKind& kind, JawTooth& tooth,
                         float& front, std::string& reason)
{
    float to = 0;
    if (!CrownStretch(places.S, places.Q, places.Z, kind.fraction * places.Length(), kind.width, front, to)) {
        reason = "no contacts bound a crown at the tooth's place on the arch";
        return false;
    }
    return CrownInStretch(model, places, kind, front, to, tooth, reason);
}

} // namespace arch_teeth

namespace arch_teeth {

// FindArchTeeth's teeth; with `walk` the molar's mesial neighbour (the second premolar) and
// the tooth in front of it (the first premolar) in the premolar's place instead: each one's
// stretch lies in front of the tooth behind it, sharing that tooth's front contact, and its
// crown grows there as a premolar's, on no triangle of the tooth behind.
inline bool FindTeeth(const std::string& file, JawTeeth& jaw, std::string& reason, bool walk)
{
    if (!ReadDentalScan(file, jaw.model) || !TurnBaseDown(jaw.model)) {
        reason = "the scan cannot be read or has no border";
        return false;
    }
    ArchPlaces places;
    if (!PlaceAlongArch(jaw.model, places, reason))
        return false;
    jaw.chain.assign(1, JawTooth());
    float contact = 0, front = 0;
    if (!ToothAtPlace(jaw.model, places, kFirstMolar, jaw.chain.back(), contact, reason))
        return false;
    if (!walk) {
        jaw.chain.emplace_back();
        if (!ToothAtPlace(jaw.model, places, kPremolar, jaw.chain.back(), front, reason))
            return false;
    }
    for (int k = 0; walk && k < 2; ++k) {
        std::vector<char> taken(jaw.model.m_Triangles.size(), 0);
        for (int f : jaw.chain.back().faces)
            taken[static_cast<size_t>(f)] = 1;
        float back = 0;
        if (!StretchInFront(places.S, places.Q, places.Z, contact, kPremolar.width, front, back)) {
            reason = "no contact bounds a crown in front of the tooth behind it";
            return false;
        }
        jaw.chain.emplace_back();
        if (!CrownInStretch(jaw.model, places, kPremolar, front, back, jaw.chain.back(), reason, &taken))
            return false;
        contact = front;
    }
    JawTooth ahead;
    const std::array<float, 2> point = PointAlong(places.Path(), 0.3f * places.Length());
    ahead.centre[0] = point[0], ahead.centre[1] = point[1];
    jaw.chain.push_back(std::move(ahead));
    jaw.molar = 0, jaw.premolar = 1;
    jaw.middle[0] = places.arch.middle[0], jaw.middle[1] = places.arch.middle[1];
    jaw.upper = ScanHasPalate(jaw.model, places.arch.middle);
    return true;
}

} // namespace arch_teeth

// Fills jaw with the scan's model and chain = {molar, premolar, a point further along the arch
// towards the front (its centre only)}; false with the reason when the scan gives no such teeth.
inline bool FindArchTeeth(const std::string& file, JawTeeth& jaw, std::string& reason)
{
    return arch_teeth::FindTeeth(file, jaw, reason, false);
}

// As FindArchTeeth, with the chain = {molar, its mesial neighbour (the second premolar), the
// tooth in front of that (the first premolar), the point further along}: jaw.premolar is the
// molar's neighbour, as on a labelled scan.
inline bool FindArchMolarAndNeighbour(const std::string& file, JawTeeth& jaw, std::string& reason)
{
    return arch_teeth::FindTeeth(file, jaw, reason, true);
}

// The teeth of any real jaw scan: by its tooth labels, or by its shape for a full arch without
// them (an OBJ); false with the reason when the scan gives no molar and premolar.
inline bool FindScanTeeth(const std::string& file, JawTeeth& jaw, std::string& reason)
{
    if (file.ends_with(".obj"))
        return FindArchTeeth(file, jaw, reason);
    reason = "the scan's labels give no molar and premolar";
    return FindJawTeeth(file, jaw);
}

// The teeth of any real jaw scan with jaw.premolar the molar's mesial neighbour: by its tooth
// labels (their premolar lies next to the molar before it along the chain, at premolar - 1), or
// by its shape for a full arch without them; MolarAndPremolarOf gives the pair for either.
inline bool FindScanMolarAndNeighbour(const std::string& file, JawTeeth& jaw, std::string& reason)
{
    if (file.ends_with(".obj"))
        return FindArchMolarAndNeighbour(file, jaw, reason);
    return FindScanTeeth(file, jaw, reason);
}
