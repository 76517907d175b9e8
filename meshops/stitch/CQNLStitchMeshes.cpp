/*
 * Joins two open meshes with strips of new triangles between their border loops. A run copies b
 * into the result, reads the loops, turns their corner codes into merged vertex indices, builds
 * and refines the strips, and merges last. The strips carry those indices in their point states,
 * so b must not grow between ToMergedIndices and the merge. The edge length, the flip flag and the
 * two mesh pointers are members shared by these steps and have to be set before BuildStrip and the
 * merge read them.
 */
#include "meshops/stitch/CQNLStitchMeshes.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "core/services/CQNLMonitor.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshing/CQNLMeshingStructured.h"
#include "meshops/offset/CQNLOffset.h"
#include "meshops/remesh/CQNLRefineMesh.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

// The borders GetBordersSorted hands out, deleted with the holder.
struct CBorderList {
    // The list owns its raw pointers, so a copy of the struct would delete the same clouds twice.
    std::vector<CObjPtCloud*> v;
    ~CBorderList()
    {
        for (CObjPtCloud* c : v)
            delete c;
    }
};

float Dot3(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Direction of the closed loop at point i (central difference, not normalised).
void LoopTangent(const CObjPtCloud& loop, int i, float* t)
{
    const int n = loop.GetNumPoints();
    const CQNLPt& p = loop.m_Points[static_cast<size_t>((i + 1) % n)];
    // The + n keeps the index from going negative, since % keeps the sign in C++: for n = 10 and i
    // = 0 this reads point 9.
    const CQNLPt& q = loop.m_Points[static_cast<size_t>((i - 1 + n) % n)];
    t[0] = p.x - q.x;
    t[1] = p.y - q.y;
    t[2] = p.z - q.z;
}

// Whether the two closed loops run against each other: the tangents at up to 64 points of the
// first and at their nearest points of the second point mostly opposite ways.
bool RunAgainstEachOther(const CObjPtCloud& first, const CObjPtCloud& second)
{
    const int n = first.GetNumPoints(), m = second.GetNumPoints();
    if (n < 3 || m < 3)
        return false;
    // Integer division: 200 points give a step of 3 and 67 samples, 50 points give a step of 1.
    const int step = std::max(1, n / 64);
    double sum = 0.0;
    for (int i = 0; i < n; i += step) {
        const CQNLPt& p = first.m_Points[static_cast<size_t>(i)];
        int nearest = 0;
        float best = -1.0f;
        for (int j = 0; j < m; ++j) {
            const CQNLPt& q = second.m_Points[static_cast<size_t>(j)];
            const float d = (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z);
            if (best < 0.0f || d < best) {
                best = d;
                nearest = j;
            }
        }
        float t1[3], t2[3];
        LoopTangent(first, i, t1);
        LoopTangent(second, nearest, t2);
        // The tangents keep their lengths, so widely spaced points weigh more in the vote than
        // close ones.
        sum += Dot3(t1, t2);
    }
    return sum < 0.0;
}

// Whether the mesh has a triangle running from vertex i to vertex j.
bool HasDirectedEdge(const CObjTriMesh& mesh, int i, int j)
{
    for (const CQNLMeshTri& t : mesh.m_Triangles)
        for (int k = 0; k < 3; ++k)
            if (t.v[k] == i && t.v[(k + 1) % 3] == j)
                return true;
    return false;
}

} // namespace

// The attached mesh's spacing sets the refinement length in BuildStrip and the resampling step in
// ConnectWithOffsetBorder, so it has to be set before either runs.
void CQNLStitchMeshes::PrepareSpacing(CObjTriMesh* a)
{
    m_fSpacing = a->GetAverageEdgeLength();
}

