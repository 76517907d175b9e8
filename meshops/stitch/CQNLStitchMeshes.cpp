#include "meshops/stitch/CQNLStitchMeshes.h"

#include <algorithm>
#include <memory>
#include <tuple>
#include <vector>

#include "core/CQNLMonitor.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshing/CQNLMeshingStructured.h"
#include "meshops/remesh/CQNLRefineMesh.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

// The border loop with the most points (the first of equal ones); null for a closed mesh.
std::unique_ptr<CObjPtCloud> LongestBorder(CQNLMeshFunc& meshFunc, CObjTriMesh* mesh)
{
    std::vector<CObjPtCloud*> borders;
    mesh->UpdateEdges();
    meshFunc.GetBorders(mesh, borders);
    std::unique_ptr<CObjPtCloud> longest;
    for (CObjPtCloud* b : borders) {
        if (!longest || b->GetNumPoints() > longest->GetNumPoints())
            longest.reset(b);
        else
            delete b;
    }
    return longest;
}

double SignedVolume(const CObjTriMesh& m)
{
    double v = 0;
    for (const CQNLMeshTri& t : m.m_Triangles) {
        const CQNLPt &a = m.m_Points[t.v[0]], &b = m.m_Points[t.v[1]], &c = m.m_Points[t.v[2]];
        v += (a.x * (static_cast<double>(b.y) * c.z - static_cast<double>(b.z) * c.y) -
              a.y * (static_cast<double>(b.x) * c.z - static_cast<double>(b.z) * c.x) +
              a.z * (static_cast<double>(b.x) * c.y - static_cast<double>(b.y) * c.x)) /
             6.0;
    }
    return v;
}

} // namespace

int CQNLStitchMeshes::Stitch(CObjTriMesh* a, CObjTriMesh* b, CObjTriMesh* result, int flip, float /*reinforcement*/,
                             int type)
{
    if (!a || !b || !result || type != 1)
        return -1;
    CQNLMeshFunc meshFunc;
    CObjTriMesh first(*a), second(*b);
    if (flip)
        meshFunc.InvertNormals(&second);
    std::unique_ptr<CObjPtCloud> rimA = LongestBorder(meshFunc, &first);
    std::unique_ptr<CObjPtCloud> rimB = LongestBorder(meshFunc, &second);
    if (!rimA || !rimB || rimA->GetNumPoints() < 3 || rimB->GetNumPoints() < 3)
        return -1;
    // On a closed shell the two rims run against each other: the strip wants them alike.
    rimB->ReverseOrder();
    CObjTriMesh strip;
    if (CQNLMeshingStructured().MeshBetweenPolylines(rimA.get(), rimB.get(), &strip, 1, 0) != 0)
        return -1;
    // The strip's vertices stand on the rims: each is welded to the rim vertex it copies.
    const int offsetA = second.GetNumPoints();
    CObjTriMesh shell(second);
    for (const CQNLPt& p : first.m_Points)
        shell.AddPoint(p);
    for (const CQNLMeshTri& t : first.m_Triangles) {
        CQNLMeshTri moved = t;
        for (int& v : moved.v)
            v += offsetA;
        shell.AddTriangle(moved);
    }
    // Rim points carry the border edge id (3 x triangle + corner) of the vertex they copy.
    auto rimVertex = [](const CObjTriMesh& mesh, const CQNLPt& p) {
        const int edge = p.state;
        return edge >= 0 && edge / 3 < mesh.GetNumTriangles() ? mesh.m_Triangles[edge / 3].v[edge % 3] : -1;
    };
    std::vector<int> weld(strip.m_Points.size(), -1);
    for (size_t i = 0; i < strip.m_Points.size(); ++i) {
        const CQNLPt& p = strip.m_Points[i];
        // Match the strip vertex to the nearer rim point of equal position.
        for (const auto& [rim, mesh, offset] : {std::tuple{rimA.get(), &first, offsetA}, std::tuple{rimB.get(), &second, 0}}) {
            for (const CQNLPt& q : rim->m_Points)
                if (q.x == p.x && q.y == p.y && q.z == p.z) {
                    const int v = rimVertex(*mesh, q);
                    if (v >= 0)
                        weld[i] = v + offset;
                    break;
                }
            if (weld[i] >= 0)
                break;
        }
        if (weld[i] < 0)
            return -1;
    }
    for (const CQNLMeshTri& t : strip.m_Triangles) {
        CQNLMeshTri welded = t;
        for (int& v : welded.v)
            v = weld[static_cast<size_t>(v)];
        if (welded.v[0] != welded.v[1] && welded.v[1] != welded.v[2] && welded.v[0] != welded.v[2])
            shell.AddTriangle(welded);
    }
    shell.DropDerivedData();
    meshFunc.AlignNormals(&shell, &shell);
    if (SignedVolume(shell) < 0)
        meshFunc.InvertNormals(&shell);
    shell.CalcBoundingBox();
    shell.CalcNormals();
    *result = shell;
    return 0;
}

