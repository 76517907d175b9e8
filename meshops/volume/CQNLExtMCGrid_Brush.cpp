// Brush steps on a volume and its mesh: a capsule is removed from or added to the volume and
// only the capsule's box is re-meshed. Adding goes through the split union, which adds only
// the piece of the tool outside a base volume that reaches furthest along a direction.
//
// A step either succeeds or leaves volume and mesh as they were: the volume is restored from
// a snapshot and the mesh is changed only after the partial meshing succeeded.

#include "meshops/volume/CQNLExtMCGrid.h"

#include <algorithm>
#include <memory>

#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLMonitorSilence.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/volume/VolumeParallel.h"
#include "objects/primitives/CObjCylinder.h"

namespace {

// What a brush step changes in a volume, kept to put it back when the step fails.
struct CVolumeSnapshot {
    explicit CVolumeSnapshot(const CQNLExtMCGrid& v)
        : voxels(v.m_Voxels), buckets(v.m_BucketHeads), crossingMap(v.m_CrossingMap),
          crossings(v.m_Crossings.GetNumPoints()), vertexVoxels(v.m_VertexVoxels.size())
    {
        std::copy(v.m_MinIdx, v.m_MinIdx + 3, minIdx);
        std::copy(v.m_Extent, v.m_Extent + 3, extent);
        std::copy(v.m_FirstVoxel, v.m_FirstVoxel + 3, first);
    }
    void Restore(CQNLExtMCGrid& v) const
    {
        v.m_Voxels = voxels;
        v.m_BucketHeads = buckets;
        v.m_CrossingMap = crossingMap;
        v.m_Crossings.m_Points.resize(crossings);
        v.m_VertexVoxels.resize(vertexVoxels);
        std::copy(minIdx, minIdx + 3, v.m_MinIdx);
        std::copy(extent, extent + 3, v.m_Extent);
        std::copy(first, first + 3, v.m_FirstVoxel);
    }
    std::vector<CQNLVoxel> voxels;
    std::vector<int> buckets, crossingMap;
    size_t crossings, vertexVoxels;
    int minIdx[3], extent[3], first[3];
};

// Scan-converts the capsule a-b of the radius into the work volume at the resolution.
void ConvertCapsule(CQNLExtMCGrid* work, float resolution, const float a[3], const float b[3], float radius)
{
    work->Init(resolution, 0, 0, 0, 0, 0, 0);
    CObjCylinder capsule(0);
    capsule.SetBaseCenter(a[0], a[1], a[2]);
    capsule.SetTopCenter(b[0], b[1], b[2]);
    capsule.SetRadius(radius);
    CQNLMonitorSilence quiet(work->m_pMonitor);
    work->ScanConvert(&capsule, resolution);
}

} // namespace

int CQNLExtMCGrid::DifferenceAndUpdateMesh(CQNLExtMCGrid* protectedVolume, const float a[3], const float b[3],
                                           float radius, CQNLExtMCGrid* work, CObjTriMesh* mesh, int* firstNewTriangle)
{
    const int total = m_pMonitor->StartTimer();
    const int timer = m_pMonitor->StartTimer();
    *firstNewTriangle = mesh->GetNumTriangles();
    ConvertCapsule(work, m_fResolution, a, b, radius);
    if (protectedVolume && protectedVolume->GetNumVoxels() > 0 && work->Difference(0, 0, 0, protectedVolume) != 0)
        return -1;
    m_pMonitor->LogElapsed(timer, "Scan conversion");
    const CVolumeSnapshot before(*this);
    if (Difference(0, 0, 0, work) != 0 || UpdateMeshInBox(work, mesh, firstNewTriangle, true) != 0) {
        before.Restore(*this);
        return -1;
    }
    m_pMonitor->LogElapsed(total, "Diff+Update total");
    return 0;
}

