// Offset curves and splines on meshes.
//
// The offset curve is a level line of a signed function on the mesh vertices: the distance to
// the curve minus the offset, negated on the near side of the curve. The march follows the
// level line from triangle to triangle over the edges where the function changes sign.

#include "geometry/meshfunc/CQNLMeshFunc.h"

#include <algorithm>
#include <cmath>

#include "core/services/CQNLMonitor.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/QnlVec3.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/CQNLRandom.h"
#include "geometry/grids/CQNLSegmentGrid.h"
#include "meshops/clip/CQNLClipMesh.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "objects/CObjPtCloud.h"
#include "platform/StrFormat.h"

namespace {

enum VertexLabel { kUnlabelled = 0, kNearSide = 1, kOffsetSide = 2, kValueKnown = 3 };

constexpr int kMaxSeedAttempts = 10;
constexpr int kMaxSeeds = 10;
constexpr int kSamples = 100;
constexpr float kMaxBisectLength = 2.0f;

// Keeps a value away from zero by a hundredth of the offset, so every edge end has a sign.
float AwayFromZero(float value, float offset)
{
    const float eps = 0.01f * offset;
    if (value >= 0.0f && value < eps)
        return eps;
    if (value < 0.0f && value > -eps)
        return -eps;
    return value;
}

// True when every point state names an edge of the mesh.
bool HoldsEdgeIds(const CObjPtCloud* curve, const CObjTriMesh* mesh)
{
    for (const CQNLPt& p : curve->m_Points)
        if (p.state < 0 || p.state >= 3 * mesh->GetNumTriangles())
            return false;
    return true;
}

} // namespace

