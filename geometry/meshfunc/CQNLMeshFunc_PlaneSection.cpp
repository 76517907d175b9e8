// The mesh toolbox: plane sections traced into oriented contours, over the whole mesh or over
// the band of triangles the search grid reports on the plane.
#include <algorithm>
#include <cmath>

#include "geometry/CQNLMeshEdges.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "objects/CObjPtCloud.h"

namespace {

// One section trace: the signed distances of the mesh points and the tracing helpers.
struct SectionTracer {
    CObjTriMesh* mesh;
    const CQNLMeshEdges* edges;
    // Held by reference and indexed by vertex, so the distances must outlive the tracer and cover
    // all points of the mesh.
    const std::vector<float>& d;

    // Zero counts as positive, which gives each vertex a definite side. A triangle therefore has
    // either no crossed edge or exactly two, and the tracing rests on this. PlaneSection picks its
    // triangles by the same test, and the two must stay alike.
    bool Positive(int vertex) const { return d[vertex] >= 0.0f; }
    // The crossing point of edge k of triangle t, A + (B - A) |dA| / (|dA| + |dB|).
    CQNLPt EdgePoint(int t, int k) const
    {
        const CQNLMeshTri& tri = mesh->m_Triangles[t];
        const CQNLPt& A = mesh->m_Points[tri.v[k]];
        const CQNLPt& B = mesh->m_Points[tri.v[(k + 1) % 3]];
        const float da = std::fabs(d[tri.v[k]]), db = std::fabs(d[tri.v[(k + 1) % 3]]);
        const float sum = da + db;
        // Distances 1 and 3 give w = 0.25, a quarter of the way from A to B. If both ends lie on
        // the plane the sum is 0 and A is used instead of dividing by zero.
        const float w = sum > 0.0f ? da / sum : 0.0f;
        CQNLPt p;
        p.x = A.x + (B.x - A.x) * w;
        p.y = A.y + (B.y - A.y) * w;
        p.z = A.z + (B.z - A.z) * w;
        p.nx = p.ny = p.nz = 0.0f;
        // Packs triangle and edge into one number: triangle 7, edge 2 becomes 23, and dividing by
        // 3 gives back 7 with remainder 2. OrientContour depends on this form.
        p.state = 3 * t + k;
        return p;
    }
    bool Crossed(int t, int k) const
    {
        const CQNLMeshTri& tri = mesh->m_Triangles[t];
        return Positive(tri.v[k]) != Positive(tri.v[(k + 1) % 3]);
    }
    // Walks from triangle t over crossed edges into untraced (flag 8) neighbours, appending
    // each crossing point; returns the last triangle reached and the number of steps.
    int Walk(int t, std::vector<CQNLPt>& pts, int& steps) const
    {
        steps = 0;
        for (;;) {
            int next = -1;
            for (int k = 0; k < 3 && next < 0; ++k) {
                const int n = edges->GetNeighbourIndex(t, k);
                if (n >= 0 && mesh->m_Triangles[n].flag == 8 && Crossed(t, k)) {
                    // Clearing the flag on entry means a triangle is joined only once, which also
                    // ends the walk on a closed loop.
                    mesh->m_Triangles[n].flag = 0;
                    pts.push_back(EdgePoint(t, k));
                    next = n;
                }
            }
            if (next < 0)
                return t;
            t = next;
            ++steps;
        }
    }
    // Appends the crossing point of triangle t farther from the contour's last point (the one
    // on the pair's second edge on a tie, or when the contour is empty).
    void AppendExit(int t, std::vector<CQNLPt>& pts) const
    {
        // Walk records a point only where it passes into a neighbour, so the triangle it stops in
        // still lacks its far crossing. The contour's last point is normally that triangle's
        // entry, at distance 0, and the farther candidate is the missing exit.
        const CQNLMeshTri& tri = mesh->m_Triangles[t];
        // The lone vertex decides the pair: lone 1 -> edges 0, 1; lone 2 -> 1, 2; lone 0 -> 2, 0.
        int lone = 0;
        for (int k = 0; k < 3; ++k)
            if (Positive(tri.v[k]) != Positive(tri.v[(k + 1) % 3]) &&
                Positive(tri.v[k]) != Positive(tri.v[(k + 2) % 3]))
                lone = k;
        const int first = (lone + 2) % 3, second = lone;
        const CQNLPt a = EdgePoint(t, first), b = EdgePoint(t, second);
        // The contour is empty when the start triangle had no neighbour to walk to. One crossing
        // is stored now, and the second call in PlaneSection adds the other, giving a two-point
        // contour.
        if (pts.empty()) {
            pts.push_back(b);
            return;
        }
        // This refers to an element of pts, so it must not be used after the push_back below,
        // which may move the array.
        const CQNLPt& l = pts.back();
        auto dist2 = [&](const CQNLPt& p) {
            return (p.x - l.x) * (p.x - l.x) + (p.y - l.y) * (p.y - l.y) + (p.z - l.z) * (p.z - l.z);
        };
        pts.push_back(dist2(a) > dist2(b) ? a : b);
    }
};

} // namespace

