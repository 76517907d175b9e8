// The Boolean result from the labelled parts: closedness of the inputs, the nesting test when
// the meshes do not cross, the part selection by operation (1 union, 2 intersection, 3 first
// minus second, 4 second minus first), the join along the curves and the check of the result.

#include <algorithm>
#include <iterator>
#include <map>
#include <unordered_map>

#include "core/services/CQNLMonitor.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/intersection/CQNLIntersection.h"
#include "meshops/reduction/CQNLReduceBand.h"
#include "platform/StrFormat.h"

namespace {

// The band around the curves is reduced within this distance (mm).
constexpr float kIntersectionAreaTolerance = 0.01f;

bool IsClosed(CObjTriMesh* mesh)
{
    mesh->UpdateEdges();
    const CQNLMeshEdges* edges = mesh->GetEdges();
    for (int t = 0; t < mesh->GetNumTriangles(); ++t)
        for (int k = 0; k < 3; ++k)
            if (edges->GetNeighbourIndex(t, k) < 0)
                return false;
    return true;
}

// Two curve vertices of the result closer than this (mm) are one point: the curve passed
// where an edge of one mesh comes within rounding of an edge of the other, and the crossing of
// each edge with the other's triangle was found apart, a float step from the other.
constexpr float kCurveWeldDistance = 1e-5f;

float Diagonal(const CObjTriMesh& mesh)
{
    float b[6];
    mesh.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    return std::sqrt((b[1] - b[0]) * (b[1] - b[0]) + (b[3] - b[2]) * (b[3] - b[2]) + (b[5] - b[4]) * (b[5] - b[4]));
}

} // namespace

int CQNLIntersection::CheckClosedMeshes(CObjTriMesh* a, CObjTriMesh* b)
{
    m_bClosed[0] = IsClosed(a);
    m_bClosed[1] = IsClosed(b);
    return m_bClosed[0] || m_bClosed[1] ? 0 : -1;
}

// Whether a vertex of `inner` lies inside `outer`: the sample is the first vertex of `inner`
// away from outer's surface (at least inner's average edge length off the tangent plane of a
// nearby outer vertex), and the segment from it to a point left of outer's box crosses outer
// an odd number of times.
static bool SampleInside(CQNLMathCore* math, CObjTriMesh& outer, CObjTriMesh& inner)
{
    if (outer.GetNumTriangles() == 0 || inner.GetNumPoints() == 0)
        return false;
    float box[6];
    outer.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    const float far[3] = {box[0] - 1.0f, (box[2] + box[3]) / 2, (box[4] + box[5]) / 2};
    const float len = outer.GetAverageEdgeLength();
    outer.UpdateMeshGrid(len);
    CQNLMeshGrid* grid = outer.GetMeshGrid();
    for (CQNLPt& p : outer.m_Points)
        p.state = 0;
    const float innerLen = inner.GetAverageEdgeLength();
    const int last = std::max(0, inner.GetNumPoints() - 2);
    int sample = last;
    std::vector<CQNLPt*> near;
    for (int v = 0; v <= last; ++v) {
        const CQNLPt& p = inner.m_Points[static_cast<size_t>(v)];
        near.clear();
        if (grid->GetVerticesInRadius(p.x, p.y, p.z, near, 2.8f * len) == 0) {
            sample = v;
            break;
        }
        const float P[3] = {p.x, p.y, p.z};
        const float Q[3] = {near[0]->x, near[0]->y, near[0]->z};
        const float n[3] = {near[0]->nx, near[0]->ny, near[0]->nz};
        if (math->SignedPlaneDistance(P, Q, n) >= innerLen) {
            sample = v;
            break;
        }
    }
    const CQNLPt& s = inner.m_Points[static_cast<size_t>(sample)];
    const float S[3] = {s.x, s.y, s.z};
    std::vector<CQNLMeshTri*> tris;
    std::vector<int> codes;
    std::vector<float> pts;
    grid->GetTrianglesOnSegmentMT(S, far, tris, codes, pts);
    return tris.size() % 2 == 1;
}

