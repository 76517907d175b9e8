// The mesh toolbox: the plane of a polyline and the small border operations of hole filling.
#include <algorithm>

#include "fitting/CCalcFitPlane.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"

// Provides geometry and topology queries on a hole's border polyline: an oriented fitting plane,
// the triangles along the border, and the better diagonal for a four-point hole. The topology
// queries rely on each border point's state holding 3 * triangle + corner, which BorderPointVertex
// turns into a mesh vertex. They refresh the mesh edges themselves before asking for them.
int CQNLMeshFunc::FitPlaneToPolyline(CObjTriMesh* mesh, CObjPtCloud* polyline, float* centre, float* normal)
{
    std::vector<CQNLPt*> refs;
    for (CQNLPt& p : polyline->m_Points)
        refs.push_back(&p);
    CCalcFitPlane fit;
    if (fit.FitPlanePtrs(refs, centre, normal) != 0)
        return -1;
    const int n = polyline->GetNumPoints();
    const CQNLPt* p = polyline->m_Points.data();
    float sum[3] = {0, 0, 0};
    for (int i = 0; i + 1 < n; ++i) {
        float t[3];
        // The fitted normal has an arbitrary sign. Each segment forms a triangle with the point
        // half the polyline further on, and the summed normals supply the direction that follows
        // the point order.
        mesh->CalcNormal(&p[i + 1].x, &p[i].x, &p[(i + n / 2) % n].x, t);
        for (int k = 0; k < 3; ++k)
            sum[k] += t[k];
    }
    if (m_pMath->Normalize(sum[0], sum[1], sum[2]) != 0)
        return -1;
    if (normal[0] * sum[0] + normal[1] * sum[1] + normal[2] * sum[2] < 0.0f)
        for (int k = 0; k < 3; ++k)
            normal[k] = -normal[k];
    return 0;
}

int CQNLMeshFunc::BorderPointVertex(const CObjTriMesh* mesh, const CQNLPt& point)
{
    if (point.state < 0 || point.state >= 3 * mesh->GetNumTriangles())
        return -1;
    // State 13 means triangle 4, corner 1.
    return mesh->m_Triangles[point.state / 3].v[point.state % 3];
}

// Writes one triangle index per polyline segment, including the closing one, so out needs room for
// as many entries as there are points. The result counts pairs of segments that share a triangle.
int CQNLMeshFunc::CountRepeatedBorderTriangles(CObjTriMesh* mesh, CObjPtCloud* polyline, int* out)
{
    mesh->UpdateEdges();
    const CQNLMeshEdges* edges = mesh->GetEdges();
    const int n = polyline->GetNumPoints();
    std::vector<int> sorted;
    for (int i = 0; i < n; ++i) {
        const int a = BorderPointVertex(mesh, polyline->m_Points[i]);
        const int b = BorderPointVertex(mesh, polyline->m_Points[(i + 1) % n]);
        int ids[2] = {-1, -1};
        if (a >= 0 && b >= 0)
            edges->GetEdgesBetween(a, b, ids);
        // Points not joined by an edge get no triangle (and pair with nothing).
        out[i] = ids[0] >= 0 ? ids[0] / 3 : -1;
        if (out[i] >= 0)
            sorted.push_back(out[i]);
    }
    std::sort(sorted.begin(), sorted.end());
    int pairs = 0;
    for (size_t i = 0, j; i < sorted.size(); i = j) {
        for (j = i; j < sorted.size() && sorted[j] == sorted[i]; ++j) {
        }
        const int run = static_cast<int>(j - i);
        // A triangle met on three segments counts as three pairs, one met on two as a single pair.
        pairs += run * (run - 1) / 2;
    }
    return pairs;
}

// Returns 0 for the diagonal between points 0 and 2, 1 for the one between 1 and 3, and -1 if the
// polyline is not a usable quad.
int CQNLMeshFunc::ChooseQuadDiagonal(CObjTriMesh* mesh, CObjPtCloud* polyline)
{
    if (polyline->GetNumPoints() != 4)
        return -1;
    int v[4];
    for (int i = 0; i < 4; ++i)
        if ((v[i] = BorderPointVertex(mesh, polyline->m_Points[i])) < 0)
            return -1;
    mesh->UpdateEdges();
    const CQNLMeshEdges* edges = mesh->GetEdges();
    int ids[2];
    // A diagonal that already is an edge with two triangles is avoided, as filling along it would
    // crowd that edge. Otherwise the shorter one wins, and equal lengths give 1.
    if (edges->GetEdgesBetween(v[0], v[2], ids) == 2)
        return 1;
    if (edges->GetEdgesBetween(v[1], v[3], ids) == 2)
        return 0;
    const CQNLPt* p = mesh->m_Points.data();
    return m_pMath->SquaredDistance(&p[v[0]].x, &p[v[2]].x) < m_pMath->SquaredDistance(&p[v[1]].x, &p[v[3]].x) ? 0 : 1;
}
