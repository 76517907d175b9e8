#include "meshops/stitch/CQNLStitchMeshes.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshing/CQNLMeshingStructured.h"
#include "meshops/remesh/CQNLRefineMesh.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

// The border loop with the most points (the first of equal ones), its point states turned
// from border edge ids into vertex indices plus the offset; null for a closed mesh.
std::unique_ptr<CObjPtCloud> LongestBorder(CQNLMeshFunc& meshFunc, CObjTriMesh* mesh, int offset)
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
    if (!longest)
        return longest;
    for (CQNLPt& p : longest->m_Points) {
        const int edge = p.state;
        if (edge < 0 || edge / 3 >= mesh->GetNumTriangles())
            return nullptr;
        p.state = mesh->m_Triangles[static_cast<size_t>(edge / 3)].v[edge % 3] + offset;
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

uint64_t EdgeKey(int a, int b)
{
    return static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32 | static_cast<uint32_t>(b);
}

bool IsClosed(CObjTriMesh& mesh)
{
    std::vector<CObjPtCloud*> borders;
    mesh.UpdateEdges();
    CQNLMeshFunc().GetBorders(&mesh, borders);
    const bool closed = borders.empty();
    for (CObjPtCloud* b : borders)
        delete b;
    return closed;
}

} // namespace

int CQNLStitchMeshes::WeldStrip(CObjTriMesh* strip, CObjTriMesh* target, std::vector<int>* added)
{
    const int existing = target->GetNumPoints();
    for (const CQNLPt& p : strip->m_Points)
        if (p.state >= existing)
            return -1;
    std::vector<int> index(strip->m_Points.size());
    for (size_t i = 0; i < strip->m_Points.size(); ++i) {
        CQNLPt& p = strip->m_Points[i];
        if (p.state < 0) {
            p.state = target->GetNumPoints();
            if (added)
                added->push_back(p.state);
            target->AddPoint(p);
        }
        index[i] = p.state;
    }
    std::unordered_set<uint64_t> directed;
    for (const CQNLMeshTri& t : target->m_Triangles)
        for (int k = 0; k < 3; ++k)
            directed.insert(EdgeKey(t.v[k], t.v[(k + 1) % 3]));
    int with = 0, against = 0;
    std::vector<CQNLMeshTri> triangles;
    for (const CQNLMeshTri& t : strip->m_Triangles) {
        CQNLMeshTri w = t;
        for (int& v : w.v)
            v = index[static_cast<size_t>(v)];
        if (w.v[0] == w.v[1] || w.v[1] == w.v[2] || w.v[0] == w.v[2])
            continue;
        for (int k = 0; k < 3; ++k) {
            const int a = w.v[k], b = w.v[(k + 1) % 3];
            if (a >= existing || b >= existing)
                continue;
            if (directed.count(EdgeKey(a, b)))
                ++with;
            else if (directed.count(EdgeKey(b, a)))
                ++against;
        }
        w.flag = 0;
        triangles.push_back(w);
    }
    for (CQNLMeshTri& t : triangles) {
        if (with > against)
            std::swap(t.v[1], t.v[2]);
        target->AddTriangle(t);
    }
    target->DropDerivedData();
    target->CalcBoundingBox();
    target->BuildEdges();
    target->CalcNormals();
    return 0;
}

void CQNLStitchMeshes::FillTransition(CObjTriMesh* mesh, const std::vector<int>& inner)
{
    if (inner.empty())
        return;
    std::vector<std::vector<int>> neighbours(mesh->m_Points.size());
    std::vector<unsigned char> free(mesh->m_Points.size(), 0);
    for (int v : inner)
        free[static_cast<size_t>(v)] = 1;
    for (const CQNLMeshTri& t : mesh->m_Triangles)
        for (int k = 0; k < 3; ++k) {
            const int a = t.v[k], b = t.v[(k + 1) % 3];
            if (free[static_cast<size_t>(a)])
                neighbours[static_cast<size_t>(a)].push_back(b);
            if (free[static_cast<size_t>(b)])
                neighbours[static_cast<size_t>(b)].push_back(a);
        }
    for (int sweep = 0; sweep < 20; ++sweep)
        for (int v : inner) {
            const std::vector<int>& n = neighbours[static_cast<size_t>(v)];
            if (n.empty())
                continue;
            double s[3] = {0, 0, 0};
            for (int q : n) {
                const CQNLPt& p = mesh->m_Points[static_cast<size_t>(q)];
                s[0] += p.x;
                s[1] += p.y;
                s[2] += p.z;
            }
            CQNLPt& p = mesh->m_Points[static_cast<size_t>(v)];
            p.x = static_cast<float>(s[0] / n.size());
            p.y = static_cast<float>(s[1] / n.size());
            p.z = static_cast<float>(s[2] / n.size());
        }
    mesh->DropDerivedData();
    mesh->CalcBoundingBox();
    mesh->BuildEdges();
    mesh->CalcNormals();
}

int CQNLStitchMeshes::ConnectLongestBorders(CObjTriMesh* a, CObjTriMesh* b)
{
    if (!a || !b)
        return -1;
    CQNLMeshFunc meshFunc;
    const int offsetA = b->GetNumPoints();
    std::unique_ptr<CObjPtCloud> rimA = LongestBorder(meshFunc, a, offsetA);
    std::unique_ptr<CObjPtCloud> rimB = LongestBorder(meshFunc, b, 0);
    if (!rimA || !rimB || rimA->GetNumPoints() < 3 || rimB->GetNumPoints() < 3)
        return -1;
    // The strip pairs the points of two rims that run the same way.
    double areaA[3], areaB[3];
    CQNLPtCloudFunc cloudFunc;
    cloudFunc.VectorArea(rimA.get(), areaA);
    cloudFunc.VectorArea(rimB.get(), areaB);
    if (areaA[0] * areaB[0] + areaA[1] * areaB[1] + areaA[2] * areaB[2] < 0)
        rimB->ReverseOrder();
    CObjTriMesh strip;
    if (CQNLMeshingStructured().MeshBetweenPolylines(rimA.get(), rimB.get(), &strip, 1, 0) != 0)
        return -1;
    if (m_bFairTransition) {
        const float length = 1.3f * 0.5f * (a->GetAverageEdgeLength() + b->GetAverageEdgeLength());
        if (CQNLRefineMesh().Subdivide(&strip, &strip, length, nullptr) < 0)
            return -1;
    }
    CObjTriMesh shell(*b);
    shell.Append(a);
    std::vector<int> added;
    if (WeldStrip(&strip, &shell, &added) != 0)
        return -1;
    if (m_bFairTransition)
        FillTransition(&shell, added);
    meshFunc.AlignNormals(&shell, &shell);
    if (IsClosed(shell) && SignedVolume(shell) < 0)
        meshFunc.InvertNormals(&shell);
    shell.CalcBoundingBox();
    shell.CalcNormals();
    *b = shell;
    return 0;
}

int CQNLStitchMeshes::Stitch(CObjTriMesh* a, CObjTriMesh* b, CObjTriMesh* result, int flip, float /*reinforcement*/,
                             int type)
{
    if (!a || !b || !result || type != 1)
        return -1;
    CObjTriMesh first(*a), second(*b);
    if (flip)
        CQNLMeshFunc().InvertNormals(&second);
    if (ConnectLongestBorders(&first, &second) != 0)
        return -1;
    if (SignedVolume(second) < 0)
        CQNLMeshFunc().InvertNormals(&second);
    *result = second;
    return 0;
}