int CQNLStitchMeshes::Stitch(CObjTriMesh* a, CObjTriMesh* b, CObjTriMesh* result, int flip, float reinforcement,
                             int type)
{
    if (!a || !b || !result)
        return -1;
    m_pMonitor->LogFormat("New stitching!!\n");
    PrepareSpacing(a);
    m_fReinforcement = reinforcement;
    m_nFlip = flip;
    if (result != b)
        *result = *b;
    if (type < 1 || type > 3)
        return 0;
    CObjPtCloud border;
    if (CQNLOffset().GetLongestBorder(a, &border) != 0)
        return 0;
    // The order counts: the smoothed horizontal normals are the ray directions with which
    // AimBorderNormals looks for b.
    if (type == 2) {
        SetHorizontalBorderNormals(&border);
        SmoothLoopNormals(&border);
        AimBorderNormals(&border, result);
    }
    const int timer = m_pMonitor->StartTimer();
    int r = -1;
    if (type == 1) {
        r = ConnectLongestBorders(a, result);
    } else if (type == 2) {
        r = ConnectWithOffsetBorder(a, result, &border);
    } else {
        CObjPtCloud middle, offset;
        if (BuildMiddleCurve(a, result, &middle) == 0 && OffsetCurve(&middle, reinforcement, &offset) == 0)
            r = ConnectThroughCurve(a, result, &offset);
    }
    m_pMonitor->LogElapsed(timer, "Connection");
    if (r != 0)
        return -1;
    m_pMonitor->LogElapsed(timer, "Clip and connect");
    return 0;
}

int CQNLStitchMeshes::StitchAll(CObjTriMesh* a, CObjTriMesh* b, CObjTriMesh* result)
{
    if (!a || !b || !result)
        return -1;
    m_pMonitor->LogFormat("New stitching!!\n");
    PrepareSpacing(a);
    // Resets what an earlier Stitch on the same object may have left; a remaining flip of 1 would
    // turn the merged mesh over.
    m_fReinforcement = 0.0f;
    m_nFlip = 0;
    if (result != b)
        *result = *b;
    const int timer = m_pMonitor->StartTimer();
    const int r = ConnectAllBorders(a, result);
    m_pMonitor->LogElapsed(timer, "Connection");
    if (r != 0)
        return -1;
    m_pMonitor->LogElapsed(timer, "Clip and connect");
    return 0;
}

void CQNLStitchMeshes::ToMergedIndices(CObjTriMesh* mesh, CObjPtCloud* loop, int offset)
{
    // A state of 14 means triangle 4, corner 2 (14 / 3 and 14 % 3). The code is overwritten in
    // place, so a second call on the same loop would read a vertex index as a corner code.
    for (CQNLPt& p : loop->m_Points)
        p.state = mesh->m_Triangles[static_cast<size_t>(p.state / 3)].v[p.state % 3] + offset;
}

int CQNLStitchMeshes::ConnectLongestBorders(CObjTriMesh* a, CObjTriMesh* b)
{
    CObjPtCloud borderA, borderB;
    CQNLOffset offset;
    if (offset.GetLongestBorder(b, &borderB) != 0 || offset.GetLongestBorder(a, &borderA) != 0)
        return -1;
    return ConnectBorders(a, b, &borderA, &borderB);
}

int CQNLStitchMeshes::ConnectBorders(CObjTriMesh* a, CObjTriMesh* b, CObjPtCloud* borderA, CObjPtCloud* borderB)
{
    if (!a || !b || !borderA || !borderB)
        return -1;
    PrepareSpacing(a);
    // Taken before the merge: with 100 points in b, vertex 5 of a becomes 105.
    const int nb = b->GetNumPoints();
    ToMergedIndices(a, borderA, nb);
    ToMergedIndices(b, borderB, 0);
    m_pReceiving = b;
    m_pAttached = a;
    CObjTriMesh strip;
    if (BuildStrip(borderA, borderB, &strip) != 0)
        return -1;
    return MergeIntoMesh(a, b, &strip);
}

