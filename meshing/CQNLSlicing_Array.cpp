// Sorting the points of a cloud or the triangles of a mesh into the slice planes.
#include <algorithm>
#include <cmath>
#include <utility>

#include "meshing/CQNLSlicing.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

float SignedDistance(const CQNLPt& p, const float* P, const float* D)
{
    // Positive on the side D points to. It is a true distance only for a D of unit length.
    return (p.x - P[0]) * D[0] + (p.y - P[1]) * D[1] + (p.z - P[2]) * D[2];
}

// The plane nearest to the signed distance u (halves away from zero).
int NearestPlane(float u, float s)
{
    return static_cast<int>(std::lround(static_cast<double>(u) / static_cast<double>(s)));
}

} // namespace

// A counting sort: count per slice, turn the counts into offsets, then place the elements. Records
// (2,0), (4,1), (2,3) give slices 2 to 4 with counts 2, 0, 1, offsets 0, 2, 2 and elements 0, 3,
// 1.
void CQNLSlicing::CSliceArray::BuildTable(const std::vector<std::pair<int, int>>& records)
{
    m_Table.clear();
    m_Elements.clear();
    if (records.empty())
        return;
    // Pairs compare by slice first, so the extremes carry the smallest and largest slice index.
    const auto [lo, hi] = std::minmax_element(records.begin(), records.end());
    const int first = lo->first, last = hi->first;
    m_Table.resize(static_cast<size_t>(last - first + 1));
    for (size_t i = 0; i < m_Table.size(); ++i)
        m_Table[i] = {first + static_cast<int>(i), 0, 0};
    for (const auto& [slice, element] : records)
        ++m_Table[static_cast<size_t>(slice - first)].m_nCount;
    int offset = 0;
    for (Entry& e : m_Table) {
        e.m_nOffset = offset;
        offset += e.m_nCount;
    }
    // Records come in element order, so each slice's elements end up ascending.
    m_Elements.resize(static_cast<size_t>(offset));
    // Counts the elements already placed per slice, so the next one goes to offset + fill.
    std::vector<int> fill(m_Table.size(), 0);
    for (const auto& [slice, element] : records) {
        const size_t k = static_cast<size_t>(slice - first);
        m_Elements[static_cast<size_t>(m_Table[k].m_nOffset + fill[k]++)] = element;
    }
}

void CQNLSlicing::CSliceArray::BuildFromCloud(CObjPtCloud* cloud, const float* P, const float* D, float s, float h)
{
    m_pSource = cloud;
    std::vector<std::pair<int, int>> records;
    const auto near = [&](float u, int k) { return std::fabs(u - static_cast<float>(k) * s) < h; };
    for (int i = 0; i < cloud->GetNumPoints(); ++i) {
        const float u = SignedDistance(cloud->m_Points[static_cast<size_t>(i)], P, D);
        // The distance to the planes grows on both sides of the nearest one, so each walk may stop
        // at its first miss. With u = 2.3, s = 1 and h = 1.5 the upward walk records 2 and 3, the
        // downward one 1. Starting down at r - 1 keeps r from being recorded twice.
        const int r = NearestPlane(u, s);
        for (int k = r; near(u, k); ++k)
            records.emplace_back(k, i);
        for (int k = r - 1; near(u, k); --k)
            records.emplace_back(k, i);
    }
    BuildTable(records);
}

void CQNLSlicing::CSliceArray::BuildFromMesh(CObjTriMesh* mesh, const float* P, const float* D, float s)
{
    m_pSource = mesh;
    const float e = 0.001f * mesh->GetAverageEdgeLength();
    std::vector<std::pair<int, int>> records;
    for (int t = 0; t < mesh->GetNumTriangles(); ++t) {
        const CQNLMeshTri& tri = mesh->m_Triangles[static_cast<size_t>(t)];
        float d[3];
        CQNLPt centroid;
        centroid.x = centroid.y = centroid.z = 0.0f;
        for (int c = 0; c < 3; ++c) {
            const CQNLPt& v = mesh->m_Points[static_cast<size_t>(tri.v[c])];
            d[c] = SignedDistance(v, P, D);
            centroid.x += v.x / 3.0f;
            centroid.y += v.y / 3.0f;
            centroid.z += v.z / 3.0f;
        }
        // The centroid lies within the triangle's span along D, so its nearest plane is a good
        // start for both walks, though that plane may itself miss the triangle.
        const int r = NearestPlane(SignedDistance(centroid, P, D), s);
        const auto cuts = [&](int k) {
            const float plane = static_cast<float>(k) * s;
            const float a = d[0] - plane, b = d[1] - plane, c = d[2] - plane;
            // A vertex exactly on the plane makes its products zero, so the sign tests alone could
            // overlook it; the tolerance e catches it.
            return std::fabs(a) < e || std::fabs(b) < e || std::fabs(c) < e || a * b < 0.0f || b * c < 0.0f ||
                   a * c < 0.0f;
        };
        // Upward from the nearest plane (or the one above when that misses), then downward.
        int k = cuts(r) ? r : r + 1;
        for (; cuts(k); ++k)
            records.emplace_back(k, t);
        for (k = r - 1; cuts(k); --k)
            records.emplace_back(k, t);
    }
    BuildTable(records);
}

void CQNLSlicing::CSliceArray::ExtractSliceMesh(int position, CObjTriMesh* work) const
{
    work->m_Points.clear();
    work->m_Triangles.clear();
    // Only the pointer was stored when the table was built, so the mesh must still exist with its
    // triangles in the same order. After BuildFromCloud the cast gives null and the work mesh
    // stays empty.
    const auto* mesh = dynamic_cast<const CObjTriMesh*>(m_pSource);
    if (mesh && position >= 0 && position < static_cast<int>(m_Table.size())) {
        const Entry& entry = m_Table[static_cast<size_t>(position)];
        // Maps source vertices to their copies, so a vertex shared by several triangles is copied
        // once and the work mesh stays connected for BuildEdges.
        std::vector<int> copyOf(mesh->m_Points.size(), -1);
        for (int i = 0; i < entry.m_nCount; ++i) {
            const CQNLMeshTri& source = mesh->m_Triangles[static_cast<size_t>(m_Elements[static_cast<size_t>(entry.m_nOffset + i)])];
            CQNLMeshTri tri;
            for (int c = 0; c < 3; ++c) {
                int& copy = copyOf[static_cast<size_t>(source.v[c])];
                if (copy < 0) {
                    // The count before adding is the index the new point receives; through the
                    // reference it is also stored in copyOf.
                    copy = work->GetNumPoints();
                    CQNLPt p = mesh->m_Points[static_cast<size_t>(source.v[c])];
                    // Normal and state belong to the source mesh and are cleared so that they do
                    // not carry over into the extract.
                    p.nx = p.ny = p.nz = 0.0f;
                    p.state = 0;
                    work->AddPoint(p);
                }
                tri.v[c] = copy;
            }
            work->AddTriangle(tri);
        }
    }
    work->BuildEdges();
    work->CalcBoundingBox();
}
