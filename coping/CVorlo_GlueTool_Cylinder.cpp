// The cylinder connector: a straight tube of fixed cross-section between two elements, built
// from pairs of points that span the gap between the elements along probe lines around the
// axis; and the gap probes of a two-part mesh it stands on.
#include <cmath>
#include <vector>

#include "coping/CVorlo_GlueTool.h"
#include "coping/CVorlo_Tools.h"
#include "core/math/CQNLMathCore.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

// Builds a closed tube by measuring the gap between two elements along parallel lines.
// MakeCylinderConnector merges the elements and finds the gap on the connector's axis, and
// MakeCylinderMesh probes a circle of lines around it, turns the resulting point pairs into a grid
// of rings and meshes that. The probes tell the elements apart by triangle number, so
// MergeTwoParts has to run first and its m_nScanId must stay unchanged. Points travel in pairs,
// with 2k and 2k + 1 being the two ends of one gap.
CQNLPt PointAt(const float* p)
{
    CQNLPt q;
    q.x = p[0];
    q.y = p[1];
    q.z = p[2];
    q.nx = q.ny = q.nz = 0;
    q.colour = 0xC0C0C0;
    q.state = 0;
    return q;
}

float Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

} // namespace

// Each pair becomes one meridian. Exactly 50 points are demanded because MakeCylinderMesh reads
// indices 0 to 49 of every segment without a further check.
bool CVorlo_GlueTool::ResamplePairs(const CObjPtCloud& pairs, std::vector<CObjPtCloud>& segments) const
{
    CQNLPtCloudFunc cloudFunc;
    segments.assign(static_cast<size_t>(pairs.GetNumPoints() / 2), CObjPtCloud());
    for (size_t k = 0; k < segments.size(); ++k) {
        CObjPtCloud segment;
        segment.AddPoint(pairs.m_Points[2 * k]);
        segment.AddPoint(pairs.m_Points[2 * k + 1]);
        cloudFunc.ResampleOpenPolyline(&segment, &segments[k], 50, 1);
        if (segments[k].GetNumPoints() != 50)
            return false;
    }
    return true;
}

// The circle is built flat around the origin and then moved to centre with its normal along axis.
// The transform covers the whole cloud, so circle should arrive empty.
void CVorlo_GlueTool::AxisCircle(const float* centre, const float* axis, float radius, CObjPtCloud* circle) const
{
    // The end point is not repeated: i = 25 is a quarter turn, and i = 99 stops one step short of
    // the start.
    for (int i = 0; i < 100; ++i) {
        const float a = static_cast<float>(i) / 100.0f * 2.0f * 3.1415927f;
        const float p[3] = {radius * std::cos(a), radius * std::sin(a), 0.0f};
        circle->AddPoint(PointAt(p));
    }
    const float origin[3] = {0, 0, 0}, z[3] = {0, 0, 1};
    float R[9], t[3];
    m_pMath->TransformFromDirections(origin, centre, z, axis, R, t, false);
    CQNLPtCloudFunc cloudFunc;
    cloudFunc.TransformCloud(circle, circle, R, t);
}

void CVorlo_GlueTool::MergeTwoParts(CObjTriMesh* first, CObjTriMesh* second, CObjTriMesh* merged) const
{
    CQNLMeshFunc meshFunc;
    meshFunc.MergeMeshes({first, second}, merged);
    merged->CalcAvgEdgeLength();
    merged->UpdateMeshGrid(0.5f * merged->GetAverageEdgeLength());
    // Here m_nScanId holds the triangle count of the first part, not a packed grid size.
    // FindGapOnLine reads it as the border between the two parts.
    merged->m_nScanId = first->GetNumTriangles();
    for (CQNLMeshTri& t : merged->m_Triangles)
        t.flag = 0;
}

