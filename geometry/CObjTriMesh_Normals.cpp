// Triangle, vertex and crease normals.
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "geometry/CQNLMeshEdges.h"
#include "objects/CObjTriMesh.h"

int CObjTriMesh::CalcNormal(const float* p0, const float* p1, const float* p2, float* n) const
{
    const float u[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    const float v[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
    n[0] = u[1] * v[2] - u[2] * v[1];
    n[1] = u[2] * v[0] - u[0] * v[2];
    n[2] = u[0] * v[1] - u[1] * v[0];
    return m_pMath->Normalize(n[0], n[1], n[2]);
}

void CObjTriMesh::CalcTriangleNormal(int triangle, float* n) const
{
    const CQNLMeshTri& t = m_Triangles[triangle];
    CalcNormal(&m_Points[t.v[0]].x, &m_Points[t.v[1]].x, &m_Points[t.v[2]].x, n);
}

void CObjTriMesh::CalcTriangleNormals()
{
    const int m = GetNumTriangles();
    CQNLMeshTri* t = m_Triangles.data();
#pragma omp parallel for schedule(static) num_threads(ThreadCount(m))
    for (int i = 0; i < m; ++i)
        CalcTriangleNormal(i, &t[i].nx);
    m_bDisplayListStale = true;
}

void CObjTriMesh::SumTriangleNormals(const int* triangles, int count, float* n) const
{
    n[0] = n[1] = n[2] = 0.0f;
    for (int i = 0; i < count; ++i) {
        const CQNLMeshTri& t = m_Triangles[triangles[i]];
        n[0] += t.nx;
        n[1] += t.ny;
        n[2] += t.nz;
    }
    m_pMath->Normalize(n[0], n[1], n[2]);
}

void CObjTriMesh::CalcVertexNormal(int vertex, float* n) const
{
    // The triangles of a vertex come in increasing index, so the sum is always formed in the
    // same order, whichever thread computes it.
    n[0] = n[1] = n[2] = 0.0f;
    if (!m_pEdges)
        return;
    const int* around;
    const int count = m_pEdges->GetVertexTriangleIndices(vertex, around);
    SumTriangleNormals(around, count, n);
}

void CObjTriMesh::CalcVertexNormals()
{
    // Each vertex sums the unit normals of its triangles in triangle order, which is exactly
    // the single-thread accumulation; per-vertex work makes the result independent of the
    // number of threads. The vertex-triangle relation comes from the edge topology.
    UpdateEdges();
    const int n = GetNumPoints();
    CQNLPt* p = m_Points.data();
#pragma omp parallel for schedule(static) num_threads(ThreadCount(m_Triangles.size()))
    for (int i = 0; i < n; ++i)
        CalcVertexNormal(i, &p[i].nx);
    m_bDisplayListStale = true;
}

void CObjTriMesh::CalcNormals()
{
    CalcTriangleNormals();
    CalcVertexAndCreaseNormals();
}

void CObjTriMesh::CalcSurfaceNormals()
{
    CalcTriangleNormals();
    CalcVertexNormals();
    m_CreaseTriangles.clear();
    m_CreaseNormals.clear();
    m_CornerNormalIndices.clear();
    m_bCreaseValid = false;
}

void CObjTriMesh::UpdateVertexNormals(const std::vector<int>& vertices)
{
    CalcTriangleNormals();
    UpdateEdges();
    const int count = static_cast<int>(vertices.size());
    CQNLPt* p = m_Points.data();
#pragma omp parallel for schedule(static) num_threads(ThreadCount(count))
    for (int i = 0; i < count; ++i)
        CalcVertexNormal(vertices[i], &p[vertices[i]].nx);
    m_CreaseTriangles.clear();
    m_CreaseNormals.clear();
    m_CornerNormalIndices.clear();
    m_bDisplayListStale = true;
}

void CObjTriMesh::TransformCreaseNormals(const float* R, bool inverse)
{
    const float zero[3] = {0, 0, 0};
    for (size_t i = 0; i + 2 < m_CreaseNormals.size(); i += 3) {
        float* n = &m_CreaseNormals[i];
        if (inverse)
            m_pMath->InverseTransformPoint(n, n, R, zero);
        else
            m_pMath->TransformPoint(n, n, R, zero);
    }
    m_bDisplayListStale = true;
}

void CObjTriMesh::CalcCreaseNormals()
{
    if (!(m_DisplayFlags & 4))
        SplitCornerNormals(false);
}

void CObjTriMesh::CalcVertexAndCreaseNormals()
{
    if (m_DisplayFlags & 4)
        CalcVertexNormals();
    else
        SplitCornerNormals(true);
}

namespace {

// Corner normals whose triangles meet at more than 30 degrees are split.
const float kCreaseCosine = static_cast<float>(std::cos(0.5235987769232856));

} // namespace

struct CObjTriMesh::CCornerSplit {
    std::vector<CVertexNrv> records;
    std::vector<const CQNLMeshTri*> around;
    std::vector<float> areas;  // of the triangles around, in the same order
};

void CObjTriMesh::SplitVertexCorners(int i, const int* indices, int count, bool vertexNormals, CCornerSplit& split)
{
    const float threshold = kCreaseCosine;
    const CQNLMeshTri* base = m_Triangles.data();
    CQNLPt* pts = m_Points.data();
    if (vertexNormals)
        SumTriangleNormals(indices, count, &pts[i].nx);
    std::vector<const CQNLMeshTri*>& around = split.around;
    around.clear();
    for (int k = 0; k < count; ++k)
        around.push_back(base + indices[k]);
    bool sharp = false;
    for (int a = 0; a < count && !sharp; ++a)
        for (int b = a + 1; b < count && !sharp; ++b)
            sharp = around[a]->nx * around[b]->nx + around[a]->ny * around[b]->ny + around[a]->nz * around[b]->nz < threshold;
    if (!sharp)
        return;
    std::vector<float>& areas = split.areas;
    areas.clear();
    for (const CQNLMeshTri* q : around)
        areas.push_back(m_pMath->TriangleArea(&pts[q->v[0]].x, &pts[q->v[1]].x, &pts[q->v[2]].x));
    for (const CQNLMeshTri* l : around) {
        float s[3] = {0, 0, 0};
        for (int b = 0; b < count; ++b) {
            const CQNLMeshTri* q = around[size_t(b)];
            if (l->nx * q->nx + l->ny * q->ny + l->nz * q->nz < threshold)
                continue;
            const float area = areas[size_t(b)];
            s[0] += q->nx * area;
            s[1] += q->ny * area;
            s[2] += q->nz * area;
        }
        m_pMath->Normalize(s[0], s[1], s[2]);
        const int corner = l->v[0] == i ? 0 : l->v[1] == i ? 1 : 2;
        split.records.emplace_back(3 * static_cast<int>(l - base) + corner, s[0], s[1], s[2]);
    }
}

void CObjTriMesh::SplitCornerNormals(bool vertexNormals)
{
    m_CreaseTriangles.clear();
    m_CreaseNormals.clear();
    m_CornerNormalIndices.clear();
    m_bCreaseValid = true;
    m_bDisplayListStale = true;
    UpdateEdges();

    // Split corner normals per vertex, in chunks taken by the next thread free (a thread held
    // up on a busy machine holds up no other). The records are put in corner order below; the
    // records of one corner all come from its vertex, one after the other in one thread's list.
    const int n = GetNumPoints();
    std::vector<CCornerSplit> parts(size_t(ThreadCount(m_Triangles.size())));
#pragma omp parallel num_threads(int(parts.size()))
    {
        CCornerSplit& part = parts[size_t(omp_get_thread_num())];
#pragma omp for schedule(dynamic, 2048)
        for (int i = 0; i < n; ++i) {
            const int* indices;
            const int count = m_pEdges->GetVertexTriangleIndices(i, indices);
            SplitVertexCorners(i, indices, count, vertexNormals, part);
        }
    }
    StoreCornerRecords(parts);
}

void CObjTriMesh::BuildEdgesWithVertexAndCreaseNormals()
{
    // The edge build's pass over the vertices makes each vertex's normals as the loops of
    // CalcVertexNormals and SplitCornerNormals do; with crease data the records are put in
    // corner order as there.
    struct CNormalsOfVertices : CQNLMeshEdges::CVertexVisitor {
        CObjTriMesh& mesh;
        const bool crease;
        std::vector<CCornerSplit> parts;
        CNormalsOfVertices(CObjTriMesh& m, bool c) : mesh(m), crease(c) {}
        void Start(int threads) override { parts.resize(size_t(std::max(threads, 1))); }
        void Visit(int thread, int vertex, const int* run, int count) override
        {
            if (crease)
                mesh.SplitVertexCorners(vertex, run, count, true, parts[size_t(thread)]);
            else
                mesh.SumTriangleNormals(run, count, &mesh.m_Points[size_t(vertex)].nx);
        }
    } normals(*this, !(m_DisplayFlags & 4));
    if (normals.crease) {
        m_CreaseTriangles.clear();
        m_CreaseNormals.clear();
        m_CornerNormalIndices.clear();
        m_bCreaseValid = true;
    }
    m_bDisplayListStale = true;
    delete m_pEdges;
    m_pEdges = nullptr;
    m_pEdges = new CQNLMeshEdges(this, &normals);
    if (normals.crease)
        StoreCornerRecords(normals.parts);
}

void CObjTriMesh::StoreCornerRecords(std::vector<CCornerSplit>& parts)
{
    // The records in corner order (a corner has one record; a degenerate triangle's repeated
    // corner gives two or three equal ones): keys of corner and record number (the place in
    // the parts one after the other), put in order by a stable radix sort on the corner over
    // keys in record order, which is the order of the keys.
    std::vector<size_t> offsets(parts.size() + 1, 0);
    for (size_t t = 0; t < parts.size(); ++t)
        offsets[t + 1] = offsets[t] + parts[t].records.size();
    const size_t total = offsets.back();
    std::vector<uint64_t> keys(total), spare(total);
    uint32_t corners = 0;  // above every corner
    for (size_t t = 0, at = 0; t < parts.size(); ++t)
        for (const CVertexNrv& r : parts[t].records) {
            keys[at] = uint64_t(uint32_t(r.m_nCorner)) << 32 | uint64_t(at);
            corners = std::max(corners, uint32_t(r.m_nCorner) + 1);
            ++at;
        }
    for (int shift = 32; shift < 64 && (uint64_t(corners) - 1) >> (shift - 32) != 0; shift += 8) {
        size_t counts[257] = {};
        for (uint64_t k : keys)
            ++counts[((k >> shift) & 0xFF) + 1];
        for (int d = 1; d <= 256; ++d)
            counts[d] += counts[d - 1];
        for (uint64_t k : keys)
            spare[counts[(k >> shift) & 0xFF]++] = k;
        keys.swap(spare);
    }
    // The record of a number: in the part whose places hold it.
    auto recordAt = [&](size_t at) -> const CVertexNrv& {
        const size_t part = size_t(std::upper_bound(offsets.begin(), offsets.end(), at) - offsets.begin()) - 1;
        return parts[part].records[at - offsets[part]];
    };
    // Record s of that order is split normal s; its triangle is crease triangle crease[s] (a
    // new one where the triangle changes). Of the equal records of a repeated corner the last
    // one is the corner's normal.
    auto cornerOf = [&keys](size_t s) { return static_cast<int>(keys[s] >> 32); };
    std::vector<int> crease(total);
    int count = 0;
    for (size_t s = 0; s < total; ++s) {
        count += s == 0 || cornerOf(s) / 3 != cornerOf(s - 1) / 3;
        crease[s] = count - 1;
    }
    m_CreaseTriangles.resize(size_t(count));
    m_CreaseNormals.resize(3 * total);
    m_CornerNormalIndices.assign(3 * size_t(count), -1);
    // In chunks taken by the next thread free: a thread held up on a busy machine holds up no
    // other.
#pragma omp parallel for schedule(dynamic, 8192) num_threads(ThreadCount(total))
    for (int64_t s = 0; s < int64_t(total); ++s) {
        const CVertexNrv& r = recordAt(size_t(keys[size_t(s)] & 0xFFFFFFFFu));
        const size_t c = size_t(crease[size_t(s)]);
        if (s == 0 || crease[size_t(s) - 1] != crease[size_t(s)])
            m_CreaseTriangles[c] = r.m_nCorner / 3;
        std::copy_n(r.m_Normal, 3, &m_CreaseNormals[3 * size_t(s)]);
        if (size_t(s) + 1 == total || cornerOf(size_t(s) + 1) != r.m_nCorner)
            m_CornerNormalIndices[3 * c + size_t(r.m_nCorner % 3)] = static_cast<int>(s);
    }
}
