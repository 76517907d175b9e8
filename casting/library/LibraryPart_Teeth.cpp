// The denture teeth of the library: 28 tooth forms of our own design, one per FDI number of the
// "Tooth:" list (11-17, 21-27, 31-37, 41-47), named by LibraryToothFiles. Each is a closed,
// rounded crown about the origin: x mesio-distal, y labio-lingual (+y labial), z towards the
// occlusal side, shaped by its kind: incisors end in an edge, the canine in one point,
// premolars carry two cusps, molars four (the lower first molar five). Vertices carry the
// labels of the crown wizard (cusp bits on the occlusal surface, face bits elsewhere) and
// every triangle the odd flag of the tooth's own surface.
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "casting/archive/CCastLibraryFiles.h"
#include "casting/library/CCastLibraryArchiveWriter.h"
#include "casting/library/CastLibraryParts.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjTriMesh.h"

namespace {

enum Kind { kIncisor, kCanine, kPremolar, kMolar };

struct ToothForm {
    float width;  // mesio-distal
    float depth;  // labio-lingual
    float height; // root end to the highest cusp
    Kind kind;
    int cusps;
};

// Tooth 1 .. 7 of an upper and of a lower quadrant.
constexpr std::array<ToothForm, 7> kUpper = {{{8.6f, 7.0f, 10.5f, kIncisor, 0},
                                              {6.6f, 6.2f, 9.5f, kIncisor, 0},
                                              {7.6f, 8.0f, 10.5f, kCanine, 1},
                                              {7.0f, 9.0f, 8.5f, kPremolar, 2},
                                              {6.7f, 9.0f, 8.0f, kPremolar, 2},
                                              {10.2f, 11.0f, 7.5f, kMolar, 4},
                                              {9.2f, 10.8f, 7.2f, kMolar, 4}}};
constexpr std::array<ToothForm, 7> kLower = {{{5.3f, 6.0f, 9.0f, kIncisor, 0},
                                              {5.9f, 6.3f, 9.2f, kIncisor, 0},
                                              {6.9f, 7.6f, 10.5f, kCanine, 1},
                                              {7.0f, 7.7f, 8.5f, kPremolar, 2},
                                              {7.1f, 8.1f, 8.2f, kPremolar, 2},
                                              {11.2f, 10.3f, 7.5f, kMolar, 5},
                                              {10.5f, 9.9f, 7.2f, kMolar, 4}}};

float SignedPower(float v, float e)
{
    return std::copysign(std::pow(std::fabs(v), e), v);
}

// The cusp tips in the plan, as fractions of the half width and half depth.
std::vector<std::array<float, 2>> CuspPlan(int cusps)
{
    switch (cusps) {
    case 1: return {{0.0f, 0.0f}};
    case 2: return {{0.0f, 0.5f}, {0.0f, -0.5f}};
    case 4: return {{0.5f, 0.5f}, {-0.5f, 0.5f}, {0.5f, -0.5f}, {-0.5f, -0.5f}};
    case 5: return {{0.55f, 0.5f}, {0.0f, 0.55f}, {-0.55f, 0.5f}, {0.45f, -0.5f}, {-0.45f, -0.5f}};
    default: return {};
    }
}

// mesialSign: +1 when mesial is +x (right quadrants 1 and 4), -1 otherwise.
int MakeToothForm(const ToothForm& f, float mesialSign, CObjTriMesh* mesh)
{
    const float origin[3] = {0, 0, 0};
    CQNLMeshFunc().MakeIcosphere(origin, 1.0f, 4, mesh);
    if (mesh->m_Triangles.empty())
        return -1;
    const float a = f.width / 2, b = f.depth / 2;
    const std::vector<std::array<float, 2>> plan = CuspPlan(f.cusps);
    const float sigma = 0.45f * std::min(a, b);
    const float cuspHeight = f.kind == kCanine ? 1.6f : f.kind == kMolar ? 0.9f : 1.1f;
    for (CQNLPt& p : mesh->m_Points) {
        const float u = p.x, v = p.y, w = p.z;
        const float top = std::max(0.0f, w);
        float x = a * SignedPower(u, 0.8f), y = b * SignedPower(v, 0.8f);
        // The crown narrows towards its edge or tip; the posterior teeth keep a broad table.
        if (f.kind == kIncisor)
            y *= 1.0f - 0.7f * std::pow(top, 1.5f);
        else if (f.kind == kCanine)
            x *= 1.0f - 0.3f * top, y *= 1.0f - 0.45f * std::pow(top, 1.5f);
        else
            x *= 1.0f - 0.12f * top, y *= 1.0f - 0.15f * top;
        float z = w < 0 ? 0.45f * f.height * w
                        : 0.55f * f.height * (f.kind == kPremolar || f.kind == kMolar ? SignedPower(w, 0.6f) : w);
        // Cusps rise out of the occlusal table; the groove between them stays lower.
        if (!plan.empty() && top > 0.2f) {
            float bump = 0.0f;
            for (const auto& c : plan) {
                const float dx = x - c[0] * a, dy = y - c[1] * b;
                bump = std::max(bump, std::exp(-(dx * dx + dy * dy) / (sigma * sigma)));
            }
            z += cuspHeight * bump * (top - 0.2f) / 0.8f;
        }
        p.x = x, p.y = y, p.z = z;
    }
    mesh->CalcNormals();
    // Labels: occlusal vertices the bit of their nearest cusp, the others their face.
    for (CQNLPt& p : mesh->m_Points) {
        if (p.nz > 0.6f && p.z > 0.0f) {
            int nearest = 0;
            float best = 1e30f;
            const std::vector<std::array<float, 2>> cusps = plan.empty() ? CuspPlan(1) : plan;
            for (size_t i = 0; i < cusps.size(); ++i) {
                const float dx = p.x - cusps[i][0] * a, dy = p.y - cusps[i][1] * b;
                if (dx * dx + dy * dy < best)
                    best = dx * dx + dy * dy, nearest = static_cast<int>(i);
            }
            p.state = 0x8000 | (0x20 << nearest);
        } else {
            const int face = std::fabs(p.x) / a > std::fabs(p.y) / b ? (p.x * mesialSign > 0 ? 0x1000 : 0x2000)
                                                                     : (p.y > 0 ? 0x4000 : 0x800);
            p.state = face | face >> 10;
        }
    }
    for (CQNLMeshTri& t : mesh->m_Triangles)
        t.flag = 1;
    mesh->CalcBoundingBox();
    return 0;
}

} // namespace

int MakeLibraryTooth(int index, CObjTriMesh* mesh)
{
    if (!mesh || index < 0 || index >= 28)
        return -1;
    const int quadrant = index / 7 + 1, tooth = index % 7;
    const ToothForm& form = quadrant <= 2 ? kUpper[static_cast<size_t>(tooth)] : kLower[static_cast<size_t>(tooth)];
    return MakeToothForm(form, quadrant == 1 || quadrant == 4 ? 1.0f : -1.0f, mesh);
}

namespace {

template <int Index>
int MakeToothEntry(CObjTriMesh* mesh)
{
    return MakeLibraryTooth(Index, mesh);
}

template <int... Index>
std::vector<CCastLibraryEntry> ToothEntries(std::integer_sequence<int, Index...>)
{
    return {CCastLibraryEntry{LibraryToothFiles[static_cast<size_t>(Index)], MakeToothEntry<Index>}...};
}

} // namespace

std::vector<CCastLibraryEntry> LibraryToothEntries()
{
    return ToothEntries(std::make_integer_sequence<int, 28>());
}
