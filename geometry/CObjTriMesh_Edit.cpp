// Removal of marked triangles and unused points, copying, extraction and region growing.
#include <cstdint>

#include "core/services/CQNLMonitor.h"
#include "geometry/CQNLMeshEdges.h"
#include "objects/CObjTriMesh.h"

// Removes the triangles flagged -1 and then the points that no remaining triangle uses, filling
// each gap from the back. This needs no second array, but the order of triangles and points
// changes, so indices and pointers held by callers no longer fit.
void CObjTriMesh::DeleteMarkedTriangles()
{
    const size_t before = m_Triangles.size();
    std::vector<int> newIndex(m_Points.size());
    std::vector<uint8_t> unreferenced(m_Points.size(), 1);
    for (size_t j = 0; j < newIndex.size(); ++j)
        newIndex[j] = static_cast<int>(j);

    // Marked triangles are replaced by the last one, which is then tested in their place.
    for (size_t i = 0; i < m_Triangles.size();) {
        if (m_Triangles[i].flag == -1) {
            if (i + 1 != m_Triangles.size())
                m_Triangles[i] = m_Triangles.back();
            m_Triangles.pop_back();
            continue;
        }
        // Only a triangle that stays gets here, so corners used solely by removed triangles keep
        // their unreferenced mark.
        for (int v : m_Triangles[i].v)
            unreferenced[v] = 0;
        ++i;
    }
    // With no triangle removed the mesh stays as it was: points that were already unused remain
    // and the derived data is kept.
    if (m_Triangles.size() == before)
        return;

    // Unused points are replaced by the last point in the same way.
    for (size_t j = 0; j < m_Points.size();) {
        if (!unreferenced[j]) {
            ++j;
            continue;
        }
        const size_t last = m_Points.size() - 1;
        // The moved point brings its mark along and is tested at j next. With points 0 to 4 and 1
        // and 4 unused, point 4 moves to 1 and is dropped there, then point 3 moves to 1, leaving
        // 0, 3, 2 and newIndex[3] = 1.
        if (j != last) {
            m_Points[j] = m_Points[last];
            unreferenced[j] = unreferenced[last];
            newIndex[last] = static_cast<int>(j);
        }
        m_Points.pop_back();
    }
    for (CQNLMeshTri& t : m_Triangles)
        for (int& v : t.v)
            v = newIndex[v];
    // The derived data was made for the old indices, so it is dropped once the corners are
    // renumbered.
    DropDerivedData();
    CalcBoundingBox();
}

// Copies the triangles not flagged -1 and the points they use, keeping their order. The source's
// point states serve as temporary marks and are restored before the end.
void CObjTriMesh::CopyUnmarkedTo(CObjTriMesh* target)
{
    // Clearing the target would empty the source here, so copying onto itself becomes a removal in
    // place.
    if (target == this) {
        DeleteMarkedTriangles();
        return;
    }
    std::vector<int> saved(m_Points.size());
    for (size_t j = 0; j < m_Points.size(); ++j) {
        saved[j] = m_Points[j].state;
        m_Points[j].state = -1;
    }
    size_t keptTriangles = 0;
    for (const CQNLMeshTri& t : m_Triangles)
        if (t.flag != -1) {
            for (int v : t.v)
                m_Points[v].state = 0;
            ++keptTriangles;
        }
    size_t keptPoints = 0;
    for (const CQNLPt& p : m_Points)
        keptPoints += p.state == 0;

    target->Clear();
    target->m_Triangles.reserve(keptTriangles);
    target->m_Points.reserve(keptPoints);
    std::vector<int> newIndex(m_Points.size(), -1);
    for (size_t j = 0; j < m_Points.size(); ++j) {
        const bool used = m_Points[j].state == 0;
        // Restoring the state before the push gives the copied point its original state instead of
        // the mark.
        m_Points[j].state = saved[j];
        if (used) {
            newIndex[j] = target->GetNumPoints();
            target->m_Points.push_back(m_Points[j]);
        }
    }
    for (const CQNLMeshTri& t : m_Triangles)
        if (t.flag != -1) {
            CQNLMeshTri copy = t;
            for (int& v : copy.v)
                v = newIndex[v];
            target->m_Triangles.push_back(copy);
        }
    target->CalcBoundingBox();
}

// Unlike DeleteMarkedTriangles this keeps the remaining points in their order. If only points 1
// and 3 of five are used, newIndex becomes -1, 0, -1, 1, -1.
void CObjTriMesh::RemoveNonTrianglePoints()
{
    std::vector<int> newIndex(m_Points.size(), -1);
    for (const CQNLMeshTri& t : m_Triangles)
        for (int v : t.v)
            newIndex[v] = 0;
    int used = 0;
    for (int& index : newIndex)
        if (index == 0)
            index = used++;
    const int unused = GetNumPoints() - used;
    m_pMonitor->LogFormat("#pts: %d, #non-tri pts: %d\n", GetNumPoints(), unused);
    if (unused == 0)
        return;
    for (CQNLMeshTri& t : m_Triangles)
        for (int& v : t.v)
            v = newIndex[v];
    std::vector<CQNLPt> points;
    points.reserve(used);
    for (size_t j = 0; j < m_Points.size(); ++j)
        if (newIndex[j] >= 0)
            points.push_back(m_Points[j]);
    m_Points.swap(points);
    DropDerivedData();
    CalcBoundingBox();
}

