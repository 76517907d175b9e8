#pragma once
// Closes the open borders of a triangle mesh with patches made of the border's own points. A
// border loop is triangulated by a dynamic programme over its points that minimises first the
// largest angle between neighbouring triangle normals (the mesh triangles along the border
// included) and then the total patch area; the patches are then appended to the mesh. The
// coping offset closes its clipped surface with it, leaving the largest border (the margin)
// open on request.
//
// Border points carry in their state the border edge that starts at them: 3 x triangle index +
// corner of the mesh triangle that owns it. AppendPatchMesh, the one routine that appends a
// patch to its host, maps such states back to the host's vertices; the framework's hole filling
// appends its own patches through it as well.
//
// Use on one thread; the object lives for one FillBorders call on its caller's stack.

#include <vector>

#include "core/model/CQNLBase.h"

class CObjPtCloud;
class CObjTriMesh;

class CVorlo_MATriangulation : public CQNLBase {
public:
    // One border: the area it encloses (-1 until measured), its polyline and its patch (null
    // until computed); both are owned by the triangulation.
    struct CBorderRecord {
        float m_fArea = -1.0f;
        CObjPtCloud* m_pBorder = nullptr;
        CObjTriMesh* m_pPatch = nullptr;
    };

    // Borders of this many points or more are never triangulated (the tables hold n x n).
    static constexpr int kMaxBorderPoints = 300;

    CVorlo_MATriangulation() = default;
    // Deletes every border polyline and patch still held.
    ~CVorlo_MATriangulation() override;

    // dst becomes a copy of src whose borders are closed, smallest enclosed area first. A border
    // is not considered when maxPoints >= 0 and it has that many points or more, or when it is
    // the largest and keepLargestOpen is 1; a considered border of kMaxBorderPoints points or
    // more (or fewer than three) stays open and is logged. Appended triangles carry the index
    // of the border they close as flag (-2 for the largest). The destination's edge list and
    // search grid are dropped, its box is updated; its vertex normals are not. Returns the number
    // of considered borders left open: 0 when every considered border was closed.
    int FillBorders(CObjTriMesh* src, CObjTriMesh* dst, int maxPoints, unsigned char keepLargestOpen);
    // Makes the mesh the target, collects its borders and sorts them by enclosed area, smallest
    // first; border i gets group "Boundary %d" and scan id i. Returns the number of borders.
    int FindBorders(CObjTriMesh* mesh);
    // Triangulates the current border into the current patch: the border points (with their
    // states) as vertices and n - 2 triangles. Returns 0.
    int TriangulateBorder();
    // Weight of the candidate triangle on border points i < k < j: the largest angle (degrees)
    // between its normal and its neighbours' normals, and its area.
    void TriangleWeight(int i, int k, int j, float& worst, float& area);
    // Emits the triangles of the sub-polygon i .. j from the split table into the current patch.
    void AddPatchTriangles(int i, int j);
    // AppendPatchMesh(target mesh, patch).
    void AppendPatchMesh(CObjTriMesh* patch);

    // Appends a patch to the target mesh T. A patch vertex whose state s is 0 or more stands
    // for T's vertex at corner s mod 3 of triangle s / 3 (its state is replaced by that index;
    // a state naming no triangle of T counts as a new vertex); any other patch vertex is
    // appended to T when a triangle first uses it, and its state becomes its new index. Each
    // patch triangle is appended with its normal and the patch's scan id as flag. T's edge
    // list, search grid, vertex normals and box are not updated; the patch is changed (its
    // states) but not freed. Patch vertices no triangle uses are not copied.
    static void AppendPatchMesh(CObjTriMesh* target, CObjTriMesh* patch);

    const std::vector<CBorderRecord>& GetBorders() const { return m_Borders; }

private:
    // Deletes the polylines and patches of the records and empties the list.
    void DeleteBorders();
    // The stored normal of the mesh triangle named by a border point's state; false when the
    // state names none.
    bool BorderTriangleNormal(int point, float* normal) const;
    // Worst angle between n and the neighbour across the edge (a, b) of the candidate.
    float EdgeNeighbourAngle(const float* n, int a, int b) const;
    size_t Cell(int i, int j) const { return static_cast<size_t>(i) * m_nPoints + static_cast<size_t>(j); }

    std::vector<CBorderRecord> m_Borders;
    CObjTriMesh* m_pTarget = nullptr;
    CObjPtCloud* m_pCurrentBorder = nullptr;
    CObjTriMesh* m_pCurrentPatch = nullptr;
    std::vector<float> m_Worst;
    std::vector<float> m_Area;
    std::vector<int> m_Split;
    size_t m_nPoints = 0;
};
