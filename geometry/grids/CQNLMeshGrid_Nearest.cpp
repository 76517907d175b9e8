// Nearest-surface and radius queries of the mesh grid: shells of cubes grow around the query
// cube until the next shell cannot hold anything nearer than the best triangle so far.

#include <algorithm>
#include <cmath>

#include "core/CQNLMonitor.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/CQNLMeshEdges.h"
#include "objects/CObjTriMesh.h"

namespace {

float Dot(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

int SignOf(bool positive)
{
    return positive ? 1 : -1;
}

} // namespace

CQNLMeshTri* CQNLMeshGrid::FindClosestTriangle(const float* P, float maxDist, float& s, float& t,
                                               float& dist, int& code, int nSigned) const
{
    return FindClosest(P, nullptr, maxDist, s, t, dist, code, nSigned);
}

CQNLMeshTri* CQNLMeshGrid::FindClosestFacingTriangle(const float* P, const float* dir,
                                                     float maxDist, float& s, float& t,
                                                     float& dist, int& code, int nSigned) const
{
    return FindClosest(P, dir, maxDist, s, t, dist, code, nSigned);
}

CQNLMeshTri* CQNLMeshGrid::FindClosest(const float* P, const float* dir, float maxDist, float& s,
                                       float& t, float& dist, int& code, int nSigned) const
{
    if (!(maxDist >= 0.0f) || std::isnan(P[0]) || std::isnan(P[1]) || std::isnan(P[2]))
        return nullptr;
    const float limitSq = maxDist * maxDist;
    int b[3];
    CubeOfPoint(P, b);

    // Shells before the first one that reaches the grid are empty; from the shell that covers
    // the whole grid on, every further shell only visits cubes seen already.
    long long firstShell = 0, coverShell = 0;
    for (int a = 0; a < 3; ++a) {
        const long long c = b[a], last = m_n[a] - 1;
        firstShell = std::max(firstShell, c < 0 ? -c : (c > last ? c - last : 0));
        coverShell = std::max(coverShell, std::max(c, last - c));
    }
    const double shells = std::ceil(static_cast<double>(maxDist) / m_fCubeSize);
    const long long lastShell =
        static_cast<long long>(std::min(static_cast<double>(coverShell), shells));

    CClosestSearch search{P, dir, limitSq, s, t, code};
    auto visit = [&](long long i, long long j, long long k) {
        const int c[3] = {static_cast<int>(i), static_cast<int>(j), static_cast<int>(k)};
        AddClosestInCube(c, search);
    };
    for (long long j = firstShell; j <= lastShell; ++j) {
        if (search.best >= 0) {
            const float reach = (j - 1) * m_fCubeSize;
            if (reach * reach > search.bestSq)
                break;
        }
        long long lo[3], hi[3];
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::max(0LL, b[a] - j);
            hi[a] = std::min(static_cast<long long>(m_n[a] - 1), b[a] + j);
        }
        // The faces of the shell box: both x faces whole, then both y faces without the x
        // rims, then both z faces without the x and y rims.
        for (long long y = lo[1]; y <= hi[1]; ++y)
            for (long long z = lo[2]; z <= hi[2]; ++z) {
                visit(lo[0], y, z);
                if (hi[0] != lo[0])
                    visit(hi[0], y, z);
            }
        for (long long x = lo[0] + 1; x < hi[0]; ++x)
            for (long long z = lo[2]; z <= hi[2]; ++z) {
                visit(x, lo[1], z);
                if (hi[1] != lo[1])
                    visit(x, hi[1], z);
            }
        for (long long x = lo[0] + 1; x < hi[0]; ++x)
            for (long long y = lo[1] + 1; y < hi[1]; ++y) {
                visit(x, y, lo[2]);
                if (hi[2] != lo[2])
                    visit(x, y, hi[2]);
            }
    }
    if (search.best < 0 || search.bestSq > limitSq)
        return nullptr;
    CQNLMeshTri* T = &m_pMesh->m_Triangles[search.best];
    dist = std::sqrt(search.bestSq);
    if (nSigned == 1)
        dist *= static_cast<float>(SideOfClosestPoint(P, T, s, t, code));
    return T;
}

bool CQNLMeshGrid::CClosestSearch::FirstTest(int tri)
{
    if (nTested >= kMaxTested)
        return true; // table full: later triangles are tested again, which changes nothing
    unsigned slot = (static_cast<unsigned>(tri) * 2654435761u) >> (32 - kTestedBits);
    while (tested[slot] >= 0) {
        if (tested[slot] == tri)
            return false;
        slot = (slot + 1) & (kTestedSlots - 1);
    }
    tested[slot] = tri;
    ++nTested;
    return true;
}

void CQNLMeshGrid::AddClosestInCube(const int* c, CClosestSearch& search) const
{
    // The distance test needs only the coordinates: a cube too far away is not looked up.
    const float cubeSq = CubeDistanceSq(search.P, c);
    if (cubeSq > search.limitSq || (search.best >= 0 && cubeSq > search.bestSq))
        return;
    const CMeshGridCube* cube = FindCube(c[0], c[1], c[2]);
    if (!cube)
        return;
    const int* tri = GetCubeTriangles(*cube);
    for (int e = 0; e < cube->count; ++e) {
        const CQNLMeshTri& T = m_pMesh->m_Triangles[tri[e]];
        if (search.dir && Dot(&T.nx, search.dir) < 0.0f)
            continue;
        // A triangle listed by several cubes gives the same distance again: it could not win.
        if (!search.FirstTest(tri[e]))
            continue;
        float ss, tt;
        int cc;
        const float dSq = m_pMath->PointTriangleDistanceSq(search.P, &m_pMesh->m_Points[T.v[0]].x,
                                                           &m_pMesh->m_Points[T.v[1]].x,
                                                           &m_pMesh->m_Points[T.v[2]].x, &ss,
                                                           &tt, &cc);
        if (search.best < 0 || dSq < search.bestSq) {
            search.best = tri[e];
            search.bestSq = dSq;
            search.s = ss;
            search.t = tt;
            search.code = cc;
        }
    }
}

