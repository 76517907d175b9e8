// Plane detection in a triangle mesh: the region grows over edge neighbours, testing the
// corners of each reached triangle with their stored vertex normals.
#include <cmath>

#include "analysis/detection/CQNLDetectPlane.h"
#include "core/services/CQNLMonitor.h"
#include "fitting/CCalcFitPlane.h"
#include "geometry/CQNLMeshEdges.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/primitives/CObjPlane.h"
#include "platform/CQNLUserInterface.h"

namespace {

// Vertex marks: 1 free, 3 tested. Triangle marks: 1 free, 2 expanded.
constexpr int kFree = 1;
// A vertex gets this mark when it is first looked at, whether accepted or not, so it is judged
// once per growth.
constexpr int kTested = 3;
constexpr int kExpanded = 2;
// Display mode of a wireframe mesh.
constexpr int kWireframe = 4;

// Both kinds of mark must be free before a search. GrowInMesh skips tested vertices and expanded
// triangles, so marks left by an earlier run would block the growth.
void ResetMarks(CObjTriMesh* mesh)
{
    for (CQNLPt& p : mesh->m_Points)
        p.state = kFree;
    for (CQNLMeshTri& t : mesh->m_Triangles)
        t.flag = kFree;
}

} // namespace

// The neighbourhood of the seed triangle gives a first plane, GrowInMesh extends the region, and a
// rectangle fit over a copy of the accepted points gives the result; the running normal of the
// region only steers the growth. The failing returns all come before plane and regionMesh are
// written.
int CQNLDetectPlane::DetectInMesh(CObjTriMesh* mesh, int seedTriangle, float initialRadius, float maxDeviation,
                                  float maxAngle, CObjTriMesh* regionMesh, CObjPlane* plane)
{
    CQNLWaitCursor wait;
    CCalcFitPlane fit;
    CObjPtCloud work;
    if (seedTriangle < 0 || seedTriangle >= mesh->GetNumTriangles())
        return -1;
    // GrowInMesh walks the neighbours through GetEdges, so the edges have to match the triangles
    // before it runs.
    mesh->UpdateEdges();
    ResetMarks(mesh);
    std::vector<CQNLPt*> points;
    std::vector<CQNLMeshTri*> triangles;
    mesh->CollectTrianglesInRadius(&mesh->m_Triangles[static_cast<std::size_t>(seedTriangle)], points, triangles,
                                   initialRadius);
    if (points.size() < 3)
        return -1;
    COneRegion region;
    for (CQNLPt* p : points)
        region.AddPoint(p);
    region.UpdatePlane();
    m_pMonitor->LogFormat("Points in initial region: %d\n", static_cast<int>(points.size()));
    m_pMonitor->LogFormat("Triangles in initial region: %d\n", static_cast<int>(triangles.size()));
    std::vector<int> seeds;
    for (const CQNLMeshTri* t : triangles)
        seeds.push_back(static_cast<int>(t - mesh->m_Triangles.data()));
    if (GrowInMesh(mesh, maxDeviation, maxAngle, seeds, region) != 0)
        return -1;
    m_pMonitor->LogFormat("Points after growing: %d\n", region.PointCount());
    // Freeing the marks before the fit means that a failing fit leaves free marks too. On success
    // BuildMesh overwrites the vertex states again, while the triangle flags stay free.
    ResetMarks(mesh);

    QnlDetect::CopyToCloud(region.m_Points, &work);
    float centre[3], normal[3], angle = 0.0f, width = 0.0f, height = 0.0f;
    if (const int code = fit.FitRectangle(&work, centre, normal, angle, width, height); code != 0)
        return code;
    plane->SetCenterPoint(centre[0], centre[1], centre[2]);
    plane->SetNormal(normal[0], normal[1], normal[2]);
    plane->SetAngle(angle);
    plane->SetExtents(width, height);
    plane->CalcBoundingBox();
    region.BuildMesh(mesh, regionMesh);
    regionMesh->SetDisplayMode(kWireframe);
    m_pMonitor->LogFormat("Points in final region: %d\n", regionMesh->GetNumPoints());
    m_pMonitor->LogFormat("Triangles in final region: %d\n", regionMesh->GetNumTriangles());
    return 0;
}