// At the highest point of a closed surface the outward normal points up. If its z component is not
// positive, all normals are inverted; an empty mesh is left alone.
void CVorlo_GlueTool::FaceOutwards(CObjTriMesh* mesh) const
{
    int top = -1;
    for (int v = 0; v < mesh->GetNumPoints(); ++v)
        if (top < 0 || mesh->m_Points[v].z > mesh->m_Points[top].z)
            top = v;
    if (top >= 0 && !(mesh->m_Points[top].nz > 0)) {
        CQNLMeshFunc meshFunc;
        meshFunc.InvertNormals(mesh);
    }
}

// A gap is a pair of neighbouring hits on different parts whose normals oppose each other along
// the line, as where it leaves one body and enters the next. The first such pair is taken in the
// order of the hits, so first may lie on either part.
int CVorlo_GlueTool::FindGapOnLine(CObjTriMesh* mesh, const float* point, const float* direction, CQNLPt& first,
                                   CQNLPt& second)
{
    CObjPtCloud hits;
    mesh->IntersectLine(point, direction, &hits);
    if (hits.GetNumPoints() < 2)
        return -1;
    const int split = mesh->m_nScanId;
    for (int i = 0; i + 1 < hits.GetNumPoints(); ++i) {
        const CQNLPt& a = hits.m_Points[i];
        const CQNLPt& b = hits.m_Points[i + 1];
        // The hit's state is used as its triangle number. With split = 1000, states 200 and 950
        // belong to the same part and are skipped, while 950 and 1300 go on to the normal test.
        if ((a.state < split) == (b.state < split))
            continue;
        const float na[3] = {a.nx, a.ny, a.nz}, nb[3] = {b.nx, b.ny, b.nz};
        // Opposite signs give a negative product, such as 0.9 * -0.8. A line that only grazes a
        // surface gives 0 and is rejected.
        if (Dot(direction, na) * Dot(direction, nb) < 0) {
            first = a;
            second = b;
            return 0;
        }
    }
    return -1;
}

int CVorlo_GlueTool::AddGapOnLine(CObjTriMesh* mesh, const float* point, const float* direction, CObjPtCloud* firstHits,
                                  CObjPtCloud* secondHits)
{
    CQNLPt a, b;
    if (FindGapOnLine(mesh, point, direction, a, b) != 0)
        return -1;
    firstHits->AddPoint(PointAt(&a.x));
    secondHits->AddPoint(PointAt(&b.x));
    return 0;
}

int CVorlo_GlueTool::CollectGapPairs(CObjTriMesh* mesh, const CObjPtCloud* starts, const float* direction,
                                     CObjPtCloud* out)
{
    for (const CQNLPt& s : starts->m_Points) {
        CQNLPt a, b;
        if (FindGapOnLine(mesh, &s.x, direction, a, b) != 0)
            continue;
        // u points from b to a, so both ends move 0.1 beyond the gap: ends at z = 5 and z = 3
        // become 5.1 and 2.9. The tube thus reaches slightly past both surfaces.
        float u[3] = {a.x - b.x, a.y - b.y, a.z - b.z};
        m_pMath->Normalize(u[0], u[1], u[2]);
        const float p[3] = {a.x + 0.1f * u[0], a.y + 0.1f * u[1], a.z + 0.1f * u[2]};
        const float q[3] = {b.x - 0.1f * u[0], b.y - 0.1f * u[1], b.z - 0.1f * u[2]};
        out->AddPoint(PointAt(p));
        out->AddPoint(PointAt(q));
    }
    // Lines without a gap are skipped, but each success adds two points, so at least half of the
    // starts must succeed. With 100 starts, 49 hits give 98 points and fail.
    return out->GetNumPoints() < starts->GetNumPoints() ? -1 : 0;
}

int CVorlo_GlueTool::ProbeGapsOnCylinder(const float* P1, const float* P2, CObjTriMesh* mesh, float radius,
                                         CObjPtCloud* out, float& value)
{
    const float centre[3] = {(P1[0] + P2[0]) / 2, (P1[1] + P2[1]) / 2, (P1[2] + P2[2]) / 2};
    // All lines share this one direction, so the pairs do not depend on a separate axis for each
    // meridian.
    float d[3] = {P1[0] - P2[0], P1[1] - P2[1], P1[2] - P2[2]};
    m_pMath->Normalize(d[0], d[1], d[2]);
    CObjPtCloud circle;
    AxisCircle(centre, d, radius, &circle);
    if (CollectGapPairs(mesh, &circle, d, out) != 0)
        return -1;
    value = 1.0f;
    return 0;
}