int CQNLStitchMeshes::ConnectBorders(CObjTriMesh* a, CObjTriMesh* b, CObjPtCloud* borderA, CObjPtCloud* borderB)
{
    if (!a || !b || !borderA || !borderB || borderA->m_Points.size() < 3 || borderB->m_Points.size() < 3)
        return -1;
    m_fSpacing = a->GetAverageEdgeLength();
    const int nb = b->GetNumPoints();
    // Edge references into merged vertex indices; a's vertices follow b's.
    const auto toVertex = [](CObjPtCloud* border, const CObjTriMesh* mesh, int offset) {
        for (CQNLPt& p : border->m_Points) {
            if (p.state < 0 || p.state / 3 >= mesh->GetNumTriangles())
                return false;
            p.state = mesh->m_Triangles[static_cast<size_t>(p.state / 3)].v[p.state % 3] + offset;
        }
        return true;
    };
    if (!toVertex(borderA, a, nb) || !toVertex(borderB, b, 0))
        return -1;
    CObjTriMesh strip;
    if (BuildStrip(borderA, borderB, &strip) < 0)
        return -1;
    MergeIntoMesh(a, b, &strip);
    return 0;
}

int CQNLStitchMeshes::BuildStrip(CObjPtCloud* line1, CObjPtCloud* line2, CObjTriMesh* strip)
{
    if (CQNLMeshingStructured().MeshBetweenPolylines(line1, line2, strip, 1, 0) != 0)
        return -1;
    CQNLMeshFunc().InvertNormals(strip);
    if (m_bRefineStrip == 1) {
        if (CQNLRefineMesh().Subdivide(strip, strip, 1.3f * m_fSpacing, nullptr) < 0)
            return -1;
        CQNLSmoother().SmoothMeshOnSurface(strip, strip, 1, nullptr);
    }
    strip->CalcBoundingBox();
    strip->BuildEdges();
    strip->CalcNormals();
    return 0;
}

void CQNLStitchMeshes::MergeIntoMesh(CObjTriMesh* a, CObjTriMesh* b, CObjTriMesh* strip)
{
    size_t newStripPoints = 0;
    for (const CQNLPt& p : strip->m_Points)
        newStripPoints += p.state < 0;
    const size_t estimatedTriangles = b->m_Triangles.size() + a->m_Triangles.size() + strip->m_Triangles.size();
    const size_t estimatedPoints = b->m_Points.size() + a->m_Points.size() + newStripPoints;
    b->m_Triangles.reserve(estimatedTriangles);
    b->m_Points.reserve(estimatedPoints);
    const int nb = b->GetNumPoints();
    for (CQNLPt p : a->m_Points) {
        p.nx = -p.nx;
        p.ny = -p.ny;
        p.nz = -p.nz;
        b->AddPoint(p);
    }
    for (const CQNLMeshTri& t : a->m_Triangles) {
        CQNLMeshTri turned = t;
        turned.v[0] = t.v[0] + nb;
        turned.v[1] = t.v[2] + nb;
        turned.v[2] = t.v[1] + nb;
        turned.nx = -t.nx;
        turned.ny = -t.ny;
        turned.nz = -t.nz;
        b->AddTriangle(turned);
    }
    for (CQNLPt& p : strip->m_Points)
        if (p.state < 0) {
            p.state = b->GetNumPoints();
            b->AddPoint(p);
        }
    for (const CQNLMeshTri& t : strip->m_Triangles) {
        CQNLMeshTri merged = t;
        for (int k = 0; k < 3; ++k)
            merged.v[k] = strip->m_Points[static_cast<size_t>(t.v[k])].state;
        b->AddTriangle(merged);
    }
    if (m_nFlip == 1)
        CQNLMeshFunc().InvertNormals(b);
    b->DropDerivedData();
    b->CalcBoundingBox();
    m_pMonitor->LogFormat("Stitch estimated/real: %d/%d tris, %d/%d pts\n", static_cast<int>(estimatedTriangles),
                          b->GetNumTriangles(), static_cast<int>(estimatedPoints), b->GetNumPoints());
}
