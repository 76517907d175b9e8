// The mesh toolbox: surface sampling (random points by area, spaced and curvature-aware
// thinned samples, triangle centres with neighbourhood normals).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "fitting/CCalcFitPlane.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "geometry/CQNLRandom.h"
#include "geometry/QnlVec3.h"
#include "objects/CObjPtCloud.h"

namespace {

// Most random points drawn before thinning: bounds memory for fine spacings on large models.
constexpr double kMaxRawSamples = 2000000.0;

void Corner(const CQNLPt& p, float* out)
{
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
}

// Cell key -> the last kept point of the cell (-1: none), open addressing with linear probing:
// the thinning looks up to eight cells for every raw point, so lookups must be cheap.
class CCellHeads {
public:
    CCellHeads() : m_Slots(1024, {0, -1}) {}

    int Find(uint64_t key) const
    {
        for (size_t i = Home(key);; i = (i + 1) & (m_Slots.size() - 1)) {
            if (m_Slots[i].head < 0 || m_Slots[i].key == key)
                return m_Slots[i].head;
        }
    }

    // The head of the key's cell, made (-1) when new.
    int& Slot(uint64_t key)
    {
        if (2 * (m_nUsed + 1) > m_Slots.size())
            Grow();
        size_t i = Home(key);
        while (m_Slots[i].head >= 0 && m_Slots[i].key != key)
            i = (i + 1) & (m_Slots.size() - 1);
        if (m_Slots[i].head < 0) {
            m_Slots[i].key = key;
            ++m_nUsed;
        }
        return m_Slots[i].head;
    }

private:
    // A key and its head side by side: a look-up reads one place.
    struct SSlot {
        uint64_t key;
        int head;
    };
    size_t Home(uint64_t key) const { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 20) & (m_Slots.size() - 1); }

    void Grow()
    {
        std::vector<SSlot> slots(2 * m_Slots.size(), {0, -1});
        slots.swap(m_Slots);
        for (const SSlot& slot : slots)
            if (slot.head >= 0) {
                size_t j = Home(slot.key);
                while (m_Slots[j].head >= 0)
                    j = (j + 1) & (m_Slots.size() - 1);
                m_Slots[j] = slot;
            }
    }

    std::vector<SSlot> m_Slots;
    size_t m_nUsed = 0;
};

// Number of random points drawn for a thinned sample: factor x area / spacing^2, capped.
int RawSampleCount(double factor, double area, double spacing)
{
    const double n = factor * area / (spacing * spacing);
    return static_cast<int>(std::min(n, kMaxRawSamples));
}

} // namespace

float CQNLMeshFunc::SurfaceArea(const CObjTriMesh* mesh, std::vector<float>* areas) const
{
    float total = 0.0f;
    if (areas)
        areas->resize(mesh->m_Triangles.size());
    for (size_t i = 0; i < mesh->m_Triangles.size(); ++i) {
        const int* v = mesh->m_Triangles[i].v;
        float A[3], B[3], C[3];
        Corner(mesh->m_Points[v[0]], A);
        Corner(mesh->m_Points[v[1]], B);
        Corner(mesh->m_Points[v[2]], C);
        const float a = m_pMath->TriangleArea(A, B, C);
        if (areas)
            (*areas)[i] = a;
        total += a;
    }
    return total;
}

void CQNLMeshFunc::RandomSampleMesh(CObjTriMesh* mesh, CObjPtCloud* out, int wanted)
{
    std::vector<float> areas;
    const float S = SurfaceArea(mesh, &areas);
    QnlSrand(static_cast<unsigned int>(mesh->GetNumPoints()));
    float T = 0.0f;
    const int nTris = mesh->GetNumTriangles();
    for (int k = 0; k < nTris; ++k) {
        const int m = out->GetNumPoints();
        int c = 0;
        if (k < nTris - 1) {
            if (T < S) {
                const int r = QnlRand();
                // Capped at the points still wanted: when T has almost reached S the ratio
                // can exceed any int.
                const float f = std::min(static_cast<float>(wanted - m), (wanted - m) * (areas[k] / (S - T)));
                c = static_cast<int>(f);
                if (f - c > static_cast<float>(r) / QNL_RAND_MAX)
                    ++c;
            }
            if (m == 0 && c < 1)
                c = 1;
            T += areas[k];
            if (m + c > wanted)
                c = wanted - m;
        } else {
            c = wanted - m;
        }
        const CQNLMeshTri& tri = mesh->m_Triangles[k];
        const CQNLPt &P0 = mesh->m_Points[tri.v[0]], &P1 = mesh->m_Points[tri.v[1]], &P2 = mesh->m_Points[tri.v[2]];
        float A[3], B[3], C[3];
        Corner(P0, A);
        Corner(P1, B);
        Corner(P2, C);
        const float NA[3] = {P0.nx, P0.ny, P0.nz}, NB[3] = {P1.nx, P1.ny, P1.nz}, NC[3] = {P2.nx, P2.ny, P2.nz};
        for (int i = 0; i < c; ++i) {
            const int r1 = QnlRand(), r2 = QnlRand();
            float u = (r1 + 1) / 32769.0f, v = (r2 + 1) / 32769.0f;
            if (u + v > 1.0f) {
                u = 1.0f - u;
                v = 1.0f - v;
            }
            float p[3], n[3];
            m_pMath->BarycentricPoint(A, B, C, u, v, p);
            m_pMath->BarycentricPoint(NA, NB, NC, u, v, n);
            m_pMath->Normalize(n[0], n[1], n[2]);
            out->AddPoint(Vec3CurvePoint(p, n, tri.flag));
        }
    }
    out->m_bHasNormals = true;
    out->CalcBoundingBox();
}