int CQNLStitchMeshes::ConnectAllBorders(CObjTriMesh* a, CObjTriMesh* b)
{
    CBorderList bordersA, bordersB;
    CQNLOffset offset;
    if (offset.GetBordersSorted(b, bordersB.v) != 0 || offset.GetBordersSorted(a, bordersA.v) != 0)
        return -1;
    // The border pairs: largest to largest, second to second.
    PrepareSpacing(a);
    const int nb = b->GetNumPoints();
    m_pReceiving = b;
    m_pAttached = a;
    CObjTriMesh strips[2];
    // Both strips are built before anything is merged, because BuildStrip takes b's current point
    // count as the offset of a's vertices.
    for (int k = 0; k < 2; ++k) {
        ToMergedIndices(a, bordersA.v[static_cast<size_t>(k)], nb);
        ToMergedIndices(b, bordersB.v[static_cast<size_t>(k)], 0);
        if (BuildStrip(bordersA.v[static_cast<size_t>(k)], bordersB.v[static_cast<size_t>(k)], &strips[k]) != 0)
            return -1;
    }
    return MergeTwoStripsIntoMesh(a, b, &strips[0], &strips[1]);
}

bool CQNLStitchMeshes::FaceStripAgainst(CObjTriMesh* strip, const CObjTriMesh& mesh, int offset, bool turnedOver)
{
    const int n = mesh.GetNumPoints();
    for (const CQNLMeshTri& t : strip->m_Triangles)
        for (int k = 0; k < 3; ++k) {
            const int i = strip->m_Points[static_cast<size_t>(t.v[k])].state - offset;
            const int j = strip->m_Points[static_cast<size_t>(t.v[(k + 1) % 3])].state - offset;
            // Skips new points and vertices of the other mesh: with offset 0 and 100 points in b,
            // state 105 belongs to a.
            if (i < 0 || j < 0 || i >= n || j >= n)
                continue;
            const bool along = HasDirectedEdge(mesh, i, j);
            // Two loop points need not be joined by an edge of the mesh; such a strip edge says
            // nothing about the facing.
            if (!along && !HasDirectedEdge(mesh, j, i))
                continue;
            // Against the mesh's own edge, or with it when the mesh is turned over in the result.
            if (along != turnedOver)
                CQNLMeshFunc().InvertNormals(strip);
            // One shared edge decides for the whole strip, so its triangles must already agree
            // with one another.
            return true;
        }
    return false;
}

int CQNLStitchMeshes::BuildStrip(CObjPtCloud* line1, CObjPtCloud* line2, CObjTriMesh* strip)
{
    // The matching pairs the loops point by point in one running direction.
    CObjPtCloud second(*line2);
    if (RunAgainstEachOther(*line1, second))
        second.ReverseOrder();
    if (CQNLMeshingStructured().MeshBetweenPolylines(line1, &second, strip, 1, 0) != 0)
        return -1;
    // The strip continues the merged mesh: along a border edge of b it runs against b's
    // triangle, along one of a (appended turned over) with a's original triangle.
    bool oriented = false;
    if (m_pReceiving && m_pAttached) {
        const int nb = m_pReceiving->GetNumPoints();
        // b is tried first, and a is asked only if the strip shares no edge with b. In the merged
        // numbering a's vertices begin at nb.
        oriented = FaceStripAgainst(strip, *m_pReceiving, 0, false) ||
                   FaceStripAgainst(strip, *m_pAttached, nb, true);
    }
    // Without a shared edge the strip is turned over from the facing MeshBetweenPolylines gave it.
    if (!oriented)
        CQNLMeshFunc().InvertNormals(strip);
    if (m_bRefineStrip == 1) {
        // With a reference mesh no edge swap joins two loop points (state >= 0): such an edge
        // could already run inside a or b and would be used by three triangles after the merge.
        CObjTriMesh* reference = m_pReceiving ? m_pReceiving : strip;
        // An average edge of 0.2 gives a length of 0.26 here. Without a receiving mesh the strip
        // serves as its own reference.
        if (CQNLRefineMesh().Subdivide(strip, strip, 1.3f * m_fSpacing, reference) != 0)
            return -1;
        if (m_bFairTransition == 1) {
            FillTransition(strip);
        } else {
            // Only the refinement's points move; the loop points stay where they are.
            std::vector<CQNLPt*> inner;
            // These pointers lead into m_Points, so no point may be added to the strip while the
            // list is in use.
            for (CQNLPt& p : strip->m_Points)
                if (p.state < 0)
                    inner.push_back(&p);
            if (!inner.empty())
                CQNLSmoother().SmoothMeshOnSurface(strip, strip, 1, &inner);
        }
    }
    strip->CalcBoundingBox();
    strip->BuildEdges();
    strip->CalcNormals();
    return 0;
}

