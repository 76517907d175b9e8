// The mesh toolbox: merging meshes, splitting a mesh into its parts and growing parts.
#include <algorithm>
#include <unordered_map>

#include "core/services/CQNLMonitor.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"

// Appends the meshes behind whatever the output already holds. Each appended triangle gets its
// mesh's position in the list as flag, while the output's earlier triangles keep theirs.
void CQNLMeshFunc::MergeMeshes(const std::vector<CObjTriMesh*>& meshes, CObjTriMesh* output)
{
    // The output's own records are read from a copy when it is also an input.
    std::vector<CQNLPt> ownPoints;
    std::vector<CQNLMeshTri> ownTriangles;
    if (std::find(meshes.begin(), meshes.end(), output) != meshes.end()) {
        ownPoints = output->m_Points;
        ownTriangles = output->m_Triangles;
    }
    size_t points = output->m_Points.size(), triangles = output->m_Triangles.size();
    for (CObjTriMesh* mesh : meshes) {
        points += mesh->m_Points.size();
        triangles += mesh->m_Triangles.size();
    }
    // The bases are taken before the resize, while the sizes still mark the end of the old
    // records. With 4 points in the output and a first mesh of 3, that mesh's vertex 0 becomes 4
    // and the second mesh starts at 7.
    size_t pointBase = output->m_Points.size(), triangleBase = output->m_Triangles.size();
    // Both arrays get their final size once, so the pointer used by the threads stays valid and
    // each thread writes only its own slots.
    output->m_Points.resize(points);
    output->m_Triangles.resize(triangles);
    for (size_t i = 0; i < meshes.size(); ++i) {
        // After the resize the output's own arrays have the merged length, so copying from them
        // would run past the end. This is why its records were saved beforehand.
        const std::vector<CQNLPt>& src = meshes[i] == output ? ownPoints : meshes[i]->m_Points;
        const std::vector<CQNLMeshTri>& tris = meshes[i] == output ? ownTriangles : meshes[i]->m_Triangles;
        std::copy(src.begin(), src.end(), output->m_Points.begin() + pointBase);
        const int shift = static_cast<int>(pointBase), label = static_cast<int>(i);
        const int nt = static_cast<int>(tris.size());
        CQNLMeshTri* dst = output->m_Triangles.data() + triangleBase;
#pragma omp parallel for schedule(static) num_threads(CObjTriMesh::ThreadCount(nt))
        for (int t = 0; t < nt; ++t) {
            dst[t] = tris[t];
            for (int& v : dst[t].v)
                v += shift;
            dst[t].flag = label;
        }
        pointBase += src.size();
        triangleBase += tris.size();
    }
    // Edges and grid were built for the old triangle list, so they are dropped rather than
    // patched.
    output->DeleteEdges();
    output->DeleteMeshGrid();
    output->InvalidateDisplayList();
    output->m_bCenterValid = false;
    output->CalcBoundingBox();
}

// Flag -1 means not yet reached. A triangle is labelled when popped, so it can sit on the stack
// twice; the second pop only repeats the same label. Stack entries must point into this mesh's
// triangle array, since the index comes from pointer subtraction.
void CQNLMeshFunc::GrowPartOverEdges(CObjTriMesh* mesh, int label, std::vector<CQNLMeshTri*>& stack)
{
    mesh->UpdateEdges();
    const CQNLMeshEdges* edges = mesh->GetEdges();
    CQNLMeshTri* base = mesh->m_Triangles.data();
    while (!stack.empty()) {
        CQNLMeshTri* tri = stack.back();
        stack.pop_back();
        tri->flag = label;
        const int t = static_cast<int>(tri - base);
        for (int k = 0; k < 3; ++k) {
            const int n = edges->GetNeighbourIndex(t, k);
            if (n >= 0 && base[n].flag == -1)
                stack.push_back(base + n);
        }
    }
}

// Labels run from 0 in the order of each part's first triangle, and the result is their count, 0
// for an empty mesh. Growth goes over edges only, so pieces touching at a single vertex get
// different labels.
int CQNLMeshFunc::LabelParts(CObjTriMesh* mesh)
{
    mesh->UpdateEdges();
    for (CQNLMeshTri& t : mesh->m_Triangles)
        t.flag = -1;
    int labels = 0;
    std::vector<CQNLMeshTri*> stack;
    for (CQNLMeshTri& t : mesh->m_Triangles)
        if (t.flag == -1) {
            t.flag = labels;
            stack.push_back(&t);
            GrowPartOverEdges(mesh, labels++, stack);
        }
    return labels;
}