int CQNLMeshFunc::SampleMeshSpaced(CObjTriMesh* mesh, float spacing, CObjPtCloud* out)
{
    if (!(spacing > 0.0f) || !std::isfinite(spacing))
        return -1;
    const float s = spacing / 1.1f;
    CObjPtCloud raw;
    const int n = RawSampleCount(3.0, SurfaceArea(mesh, nullptr), s);
    raw.m_Points.reserve(n);
    RandomSampleMesh(mesh, &raw, n);
    ThinSample(raw, s, nullptr, out);
    out->m_bHasNormals = true;
    return 0;
}

int CQNLMeshFunc::SampleMeshCurvature(CObjTriMesh* mesh, float spacing, CObjPtCloud* out, float minDot)
{
    if (!(spacing > 0.0f) || !std::isfinite(spacing))
        return -1;
    CObjPtCloud raw;
    const int n = RawSampleCount(2.5, SurfaceArea(mesh, nullptr), spacing);
    raw.m_Points.reserve(n);
    RandomSampleMesh(mesh, &raw, n);
    ThinSample(raw, spacing, &minDot, out);
    out->m_bHasNormals = true;
    return 0;
}

void CQNLMeshFunc::ThinSample(const CObjPtCloud& raw, float s, const float* minDot, CObjPtCloud* out)
{
    // A kept point with its position and normal as kept (read without going to out).
    struct Kept {
        float p[3], n[3];
        int index;       // in out
        int next;        // the kept point before it with the same cell key (-1: none)
        float sum[3];    // normals absorbed, its own included
    };
    // Hash cells at least twice the spacing wide and never finer than two millionths of the
    // cloud's extent, so that a tiny spacing neither overflows the cell coordinates nor crowds
    // all points into one cell. A kept point within s of a point lies in its cell or, on each
    // axis, in the neighbour on the side the point lies within s (and rounding) of.
    float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    for (size_t i = 0; i < raw.m_Points.size(); ++i) {
        const float* p = &raw.m_Points[i].x;
        for (int a = 0; a < 3; ++a) {
            lo[a] = i == 0 ? p[a] : std::min(lo[a], p[a]);
            hi[a] = i == 0 ? p[a] : std::max(hi[a], p[a]);
        }
    }
    const double extent = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2], 1e-30f});
    const double cellSize = 2.0 * std::max(static_cast<double>(s), extent * 1e-6);
    // Beyond the rounding of the coordinates' differences from lo.
    const double reach = static_cast<double>(s) * (1.0 + 1e-6) + extent * 1e-6;
    const auto cellKey = [](const int64_t* c, int dx, int dy, int dz) {
        return (static_cast<uint64_t>(c[0] + dx) * 73856093u) ^ (static_cast<uint64_t>(c[1] + dy) * 19349663u) ^
               (static_cast<uint64_t>(c[2] + dz) * 83492791u);
    };
    CCellHeads heads;
    std::vector<Kept> kept;
    const float s2 = s * s;
    const size_t first = out->m_Points.size();
    for (const CQNLPt& p : raw.m_Points) {
        int64_t c[3];
        int from[3], to[3];
        const float* P = &p.x;
        for (int a = 0; a < 3; ++a) {
            const double t = (P[a] - lo[a]) / cellSize;
            const double floor = std::floor(t);
            c[a] = static_cast<int64_t>(floor);
            from[a] = (t - floor) * cellSize < reach ? -1 : 0;
            to[a] = (1.0 - (t - floor)) * cellSize < reach ? 1 : 0;
        }
        // The nearest kept point within s (whose normal agrees, for the curvature sample); of
        // equally near ones the first kept. The curvature sample only asks whether there is
        // one: the first found, from the point's own cell on, answers.
        long best = -1;
        float bestSq = s2;
        auto scan = [&](int dx, int dy, int dz) {
            for (int k = heads.Find(cellKey(c, dx, dy, dz)); k >= 0; k = kept[static_cast<size_t>(k)].next) {
                const Kept& q = kept[static_cast<size_t>(k)];
                const float d2 = (q.p[0] - p.x) * (q.p[0] - p.x) + (q.p[1] - p.y) * (q.p[1] - p.y) + (q.p[2] - p.z) * (q.p[2] - p.z);
                if (d2 >= s2 || d2 > bestSq || (d2 == bestSq && best >= 0 && k > best))
                    continue;
                if (minDot && q.n[0] * p.nx + q.n[1] * p.ny + q.n[2] * p.nz < *minDot)
                    continue;
                best = k;
                bestSq = d2;
                if (minDot)
                    return;
            }
        };
        scan(0, 0, 0);
        for (int dx = from[0]; dx <= to[0]; ++dx)
            for (int dy = from[1]; dy <= to[1]; ++dy)
                for (int dz = from[2]; dz <= to[2]; ++dz)
                    if ((dx != 0 || dy != 0 || dz != 0) && !(minDot && best >= 0))
                        scan(dx, dy, dz);
        if (best >= 0) {
            if (!minDot) {
                Kept& k = kept[static_cast<size_t>(best)];
                k.sum[0] += p.nx;
                k.sum[1] += p.ny;
                k.sum[2] += p.nz;
            }
            continue;
        }
        const int index = static_cast<int>(kept.size());
        int& head = heads.Slot(cellKey(c, 0, 0, 0));
        kept.push_back({{p.x, p.y, p.z}, {p.nx, p.ny, p.nz}, static_cast<int>(out->m_Points.size()), head, {p.nx, p.ny, p.nz}});
        head = index;
        out->AddPoint(p);
    }
    if (!minDot)
        for (const Kept& k : kept) {
            CQNLPt& q = out->m_Points[k.index];
            float n[3] = {k.sum[0], k.sum[1], k.sum[2]};
            if (m_pMath->Normalize(n[0], n[1], n[2]) == 0) {
                q.nx = n[0];
                q.ny = n[1];
                q.nz = n[2];
            }
        }
    if (out->m_Points.size() > first)
        out->CalcBoundingBox();
}