// Appends one new contour, owned by the caller, for each connected run of crossed triangles.
// Triangle flags are borrowed during the trace, with 8 meaning crossed but not yet traced. Each
// point's state ends up as 3 * triangle + edge with edgeIds, otherwise as the triangle index
// alone.
void CQNLMeshFunc::PlaneSection(CObjTriMesh* mesh, const float* point, const float* normal,
                                std::vector<CObjPtCloud*>& contours, bool edgeIds)
{
    mesh->UpdateEdges();
    const CQNLMeshEdges* edges = mesh->GetEdges();
    const int np = mesh->GetNumPoints(), nt = mesh->GetNumTriangles();
    std::vector<int> savedFlags(nt);
    for (int t = 0; t < nt; ++t) {
        savedFlags[t] = mesh->m_Triangles[t].flag;
        mesh->m_Triangles[t].flag = 0;
    }
    std::vector<float> d(np);
    const CQNLPt* pts = mesh->m_Points.data();
#pragma omp parallel for schedule(static) num_threads(CObjTriMesh::ThreadCount(np))
    for (int i = 0; i < np; ++i) {
        const float p[3] = {pts[i].x, pts[i].y, pts[i].z};
        d[i] = m_MathCore.SignedPlaneDistance(p, point, normal);
    }
    std::vector<int> crossing;
    for (int t = 0; t < nt; ++t) {
        CQNLMeshTri& tri = mesh->m_Triangles[t];
        // One or two positive corners mean the plane separates the triangle. Distances (0, 2, 5)
        // count three and are left out, while (0, -1, -1) counts one and is traced.
        const int positive = (d[tri.v[0]] >= 0) + (d[tri.v[1]] >= 0) + (d[tri.v[2]] >= 0);
        if (positive == 1 || positive == 2) {
            tri.flag = 8;
            crossing.push_back(t);
        }
    }

    const SectionTracer tracer{mesh, edges, d};
    for (int start : crossing) {
        // An earlier contour may already have passed through this triangle.
        if (mesh->m_Triangles[start].flag != 8)
            continue;
        mesh->m_Triangles[start].flag = 0;
        std::vector<CQNLPt> line;
        line.reserve(200);
        int steps = 0;
        const int last = tracer.Walk(start, line, steps);
        tracer.AppendExit(last, line);
        // The first walk runs from the start triangle to one end. Reversing puts the start's point
        // last, so the second walk can continue the same line in the other direction. On a closed
        // loop the first walk uses up all triangles, and the contour ends at the position where it
        // began.
        std::reverse(line.begin(), line.end());
        const int back = tracer.Walk(start, line, steps);
        tracer.AppendExit(back, line); // no step: the start triangle's other crossing point
        // Orientation needs the edge numbers, so it must come before the states are reduced to
        // triangle indices.
        OrientContour(mesh, normal, line);
        if (!edgeIds)
            for (CQNLPt& p : line)
                p.state /= 3;
        auto* contour = new CObjPtCloud;
        contour->m_Points = std::move(line);
        contour->CalcBoundingBox();
        contours.push_back(contour);
    }
    // Restoring the flags matters to SectionOfBand too, which reads source triangle indices from
    // them after this call.
    for (int t = 0; t < nt; ++t)
        mesh->m_Triangles[t].flag = savedFlags[t];
}

// Chooses the direction in which plane normal, triangle normal and first segment have a
// determinant that is not negative. With plane normal (0, 0, 1) and triangle normal (1, 0, 0), a
// segment along (0, 1, 0) gives 1 and stays; one along (0, -1, 0) gives -1 and is reversed. The
// triangle normals must be up to date.
void CQNLMeshFunc::OrientContour(CObjTriMesh* mesh, const float* normal, std::vector<CQNLPt>& line)
{
    if (line.size() < 2)
        return;
    const CQNLMeshEdges* edges = mesh->GetEdges();
    const int e0 = line[0].state, e1 = line[1].state;
    const int A = e0 / 3, B = e1 / 3;
    const int nA = edges->GetNeighbourIndex(A, e0 % 3), nB = edges->GetNeighbourIndex(B, e1 % 3);
    int T = -1;
    // The two points may have been recorded from either side of their edges, so the triangle
    // containing the segment is either of the recorded ones or a common neighbour. If none fits,
    // the contour keeps its traced direction.
    if (A == B)
        T = A;
    else if (nA == B)
        T = B;
    else if (nB == A)
        T = A;
    else if (nA >= 0 && nA == nB)
        T = nA;
    if (T < 0)
        return;
    const CQNLMeshTri& tri = mesh->m_Triangles[T];
    const float dir[3] = {line[1].x - line[0].x, line[1].y - line[0].y, line[1].z - line[0].z};
    const float det = m_MathCore.Determinant3(normal[0], normal[1], normal[2], tri.nx, tri.ny, tri.nz,
                                              dir[0], dir[1], dir[2]);
    if (det < 0.0f)
        std::reverse(line.begin(), line.end());
}

