// Clean-up of CVeltMeshing's raw mesh: the band along the hole borders, the largest connected
// part, the single-vertex connections (two fans of triangles meeting in one vertex) and the
// rewrite of the voxel grid's edge-vertex table to the final mesh's vertex indices.
//
// Triangle flags while cleaning: -1 removed, -2 not yet given to a fan, 0, 1, 2 ... the fans
// around the vertex being examined. Every vertex's state holds its raw index throughout.

#include <algorithm>
#include <memory>
#include <vector>

#include "core/services/CQNLMonitor.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshing/mc/CMCGrid.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "scanmodules/velt/CVeltMeshing.h"

namespace {

constexpr int kRemoved = -1;
// Differs from every fan number and from kRemoved, so a triangle with this flag is free to start
// or join a fan.
constexpr int kUnassigned = -2;
// Bounds how far a border band can spread: at most 19 steps across triangle edges from the
// triangles on the border itself, whatever the distance.
constexpr int kGrowthPasses = 19;
constexpr int kFanPasses = 10;

void Centroid(const CObjTriMesh* mesh, const CQNLMeshTri& t, float* c)
{
    c[0] = c[1] = c[2] = 0.0f;
    for (int v : t.v) {
        const CQNLPt& p = mesh->m_Points[static_cast<size_t>(v)];
        c[0] += p.x / 3.0f;
        c[1] += p.y / 3.0f;
        c[2] += p.z / 3.0f;
    }
}

} // namespace

int CVeltMeshing::CleanUpMesh(CObjTriMesh* raw, float enlargeHoles, bool cleanOuterBorder, CObjTriMesh* result)
{
    // The raw index travels with each vertex through the copies below. RemapGridVertices reads it
    // back at the end, so no step in between may renumber the states.
    for (size_t v = 0; v < raw->m_Points.size(); ++v)
        raw->m_Points[v].state = static_cast<int>(v);
    CObjTriMesh banded;
    CObjTriMesh* working = raw;
    // CleanBorders returns -1 also when no triangle lies in the band. It has then flagged nothing,
    // so the raw mesh itself goes on to the next step.
    if (enlargeHoles > 0.0f && CleanBorders(raw, enlargeHoles, cleanOuterBorder, &banded) == 0)
        working = &banded;
    CObjTriMesh largest;
    KeepLargestPart(working, &largest);
    if (largest.GetNumTriangles() == 0)
        return -1;
    largest.BuildEdges();
    // ClearVertexFans starts a fan only from unassigned triangles, so any flag left over from
    // earlier steps must go first.
    for (CQNLMeshTri& t : largest.m_Triangles)
        t.flag = kUnassigned;
    int firstPass = 0, lastSum = 0;
    // Removing a fan at one vertex also takes triangles away from its other vertices, which can
    // split their fans in turn. The passes repeat until one removes nothing; if the tenth still
    // removes some, the clean-up fails.
    for (int pass = 0; pass < kFanPasses; ++pass) {
        int sum = 0;
        for (int v = 0; v < largest.GetNumPoints(); ++v)
            sum += ClearVertexFans(&largest, v);
        m_pMonitor->LogFormat("Clear single vertex connections: step %d: %d tris have to be deleted\n", pass, sum);
        if (pass == 0)
            firstPass = sum;
        lastSum = sum;
        if (sum == 0)
            break;
    }
    if (lastSum != 0)
        return -1;
    // A first pass without removals means that no triangle is flagged as removed, so a plain copy
    // will do.
    if (firstPass == 0)
        *result = largest;
    else
        largest.CopyUnmarkedTo(result);
    RemapGridVertices(raw, result);
    result->CalcBoundingBox();
    result->BuildEdges();
    result->CalcNormals();
    return 0;
}