int CQNLIntersection::ClassifyWithoutCurves()
{
    m_fMeshSize[0] = Diagonal(m_Mesh[0]);
    m_fMeshSize[1] = Diagonal(m_Mesh[1]);
    for (CObjTriMesh& M : m_Mesh)
        if (M.GetNumTriangles() > 0 && std::all_of(M.m_Points.begin(), M.m_Points.end(),
                                                   [](const CQNLPt& p) { return p.nx == 0 && p.ny == 0 && p.nz == 0; }))
            M.CalcVertexNormals();
    // The second inside the first, and (which a one-way test would call disjoint) the first
    // inside the second.
    if (SampleInside(m_pMath, m_Mesh[0], m_Mesh[1]) || SampleInside(m_pMath, m_Mesh[1], m_Mesh[0]))
        m_bNested = true;
    else
        m_bDisjoint = true;
    return 0;
}

void CQNLIntersection::AssembleWithoutCurves(int operation)
{
    CQNLMeshFunc func;
    CObjTriMesh* first = &m_Mesh[0];
    CObjTriMesh* second = &m_Mesh[1];
    auto mergeInverted = [&](CObjTriMesh* inverted) {
        func.InvertNormals(inverted);
        func.MergeMeshes({first, second}, m_pResult);
        func.InvertNormals(inverted);
    };
    if (m_bNested) {
        const bool firstLarger = m_fMeshSize[0] > m_fMeshSize[1];
        switch (operation) {
        case 1:
            *m_pResult = firstLarger ? *first : *second;
            break;
        case 2:
            *m_pResult = firstLarger ? *second : *first;
            break;
        case 3:
            if (firstLarger)
                mergeInverted(second);
            else
                m_pResult->Clear();
            break;
        case 4:
            if (firstLarger)
                m_pResult->Clear();
            else
                mergeInverted(first);
            break;
        default:
            break;
        }
    } else if (m_bDisjoint) {
        switch (operation) {
        case 1:
            func.MergeMeshes({first, second}, m_pResult);
            break;
        case 2:
            m_pResult->Clear();
            break;
        case 3:
            *m_pResult = *first;
            break;
        case 4:
            *m_pResult = *second;
            break;
        default:
            break;
        }
    }
}

void CQNLIntersection::InvertPartLabels()
{
    for (std::vector<CObjTriMesh>& list : m_Parts)
        for (CObjTriMesh& part : list)
            part.m_nScanId = part.m_nScanId == 0 ? 1 : 0;
}

void CQNLIntersection::AssembleResult(int operation)
{
    m_pResult->Clear();
    if (m_bNested || m_bDisjoint) {
        AssembleWithoutCurves(operation);
        // No vertex lies on a curve (the inputs' states are scratch of the nesting test).
        for (CQNLPt& p : m_pResult->m_Points)
            p.state = -1;
        return;
    }
    if (operation == 4)
        InvertPartLabels();
    std::vector<CObjTriMesh*> parts;
    std::vector<bool> flips;
    // Per operation: the label a kept part of the first / second mesh must not have, and
    // whether the second mesh's parts are reversed.
    const int skipFirst = (operation == 2) ? 1 : 0;
    const int skipSecond = (operation == 1) ? 0 : 1;
    const bool flipSecond = operation == 3 || operation == 4;
    for (CObjTriMesh& part : m_Parts[0])
        if ((part.m_nScanId == 0 ? 0 : 1) != skipFirst) {
            parts.push_back(&part);
            flips.push_back(false);
        }
    for (CObjTriMesh& part : m_Parts[1])
        if ((part.m_nScanId == 0 ? 0 : 1) != skipSecond) {
            parts.push_back(&part);
            flips.push_back(flipSecond);
        }
    JoinParts(parts, flips);
    WeldCloseCurveVertices();
    if (m_bReduceIntersectionArea)
        ReduceIntersectionArea();
    m_pResult->CalcBoundingBox();
    m_pResult->UpdateEdges();
    m_pResult->CalcNormals();
    if (operation == 4) {
        CQNLMeshFunc func;
        func.InvertNormals(m_pResult);
        InvertPartLabels();
    }
}