int CQNLExtMCGrid::UnionAndUpdateMesh(CQNLExtMCGrid* baseVolume, const float a[3], const float b[3], float radius,
                                      CQNLExtMCGrid* work, const float direction[3], CObjTriMesh* mesh,
                                      int* firstNewTriangle)
{
    const int total = m_pMonitor->StartTimer();
    const int timer = m_pMonitor->StartTimer();
    *firstNewTriangle = mesh->GetNumTriangles();
    ConvertCapsule(work, m_fResolution, a, b, radius);
    m_pMonitor->LogElapsed(timer, "Scan conversion");
    const CVolumeSnapshot before(*this);
    if (SplitUnion(0, 0, 0, baseVolume, work, direction) != 0 ||
        UpdateMeshInBox(work, mesh, firstNewTriangle, false) != 0) {
        before.Restore(*this);
        return -1;
    }
    m_pMonitor->LogElapsed(total, "Diff+Update total");
    return 0;
}

int CQNLExtMCGrid::UpdateMeshInBox(CQNLExtMCGrid* work, CObjTriMesh* mesh, int* firstNewTriangle, bool transfer)
{
    int lo[3], hi[3];
    // The capsule's box grown by one voxel on every side: a capsule whose surface ends on a
    // grid plane changes the cells next to that plane, and the cells on the rim of the inner
    // region must stay unchanged, or the kept triangles there would not meet the new ones.
    for (int x = 0; x < 3; ++x)
        lo[x] = work->m_MinIdx[x] - 1, hi[x] = work->m_MinIdx[x] + work->m_Extent[x];
    auto inner = [&](const int* idx) {
        for (int x = 0; x < 3; ++x)
            if (idx[x] < lo[x] + 1 || idx[x] > hi[x] - 2)
                return false;
        return true;
    };

    // The partial volume: V's voxels and crossings inside the box.
    int timer = m_pMonitor->StartTimer();
    work->Init(m_fResolution, lo[0], lo[1], lo[2], hi[0] - lo[0] + 1, hi[1] - lo[1] + 1, hi[2] - lo[2] + 1);
    std::vector<int> map(m_Voxels.size(), -1);
    for (size_t v = 0; v < m_Voxels.size(); ++v) {
        const CQNLVoxel& x = m_Voxels[v];
        if (x.i < lo[0] || x.i > hi[0] || x.j < lo[1] || x.j > hi[1] || x.k < lo[2] || x.k > hi[2])
            continue;
        bool created = false;
        CQNLVoxel* w = work->FindOrAddVoxel(x.i, x.j, x.k, created);
        w->dx = x.dx, w->dy = x.dy, w->dz = x.dz;
        map[v] = static_cast<int>(w - work->m_Voxels.data());
    }
    m_pMonitor->LogElapsed(timer, "Partial volume");
    timer = m_pMonitor->StartTimer();
    // The crossings the copied voxels own now (the crossing map, not every point of the
    // cloud: crossings a Boolean dropped or replaced stay in the cloud unreferenced).
    for (size_t v = 0; v < m_Voxels.size(); ++v) {
        if (map[v] < 0)
            continue;
        const CQNLVoxel& x = m_Voxels[v];
        if (x.i == hi[0] || x.j == hi[1] || x.k == hi[2])
            continue;
        for (int axis = 0; axis < 3; ++axis) {
            const int m = m_CrossingMap[3 * v + axis];
            if (m < 0)
                continue;
            CQNLPt copy = m_Crossings.m_Points[m];
            copy.state = 3 * map[v] + axis;
            work->m_Crossings.AddPoint(copy);
        }
    }
    work->m_CrossingMap.assign(3 * work->m_Voxels.size(), -1);
    for (int k = 0; k < work->m_Crossings.GetNumPoints(); ++k)
        work->m_CrossingMap[work->m_Crossings.m_Points[k].state] = k;
    m_pMonitor->LogElapsed(timer, "Normal cloud");

    timer = m_pMonitor->StartTimer();
    CObjTriMesh partial;
    int meshed;
    {
        CQNLMonitorSilence quiet(m_pMonitor);
        work->m_pStateSource = this;
        meshed = work->MeshDualMC(&partial, false);
        work->m_pStateSource = nullptr;
    }
    m_pMonitor->LogElapsed(timer, "Meshing DMC");
    if (meshed != 0) {
        m_pMonitor->Log("Meshing partial volume failed!\n");
        return -1;
    }
    // Keep the new triangles of the inner region only.
    for (int t = 0; t < partial.GetNumTriangles();) {
        bool keep = true;
        for (int c = 0; c < 3 && keep; ++c)
            keep = inner(&work->m_VertexVoxels[3 * partial.m_Triangles[t].v[c]]);
        if (keep) {
            ++t;
        } else {
            partial.m_Triangles[t] = partial.m_Triangles.back();
            partial.m_Triangles.pop_back();
        }
    }
    if (transfer && m_pReferenceMesh)
        TransferVertexAttributes(&partial, 0.002f);

    // Only now the mesh changes: its triangles of the inner region give way to the new ones.
    timer = m_pMonitor->StartTimer();
    const int threads = volume::Threads();
    std::vector<std::vector<int>> listed(threads);
    const int nTris = mesh->GetNumTriangles();
    const int nVertexVoxels = static_cast<int>(m_VertexVoxels.size() / 3);
    volume::ForBlocks(nTris, threads, [&](int t, long begin, long end) {
        for (long tri = begin; tri < end; ++tri) {
            bool in = true;
            for (int c = 0; c < 3 && in; ++c) {
                const int v = mesh->m_Triangles[tri].v[c];
                in = v < nVertexVoxels && inner(&m_VertexVoxels[3 * v]);
            }
            if (in)
                listed[t].push_back(static_cast<int>(tri));
        }
    });
    std::vector<int> deletion;
    for (const auto& l : listed)
        deletion.insert(deletion.end(), l.begin(), l.end());
    DeleteTriangles(mesh, deletion);
    *firstNewTriangle = mesh->GetNumTriangles();
    m_pMonitor->LogElapsed(timer, "Deleted " + std::to_string(deletion.size()) + " tris");

    timer = m_pMonitor->StartTimer();
    // Every vertex of the partial mesh is appended (unused ones too), so that the vertex voxel
    // list keeps three entries per vertex of the mesh.
    const int offset = mesh->GetNumPoints();
    mesh->m_Points.insert(mesh->m_Points.end(), partial.m_Points.begin(), partial.m_Points.end());
    for (CQNLMeshTri t : partial.m_Triangles) {
        for (int& v : t.v)
            v += offset;
        mesh->m_Triangles.push_back(t);
    }
    mesh->DropDerivedData();
    m_VertexVoxels.insert(m_VertexVoxels.end(), work->m_VertexVoxels.begin(), work->m_VertexVoxels.end());
    m_pMonitor->LogElapsed(timer, "Mesh update");
    return 0;
}