int CVorlo_GlueTool::MakeCylinderMesh(const float* A, const float* B, CObjTriMesh* merged, float radius,
                                      CObjTriMesh* result, float& score)
{
    CObjPtCloud pairs;
    if (ProbeGapsOnCylinder(A, B, merged, radius, &pairs, score) != 0)
        return -1;
    float fMax[3] = {0, 0, 0}, fMin[3] = {0, 0, 0};
    float tMax = 0, tMin = 0;
    for (int i = 0; i < pairs.GetNumPoints(); ++i) {
        float t = 0, foot[3];
        m_pMath->PointLineDistance(&pairs.m_Points[i].x, A, B, &t, foot);
        // t is the position along the line from A to B. The first point sets both extremes, so the
        // initial zeros never count as a measurement.
        if (i == 0 || t > tMax) {
            tMax = t;
            for (int k = 0; k < 3; ++k)
                fMax[k] = foot[k];
        }
        if (i == 0 || t < tMin) {
            tMin = t;
            for (int k = 0; k < 3; ++k)
                fMin[k] = foot[k];
        }
    }
    const int n = pairs.GetNumPoints() / 2;
    if (n < 3)
        return -1;
    std::vector<CObjPtCloud> segments;
    if (!ResamplePairs(pairs, segments))
        return -1;
    CObjPtCloud grid;
    // The first ring is n copies of one axis point, which closes the tube's end; the last ring
    // does the same with fMin.
    for (int k = 0; k < n; ++k)
        grid.AddPoint(PointAt(fMax));
    // Points go in ring by ring, with the meridian running fastest. The packed size below depends
    // on this order.
    for (int j = 0; j < 50; ++j)
        for (int k = 0; k < n; ++k)
            grid.AddPoint(segments[k].m_Points[j]);
    for (int k = 0; k < n; ++k)
        grid.AddPoint(PointAt(fMin));
    // 50 sampled rings and two end rings make 52. For n = 100 the grid holds 5200 points.
    grid.m_nScanId = n + (52 << 16);
    CVorlo_Tools tools;
    CObjPtCloud border;
    if (tools.MeshPontic(&grid, result, &border) < 0)
        return -1;
    FaceOutwards(result);
    return 0;
}

int CVorlo_GlueTool::MakeCylinderConnector(CObjTriMesh* connector, CObjTriMesh* pre, CObjTriMesh* post, float area,
                                           CObjTriMesh* result)
{
    // The area of a circle solved for its radius: an area of 12.57 gives about 2.0.
    const float radius = std::sqrt(area / 3.1415927f);
    float c[3], d[3] = {0, 0, 1};
    connector->CalcBoundingBox();
    connector->GetCenter(c);
    CalcConnectorAxis(connector, d);
    CObjTriMesh merged;
    MergeTwoParts(pre, post, &merged);
    CObjPtCloud A, B;
    // The line through the centre of the connector's box supplies the two axis points; if it meets
    // no gap, no tube is built.
    if (AddGapOnLine(&merged, c, d, &A, &B) != 0)
        return -1;
    float best = -1.0f;
    for (const CQNLPt& a : A.m_Points)
        for (const CQNLPt& b : B.m_Points) {
            // Each attempt builds into its own mesh, so result changes only on success.
            CObjTriMesh work;
            float score = 0;
            if (MakeCylinderMesh(&a.x, &b.x, &merged, radius, &work, score) == 0 && score > best) {
                *result = work;
                best = score;
            }
        }
    // best starts below zero, so a score of 0 would still count, and a negative value here means
    // that no attempt succeeded.
    return best >= 0 ? 0 : -1;
}