// New meshes are appended to the list and belong to the caller; entries already there are
// untouched. The source's triangle flags and point states are used as scratch, and their earlier
// values are lost.
void CQNLMeshFunc::SplitIntoParts(CObjTriMesh* mesh, std::vector<CObjTriMesh*>& parts)
{
    const int m = mesh->GetNumTriangles();
    if (m == 0)
        return;
    const int timer = m_pMonitor->StartTimer();
    const int labels = LabelParts(mesh);
    m_pMonitor->LogElapsed(timer, "Growing");
    m_pMonitor->FlushLog();

    const size_t first = parts.size();
    std::vector<int> counts(labels, 0);
    for (const CQNLMeshTri& t : mesh->m_Triangles)
        ++counts[t.flag];
    for (int i = 0; i < labels; ++i) {
        auto* part = new CObjTriMesh;
        part->m_Triangles.reserve(counts[i]);
        parts.push_back(part);
    }
    for (int t = 0; t < m; ++t) {
        CQNLMeshTri copy = mesh->m_Triangles[t];
        // The copy carries its source triangle index instead of the label, because CopyPartPoints
        // needs it to find the source triangle again.
        copy.flag = t;
        parts[first + mesh->m_Triangles[t].flag]->AddTriangle(copy);
    }
    for (CQNLPt& p : mesh->m_Points)
        p.state = -1;
    for (int i = 0; i < labels; ++i)
        CopyPartPoints(mesh, parts[first + i]);
}

// The part's triangles arrive with source vertex numbers and leave with the part's own: (10, 11,
// 12) and (12, 11, 20) become (0, 1, 2) and (2, 1, 3). Each source point's state serves as the
// lookup table, so all states must be -1 on entry.
void CQNLMeshFunc::CopyPartPoints(CObjTriMesh* source, CObjTriMesh* part)
{
    CQNLPt* pts = source->m_Points.data();
    int used = 0;
    for (const CQNLMeshTri& t : part->m_Triangles)
        for (int v : t.v)
            if (pts[v].state == -1) {
                // The mark -2 makes a point shared by several triangles count only once; the next
                // loop takes the marks off again before numbering starts.
                pts[v].state = -2;
                ++used;
            }
    for (const CQNLMeshTri& t : part->m_Triangles)
        for (int v : t.v)
            pts[v].state = -1;
    part->m_Points.reserve(part->m_Points.size() + used);
    for (CQNLMeshTri& t : part->m_Triangles)
        for (int& v : t.v) {
            CQNLPt& p = pts[v];
            if (p.state == -1) {
                p.state = part->GetNumPoints();
                part->AddPoint(p);
            }
            v = p.state;
        }
    // The part's vertices are already renumbered, so the touched source points are reached through
    // the source triangles. Resetting them lets the next part copy a point that both parts use.
    for (const CQNLMeshTri& t : part->m_Triangles) {
        CQNLMeshTri& src = source->m_Triangles[t.flag];
        for (int v : src.v)
            pts[v].state = -1;
        src.flag = 0;
    }
}

// Only triangles with flag 1 can be taken, and the flag is cleared on pushing, so each is pushed
// at most once. Seeds should come with their flag already cleared; otherwise a neighbour would
// push them a second time.
void CQNLMeshFunc::GrowMesh(CObjTriMesh* source, CObjTriMesh* target, std::vector<CQNLMeshTri*>& stack, bool overVertices)
{
    source->UpdateEdges();
    const CQNLMeshEdges* edges = source->GetEdges();
    CQNLMeshTri* base = source->m_Triangles.data();
    // Maps source vertices to target vertices for this call only. A second call with the same
    // target adds its points anew, even those copied before.
    std::unordered_map<int, int> newIndex;
    auto take = [&](int n) {
        if (base[n].flag == 1) {
            base[n].flag = 0;
            stack.push_back(base + n);
        }
    };
    while (!stack.empty()) {
        CQNLMeshTri* tri = stack.back();
        stack.pop_back();
        CQNLMeshTri copy;
        for (int k = 0; k < 3; ++k) {
            // The proposed index is the target's current point count, which is where AddPoint puts
            // a new point. For a vertex seen before, the stored index wins and no point is added.
            auto [it, added] = newIndex.try_emplace(tri->v[k], target->GetNumPoints());
            if (added) {
                const CQNLPt& src = source->m_Points[tri->v[k]];
                CQNLPt p;
                p.x = src.x;
                p.y = src.y;
                p.z = src.z;
                p.state = src.state;
                target->AddPoint(p);
            }
            copy.v[k] = it->second;
        }
        target->AddTriangle(copy);
        const int t = static_cast<int>(tri - base);
        if (!overVertices) {
            for (int k = 0; k < 3; ++k)
                if (const int n = edges->GetNeighbourIndex(t, k); n >= 0)
                    take(n);
            continue;
        }
        // Going over vertices also takes triangles that share a single corner, so growth crosses
        // places where edge growth stops.
        for (int v : tri->v) {
            const int* around;
            const int count = edges->GetVertexTriangleIndices(v, around);
            for (int i = 0; i < count; ++i)
                take(around[i]);
        }
    }
}

void CQNLMeshFunc::GrowMeshOverEdges(CObjTriMesh* source, CObjTriMesh* target, std::vector<CQNLMeshTri*>& stack)
{
    GrowMesh(source, target, stack, false);
}

void CQNLMeshFunc::GrowMeshOverVertices(CObjTriMesh* source, CObjTriMesh* target, std::vector<CQNLMeshTri*>& stack)
{
    GrowMesh(source, target, stack, true);
}