// Copies the listed triangles and their points, sharing corners between them. The pointers must
// point into m_Triangles, since indices are taken from their offsets, and target must be another
// mesh. On return the source states of the used points still hold target indices, which the
// callers read or reset.
void CObjTriMesh::ExtractInto(const std::vector<CQNLMeshTri*>& triangles, CObjTriMesh* target)
{
    target->Clear();
    target->m_Triangles.reserve(triangles.size());
    target->m_Points.reserve(static_cast<size_t>(0.6 * static_cast<double>(triangles.size())));
    for (const CQNLMeshTri* t : triangles)
        for (int v : t->v)
            m_Points[v].state = -1;

    // A source vertex's state holds its target index once it has been copied.
    for (const CQNLMeshTri* t : triangles) {
        // Points are numbered as first met: triangles (5, 7, 9) and (7, 9, 12) become (0, 1, 2)
        // and (1, 2, 3).
        CQNLMeshTri copy;
        copy.nx = t->nx, copy.ny = t->ny, copy.nz = t->nz;
        for (int k = 0; k < 3; ++k) {
            CQNLPt& source = m_Points[t->v[k]];
            if (source.state < 0) {
                target->m_Points.push_back(source);
                source.state = target->GetNumPoints() - 1;
            }
            copy.v[k] = source.state;
        }
        // The flag of an extracted triangle records its index in the source mesh.
        copy.flag = static_cast<int>(t - m_Triangles.data());
        target->m_Triangles.push_back(copy);
    }

    target->CopyTexture(this);
    // Texture coordinates come as six floats per triangle, so those of source triangle 4 start at
    // 24. They are gathered in list order to match the target's triangles.
    if (!target->m_TexCoords.empty()) {
        std::vector<float> coords;
        coords.reserve(6 * triangles.size());
        for (const CQNLMeshTri* t : triangles) {
            const size_t first = 6 * static_cast<size_t>(t - m_Triangles.data());
            coords.insert(coords.end(), m_TexCoords.begin() + first, m_TexCoords.begin() + first + 6);
        }
        target->m_TexCoords.swap(coords);
    }
}

// Leaves state 0 on the extracted points and on their source points, wiping the indices
// ExtractInto stored there.
void CObjTriMesh::ExtractTriangles(const std::vector<CQNLMeshTri*>& triangles, CObjTriMesh* target)
{
    ExtractInto(triangles, target);
    for (CQNLPt& p : target->m_Points)
        p.state = 0;
    for (const CQNLMeshTri* t : triangles)
        for (int v : t->v)
            m_Points[v].state = 0;
    if (!target->m_Triangles.empty()) {
        target->m_Points.shrink_to_fit();
        target->CalcBoundingBox();
    }
}

void CObjTriMesh::ExtractTrianglesWithValues(const std::vector<CQNLMeshTri*>& triangles, CObjTriMesh* target,
                                             const std::vector<int>& values)
{
    ExtractInto(triangles, target);
    // Each target point gets the value of its source point; the source states hold the
    // target indices, so the map is read from the listed triangles' corners.
    for (const CQNLMeshTri* t : triangles)
        for (int v : t->v) {
            const int index = m_Points[v].state;
            // A source point beyond the end of values gets 0. The source states are left holding
            // target indices.
            target->m_Points[index].state = v < static_cast<int>(values.size()) ? values[v] : 0;
        }
    if (!target->m_Triangles.empty()) {
        target->m_Points.shrink_to_fit();
        target->CalcBoundingBox();
    }
}

// Grows a region from seed across neighbouring triangles. Only points with state 1 and triangles
// with flag 1 can be collected; 0 marks those already taken, and both are set back to 1 at the
// end. Results are appended, and the returned count covers the whole of points, including earlier
// entries.
int CObjTriMesh::CollectTrianglesInRadius(CQNLMeshTri* seed, std::vector<CQNLPt*>& points,
                                          std::vector<CQNLMeshTri*>& triangles, float radius)
{
    UpdateEdges();
    float centre[3];
    GetTriangleCenter(static_cast<int>(seed - m_Triangles.data()), centre);
    const float r2 = radius * radius;
    const size_t firstPoint = points.size(), firstTriangle = triangles.size();

    triangles.push_back(seed);
    seed->flag = 0;
    std::vector<CQNLMeshTri*> stack{seed};
    std::vector<CQNLMeshTri*> neighbours;
    while (!stack.empty()) {
        CQNLMeshTri* t = stack.back();
        stack.pop_back();
        bool inside = false;
        for (int v : t->v) {
            CQNLPt& p = m_Points[v];
            if (m_pMath->SquaredDistance(&p.x, centre) < r2) {
                inside = true;
                if (p.state == 1) {
                    p.state = 0;
                    points.push_back(&p);
                }
            }
        }
        // A triangle with no corner within the radius stays in the result but is not grown from,
        // so the region includes a rim of such triangles.
        if (!inside)
            continue;
        neighbours.clear();
        m_pEdges->GetTriangleNeighbours(static_cast<int>(t - m_Triangles.data()), neighbours);
        for (CQNLMeshTri* n : neighbours)
            if (n && n->flag == 1) {
                n->flag = 0;
                stack.push_back(n);
                triangles.push_back(n);
            }
    }
    // Starting at the old sizes leaves the marks of entries the caller already had untouched.
    for (size_t i = firstPoint; i < points.size(); ++i)
        points[i]->state = 1;
    for (size_t i = firstTriangle; i < triangles.size(); ++i)
        triangles[i]->flag = 1;
    return static_cast<int>(points.size());
}
