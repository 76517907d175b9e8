// The mesh toolbox: topology clean-up. Multi-edges, consistent orientation per part, part labels
// and small-part removal, splitting into meshes and closing the smallest holes.
#include <algorithm>

#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLMonitorSilence.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

// Cleans up and takes apart triangle meshes by their connectivity, from multi-edges and mixed
// orientation to small parts and small holes. The methods work through the triangles' flag, which
// is by turns a deletion mark, a part label and a progress state, so its value must not be relied
// on across calls. Edge data has to match the triangles before a search starts, hence the update
// or rebuild at the start of the searches. Where a source and a destination are passed, the
// source's flags may be overwritten as well.
int CQNLMeshFunc::ClearSingleVertexConnections(CObjTriMesh* source, CObjTriMesh* destination, int)
{
    return RemoveSingleVertexConnections(source, destination);
}

// Returns the number of multi-edges. For a k-fold edge, multiplicities gets one entry k and
// edgeIds gets k entries, one per triangle on it. Only edgeIds is cleared here, and the result is
// the size of multiplicities, so that vector has to come in empty.
int CQNLMeshFunc::FindMultiEdges(CObjTriMesh* mesh, std::vector<int>& edgeIds, std::vector<int>& multiplicities)
{
    mesh->UpdateEdges();
    edgeIds.clear();
    const CQNLMeshEdges* edges = mesh->GetEdges();
    const CQNLMeshTri* tris = mesh->m_Triangles.data();
    const int points = mesh->GetNumPoints();
    // Which vertices start an edge (to a higher vertex) of more than two triangles, found on
    // all threads with a short list per vertex; a vertex with too many partners for the list
    // is looked at below as well. Only these go through the reporting loop, in order.
    std::vector<unsigned char> suspect(static_cast<size_t>(points), 0);
#pragma omp parallel for schedule(static) num_threads(CObjTriMesh::ThreadCount(static_cast<size_t>(points)))
    for (int v = 0; v < points; ++v) {
        constexpr int kPartners = 32;
        int partner[kPartners], uses[kPartners], known = 0;
        const int* first;
        const int n = edges->GetVertexTriangleIndices(v, first);
        bool multi = false;
        for (int i = 0; i < n && !multi; ++i)
            for (int w : tris[first[i]].v) {
                // An edge is handled only from its lower vertex, so it is not reported a second
                // time from the other end.
                if (w <= v)
                    continue;
                int k = 0;
                while (k < known && partner[k] != w)
                    ++k;
                if (k == known) {
                    if (known == kPartners) {
                        multi = true;
                        break;
                    }
                    partner[known] = w, uses[known++] = 0;
                }
                if (++uses[k] > 2) {
                    multi = true;
                    break;
                }
            }
        suspect[static_cast<size_t>(v)] = multi;
    }
    // Indexed by vertex and all zero between two rounds of the loop: each round resets just the
    // entries listed in partners, which avoids clearing the whole array per vertex.
    std::vector<int> count(mesh->m_Points.size(), 0);
    std::vector<int> partners;
    for (int v = 0; v < points; ++v) {
        if (!suspect[static_cast<size_t>(v)])
            continue;
        const int* first;
        const int n = edges->GetVertexTriangleIndices(v, first);
        partners.clear();
        for (int i = 0; i < n; ++i)
            for (int w : tris[first[i]].v)
                if (w > v && count[w]++ == 0)
                    partners.push_back(w);
        for (int w : partners) {
            if (count[w] > 2) {
                multiplicities.push_back(count[w]);
                m_pMonitor->LogFormat("%d-fold edge: %d-%d\n", count[w], v, w);
                for (int i = 0; i < n; ++i) {
                    const CQNLMeshTri& t = tris[first[i]];
                    for (int k = 0; k < 3; ++k) {
                        const int a = t.v[k], b = t.v[(k + 1) % 3];
                        if ((a == v && b == w) || (a == w && b == v)) {
                            // The id packs triangle and side, where side k runs from corner k to
                            // the next one: triangle 5, side 2 gives 17, and 17 / 3 leads back to
                            // triangle 5.
                            edgeIds.push_back(3 * first[i] + k);
                            m_pMonitor->LogFormat("  tri %d, edge %d\n", first[i], k);
                            break;
                        }
                    }
                }
            }
            count[w] = 0;
        }
    }
    return static_cast<int>(multiplicities.size());
}

