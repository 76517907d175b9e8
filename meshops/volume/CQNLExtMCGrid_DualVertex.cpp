// Inside one surface cell of the dual marching cubes: corner signs, the configuration's
// components (groups of crossed cell edges that belong to one piece of surface), the faces split
// between two cells that would both join them, and the placement of one dual vertex per
// component, on sharp features where the crossing normals spread.
//
// Cell corners: 0 (0,0,0), 1 (1,0,0), 2 (1,1,0), 3 (0,1,0), 4 (0,0,1), 5 (1,0,1), 6 (1,1,1),
// 7 (0,1,1). Cell edges: 0 0-1, 1 1-2, 2 3-2, 3 0-3, 4 4-5, 5 5-6, 6 7-6, 7 4-7, 8 0-4, 9 1-5,
// 10 2-6, 11 3-7; edge e has the bit 1 << e. Faces: 0 z-min, 1 z-max, 2 y-min, 3 y-max, 4 x-min,
// 5 x-max; face f has the bit 1 << f.

#include "meshops/volume/CQNLExtMCGrid.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/math/QNLLapack.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "meshops/volume/CQNLCellTable.h"
#include "meshops/volume/VolumeParallel.h"

namespace {

const int kEdgeCorners[12][2] = {{0, 1}, {1, 2}, {3, 2}, {0, 3}, {4, 5}, {5, 6},
                                 {7, 6}, {4, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
// Faces as their four corners in cycle order and the edge between each corner and the next.
const int kFaceCorners[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4}, {3, 2, 6, 7}, {0, 3, 7, 4}, {1, 2, 6, 5}};
const int kFaceEdges[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 9, 4, 8}, {2, 10, 6, 11}, {3, 11, 7, 8}, {1, 10, 5, 9}};

// The components of a configuration from the face rules: a face with two crossed edges links
// them; a face with four links the two edges at each of its positive corners, or, when the face
// is in splitFaces, at each of its negative corners. The four configurations whose two negative
// corners end a body diagonal form one tube (they have no face with four crossed edges).
// Components ordered by their lowest edge.
std::vector<int> BuildComponents(int config, int splitFaces)
{
    std::vector<int> components;
    auto positive = [&](int c) { return (config >> c) & 1; };
    int parent[12];
    for (int e = 0; e < 12; ++e)
        parent[e] = e;
    auto find = [&](int e) {
        while (parent[e] != e)
            e = parent[e] = parent[parent[e]];
        return e;
    };
    auto link = [&](int a, int b) { parent[find(a)] = find(b); };
    int crossedMask = 0;
    for (int e = 0; e < 12; ++e)
        if (positive(kEdgeCorners[e][0]) != positive(kEdgeCorners[e][1]))
            crossedMask |= 1 << e;
    for (int f = 0; f < 6; ++f) {
        int crossed[4], n = 0;
        for (int s = 0; s < 4; ++s)
            if (crossedMask & (1 << kFaceEdges[f][s]))
                crossed[n++] = kFaceEdges[f][s];
        if (n == 2) {
            link(crossed[0], crossed[1]);
        } else if (n == 4) {
            // Corner s lies between face edge s - 1 and face edge s.
            const int cutOff = (splitFaces >> f) & 1 ? 0 : 1;
            for (int s = 0; s < 4; ++s)
                if (positive(kFaceCorners[f][s]) == cutOff)
                    link(kFaceEdges[f][(s + 3) % 4], kFaceEdges[f][s]);
        }
    }
    if (config == 125 || config == 190 || config == 215 || config == 235) {
        if (crossedMask)
            components.push_back(crossedMask);
        return components;
    }
    for (int e = 0; e < 12; ++e) {
        if (!(crossedMask & (1 << e)) || find(e) != e)
            continue;
        int mask = 0;
        for (int f = 0; f < 12; ++f)
            if ((crossedMask & (1 << f)) && find(f) == e)
                mask |= 1 << f;
        components.push_back(mask);
    }
    std::sort(components.begin(), components.end(), [](int a, int b) { return (a & -a) < (b & -b); });
    return components;
}

std::array<std::vector<int>, 256> BuildComponentTable()
{
    std::array<std::vector<int>, 256> table;
    for (int config = 0; config < 256; ++config)
        table[config] = BuildComponents(config, 0);
    return table;
}

} // namespace