// Works from a stack of triangles whose neighbours are still to be visited. A neighbour is pushed
// only if it brings in a new vertex, and no vertex is tested twice, so the loop must end.
int CQNLDetectPlane::GrowInMesh(CObjTriMesh* mesh, float maxDeviation, float maxAngle, const std::vector<int>& triangles,
                                COneRegion& region)
{
    std::vector<CQNLMeshTri*> stack;
    for (int t : triangles)
        stack.push_back(&mesh->m_Triangles[static_cast<std::size_t>(t)]);
    // These points are in the region already. Without the mark a neighbouring triangle could add
    // them again, and they would count twice in the plane.
    for (CQNLPt* p : region.m_Points)
        p->state = kTested;
    if (stack.empty())
        return -1;
    // The absolute values make the test blind to the direction of a normal: with a maximum of 10
    // degrees c is about 0.985, and a normal at 175 degrees (cosine -0.996) passes like one at 5
    // degrees.
    const float c = std::fabs(std::cos(maxAngle));
    std::vector<CQNLMeshTri*> neighbours;
    while (!stack.empty()) {
        CQNLMeshTri* t = stack.back();
        stack.pop_back();
        t->flag = kExpanded;
        neighbours.clear();
        mesh->GetEdges()->GetTriangleNeighbours(static_cast<int>(t - mesh->m_Triangles.data()), neighbours);
        for (CQNLMeshTri* n : neighbours) {
            if (n == nullptr || n->flag == kExpanded)
                continue;
            bool accepted = false;
            for (int v : n->v) {
                CQNLPt& q = mesh->m_Points[static_cast<std::size_t>(v)];
                if (q.state == kTested)
                    continue;
                q.state = kTested;
                const float normal[3] = {q.nx, q.ny, q.nz};
                if (region.Distance(q) < maxDeviation && std::fabs(QnlDetect::Dot(normal, region.m_Normal)) > c) {
                    region.AddPoint(&q);
                    // The next corner, even of the same triangle, is measured against this new
                    // plane, so the result depends on the order of the visits.
                    region.UpdatePlane();
                    accepted = true;
                }
            }
            // One accepted corner is enough to go on from this triangle, even if another corner
            // was rejected; BuildMesh later leaves such a triangle out.
            if (accepted)
                stack.push_back(n);
        }
    }
    return 0;
}

void CQNLDetectPlane::COneRegion::BuildMesh(CObjTriMesh* source, CObjTriMesh* out) const
{
    for (CQNLPt& p : source->m_Points)
        p.state = -1;
    for (std::size_t i = 0; i < m_Points.size(); ++i) {
        m_Points[i]->state = static_cast<int>(i);
        out->AddPoint(*m_Points[i]);
    }
    // Renumbers the corners through the states set above. If source vertices 40, 7 and 12 are
    // region points 0, 1 and 2, triangle (7, 12, 40) becomes (1, 2, 0), and (7, 12, 99) is dropped
    // when 99 is outside. The numbers are positions in the region, so they fit only if out had no
    // points before.
    for (const CQNLMeshTri& t : source->m_Triangles) {
        const int a = source->m_Points[static_cast<std::size_t>(t.v[0])].state;
        const int b = source->m_Points[static_cast<std::size_t>(t.v[1])].state;
        const int c = source->m_Points[static_cast<std::size_t>(t.v[2])].state;
        if (a < 0 || b < 0 || c < 0)
            continue;
        CQNLMeshTri copy = t;
        copy.v[0] = a, copy.v[1] = b, copy.v[2] = c;
        out->AddTriangle(copy);
    }
    out->CalcBoundingBox();
    out->BuildEdges();
    out->CalcNormals();
}