void CQNLMeshFunc::PlaneSectionJoined(CObjTriMesh* mesh, const float* point, const float* normal,
                                      CObjPtCloud* output)
{
    std::vector<CObjPtCloud*> contours;
    PlaneSection(mesh, point, normal, contours, false);
    // When the plane misses the mesh, the output keeps its previous content.
    if (contours.empty())
        return;
    // The joined line is expected in contours[0] afterwards; it is copied to the output and then
    // released.
    JoinPolylines(contours, -1.0f);
    *output = *contours[0];
    delete contours[0];
    output->CalcBoundingBox();
}

// Copies the triangles near the plane into a scratch mesh, sections that and translates the point
// states back to the source mesh. A radius of 0 or less turns the distance filter off. The scratch
// members are shared by the whole object, so two such sections must not run on it at once.
void CQNLMeshFunc::SectionOfBand(CObjTriMesh* mesh, const float* point, const float* normal,
                                 float radius, std::vector<CObjPtCloud*>& contours, bool edgeIds)
{
    mesh->UpdateMeshGrid(3.0f * mesh->GetAverageEdgeLength());
    m_TriangleScratch.clear();
    m_TriangleScratch.reserve(1000);
    mesh->GetMeshGrid()->GetTrianglesOnPlane(point, normal, m_TriangleScratch);
    if (radius > 0.0f)
        KeepTrianglesNearPoint(mesh, m_TriangleScratch, point, radius);
    // The renumbering below relies on each extracted triangle carrying its source index in its
    // flag.
    mesh->ExtractTriangles(m_TriangleScratch, &m_ScratchMesh);
    m_ScratchMesh.BuildEdges();
    const size_t first = contours.size();
    PlaneSection(&m_ScratchMesh, point, normal, contours, edgeIds);
    // Only the contours appended here are renumbered into the source mesh's triangles.
    for (size_t c = first; c < contours.size(); ++c)
        for (CQNLPt& p : contours[c]->m_Points) {
            // With edgeIds, state 14 means scratch triangle 4, edge 2. If that triangle's flag is
            // 120, the new state is 2 + 3 * 120 = 362.
            const int scratch = edgeIds ? p.state / 3 : p.state;
            const int source = m_ScratchMesh.m_Triangles[scratch].flag;
            p.state = edgeIds ? p.state % 3 + 3 * source : source;
        }
    // The scratch mesh may be emptied only now, because the renumbering still read its flags.
    m_ScratchMesh.Clear();
    m_TriangleScratch.clear();
}

// Delivers a single polyline, either the largest contour or all of them joined. If no contour is
// found, the output is left as it was.
void CQNLMeshFunc::PlaneSectionNearPlane(CObjTriMesh* mesh, const float* point, const float* normal,
                                         CObjPtCloud* output, float radius, bool longestOnly)
{
    std::vector<CObjPtCloud*> contours;
    SectionOfBand(mesh, point, normal, radius, contours, false);
    if (contours.empty())
        return;
    if (longestOnly) {
        // The choice goes by number of points, not by length, and the earliest contour wins a tie.
        size_t best = 0;
        for (size_t c = 1; c < contours.size(); ++c)
            if (contours[c]->GetNumPoints() > contours[best]->GetNumPoints())
                best = c;
        *output = *contours[best];
        for (CObjPtCloud* c : contours)
            delete c;
    } else {
        // Before joining, the triangle indices give way to marks: 1 for the two ends of each
        // contour, -1 for all other points. PlaneSection puts at least two points into a contour,
        // so front and back exist.
        for (CObjPtCloud* c : contours) {
            for (CQNLPt& p : c->m_Points)
                p.state = -1;
            c->m_Points.front().state = 1;
            c->m_Points.back().state = 1;
        }
        JoinPolylines(contours, -1.0f);
        *output = *contours[0];
        delete contours[0];
    }
    output->CalcBoundingBox();
}

// The contours are appended and belong to the caller, and their states refer to triangles of the
// given mesh, not of the scratch mesh. The radius of -1 keeps the whole band.
void CQNLMeshFunc::PlaneSectionContours(CObjTriMesh* mesh, const float* point, const float* normal,
                                        std::vector<CObjPtCloud*>& contours, bool edgeIds)
{
    SectionOfBand(mesh, point, normal, -1.0f, contours, edgeIds);
}
