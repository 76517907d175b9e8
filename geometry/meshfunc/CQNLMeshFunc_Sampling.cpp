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
// the thinning looks up 27 cells for every raw point, so lookups must be cheap.
class CCellHeads {
public:
    CCellHeads() : m_Keys(1024), m_Heads(1024, -1) {}

    int Find(uint64_t key) const
    {
        for (size_t i = Home(key);; i = (i + 1) & (m_Keys.size() - 1)) {
            if (m_Heads[i] < 0 || m_Keys[i] == key)
                return m_Heads[i];
        }
    }

    // The head of the key's cell, made (-1) when new.
    int& Slot(uint64_t key)
    {
        if (2 * (m_nUsed + 1) > m_Keys.size())
            Grow();
        size_t i = Home(key);
        while (m_Heads[i] >= 0 && m_Keys[i] != key)
            i = (i + 1) & (m_Keys.size() - 1);
        if (m_Heads[i] < 0) {
            m_Keys[i] = key;
            ++m_nUsed;
        }
        return m_Heads[i];
    }

private:
    size_t Home(uint64_t key) const { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 20) & (m_Keys.size() - 1); }

    void Grow()
    {
        std::vector<uint64_t> keys(2 * m_Keys.size());
        std::vector<int> heads(2 * m_Keys.size(), -1);
        keys.swap(m_Keys);
        heads.swap(m_Heads);
        for (size_t i = 0; i < keys.size(); ++i)
            if (heads[i] >= 0) {
                size_t j = Home(keys[i]);
                while (m_Heads[j] >= 0)
                    j = (j + 1) & (m_Keys.size() - 1);
                m_Keys[j] = keys[i];
                m_Heads[j] = heads[i];
            }
    }

    std::vector<uint64_t> m_Keys;
    std::vector<int> m_Heads;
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
    // Cells of the spacing: a kept point within s of a point lies in its cell or a neighbour.
    struct Kept {
        int index;       // in out
        int next;        // the kept point before it with the same cell key (-1: none)
        float sum[3];    // normals absorbed, its own included
    };
    // Hash cells at least the spacing wide (so every kept point within s lies in one of the 27
    // cells around a point) and never finer than a millionth of the cloud's extent, so that a
    // tiny spacing neither overflows the cell coordinates nor crowds all points into one cell.
    float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    for (size_t i = 0; i < raw.m_Points.size(); ++i) {
        const float* p = &raw.m_Points[i].x;
        for (int a = 0; a < 3; ++a) {
            lo[a] = i == 0 ? p[a] : std::min(lo[a], p[a]);
            hi[a] = i == 0 ? p[a] : std::max(hi[a], p[a]);
        }
    }
    const double extent = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2], 1e-30f});
    const double cellSize = std::max(static_cast<double>(s), extent * 1e-6);
    const auto cell = [&](float v, int axis) { return static_cast<int64_t>(std::floor((v - lo[axis]) / cellSize)); };
    const auto cellKey = [](const int64_t* c, int dx, int dy, int dz) {
        return (static_cast<uint64_t>(c[0] + dx) * 73856093u) ^ (static_cast<uint64_t>(c[1] + dy) * 19349663u) ^
               (static_cast<uint64_t>(c[2] + dz) * 83492791u);
    };
    CCellHeads heads;
    std::vector<Kept> kept;
    const float s2 = s * s;
    const size_t first = out->m_Points.size();
    for (const CQNLPt& p : raw.m_Points) {
        const int64_t c[3] = {cell(p.x, 0), cell(p.y, 1), cell(p.z, 2)};
        // The nearest kept point within s (whose normal agrees, for the curvature sample); of
        // equally near ones the first kept. The curvature sample only asks whether there is
        // one: the first found, from the point's own cell on, answers.
        long best = -1;
        float bestSq = s2;
        for (int cellAt = 0; cellAt < 27 && !(minDot && best >= 0); ++cellAt) {
            // Own cell first, then the other 26 in their order.
            const int order = cellAt == 0 ? 13 : (cellAt <= 13 ? cellAt - 1 : cellAt);
            const int dx = order / 9 - 1, dy = order / 3 % 3 - 1, dz = order % 3 - 1;
            for (int k = heads.Find(cellKey(c, dx, dy, dz)); k >= 0; k = kept[static_cast<size_t>(k)].next) {
                const CQNLPt& q = out->m_Points[kept[static_cast<size_t>(k)].index];
                const float d2 = (q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y) + (q.z - p.z) * (q.z - p.z);
                if (d2 >= s2 || d2 > bestSq || (d2 == bestSq && best >= 0 && k > best))
                    continue;
                if (minDot && q.nx * p.nx + q.ny * p.ny + q.nz * p.nz < *minDot)
                    continue;
                best = k;
                bestSq = d2;
                if (minDot)
                    break;
            }
        }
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
        kept.push_back({static_cast<int>(out->m_Points.size()), head, {p.nx, p.ny, p.nz}});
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