int CQNLExtMCGrid::SplitUnion(int si, int sj, int sk, CQNLExtMCGrid* baseVolume, CQNLExtMCGrid* tool,
                              const float direction[3])
{
    if (baseVolume->GetNumVoxels() == 0)
        return Union(si, sj, sk, tool);
    const int timer = m_pMonitor->StartTimer();
    int timerStage = m_pMonitor->StartTimer();
    // The tool's part outside the base volume.
    auto outside = std::make_unique<CQNLExtMCGrid>(*tool);
    int result;
    {
        CQNLMonitorSilence quiet(m_pMonitor);
        result = outside->Difference(-si, -sj, -sk, baseVolume);
    }
    m_pMonitor->LogElapsed(timerStage, "Difference T-V");
    if (result != 0)
        return -1;
    timerStage = m_pMonitor->StartTimer();
    CObjTriMesh outsideMesh, chosen;
    {
        CQNLMonitorSilence quiet(m_pMonitor);
        result = outside->MeshDualMC(&outsideMesh, false);
    }
    m_pMonitor->LogElapsed(timerStage, "Meshing T-V");
    if (result != 0)
        return -1;
    int parts;
    {
        CQNLMonitorSilence quiet(m_pMonitor);
        parts = SelectSplitPart(&outsideMesh, direction, &chosen);
    }
    m_pMonitor->LogElapsed(timerStage, "Split into " + std::to_string(parts) + " parts");
    if (parts == 0)
        return 0;
    if (parts == 1)
        return Union(si, sj, sk, tool);
    timerStage = m_pMonitor->StartTimer();
    CQNLExtMCGrid piece;
    piece.ExtractVertexVoxels(outside.get(), &outsideMesh, &chosen);
    m_pMonitor->LogElapsed(timerStage, "Partial volume");
    m_pMonitor->LogElapsed(timer, "Union total preprocessing");
    CQNLMonitorSilence quiet(m_pMonitor);
    return Union(si, sj, sk, &piece);
}