void CQNLIntersection::JoinParts(const std::vector<CObjTriMesh*>& parts, const std::vector<bool>& flips)
{
    CObjTriMesh& R = *m_pResult;
    R.Clear();
    std::unordered_map<int, int> curveVertex;
    std::vector<int> local;
    for (size_t i = 0; i < parts.size(); ++i) {
        const CObjTriMesh& part = *parts[i];
        local.assign(part.m_Points.size(), -1);
        const int flag = part.m_nScanId == 0 ? 1 : 2;
        for (const CQNLMeshTri& T : part.m_Triangles) {
            CQNLMeshTri n = T;
            for (int k = 0; k < 3; ++k) {
                const CQNLPt& p = part.m_Points[static_cast<size_t>(T.v[k])];
                int* slot;
                if (p.state == -1) {
                    slot = &local[static_cast<size_t>(T.v[k])];
                } else {
                    auto [it, inserted] = curveVertex.emplace(p.state, -1);
                    slot = &it->second;
                }
                if (*slot < 0) {
                    R.AddPoint(p);
                    *slot = R.GetNumPoints() - 1;
                }
                n.v[k] = *slot;
            }
            n.flag = flag;
            if (flips[i]) {
                std::swap(n.v[1], n.v[2]);
                n.nx = -n.nx;
                n.ny = -n.ny;
                n.nz = -n.nz;
            }
            R.AddTriangle(n);
        }
    }
    R.InvalidateDisplayList();
}

int CQNLIntersection::WeldCloseCurveVertices()
{
    CObjTriMesh& R = *m_pResult;
    const size_t nv = R.m_Points.size();
    std::vector<std::vector<int>> fans(nv);
    for (size_t t = 0; t < R.m_Triangles.size(); ++t)
        for (const int v : R.m_Triangles[t].v)
            fans[static_cast<size_t>(v)].push_back(static_cast<int>(t));
    std::vector<bool> gone(R.m_Triangles.size(), false);
    std::vector<int> into(nv, -1);
    const float limit = kCurveWeldDistance * kCurveWeldDistance;
    auto has = [&](int t, int v) {
        const int* c = R.m_Triangles[static_cast<size_t>(t)].v;
        return c[0] == v || c[1] == v || c[2] == v;
    };
    // The vertices round v other than v, from its (live) triangles.
    auto ring = [&](int v) {
        std::vector<int> out;
        for (const int t : fans[static_cast<size_t>(v)])
            if (!gone[static_cast<size_t>(t)])
                for (const int w : R.m_Triangles[static_cast<size_t>(t)].v)
                    if (w != v)
                        out.push_back(w);
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    };
    int welded = 0;
    for (size_t t = 0; t < R.m_Triangles.size(); ++t)
        for (int k = 0; k < 3 && !gone[t]; ++k) {
            const int a = R.m_Triangles[t].v[k], b = R.m_Triangles[t].v[(k + 1) % 3];
            const CQNLPt &pa = R.m_Points[static_cast<size_t>(a)], &pb = R.m_Points[static_cast<size_t>(b)];
            if (pa.state == -1 || pb.state == -1)
                continue;
            const float dx = pa.x - pb.x, dy = pa.y - pb.y, dz = pa.z - pb.z;
            if (dx * dx + dy * dy + dz * dz >= limit)
                continue;
            // Only an inner edge of two triangles whose ends share no neighbour but the two
            // opposite corners: then the weld keeps the surface closed and manifold.
            std::vector<int> both;
            for (const int u : fans[static_cast<size_t>(a)])
                if (!gone[static_cast<size_t>(u)] && has(u, b))
                    both.push_back(u);
            if (both.size() != 2)
                continue;
            const std::vector<int> ra = ring(a), rb = ring(b);
            std::vector<int> common;
            std::set_intersection(ra.begin(), ra.end(), rb.begin(), rb.end(), std::back_inserter(common));
            if (common.size() != 2)
                continue;
            for (const int u : both)
                gone[static_cast<size_t>(u)] = true;
            for (const int u : fans[static_cast<size_t>(b)]) {
                if (gone[static_cast<size_t>(u)])
                    continue;
                for (int& v : R.m_Triangles[static_cast<size_t>(u)].v)
                    if (v == b)
                        v = a;
                fans[static_cast<size_t>(a)].push_back(u);
            }
            fans[static_cast<size_t>(b)].clear();
            into[static_cast<size_t>(b)] = a;
            ++welded;
        }
    if (welded == 0)
        return 0;
    // Drop the two triangles of every welded edge and the welded-away vertices.
    std::vector<int> index(nv, -1);
    std::vector<CQNLPt> points;
    for (size_t v = 0; v < nv; ++v)
        if (into[v] < 0) {
            index[v] = static_cast<int>(points.size());
            points.push_back(R.m_Points[v]);
        }
    std::vector<CQNLMeshTri> triangles;
    for (size_t t = 0; t < R.m_Triangles.size(); ++t)
        if (!gone[t]) {
            CQNLMeshTri T = R.m_Triangles[t];
            for (int& v : T.v)
                v = index[static_cast<size_t>(v)];
            triangles.push_back(T);
        }
    R.m_Points = std::move(points);
    R.m_Triangles = std::move(triangles);
    R.DropDerivedData();
    m_pMonitor->LogFormat("Welded %d curve vertex pairs closer than %g\n", welded, static_cast<double>(kCurveWeldDistance));
    return welded;
}