const std::vector<int>& CQNLExtMCGrid::ComponentMasks(int configuration)
{
    static const std::array<std::vector<int>, 256> table = BuildComponentTable();
    return table[configuration & 255];
}

std::vector<int> CQNLExtMCGrid::ComponentMasks(int configuration, int splitFaces)
{
    if ((splitFaces & 63) == 0)
        return ComponentMasks(configuration);
    return BuildComponents(configuration & 255, splitFaces & 63);
}

int CQNLExtMCGrid::JoinedFaces(const std::vector<int>& components)
{
    // A component holds only crossed edges, so one that holds all four edges of a face holds a
    // face with four crossed edges.
    int joined = 0;
    for (int f = 0; f < 6; ++f) {
        int face = 0;
        for (int s = 0; s < 4; ++s)
            face |= 1 << kFaceEdges[f][s];
        for (int mask : components)
            if ((mask & face) == face)
                joined |= 1 << f;
    }
    return joined;
}

void CQNLExtMCGrid::CalcCornerSigns(const CQNLVoxel* const corners[8], float signs[8])
{
    static const int cycle[8] = {0, 4, 5, 1, 2, 6, 7, 3};
    bool known[8] = {false, false, false, false, false, false, false, false};
    int left = 8;
    float running = 0; // 0: not set yet
    for (int pass = 0; pass < 2 && left > 0; ++pass)
        for (int step = 0; step < 8 && left > 0; ++step) {
            const int c = cycle[step];
            if (known[c]) {
                running = signs[c];
            } else if (corners[c]) {
                signs[c] = running = corners[c]->dx > 0 ? 1.0f : -1.0f;
                known[c] = true, --left;
            } else if (running != 0) {
                signs[c] = running;
                known[c] = true, --left;
            }
        }
    // No stored corner at all: every corner outside.
    for (int c = 0; c < 8; ++c)
        if (!known[c])
            signs[c] = 1.0f;
}

void CQNLExtMCGrid::GatherComponentPoints(const CQNLPt& vertex, const int corners[8], const int* xMap,
                                          const int* yMap, const int* zMap, const CObjPtCloud& edgePoints,
                                          CObjPtCloud& component) const
{
    static const int axisOf[12] = {0, 1, 0, 1, 0, 1, 0, 1, 2, 2, 2, 2};
    component.m_Points.clear();
    const int* maps[3] = {xMap, yMap, zMap};
    for (int e = 0; e < 12; ++e) {
        if (!(vertex.state & (1 << e)))
            continue;
        // The edge's lower end is its first corner.
        const int v = corners[kEdgeCorners[e][0]];
        if (v < 0)
            continue;
        const int p = maps[axisOf[e]][v];
        if (p >= 0)
            component.m_Points.push_back(edgePoints.m_Points[p]);
    }
}