int CQNLExtMCGrid::SelectSplitPart(CObjTriMesh* mesh, const float direction[3], CObjTriMesh* part)
{
    m_Scratch.resize(mesh->GetNumPoints());
    for (int v = 0; v < mesh->GetNumPoints(); ++v) {
        m_Scratch[v] = mesh->m_Points[v].state;
        mesh->m_Points[v].state = v;
    }
    std::vector<CObjTriMesh*> pieces;
    CQNLMeshFunc().SplitIntoMeshes(mesh, pieces, true);
    for (int v = 0; v < mesh->GetNumPoints(); ++v)
        mesh->m_Points[v].state = m_Scratch[v];
    const int produced = static_cast<int>(pieces.size());
    for (size_t p = 0; p < pieces.size();) {
        if (pieces[p]->GetNumTriangles() <= 50 || pieces[p]->GetNumPoints() <= 50) {
            delete pieces[p];
            pieces[p] = pieces.back();
            pieces.pop_back();
        } else {
            ++p;
        }
    }
    int result = 0;
    if (pieces.size() == 1) {
        *part = *pieces[0];
        result = produced;
    } else if (pieces.size() >= 2) {
        size_t best = 0;
        float bestHeight = 0;
        for (size_t p = 0; p < pieces.size(); ++p) {
            float height = 0;
            bool first = true;
            for (const CQNLPt& q : pieces[p]->m_Points) {
                const float h = q.x * direction[0] + q.y * direction[1] + q.z * direction[2];
                if (first || h < height)
                    height = h, first = false;
            }
            if (p == 0 || height > bestHeight)
                best = p, bestHeight = height;
        }
        *part = *pieces[best];
        part->CalcBoundingBox();
        result = static_cast<int>(pieces.size());
    }
    for (CObjTriMesh* p : pieces)
        delete p;
    return result;
}

void CQNLExtMCGrid::DeleteTriangles(CObjTriMesh* mesh, const std::vector<int>& triangles)
{
    std::vector<CQNLMeshTri>& tris = mesh->m_Triangles;
    for (int t : triangles)
        tris[t].flag = -1;
    for (int t : triangles) {
        while (!tris.empty() && tris.back().flag == -1)
            tris.pop_back();
        if (t < static_cast<int>(tris.size())) {
            tris[t] = tris.back();
            tris.pop_back();
        }
    }
    mesh->DropDerivedData();
}

void CQNLExtMCGrid::TransferVertexAttributes(CObjTriMesh* mesh, float maxDistance, int missing)
{
    CObjTriMesh* F = m_pReferenceMesh;
    F->UpdateMeshGrid(3.0f * F->GetAverageEdgeLength());
    const CQNLMeshGrid* grid = F->GetMeshGrid();
    const bool colours = F->m_bVertexColors;
    const int n = mesh->GetNumPoints();
#pragma omp parallel for schedule(static) num_threads(volume::Threads())
    for (int v = 0; v < n; ++v) {
        CQNLPt& p = mesh->m_Points[v];
        float s = 0, t = 0, dist = 0;
        int code = 0;
        const CQNLMeshTri* tri = grid->FindClosestTriangle(&p.x, maxDistance, s, t, dist, code, 0);
        if (!tri) {
            p.state = missing;
            continue;
        }
        const CQNLPt& a = F->m_Points[tri->v[0]];
        const CQNLPt& b = F->m_Points[tri->v[1]];
        const CQNLPt& c = F->m_Points[tri->v[2]];
        if (a.state < 0 || b.state < 0 || c.state < 0) {
            p.state = -1;
            continue;
        }
        const float wa = 1 - s - t;
        p.state = static_cast<int>(wa * a.state + s * b.state + t * c.state);
        if (colours) {
            // Each channel of the 0x00RRGGBB colours blended on its own.
            int colour = 0;
            for (int shift = 0; shift <= 16; shift += 8) {
                const float ch = wa * ((a.colour >> shift) & 0xFF) + s * ((b.colour >> shift) & 0xFF) +
                                 t * ((c.colour >> shift) & 0xFF);
                colour |= (static_cast<int>(ch) & 0xFF) << shift;
            }
            p.colour = colour;
        }
    }
}
