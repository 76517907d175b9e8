// The mesh toolbox: removing small parts and filtering triangles by plane, distance, repeated
// vertices, folded borders and orientation disagreements.
#include <algorithm>
#include <climits>
#include <cmath>

#include "core/services/CQNLMonitor.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"

// Filters a triangle mesh down to the triangles that pass a test, and counts orientation
// disagreements for the mesh checks. The mesh filters share one protocol: a flag of -1 marks a
// triangle for removal, and DeleteMarkedTriangles (in place) or CopyUnmarkedTo (into another mesh)
// then carries the removal out. KeepTrianglesNearPoint instead thins a list of triangle pointers
// and uses the point states as scratch space.
void CQNLMeshFunc::RemoveSmallParts(CObjTriMesh* source, CObjTriMesh* destination, int minTriangles)
{
    m_pMonitor->LogFormat("Remove outliers: min number of triangles = %d\n", minTriangles);
    const int timer = m_pMonitor->StartTimer();
    const int labels = LabelParts(source);
    m_pMonitor->LogElapsed(timer, "  Growing");
    m_pMonitor->LogFormat("Remove outliers: %d parts\n", labels);
    source->DeleteEdges();

    // LabelParts leaves the part number in each triangle's flag. The flag indexes this table
    // directly, so it has to lie in 0 .. labels-1.
    std::vector<int> counts(labels, 0);
    for (const CQNLMeshTri& t : source->m_Triangles)
        ++counts[t.flag];
    // A negative minimum stands for the size of the largest part: sizes 500, 40 and 500 give 500,
    // so a tie keeps both large parts.
    if (minTriangles < 0)
        minTriangles = labels > 0 ? *std::max_element(counts.begin(), counts.end()) : 0;
    const int nt = source->GetNumTriangles();
    CQNLMeshTri* tris = source->m_Triangles.data();
#pragma omp parallel for schedule(static) num_threads(CObjTriMesh::ThreadCount(nt))
    for (int t = 0; t < nt; ++t)
        if (counts[tris[t].flag] < minTriangles)
            tris[t].flag = -1;

    if (source == destination)
        source->DeleteMarkedTriangles();
    else
        source->CopyUnmarkedTo(destination);
    destination->CalcBoundingBox();
    m_pMonitor->LogFormat("  Deleted %d tris\n", nt - destination->GetNumTriangles());
}

int CQNLMeshFunc::KeepTrianglesAbovePlane(CObjTriMesh* source, const float* point, const float* normal,
                                          CObjTriMesh* destination)
{
    // Marking happens on a copy, so the source keeps its flags and point states unless it is also
    // the destination.
    CObjTriMesh work;
    work = *source;
    const int np = work.GetNumPoints(), nt = work.GetNumTriangles();
    // One char per vertex rather than vector<bool>, whose packed bits would make neighbouring
    // writes from different threads race.
    std::vector<char> above(np);
    CQNLPt* pts = work.m_Points.data();
#pragma omp parallel for schedule(static) num_threads(CObjTriMesh::ThreadCount(np))
    for (int i = 0; i < np; ++i) {
        pts[i].state = i;
        const float p[3] = {pts[i].x, pts[i].y, pts[i].z};
        float foot[3];
        above[i] = m_MathCore.ProjectPointOnPlane(p, point, normal, foot) > 0.0f;
    }
    CQNLMeshTri* tris = work.m_Triangles.data();
#pragma omp parallel for schedule(static) num_threads(CObjTriMesh::ThreadCount(nt))
    // A triangle survives only with all three corners strictly above; one that crosses the plane
    // goes as a whole and is not cut.
    for (int t = 0; t < nt; ++t)
        tris[t].flag = above[tris[t].v[0]] && above[tris[t].v[1]] && above[tris[t].v[2]] ? 0 : -1;
    work.CopyUnmarkedTo(destination);
    destination->CalcBoundingBox();
    destination->BuildEdges();
    destination->CalcNormals();
    return 0;
}

void CQNLMeshFunc::KeepTrianglesNearPoint(CObjTriMesh* mesh, std::vector<CQNLMeshTri*>& triangles,
                                          const float* point, float radius)
{
    // The point state serves as a cache: 0 not measured, 1 outside, 2 inside the radius. Only
    // vertices of listed triangles are reset, and a vertex shared by several triangles is measured
    // once.
    CQNLPt* pts = mesh->m_Points.data();
    for (const CQNLMeshTri* t : triangles)
        for (int v : t->v)
            pts[v].state = 0;
    const float r2 = radius * radius;
    for (const CQNLMeshTri* t : triangles)
        for (int v : t->v) {
            CQNLPt& p = pts[v];
            if (p.state != 0)
                continue;
            const float dx = p.x - point[0], dy = p.y - point[1], dz = p.z - point[2];
            p.state = dx * dx + dy * dy + dz * dz <= r2 ? 2 : 1;
        }
    size_t i = 0;
    while (i < triangles.size()) {
        const CQNLMeshTri* t = triangles[i];
        // One corner within the radius (boundary included) is enough to stay. A large triangle
        // that passes close to the point with all corners outside is dropped.
        if (pts[t->v[0]].state == 2 || pts[t->v[1]].state == 2 || pts[t->v[2]].state == 2) {
            ++i;
            continue;
        }
        // The last entry fills the gap, so the list order changes: dropping B from A, B, C, D
        // leaves A, D, C. The index stays put because the moved entry has not been tested yet.
        triangles[i] = triangles.back();
        triangles.pop_back();
    }
}