// Every triangle on a multi-edge goes, so a threefold edge loses all three of its triangles and
// leaves an opening instead of a choice of two to keep.
int CQNLMeshFunc::RemoveMultiEdges(CObjTriMesh* source, CObjTriMesh* destination)
{
    std::vector<int> ids, multiplicities;
    if (FindMultiEdges(source, ids, multiplicities) == 0) {
        if (source != destination)
            *destination = *source;
        return 0;
    }
    // Flags may still hold labels or marks from an earlier operation, so they are reset before -1
    // is given its meaning here.
    for (CQNLMeshTri& t : source->m_Triangles)
        t.flag = 0;
    for (int id : ids)
        source->m_Triangles[id / 3].flag = -1;
    source->CopyUnmarkedTo(destination);
    destination->CalcBoundingBox();
    m_pMonitor->LogFormat("Deleted %d tris\n", static_cast<int>(ids.size()));
    return static_cast<int>(ids.size());
}

void CQNLMeshFunc::AlignNormals(CObjTriMesh* source, CObjTriMesh* destination)
{
    if (source != destination)
        *destination = *source;
    CObjTriMesh* mesh = destination;
    // Built afresh (the triangles may have changed in place since the last build); after the
    // parts are aligned they are built again only when a triangle was flipped.
    mesh->BuildEdges();
    std::vector<int> ids, multiplicities;
    {
        // The search logs a line for each multi-edge and each triangle on it; the block ends the
        // silence before the summary is logged.
        CQNLMonitorSilence silence;
        FindMultiEdges(mesh, ids, multiplicities);
    }
    m_pMonitor->LogFormat("%d / %d multi-edges\n", static_cast<int>(ids.size()), 3 * mesh->GetNumTriangles());
    // Triangles on multi-edges take no part and keep their orientation: they are marked done
    // (2) before the first part grows, so no part can flip them.
    for (CQNLMeshTri& t : mesh->m_Triangles)
        t.flag = 0;
    for (int id : ids)
        mesh->m_Triangles[id / 3].flag = 2;
    std::vector<CQNLMeshTri*> stack, part;
    int parts = 0;
    bool flippedAny = false;
    for (CQNLMeshTri& seed : mesh->m_Triangles) {
        if (seed.flag != 0)
            continue;
        seed.flag = 1;
        stack.assign(1, &seed);
        part.clear();
        int plus = 1, minus = 0;
        PropagateOrientation(mesh, stack, plus, minus, &part);
        // The smaller group is turned, so a part keeps the orientation most of its triangles had.
        // Counts of 10:3 flip the three flagged -1, 3:10 the three flagged 1, and a tie flips
        // those flagged 1. A lone triangle counts 1:0 and stays as it is.
        const int flipped = plus > minus ? -1 : 1;
        for (CQNLMeshTri* t : part) {
            if (t->flag == flipped) {
                std::swap(t->v[1], t->v[2]);
                flippedAny = true;
            }
            // Marked done, so that the outer loop does not take it as the seed of another part.
            t->flag = 2;
        }
        m_pMonitor->LogFormat("Align nrv, part %d: %d:%d\n", parts++, plus, minus);
    }
    if (flippedAny)
        mesh->BuildEdges();
    mesh->CalcNormals();
    mesh->CalcBoundingBox();
}

// Sizes are counted in vertices, not triangles: two triangles sharing an edge make a part of size
// 4. The labels stay in the triangles' flags afterwards, and RemovePartsSmallerThan depends on
// that.
void CQNLMeshFunc::LabelParts(CObjTriMesh* mesh, std::vector<int>& sizes)
{
    const int timer = m_pMonitor->StartTimer();
    const int labels = LabelParts(mesh);
    std::vector<int> states;
    states.reserve(mesh->m_Points.size());
    // The points' state serves as a visited mark during the count, so the old values are saved
    // here and put back at the end.
    for (CQNLPt& p : mesh->m_Points) {
        states.push_back(p.state);
        p.state = 0;
    }
    sizes.assign(labels, 0);
    for (const CQNLMeshTri& t : mesh->m_Triangles)
        for (int v : t.v)
            if (mesh->m_Points[v].state == 0) {
                mesh->m_Points[v].state = 1;
                ++sizes[t.flag];
            }
    for (size_t i = 0; i < states.size(); ++i)
        mesh->m_Points[i].state = states[i];
    m_pMonitor->LogElapsed(timer, "Split mesh");
}

