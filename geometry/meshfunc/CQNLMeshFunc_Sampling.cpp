// The mesh toolbox: surface sampling (random points by area, spaced and curvature-aware
// thinned samples, triangle centres with neighbourhood normals).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "fitting/CCalcFitPlane.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "geometry/meshfunc/QnlThinSample.h"
#include "core/services/QnlThreads.h"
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

// Number of random points drawn for a thinned sample: factor x area / spacing^2, capped.
int RawSampleCount(double factor, double area, double spacing)
{
    const double n = factor * area / (spacing * spacing);
    return static_cast<int>(std::min(n, kMaxRawSamples));
}

} // namespace

float CQNLMeshFunc::SurfaceArea(const CObjTriMesh* mesh, std::vector<float>* areas) const
{
    // The areas on all threads, their sum in triangle order (the same sum on any number).
    std::vector<float> own;
    std::vector<float>& area = areas ? *areas : own;
    const long long n = static_cast<long long>(mesh->m_Triangles.size());
    area.resize(static_cast<size_t>(n));
#pragma omp parallel for schedule(static) num_threads(QnlThreads::For(static_cast<size_t>(n)))
    for (long long i = 0; i < n; ++i) {
        const int* v = mesh->m_Triangles[static_cast<size_t>(i)].v;
        float A[3], B[3], C[3];
        Corner(mesh->m_Points[v[0]], A);
        Corner(mesh->m_Points[v[1]], B);
        Corner(mesh->m_Points[v[2]], C);
        area[static_cast<size_t>(i)] = m_pMath->TriangleArea(A, B, C);
    }
    float total = 0.0f;
    for (float a : area)
        total += a;
    return total;
}

void CQNLMeshFunc::RandomSampleMesh(CObjTriMesh* mesh, CObjPtCloud* out, int wanted)
{
    std::vector<float> areas;
    const float S = SurfaceArea(mesh, &areas);
    // The process-wide sequence from the seed, drawn here without its shared state's atomic
    // update a call, and handed back where it stands at the end. A triangle draws its count,
    // then two values a point: the counts and where each triangle's point draws start are
    // found first, stepping the sequence on one thread; the points are then drawn on all
    // threads, each triangle's from its own start into its own places. The same points in the
    // same order as drawing them one after the other.
    CQNLRandSequence rng(static_cast<unsigned int>(mesh->GetNumPoints()));
    float T = 0.0f;
    const int nTris = mesh->GetNumTriangles();
    const size_t first = out->m_Points.size();
    std::vector<int> at(static_cast<size_t>(nTris) + 1);
    std::vector<uint32_t> starts(static_cast<size_t>(nTris));
    int m = out->GetNumPoints();
    for (int k = 0; k < nTris; ++k) {
        int c = 0;
        if (k < nTris - 1) {
            if (T < S) {
                const int r = rng.Next();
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
        c = std::max(c, 0);
        at[static_cast<size_t>(k)] = m - static_cast<int>(first);
        starts[static_cast<size_t>(k)] = rng.State();
        for (int i = 0; i < c; ++i) {
            rng.Next();
            rng.Next();
        }
        m += c;
    }
    at[static_cast<size_t>(nTris)] = m - static_cast<int>(first);
    const int threads = QnlThreads::For(static_cast<size_t>(nTris));
    QnlThreads::ResizeTouchingPages(out->m_Points, static_cast<size_t>(m), threads);
    CQNLPt* points = out->m_Points.data() + first;
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int k = 0; k < nTris; ++k) {
        const CQNLMeshTri& tri = mesh->m_Triangles[k];
        const CQNLPt &P0 = mesh->m_Points[tri.v[0]], &P1 = mesh->m_Points[tri.v[1]], &P2 = mesh->m_Points[tri.v[2]];
        float A[3], B[3], C[3];
        Corner(P0, A);
        Corner(P1, B);
        Corner(P2, C);
        const float NA[3] = {P0.nx, P0.ny, P0.nz}, NB[3] = {P1.nx, P1.ny, P1.nz}, NC[3] = {P2.nx, P2.ny, P2.nz};
        CQNLRandSequence own(starts[static_cast<size_t>(k)]);
        for (int i = at[static_cast<size_t>(k)]; i < at[static_cast<size_t>(k) + 1]; ++i) {
            const int r1 = own.Next(), r2 = own.Next();
            float u = (r1 + 1) / 32769.0f, v = (r2 + 1) / 32769.0f;
            if (u + v > 1.0f) {
                u = 1.0f - u;
                v = 1.0f - v;
            }
            float p[3], n[3];
            m_pMath->BarycentricPoint(A, B, C, u, v, p);
            m_pMath->BarycentricPoint(NA, NB, NC, u, v, n);
            m_pMath->Normalize(n[0], n[1], n[2]);
            points[i] = Vec3CurvePoint(p, n, tri.flag);
        }
    }
    QnlSrand(rng.State());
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
    QnlThinSample::Thin(raw, s, minDot, out);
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