int CQNLStitchMeshes::MergeIntoMesh(CObjTriMesh* a, CObjTriMesh* b, CObjTriMesh* strip)
{
    return MergeTwoStripsIntoMesh(a, b, strip, nullptr);
}

int CQNLStitchMeshes::MergeTwoStripsIntoMesh(CObjTriMesh* a, CObjTriMesh* b, CObjTriMesh* strip1, CObjTriMesh* strip2)
{
    CObjTriMesh* strips[2] = {strip1, strip2};
    size_t triangles = b->m_Triangles.size() + a->m_Triangles.size();
    size_t points = b->m_Points.size() + a->m_Points.size();
    for (CObjTriMesh* s : strips) {
        if (!s)
            continue;
        triangles += s->m_Triangles.size();
        points += static_cast<size_t>(std::count_if(s->m_Points.begin(), s->m_Points.end(),
                                                    [](const CQNLPt& p) { return p.state < 0; }));
    }
    b->m_Triangles.reserve(triangles);
    b->m_Points.reserve(points);
    // Must equal the offset the loop states were built with, so it is read before a's points go
    // in.
    const int nb = b->GetNumPoints();
    for (CQNLPt p : a->m_Points) {
        p.nx = -p.nx;
        p.ny = -p.ny;
        p.nz = -p.nz;
        b->AddPoint(p);
    }
    for (const CQNLMeshTri& t : a->m_Triangles) {
        CQNLMeshTri turned = t;
        // Swapping two corners turns the triangle over: with nb = 100, (4, 7, 9) becomes (104,
        // 109, 107).
        turned.v[0] = t.v[0] + nb;
        turned.v[1] = t.v[2] + nb;
        turned.v[2] = t.v[1] + nb;
        turned.nx = -t.nx;
        turned.ny = -t.ny;
        turned.nz = -t.nz;
        b->AddTriangle(turned);
    }
    // The strips follow a because their states may name a's vertices, which have to start at nb; a
    // new point placed earlier would shift them.
    for (CObjTriMesh* s : strips) {
        if (!s)
            continue;
        for (CQNLPt& p : s->m_Points)
            if (p.state < 0) {
                // The state takes the index the point is about to get, so the triangle loop below
                // treats old and new points alike. This rewrites the strip, so it can be merged
                // only once.
                p.state = b->GetNumPoints();
                b->AddPoint(p);
            }
        for (CQNLMeshTri t : s->m_Triangles) {
            for (int& v : t.v)
                v = s->m_Points[static_cast<size_t>(v)].state;
            b->AddTriangle(t);
        }
    }
    if (m_nFlip == 1)
        CQNLMeshFunc().InvertNormals(b);
    // What was derived from b before the merge no longer matches its points and triangles.
    b->DropDerivedData();
    b->CalcBoundingBox();
    m_pMonitor->LogFormat("Stitch estimated/real: %d/%d tris, %d/%d pts\n", static_cast<int>(triangles),
                          b->GetNumTriangles(), static_cast<int>(points), b->GetNumPoints());
    return 0;
}