int CQNLExtMCGrid::CalcDualVertex(const CObjPtCloud& component, const float c0[3], float position[3],
                                  std::vector<double>& work) const
{
    const std::vector<CQNLPt>& pts = component.m_Points;
    const int t = static_cast<int>(pts.size());
    const float r = m_fResolution, eps = 0.01f * r;
    float m[3] = {0, 0, 0};
    if (t > 0) {
        double sum[3] = {0, 0, 0};
        for (const CQNLPt& p : pts)
            sum[0] += p.x, sum[1] += p.y, sum[2] += p.z;
        for (int a = 0; a < 3; ++a)
            m[a] = static_cast<float>(sum[a] / t);
    }
    float best = -1;
    int a = 0, b = 0;
    for (int p = 0; p < t; ++p)
        for (int q = p + 1; q < t; ++q) {
            const float angle = m_pMath->AngleBetween(&pts[p].nx, &pts[q].nx);
            if (angle > best)
                best = angle, a = p, b = q;
        }
    auto inBox = [&](const float* x) {
        for (int k = 0; k < 3; ++k)
            if (x[k] < c0[k] + eps || x[k] > c0[k] + r - eps)
                return false;
        return true;
    };
    if (t < 2 || best < 0.17453294f) {
        for (int k = 0; k < 3; ++k)
            position[k] = std::clamp(m[k], c0[k] + eps, c0[k] + r - eps);
        return 0;
    }
    // Least squares by singular value decomposition: rows n(k), right side n(k) . (p(k) - m);
    // the minimum-norm solution keeps unconstrained directions at the mean.
    const int rows = t, cols = 3, nrhs = 1, ldb = std::max(t, 3);
    const int mn = std::min(t, 3);
    int lwork = 3 * mn + std::max(2 * mn, std::max(t, 3));
    work.assign(3 * t + ldb + lwork + mn, 0.0);
    double* A = work.data();
    double* B = A + 3 * t;
    double* W = B + ldb;
    double* S = W + lwork;
    for (int k = 0; k < t; ++k) {
        const CQNLPt& p = pts[k];
        A[k] = p.nx, A[t + k] = p.ny, A[2 * t + k] = p.nz;
        B[k] = static_cast<double>(p.nx) * (p.x - m[0]) + static_cast<double>(p.ny) * (p.y - m[1]) +
               static_cast<double>(p.nz) * (p.z - m[2]);
    }
    const double rcond = 0.1;
    int rank = 0, info = 0;
    dgelss_(&rows, &cols, &nrhs, A, &rows, B, &ldb, S, &rcond, &rank, W, &lwork, &info);
    if (info != 0)
        return -1;
    float x[3];
    for (int k = 0; k < 3; ++k)
        x[k] = m[k] + static_cast<float>(B[k]);
    if (inBox(x)) {
        std::copy(x, x + 3, position);
        return 0;
    }
    std::copy(x, x + 3, position);
    const int corrected = CorrectDualVertex(component, a, b, c0, position);
    if (corrected == 0)
        return 1;
    if (corrected == 1)
        return 2;
    // Still outside: clamped into the inner box (flagged by the caller). A vertex left outside
    // its cell folds the surface over its neighbours' triangles.
    for (int k = 0; k < 3; ++k)
        position[k] = std::clamp(x[k], c0[k] + eps, c0[k] + r - eps);
    return 3;
}

int CQNLExtMCGrid::CorrectDualVertex(const CObjPtCloud& component, int a, int b, const float c0[3],
                                     float position[3]) const
{
    const CQNLPt& pa = component.m_Points[a];
    const CQNLPt& pb = component.m_Points[b];
    const float r = m_fResolution, eps = 0.01f * r;
    float L0[3], d[3];
    if (m_pMath->IntersectPlanes(&pa.x, &pa.nx, &pb.x, &pb.nx, L0, d) != 0)
        return -1;
    float first[3], second[3];
    int f1 = 0, f2 = 0;
    if (m_pMath->IntersectLineBox(L0, d, c0[0] + eps, c0[0] + r - eps, c0[1] + eps, c0[1] + r - eps,
                                  c0[2] + eps, c0[2] + r - eps, first, second, &f1, &f2)) {
        for (int k = 0; k < 3; ++k)
            position[k] = 0.5f * (first[k] + second[k]);
        return 0;
    }
    const float s[3] = {c0[0] + 0.5f * r, c0[1] + 0.5f * r, c0[2] + 0.5f * r};
    float tLine, F[3];
    m_pMath->ProjectPointOnLine(s, L0, d, &tLine, F);
    float u[3] = {F[0] - s[0], F[1] - s[1], F[2] - s[2]};
    if (m_pMath->Normalize(u[0], u[1], u[2]) != 0)
        return -1;
    const CQNLMeshGrid* grid = m_UnitCube.GetMeshGrid();
    if (!grid)
        return -1;
    const float centre[3] = {0.5f, 0.5f, 0.5f};
    int tri = -1;
    float E[3];
    grid->FirstHitOnRay(centre, u, tri, E);
    if (tri < 0)
        return -1;
    float mapped[3];
    for (int k = 0; k < 3; ++k)
        mapped[k] = c0[k] + eps + E[k] * (r - 2 * eps);
    const float dist = std::sqrt((mapped[0] - F[0]) * (mapped[0] - F[0]) + (mapped[1] - F[1]) * (mapped[1] - F[1]) +
                                 (mapped[2] - F[2]) * (mapped[2] - F[2]));
    if (dist < 0.05f * r) {
        std::copy(mapped, mapped + 3, position);
        return 1;
    }
    return -1;
}