int CQNLMeshFunc::RemoveIndexDegenerateTriangles(CObjTriMesh* source, CObjTriMesh* destination)
{
    if (source->m_Triangles.empty())
        return 0;
    const int timer = m_pMonitor->StartTimer();
    const auto degenerate = [](const CQNLMeshTri& t) { return t.v[0] == t.v[1] || t.v[0] == t.v[2] || t.v[1] == t.v[2]; };
    if (source == destination) {
        // In place, a mesh without such a triangle comes out of the passes below as it went in
        // (every flag they change they change back): one parallel look decides that first.
        const CQNLMeshTri* tris = source->m_Triangles.data();
        const long long m = static_cast<long long>(source->m_Triangles.size());
        int found = 0;
#pragma omp parallel for schedule(static) reduction(| : found) num_threads(CObjTriMesh::ThreadCount(static_cast<size_t>(m)))
        for (long long i = 0; i < m; ++i)
            found |= degenerate(tris[i]) ? 1 : 0;
        if (found == 0) {
            m_pMonitor->LogElapsed(timer, "CSVC, 0 degenerated triangles");
            return 0;
        }
    }
    int highest = INT_MIN;
    for (const CQNLMeshTri& t : source->m_Triangles)
        highest = std::max(highest, t.flag);
    // Triangles already marked for deletion carry a free flag while the degenerate ones are
    // removed, so that they survive the copy; a flag table at the top of the int range cannot
    // offer one and is refused rather than overflowed.
    if (highest == INT_MAX)
        return 0;
    // With a highest flag of 4, old -1 marks become 5 for the duration and only degenerate
    // triangles hold -1; the final loop turns 5 back into -1.
    const int kept = highest + 1;
    int removed = 0;
    for (CQNLMeshTri& t : source->m_Triangles) {
        // This has to precede the degenerate test: a triangle that was already marked and is
        // degenerate must end at -1, or it would survive.
        if (t.flag == -1)
            t.flag = kept;
        if (degenerate(t)) {
            t.flag = -1;
            ++removed;
        }
    }
    if (removed > 0)
        source->CopyUnmarkedTo(destination);
    else if (source != destination)
        *destination = *source;
    for (CQNLMeshTri& t : destination->m_Triangles)
        if (t.flag == kept)
            t.flag = -1;
    m_pMonitor->LogElapsed(timer, "CSVC, " + std::to_string(removed) + " degenerated triangles");
    return removed;
}

int CQNLMeshFunc::RemoveBorderFoldOvers(CObjTriMesh* mesh, float angle, CObjTriMesh* destination)
{
    // The angle is in radians, and a smaller cosine means a larger tolerated bend. For 120 degrees
    // c is -0.5, so unit normals 150 degrees apart (dot about -0.87) mark the border triangle.
    const float c = std::cos(angle);
    for (CQNLMeshTri& t : mesh->m_Triangles)
        t.flag = 0;
    mesh->UpdateEdges();
    const CQNLMeshEdges* edges = mesh->GetEdges();
    const int nt = mesh->GetNumTriangles();
    CQNLMeshTri* tris = mesh->m_Triangles.data();
    // Each worker writes only the flag of its own triangle and reads the stored normals.
#pragma omp parallel for schedule(static) num_threads(CObjTriMesh::ThreadCount(nt))
    for (int t = 0; t < nt; ++t) {
        int nb[3];
        bool open = false;
        for (int k = 0; k < 3; ++k) {
            nb[k] = edges->GetNeighbourIndex(t, k);
            open = open || nb[k] < 0;
        }
        // Triangles with a neighbour on every side are left alone. There is a single pass, so
        // those that become border triangles through this removal are not examined.
        if (!open)
            continue;
        for (int n : nb)
            if (n >= 0 && tris[n].nx * tris[t].nx + tris[n].ny * tris[t].ny + tris[n].nz * tris[t].nz <= c)
                tris[t].flag = -1;
    }
    if (mesh == destination)
        mesh->DeleteMarkedTriangles();
    else
        mesh->CopyUnmarkedTo(destination);
    return 0;
}

// Takes a flat list of triangle pairs, one pair per disagreeing edge, and uses it up: processed
// entries become -1. A triangle is counted when its number of listings exceeds its neighbour count
// minus 2, so with three neighbours it needs two listings, with two neighbours one. For pairs
// 5,7,5,9 with three neighbours each, only 5 is counted.
int CQNLMeshFunc::CountInconsistentTriangles(std::vector<int>& pairs, CObjTriMesh* mesh)
{
    mesh->UpdateEdges();
    const CQNLMeshEdges* edges = mesh->GetEdges();
    const int nt = mesh->GetNumTriangles();
    int count = 0;
    for (size_t p = 0; p + 1 < pairs.size(); p += 2) {
        // Copied out because the erasing loop below overwrites these very entries while still
        // comparing against them.
        const int pair[2] = {pairs[p], pairs[p + 1]};
        for (int t : pair) {
            if (t < 0 || t >= nt)
                continue;
            int neighbours = 0;
            for (int k = 0; k < 3; ++k)
                neighbours += edges->GetNeighbourIndex(t, k) >= 0;
            const int listed = static_cast<int>(std::count(pairs.begin(), pairs.end(), t));
            if (neighbours - 2 < listed)
                ++count;
        }
        // Erasing every listing of both triangles keeps them from being judged again in a later
        // pair. Their partners' own entries stay, so the partners are still judged on a full
        // count.
        for (int& entry : pairs)
            if (entry == pair[0] || entry == pair[1])
                entry = -1;
    }
    return count;
}