void CQNLMeshFunc::TriangleCentresWithNormals(CObjTriMesh* mesh, CObjPtCloud* out, float radius)
{
    out->m_Points.reserve(out->m_Points.size() + mesh->m_Triangles.size());
    if (radius < 0.0f) {
        for (const CQNLMeshTri& t : mesh->m_Triangles) {
            CQNLPt pt{};
            pt.x = t.nx;
            pt.y = t.ny;
            pt.z = t.nz;
            out->AddPoint(pt);
        }
        return;
    }
    mesh->UpdateEdges();
    for (CQNLMeshTri& t : mesh->m_Triangles)
        t.flag = 1;
    for (CQNLPt& p : mesh->m_Points)
        p.state = 1;
    CCalcFitPlane fit;
    std::vector<CQNLPt*> points;
    std::vector<CQNLMeshTri*> triangles;
    const int nTris = mesh->GetNumTriangles();
    for (int i = 0; i < nTris; ++i) {
        points.clear();
        triangles.clear();
        CQNLMeshTri& tri = mesh->m_Triangles[i];
        mesh->CollectTrianglesInRadius(&tri, points, triangles, radius);
        float centre[3], n[3];
        if (fit.FitPlanePtrs(points, centre, n) != 0)
            continue;
        if (n[0] * tri.nx + n[1] * tri.ny + n[2] * tri.nz < 0.0f) {
            n[0] = -n[0];
            n[1] = -n[1];
            n[2] = -n[2];
        }
        float A[3], B[3], C[3], p[3];
        Corner(mesh->m_Points[tri.v[0]], A);
        Corner(mesh->m_Points[tri.v[1]], B);
        Corner(mesh->m_Points[tri.v[2]], C);
        m_pMath->BarycentricPoint(A, B, C, 1.0f / 3.0f, 1.0f / 3.0f, p);
        out->AddPoint(Vec3CurvePoint(p, n, 0));
    }
}