bool CQNLExtMCGrid::IsFeatureVertex(const CObjPtCloud& component)
{
    // The largest eigenvalue is at least u.M.u for the first normal's direction u, so the two
    // others sum to at most the trace minus that: when this bound stays clear of 0.15, no
    // second eigenvalue reaches it and the decomposition is spared (most cells of a smooth
    // surface).
    if (component.m_Points.empty())
        return false;
    {
        const CQNLPt& f = component.m_Points[0];
        const double u2 = double(f.nx) * f.nx + double(f.ny) * f.ny + double(f.nz) * f.nz;
        double trace = 0, along = 0;
        for (const CQNLPt& p : component.m_Points) {
            const double d = double(p.nx) * f.nx + double(p.ny) * f.ny + double(p.nz) * f.nz;
            trace += double(p.nx) * p.nx + double(p.ny) * p.ny + double(p.nz) * p.nz;
            along += d * d;
        }
        if (u2 > 0 && trace - along / u2 < 0.14)
            return false;
    }
    float M[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (const CQNLPt& p : component.m_Points) {
        const float n[3] = {p.nx, p.ny, p.nz};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                M[3 * c + r] += n[r] * n[c];
    }
    const int order = 3, lda = 3;
    float w[3] = {0, 0, 0}, work[16];
    const int lwork = 16;
    int info = 0;
    ssyev_("N", "L", &order, M, &lda, w, work, &lwork, &info, 1, 1);
    if (info != 0)
        return false;
    int large = 0;
    for (float e : w)
        if (e >= 0.15f)
            ++large;
    return large >= 2;
}

int CQNLExtMCGrid::SplitJoinedFaces(const std::vector<int>& cells, const CQNLCellTable& table,
                                    const std::vector<uint8_t>& configs, std::vector<uint8_t>& splitFaces)
{
    // Two cells that both join the four crossed edges of their common face into one piece
    // have one vertex each for all four edges, and the dual edge between the two vertices
    // borders the four quads of those edges. Splitting the face in both cells (its edges
    // linked around the negative corners) cuts the one closed chain of crossed edges of each
    // cell into two at that face: every cell gets a vertex per side and each of their dual
    // edges borders two quads. A split only cuts chains, it never joins two, so it cannot
    // make another face joined in both of its cells; one pass in cell order settles all.
    const int nCells = static_cast<int>(cells.size()) / 3;
    splitFaces.assign(nCells, 0);
    const int threads = volume::Threads();
    std::vector<std::vector<int>> candidates(threads);
    const bool ok = volume::ForBlocks(nCells, threads, [&](int t, long begin, long end) {
        for (long c = begin; c < end; ++c)
            if (JoinedFaces(ComponentMasks(configs[c])) != 0)
                candidates[t].push_back(static_cast<int>(c));
    });
    if (!ok)
        throw std::bad_alloc();
    // The neighbour across face f (0 z-min, 1 z-max, 2 y-min, 3 y-max, 4 x-min, 5 x-max) and its
    // own number for that face.
    static const int step[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
    static const int opposite[6] = {1, 0, 3, 2, 5, 4};
    int split = 0;
    for (const auto& list : candidates)
        for (int c : list) {
            const int joined = JoinedFaces(ComponentMasks(configs[c], splitFaces[c]));
            for (int f = 0; f < 6; ++f) {
                if (!(joined & (1 << f)))
                    continue;
                const int n = table.Find(cells[3 * c] + step[f][0], cells[3 * c + 1] + step[f][1],
                                         cells[3 * c + 2] + step[f][2]);
                if (n < 0 || !(JoinedFaces(ComponentMasks(configs[n], splitFaces[n])) & (1 << opposite[f])))
                    continue;
                splitFaces[c] |= static_cast<uint8_t>(1 << f);
                splitFaces[n] |= static_cast<uint8_t>(1 << opposite[f]);
                ++split;
            }
        }
    return split;
}