int CVeltMeshing::CleanBorders(CObjTriMesh* mesh, float distance, bool includeOuterBorder, CObjTriMesh* result)
{
    if (distance < 0.0f)
        return -1;
    if (!mesh->GetEdges())
        mesh->BuildEdges();
    CQNLMeshFunc meshFunc;
    std::vector<CObjPtCloud*> borders;
    meshFunc.GetBorders(mesh, borders);
    std::vector<std::unique_ptr<CObjPtCloud>> owned(borders.begin(), borders.end());
    // The border with the most points counts as the outer one, not the longest in millimetres;
    // with equal counts the first one stays.
    int outer = -1;
    for (size_t b = 0; b < borders.size(); ++b)
        if (outer < 0 || borders[b]->GetNumPoints() > borders[static_cast<size_t>(outer)]->GetNumPoints())
            outer = static_cast<int>(b);
    CQNLPtCloudFunc cloudFunc;
    const float d2 = distance * distance;
    // Squared distance of a triangle's centroid to its border (the loop taken closed, as the
    // border lists its first vertex only once).
    auto distance2 = [&](const CQNLMeshTri& t, const CObjPtCloud* border) {
        float c[3], f[3] = {0, 0, 0}, arc;
        int segment;
        Centroid(mesh, t, c);
        cloudFunc.ClosestPointOnPolyline(c, border, f, arc, segment, 1);
        return (c[0] - f[0]) * (c[0] - f[0]) + (c[1] - f[1]) * (c[1] - f[1]) + (c[2] - f[2]) * (c[2] - f[2]);
    };
    // Each removed triangle keeps the border it was removed for, so that the growth measures its
    // neighbours against that same border. The pointers refer to clouds held by owned, which
    // therefore has to live until the growth is done.
    std::vector<std::pair<int, const CObjPtCloud*>> removal;
    for (size_t b = 0; b < borders.size(); ++b) {
        if (static_cast<int>(b) == outer && !includeOuterBorder)
            continue;
        for (const CQNLPt& p : borders[b]->m_Points) {
            // A border point's state is 3 x triangle + corner: state 14 gives triangle 4, corner
            // 2.
            const int t = p.state / 3;
            if (t < 0 || t >= mesh->GetNumTriangles())
                continue;
            CQNLMeshTri& tri = mesh->m_Triangles[static_cast<size_t>(t)];
            if (tri.flag != kRemoved && distance2(tri, borders[b]) <= d2) {
                tri.flag = kRemoved;
                removal.emplace_back(t, borders[b]);
            }
        }
    }
    if (removal.empty())
        return -1;
    const CQNLMeshEdges* edges = mesh->GetEdges();
    // The band grows in rings: removal[begin, end) holds the triangles added by the previous pass,
    // and whatever this pass appends waits for the next one.
    size_t begin = 0;
    for (int pass = 0; pass < kGrowthPasses; ++pass) {
        const size_t end = removal.size();
        for (size_t r = begin; r < end; ++r) {
            // Copied by value, because emplace_back below may reallocate the vector while this
            // entry is still in use.
            const auto [t, border] = removal[r];
            for (int e = 0; e < 3; ++e) {
                const int n = edges->GetNeighbourIndex(t, e);
                if (n < 0)
                    continue;
                CQNLMeshTri& neighbour = mesh->m_Triangles[static_cast<size_t>(n)];
                if (neighbour.flag != kRemoved && distance2(neighbour, border) < d2) {
                    neighbour.flag = kRemoved;
                    removal.emplace_back(n, border);
                }
            }
        }
        begin = end;
    }
    owned.clear();
    mesh->CopyUnmarkedTo(result);
    m_pMonitor->LogFormat("Clean Borders: #deleted tris = %d\n", static_cast<int>(removal.size()));
    return 0;
}

void CVeltMeshing::KeepLargestPart(CObjTriMesh* mesh, CObjTriMesh* result)
{
    // The result stays untouched when the split yields no part; CleanUpMesh recognises this by its
    // triangle count of zero. Of several equally large parts the first one is kept.
    CQNLMeshFunc meshFunc;
    std::vector<CObjTriMesh*> parts;
    meshFunc.SplitIntoMeshes(mesh, parts, false);
    if (parts.size() == 1) {
        *result = *mesh;
    } else if (!parts.empty()) {
        size_t best = 0;
        for (size_t p = 1; p < parts.size(); ++p)
            if (parts[p]->GetNumTriangles() > parts[best]->GetNumTriangles())
                best = p;
        *result = *parts[best];
    }
    for (CObjTriMesh* part : parts)
        delete part;
}