int CQNLMeshFunc::RemovePartsSmallerThan(CObjTriMesh* source, CObjTriMesh* destination, float minimum)
{
    std::vector<int> sizes;
    LabelParts(source, sizes);
    // A negative minimum means keeping only the largest part. Sizes 500, 40 and 500 give a minimum
    // of 500: the 40 goes and both others stay, since a part of exactly the minimum size is kept.
    // A mesh without parts skips the maximum, which would have no element to read.
    if (minimum < 0.0f)
        minimum = sizes.empty() ? -1.0f : static_cast<float>(*std::max_element(sizes.begin(), sizes.end()));
    int deleted = 0;
    for (int size : sizes)
        deleted += minimum > static_cast<float>(size);
    // Reads the part label and replaces it with the deletion mark in one step, so the labels are
    // gone after this loop.
    for (CQNLMeshTri& t : source->m_Triangles)
        t.flag = minimum > static_cast<float>(sizes[t.flag]) ? -1 : 0;
    source->CopyUnmarkedTo(destination);
    destination->CalcBoundingBox();
    m_pMonitor->LogFormat("Splitting: deleted %d parts\n", deleted);
    return 0;
}

// Appends one newly allocated mesh per part to meshes, and the caller has to delete them. Flag 1
// means not yet assigned and 0 taken; a triangle still at 1 when the loop reaches it starts a new
// part.
void CQNLMeshFunc::SplitIntoMeshes(CObjTriMesh* mesh, std::vector<CObjTriMesh*>& meshes, bool overVertices)
{
    mesh->UpdateEdges();
    for (CQNLMeshTri& t : mesh->m_Triangles)
        t.flag = 1;
    std::vector<CQNLMeshTri*> stack;
    for (CQNLMeshTri& t : mesh->m_Triangles) {
        if (t.flag != 1)
            continue;
        t.flag = 0;
        stack.assign(1, &t);
        CObjTriMesh* part = new CObjTriMesh;
        meshes.push_back(part);
        if (overVertices)
            GrowMeshOverVertices(mesh, part, stack);
        else
            GrowMeshOverEdges(mesh, part, stack);
    }
}

void CQNLMeshFunc::FillSmallHoles(CObjTriMesh* mesh)
{
    if (mesh->GetNumTriangles() == 3)
        return;
    mesh->UpdateEdges();
    std::vector<CObjPtCloud*> loops;
    GetBorders(mesh, loops);
    // New triangles are collected apart, so the triangle list still matches the edge data while
    // the remaining loops are examined.
    std::vector<CQNLMeshTri> added;
    added.reserve(2 * loops.size());
    int three = 0, four = 0;
    std::vector<int> sides;
    for (CObjPtCloud* loop : loops) {
        const size_t n = loop->m_Points.size();
        if (n == 3 || n == 4) {
            sides.assign(n, -1);
            const int repeated = CountRepeatedBorderTriangles(mesh, loop, sides.data());
            const size_t before = added.size();
            if (n == 3 && repeated < 3)
                CloseThreeSidedHole(mesh, loop, added);
            else if (n == 4 && repeated <= 1)
                CloseFourSidedHole(mesh, loop, added);
            // A hole counts as closed only if triangles were really added. Of five loops with two
            // 3-sided and one 4-sided closed, two are logged as remaining, whether too large or
            // left open.
            if (added.size() > before)
                ++(n == 3 ? three : four);
        }
        // The loops from GetBorders belong to this method, so each is freed once handled, closed
        // or not.
        delete loop;
    }
    const int holes = static_cast<int>(loops.size());
    m_pMonitor->LogFormat("all holes: %d, closed 3-sided holes: %d, closed 4-sided holes: %d, remaining holes: %d\n",
                          holes, three, four, holes - three - four);
    if (added.empty())
        return;
    mesh->m_Triangles.insert(mesh->m_Triangles.end(), added.begin(), added.end());
    // Edge data and grid were built for the shorter triangle list, so they are dropped; without
    // new triangles the return above keeps them.
    mesh->DeleteEdges();
    mesh->DeleteMeshGrid();
}