int CQNLIntersection::ReduceIntersectionArea()
{
    const int timer = m_pMonitor->StartTimer();
    int band = 0, reduced = 0;
    if (CQNLReduceBand().Reduce(m_pResult, kIntersectionAreaTolerance, band, reduced) != 0)
        return -1;
    m_pMonitor->LogElapsed(timer, StrFormat("Reducing intersection area, %d->%d tris", band, reduced));
    return 0;
}

int CQNLIntersection::CheckResult()
{
    if (m_Curves[0].empty()) {
        m_pMonitor->Log("Check result: 0 curves\n");
        return 0;
    }
    CObjTriMesh& R = *m_pResult;
    if (R.GetNumPoints() == 0) {
        // The meshes cross, so every operation keeps a piece of at least one of them: an
        // empty result is a failed try, never a success.
        m_pMonitor->Log("Check result: 0 vertices\n");
        return -1;
    }
    CObjPtCloud cloud;
    for (const CQNLPt& p : R.m_Points)
        cloud.AddPoint(p);
    cloud.CalcBoundingBox();
    cloud.BuildGrid(3.0f * cloud.GetAvgPointDistance());
    R.UpdateEdges();
    const CQNLMeshEdges* edges = R.GetEdges();
    const CQNLCloudGrid* grid = cloud.GetGrid();
    std::vector<CQNLMeshTri*> around;
    std::vector<CQNLPt*> ring;
    for (const Curve& curve : m_Curves[0])
        for (int idx : curve) {
            const CQNLIsecPoint& r = m_Points[static_cast<size_t>(idx)];
            const CQNLPt* q = grid->FindNearestPoint(r.x, r.y, r.z, 0.001f);
            if (!q)
                continue;
            const int v = static_cast<int>(q - cloud.m_Points.data());
            around.clear();
            edges->GetVertexTriangles(v, around);
            for (CQNLMeshTri* T : around) {
                const int t = static_cast<int>(T - R.m_Triangles.data());
                for (int k = 0; k < 3; ++k)
                    if (edges->GetNeighbourIndex(t, k) < 0) {
                        m_pMonitor->Log("Found border near intersection point!\n\n");
                        return -1;
                    }
            }
            ring.clear();
            R.GetEdges()->GetVertexNeighboursKeepState(v, ring);
            for (const CQNLPt* w : ring) {
                const int wi = static_cast<int>(w - R.m_Points.data());
                if (wi == v)
                    continue;
                int count = 0;
                for (const CQNLMeshTri* T : around)
                    if (T->v[0] == wi || T->v[1] == wi || T->v[2] == wi)
                        ++count;
                if (count > 2) {
                    m_pMonitor->Log("Found multi-edge near intersection point!\n\n");
                    return -1;
                }
            }
            std::vector<int> following, preceding;
            for (const CQNLMeshTri* T : around)
                for (int k = 0; k < 3; ++k)
                    if (T->v[k] == v) {
                        following.push_back(T->v[(k + 1) % 3]);
                        preceding.push_back(T->v[(k + 2) % 3]);
                    }
            std::sort(following.begin(), following.end());
            std::sort(preceding.begin(), preceding.end());
            if (std::adjacent_find(following.begin(), following.end()) != following.end() ||
                std::adjacent_find(preceding.begin(), preceding.end()) != preceding.end()) {
                m_pMonitor->Log("Found inconsistent orientation!\n\n");
                return -1;
            }
        }
    m_pMonitor->Log("Check result: 0 border edges, 0 multiple edges\n");
    return 0;
}