int CQNLMeshFunc::OffsetCurveOnMesh(CObjPtCloud* curve, int onMesh, CObjTriMesh* mesh, float offset,
                                    CObjPtCloud* output)
{
    if (curve->GetNumPoints() < 3 || !(offset > 0.0f) || !std::isfinite(offset) || mesh->GetNumTriangles() == 0)
        return -1;
    if (onMesh == 1 && !HoldsEdgeIds(curve, mesh))
        return -1;
    const int total = m_pMonitor->StartTimer();
    m_pMonitor->LogFormat("Offset = %f\n", offset);
    int timer = m_pMonitor->StartTimer();
    mesh->UpdateMeshGrid(3.0f * mesh->GetAverageEdgeLength());
    mesh->UpdateEdges();
    m_pMonitor->LogElapsed(timer, "Grid+edges");

    CObjPtCloud projected;
    CObjPtCloud* C = curve;
    if (onMesh != 1) {
        timer = m_pMonitor->StartTimer();
        CQNLClipMesh clip;
        if (clip.ProjectPolyline(curve, true, mesh, &projected, 5.0f * offset) != 0)
            return -1;
        m_pMonitor->LogElapsed(timer, "Projecting curve onto mesh");
        C = &projected;
    }
    const std::vector<CQNLPt>& P = C->m_Points;
    const int n = C->GetNumPoints();
    // The curve's distance is asked at every vertex the march touches: through a segment grid.
    const CQNLSegmentGrid curveGrid(C, 1, std::max(offset, 2.0f * mesh->GetAverageEdgeLength()));
    struct GridInUse {
        const CQNLSegmentGrid*& slot;
        ~GridInUse() { slot = nullptr; }
    } inUse{m_pOffsetCurveGrid};
    m_pOffsetCurveGrid = &curveGrid;

    // Which end of the edge under each curve point lies on which side.
    std::vector<int> labels(mesh->m_Points.size(), kUnlabelled);
    std::vector<float> values(mesh->m_Points.size(), 0.0f);
    for (int i = 0; i < n; ++i) {
        const int e = P[i].state;
        const CQNLMeshTri& tri = mesh->m_Triangles[e / 3];
        const int a = tri.v[e % 3], b = tri.v[(e % 3 + 1) % 3];
        const CQNLPt& next = P[(i + 1) % n];
        const float D[3] = {next.x - P[i].x, next.y - P[i].y, next.z - P[i].z};
        float S[3], toA[3];
        Vec3Cross(&tri.nx, D, S);
        Vec3Sub(&mesh->m_Points[a].x, &P[i].x, toA);
        const bool aNear = Vec3Dot(toA, S) > 0.0f;
        labels[a] = aNear ? kNearSide : kOffsetSide;
        labels[b] = aNear ? kOffsetSide : kNearSide;
    }

    timer = m_pMonitor->StartTimer();
    for (CQNLMeshTri& t : mesh->m_Triangles)
        t.flag = 0;
    m_pMonitor->LogElapsed(timer, "Processing near triangles");
    CQNLRandom random(n - 1, n);
    CQNLMeshGrid* grid = mesh->GetMeshGrid();

    // Seeds: triangles near random curve points where the level line crosses on the offset side.
    timer = m_pMonitor->StartTimer();
    std::vector<int> seeds;
    std::vector<CQNLMeshTri*> near;
    CQNLPt crossing{};
    for (int attempt = 0; attempt < kMaxSeedAttempts && static_cast<int>(seeds.size()) < kMaxSeeds; ++attempt) {
        random.SetRange(n - 1);
        const CQNLPt& p = P[random.Next()];
        near.clear();
        const int count = grid->GetTrianglesInRadius(p.x, p.y, p.z, near, offset + 0.1f);
        if (count == 0)
            continue;
        random.SetRange(count);
        for (int c = 0; c < count && static_cast<int>(seeds.size()) < kMaxSeeds; ++c) {
            const int t = static_cast<int>(near[random.NextUnused()] - mesh->m_Triangles.data());
            int entry = -1;
            if (OffsetCrossingInTriangle(C, offset, mesh, t, values, labels, entry, crossing) == 0 &&
                SideOfCurve(&crossing.x, offset, mesh, C) == 2)
                seeds.push_back(t);
        }
    }
    m_pMonitor->LogElapsed(timer, StrFormat("%d seeds", static_cast<int>(seeds.size())));
    if (seeds.empty())
        return -1;

    const CQNLMeshEdges* edges = mesh->GetEdges();
    bool accepted = false;
    for (size_t s = 0; s < seeds.size() && !accepted; ++s) {
        timer = m_pMonitor->StartTimer();
        output->Clear();
        int current = seeds[s], entry = -1;
        bool closed = false;
        while (!closed) {
            if (OffsetCrossingInTriangle(C, offset, mesh, current, values, labels, entry, crossing) != 0) {
                m_pMonitor->LogText("Offset curve: calculating next point failed!\n");
                output->Clear();
                return -1;
            }
            output->AddPoint(Vec3CurvePoint(&crossing.x, nullptr, 3 * current + entry));
            mesh->m_Triangles[current].flag = 1;
            const int neighbour = edges->GetNeighbourIndex(current, entry);
            if (neighbour < 0)
                break;
            if (mesh->m_Triangles[neighbour].flag != 0) {
                closed = true;
            } else {
                entry = QnlNeighbourEdge(mesh, current, entry, nullptr);
                current = neighbour;
            }
        }
        if (!closed) {
            // A march that ran off the mesh leaves no marks: a later march that met them would
            // take the open piece for a closed curve.
            m_pMonitor->LogText("Offset curve reached border\n");
            output->Clear();
            for (CQNLMeshTri& t : mesh->m_Triangles)
                t.flag = 0;
            continue;
        }
        const int K = output->GetNumPoints();
        m_pMonitor->LogElapsed(timer, StrFormat("%d offset points", K));
        timer = m_pMonitor->StartTimer();
        random.SetRange(K - 1);
        int correct = 0;
        for (int j = 0; j < kSamples; ++j)
            if (SideOfCurve(&output->m_Points[random.Next()].x, offset, mesh, C) == 2)
                ++correct;
        m_pMonitor->LogElapsed(timer, StrFormat("%d/%d points on correct side", correct, kSamples));
        if (correct > kSamples / 2) {
            accepted = true;
        } else {
            output->Clear();
            for (CQNLMeshTri& t : mesh->m_Triangles)
                t.flag = 0;
        }
    }
    if (!accepted)
        return -1;

    // The march runs whichever way the seed's crossing order gives; turn it to the curve's.
    timer = m_pMonitor->StartTimer();
    const int K = output->GetNumPoints();
    const std::vector<CQNLPt>& Q = output->m_Points;
    CQNLPtCloudFunc cloudFunc;
    random.SetRange(K - 1);
    int agree = 0;
    for (int j = 0; j < kSamples; ++j) {
        const int i = random.Next();
        const CQNLPt &q = Q[i], &q1 = Q[(i + 1) % K];
        const float T[3] = {q1.x - q.x, q1.y - q.y, q1.z - q.z};
        float foot[3], arc = 0.0f;
        int segment = 0;
        cloudFunc.ClosestPointOnPolyline(&q.x, C, foot, arc, segment, 1);
        const CQNLPt &a = P[segment], &b = P[(segment + 1) % n];
        const float D[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
        if (Vec3Dot(T, D) > 0.0f)
            ++agree;
    }
    m_pMonitor->LogFormat("Offset curve: %d/%d points oriented correctly\n", agree, kSamples);
    if (agree < kSamples / 2)
        output->ReverseOrder();
    m_pMonitor->LogElapsed(timer, "Orientation");
    output->CalcBoundingBox();
    m_pMonitor->LogElapsed(total, "Offset curve on mesh");
    return 0;
}

int CQNLMeshFunc::OffsetCrossingInTriangle(CObjPtCloud* curve, float offset, CObjTriMesh* mesh, int triangle,
                                           std::vector<float>& values, std::vector<int>& labels,
                                           int& entryEdge, CQNLPt& point)
{
    CQNLPtCloudFunc cloudFunc;
    const CQNLMeshTri& tri = mesh->m_Triangles[triangle];
    for (int k = 0; k < 3; ++k) {
        const int v = tri.v[k];
        if (labels[v] == kValueKnown)
            continue;
        const float* pos = &mesh->m_Points[v].x;
        const float dist = m_pOffsetCurveGrid && m_pOffsetCurveGrid->GetPolyline() == curve
                               ? m_pOffsetCurveGrid->Distance(pos)
                               : cloudFunc.DistanceToPolyline(pos, curve, 1);
        const float value = (labels[v] == kNearSide ? -dist : dist) - offset;
        values[v] = AwayFromZero(value, offset);
        labels[v] = kValueKnown;
    }
    int edge = -1;
    for (int k = 0; k < 3 && edge < 0; ++k) {
        if (k == entryEdge)
            continue;
        if ((values[tri.v[k]] > 0.0f) != (values[tri.v[(k + 1) % 3]] > 0.0f))
            edge = k;
    }
    if (edge < 0)
        return -1;
    entryEdge = edge;

    // On long edges the straight interpolation is poor: narrow the bracket by bisection.
    float A[3], B[3];
    for (int c = 0; c < 3; ++c) {
        A[c] = (&mesh->m_Points[tri.v[edge]].x)[c];
        B[c] = (&mesh->m_Points[tri.v[(edge + 1) % 3]].x)[c];
    }
    float g = values[tri.v[edge]], f = values[tri.v[(edge + 1) % 3]];
    while (m_pMath->SquaredDistance(A, B) > kMaxBisectLength * kMaxBisectLength) {
        float M[3];
        for (int c = 0; c < 3; ++c)
            M[c] = 0.5f * (A[c] + B[c]);
        const float value = AwayFromZero(cloudFunc.DistanceToPolyline(M, curve, 1) - offset, offset);
        if ((value > 0.0f) != (g > 0.0f)) {
            for (int c = 0; c < 3; ++c)
                B[c] = M[c];
            f = value;
        } else {
            for (int c = 0; c < 3; ++c)
                A[c] = M[c];
            g = value;
        }
    }
    const float w = std::fabs(g) / (std::fabs(g) + std::fabs(f));
    point.x = A[0] + w * (B[0] - A[0]);
    point.y = A[1] + w * (B[1] - A[1]);
    point.z = A[2] + w * (B[2] - A[2]);
    point.state = 3 * triangle + edge;
    return 0;
}

int CQNLMeshFunc::SideOfCurve(const float* point, float offset, CObjTriMesh* mesh, CObjPtCloud* curve)
{
    const CQNLMeshGrid* grid = mesh->GetMeshGrid();
    const int n = curve->GetNumPoints();
    if (!grid || n < 2)
        return -1;
    CQNLPtCloudFunc cloudFunc;
    float F[3], arc = 0.0f;
    int segment = 0;
    cloudFunc.ClosestPointOnPolyline(point, curve, F, arc, segment, 1);
    const CQNLPt &a = curve->m_Points[segment], &b = curve->m_Points[(segment + 1) % n];
    const float T[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
    float s = 0.0f, t = 0.0f, dist = 0.0f;
    int code = 0;
    const CQNLMeshTri* tri = grid->FindClosestTriangle(F, 5.0f * offset, s, t, dist, code, 0);
    if (!tri)
        return -1;
    float PF[3], c[3];
    Vec3Sub(point, F, PF);
    Vec3Cross(PF, T, c);
    return Vec3Dot(c, &tri->nx) > 0.0f ? 2 : 1;
}

int CQNLMeshFunc::FitSplineOnMesh(CObjPtCloud* polyline, CObjTriMesh* mesh, float spacing, unsigned char closed,
                                  CObjPtCloud* output)
{
    output->Clear();
    const int n = polyline->GetNumPoints();
    if (n < 2 || mesh->GetNumTriangles() == 0)
        return 0;
    // A spacing that is not a positive number would never end the sampling.
    if (!(spacing > 0.0f) || !std::isfinite(spacing))
        return -1;
    mesh->UpdateMeshGrid(mesh->GetAverageEdgeLength());
    const CQNLMeshGrid* grid = mesh->GetMeshGrid();

    // The spline passes through every polyline point along the central-difference tangent; the
    // ends of an open polyline take their direction from the spline itself.
    CObjPtCloud copy;
    copy.m_Points = polyline->m_Points;
    std::vector<CQNLPt>& Pc = copy.m_Points;
    for (int i = 0; i < n; ++i) {
        Pc[i].state = 0;
        if (closed != 1 && (i == 0 || i == n - 1))
            continue;
        const CQNLPt &prev = polyline->m_Points[(i - 1 + n) % n], &next = polyline->m_Points[(i + 1) % n];
        float T[3] = {next.x - prev.x, next.y - prev.y, next.z - prev.z};
        if (m_pMath->Normalize(T[0], T[1], T[2]) != 0)
            continue;
        Pc[i].nx = T[0];
        Pc[i].ny = T[1];
        Pc[i].nz = T[2];
        Pc[i].state = 1;
    }
    CObjPtCloud spline;
    CQNLSmoother smoother;
    smoother.InterpolatePolylineSegments(&copy, spacing, &spline, closed);
    // A closed spline comes back with its first point repeated at the end; a closed polyline
    // here never repeats it.
    if (closed == 1 && spline.GetNumPoints() > 1)
        spline.m_Points.pop_back();
    if (spline.GetNumPoints() == 0)
        return 0;

    // Anchors: the spline points at the polyline points that lie on (within 1 mm of) the mesh,
    // each carrying the normal of the triangle there as its projection direction.
    std::vector<int> anchors;
    for (const CQNLPt& p : polyline->m_Points) {
        float s = 0.0f, t = 0.0f, dist = 0.0f;
        int code = 0;
        const CQNLMeshTri* tri = grid->FindClosestTriangle(&p.x, 1.0f, s, t, dist, code, 0);
        if (!tri)
            continue;
        CQNLPt* q = spline.FindNearestPoint(p.x, p.y, p.z);
        q->nx = tri->nx;
        q->ny = tri->ny;
        q->nz = tri->nz;
        anchors.push_back(static_cast<int>(q - spline.m_Points.data()));
    }
    const int m = static_cast<int>(anchors.size());
    for (int j = 0; j + 1 < m; ++j) {
        const int includeEnd = closed != 1 && j == m - 2 ? 1 : 0;
        ProjectPolylineStretch(mesh, &spline, anchors[j], anchors[j + 1], includeEnd, output);
    }
    if (closed == 1 && m > 1)
        ProjectPolylineStretch(mesh, &spline, anchors[m - 1], anchors[0], 0, output);
    output->CalcBoundingBox();
    return 0;
}