// Walks from triangle to triangle around the vertex and numbers each connected fan, then removes
// all but the largest. With fans of 5 and 2 triangles, sizes is {5, 2}, fan 0 stays and the method
// returns 2. The mesh's edges must have been built before.
int CVeltMeshing::ClearVertexFans(CObjTriMesh* mesh, int vertex)
{
    m_FanTriangles.clear();
    const CQNLMeshEdges* edges = mesh->GetEdges();
    edges->GetVertexTriangles(vertex, m_FanTriangles);
    // Neighbours come as pointers, so a triangle's index is its distance from the first one. This
    // holds only while the triangle vector is not resized.
    CQNLMeshTri* const first = mesh->m_Triangles.data();
    auto localIndex = [vertex](const CQNLMeshTri* t) { return t->v[0] == vertex ? 0 : t->v[1] == vertex ? 1 : 2; };
    int fan = -1;
    for (CQNLMeshTri* start : m_FanTriangles) {
        if (start->flag >= 0 || start->flag == kRemoved)
            continue;
        start->flag = ++fan;
        bool closed = false;
        for (int direction = 0; direction < 2 && !closed; ++direction) {
            const CQNLMeshTri* current = start;
            for (;;) {
                const int e = localIndex(current);
                // Edge e runs from corner e to the next, so the two edges touching the vertex are
                // e and e + 2 modulo 3. For a vertex at corner 1, direction 0 crosses edge 1 and
                // direction 1 crosses edge 0.
                const int across = direction == 0 ? e : (e + 2) % 3;
                CQNLMeshTri* next = edges->GetNeighbour(static_cast<int>(current - first), across);
                if (!next || next->flag == kRemoved)
                    break;
                // Back at the start the fan is a full ring, and the second direction would find
                // nothing new. The test comes before the flag test because the start already
                // carries a fan number.
                if (next == start) {
                    closed = true;
                    break;
                }
                if (next->flag >= 0)
                    break;
                next->flag = fan;
                current = next;
            }
        }
    }
    // A triangle belongs to three vertices. A fan number left behind here would make the call for
    // its next vertex skip it.
    auto reset = [this]() {
        for (CQNLMeshTri* t : m_FanTriangles)
            if (t->flag != kRemoved)
                t->flag = kUnassigned;
    };
    if (fan < 1) {
        reset();
        return 0;
    }
    std::vector<int> sizes(static_cast<size_t>(fan + 1), 0);
    for (const CQNLMeshTri* t : m_FanTriangles)
        if (t->flag >= 0)
            ++sizes[static_cast<size_t>(t->flag)];
    // Among equally large fans max_element returns the first, so the lowest fan number stays.
    const int keep = static_cast<int>(std::max_element(sizes.begin(), sizes.end()) - sizes.begin());
    int removed = 0;
    for (CQNLMeshTri* t : m_FanTriangles) {
        if (t->flag == kRemoved)
            continue;
        if (t->flag == keep) {
            t->flag = kUnassigned;
        } else {
            t->flag = kRemoved;
            ++removed;
        }
    }
    return removed;
}

void CVeltMeshing::RemapGridVertices(CObjTriMesh* raw, CObjTriMesh* final)
{
    // Entries still at -1 after the loop are raw vertices that did not survive. If raw vertex 7
    // ends up as final vertex 4, a grid entry 7 becomes 4; if it was dropped, the entry becomes
    // -1.
    m_VertexMap.assign(raw->m_Points.size(), -1);
    for (size_t i = 0; i < final->m_Points.size(); ++i) {
        const int old = final->m_Points[i].state;
        if (old >= 0 && static_cast<size_t>(old) < m_VertexMap.size())
            m_VertexMap[static_cast<size_t>(old)] = static_cast<int>(i);
    }
    if (!m_pGrid)
        return;
    // The entries are translated in place from raw to final indices, so this may run only once per
    // raw mesh.
    for (CMCGridCell& cell : m_pGrid->m_Cells)
        for (int32_t& v : cell.edgeVertex)
            if (v >= 0)
                v = static_cast<size_t>(v) < m_VertexMap.size() ? m_VertexMap[static_cast<size_t>(v)] : -1;
}