int CQNLMeshGrid::SideOfClosestPoint(const float* P, const CQNLMeshTri* T, float s, float t,
                                     int code) const
{
    const std::vector<CQNLPt>& pts = m_pMesh->m_Points;
    const float* A = &pts[T->v[0]].x;
    const float* B = &pts[T->v[1]].x;
    const float* C = &pts[T->v[2]].x;
    float D[3];
    for (int a = 0; a < 3; ++a)
        D[a] = P[a] - (A[a] + s * (B[a] - A[a]) + t * (C[a] - A[a]));
    const float* nT = &T->nx;
    const CQNLMeshEdges* edges = m_pMesh->GetEdges();
    const int triIndex = static_cast<int>(T - m_pMesh->m_Triangles.data());

    if (code >= 1 && code <= 3 && edges) {
        const CQNLMeshTri* N = edges->GetNeighbour(triIndex, code - 1);
        const int sideT = SignOf(Dot(nT, D) >= 0.0f);
        if (!N)
            return sideT;
        const int sideN = SignOf(Dot(&N->nx, D) >= 0.0f);
        if (sideT == sideN)
            return sideT;
        const float sum[3] = {nT[0] + N->nx, nT[1] + N->ny, nT[2] + N->nz};
        return SignOf(Dot(sum, D) > 0.0f);
    }
    if (code >= 4 && code <= 6 && edges) {
        // Angle-weighted normal of the corner's vertex.
        const int vertex = T->v[code - 4];
        std::vector<CQNLMeshTri*> around;
        edges->GetVertexTriangles(vertex, around);
        float n[3] = {0, 0, 0};
        for (const CQNLMeshTri* R : around) {
            const int c = R->v[0] == vertex ? 0 : (R->v[1] == vertex ? 1 : 2);
            const float angle = m_pMath->AngleAtVertex(&pts[R->v[(c + 1) % 3]].x, &pts[vertex].x,
                                                       &pts[R->v[(c + 2) % 3]].x);
            n[0] += R->nx * angle;
            n[1] += R->ny * angle;
            n[2] += R->nz * angle;
        }
        return SignOf(Dot(n, D) > 0.0f);
    }
    // Inside the triangle, or no edge list to consult: the triangle's own normal decides.
    return SignOf(Dot(nT, D) >= 0.0f);
}

template <class CubeFn>
void CQNLMeshGrid::ForEachCubeNear(const float* c, float r, CubeFn&& fn) const
{
    int lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
        lo[a] = std::max(CubeCoord(c[a] - r, a), 0);
        hi[a] = std::min(CubeCoord(c[a] + r, a), m_n[a] - 1);
    }
    for (int i = lo[0]; i <= hi[0]; ++i)
        for (int j = lo[1]; j <= hi[1]; ++j)
            for (int k = lo[2]; k <= hi[2]; ++k)
                if (const CMeshGridCube* cube = FindCube(i, j, k))
                    fn(GetCubeTriangles(*cube), cube->count);
}

int CQNLMeshGrid::GetVerticesInRadius(float x, float y, float z, std::vector<CQNLPt*>& out,
                                      float r)
{
    const float c[3] = {x, y, z};
    const float rSq = r * r;
    m_PtScratch.clear();
    ForEachCubeNear(c, r, [&](const int* tri, int count) {
        for (int e = 0; e < count; ++e)
            for (int corner = 0; corner < 3; ++corner) {
                CQNLPt& p = m_pMesh->m_Points[m_pMesh->m_Triangles[tri[e]].v[corner]];
                if (p.state != 0)
                    continue;
                p.state = 1;
                m_PtScratch.push_back(&p);
                if (m_pMath->SquaredDistance(&p.x, c) <= rSq)
                    out.push_back(&p);
            }
    });
    for (CQNLPt* p : m_PtScratch)
        p->state = 0;
    return static_cast<int>(out.size());
}

int CQNLMeshGrid::GetTrianglesInRadius(float x, float y, float z, std::vector<CQNLMeshTri*>& out,
                                       float r)
{
    const float c[3] = {x, y, z};
    const float rSq = r * r;
    m_TriScratch.clear();
    ForEachCubeNear(c, r, [&](const int* tri, int count) {
        for (int e = 0; e < count; ++e) {
            CQNLMeshTri& T = m_pMesh->m_Triangles[tri[e]];
            if (T.flag != 0)
                continue;
            float s, t;
            int code;
            const float dSq = m_pMath->PointTriangleDistanceSq(
                c, &m_pMesh->m_Points[T.v[0]].x, &m_pMesh->m_Points[T.v[1]].x,
                &m_pMesh->m_Points[T.v[2]].x, &s, &t, &code);
            if (dSq > rSq)
                continue; // stays unmarked: another cube may list it again
            out.push_back(&T);
            T.flag = 1;
            m_TriScratch.push_back(&T);
        }
    });
    for (CQNLMeshTri* T : m_TriScratch)
        T->flag = 0;
    return static_cast<int>(m_TriScratch.size());
}
