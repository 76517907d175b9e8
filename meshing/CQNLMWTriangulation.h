#pragma once
// Best-weight triangulation of closed border polygons (a hole's border, an outline) with
// triangles whose corners are the border's own points only: dynamic programming over the
// sub-polygons i .. k finds the triangulation with the smallest sum of triangle weights.
// On top of it: the band between two closed polylines, cut into two halves by two rungs and
// each half triangulated (CQNLMWTriangulation_Band.cpp).
//
// Conventions:
// - A border is a CObjPtCloud of n points in order, closed implicitly (n - 1 joins 0).
// - The result mesh receives the n border points as vertices 0 .. n - 1 (whole records) and
//   n - 2 triangles; nothing is added when the call refuses or is cancelled.
// - Both triangulations run on the caller's thread; the progress counter is raised under one
//   named lock, so parallel callers may share an instance's counter.

#include <vector>

#include "core/model/CQNLBase.h"

class CObjPtCloud;
class CObjTriMesh;
class CQNLObject;

class CQNLMWTriangulation : public CQNLBase {
public:
    CQNLMWTriangulation() = default;
    ~CQNLMWTriangulation() override = default;

    // Triangulates the border with weights by mode (sum of bits: 1 angles to the outside
    // surface, held by the border points' normals; 2 angles between neighbouring patch
    // triangles; 4 area). Returns 0, or -1 for fewer than 3 points ("Border has %d points!\n")
    // or a mode outside 1 .. 7 ("Mode = %d!\n"). The triangles run against the border's order.
    // Throws CCancelException when progress reporting is on and the user presses ESC.
    int Triangulate(CObjPtCloud* border, CObjTriMesh* mesh, int mode);
    // Triangulates the border weighing triangles by their largest angle and refusing (weight
    // 1000) triangles whose normal points away from the direction; the triangles run with the
    // border's order. Returns 0, or -1 for fewer than 3 points. Cancels as Triangulate.
    int TriangulateParallel(CObjPtCloud* border, const float* direction, CObjTriMesh* mesh);

    // Band between two closed polylines of at least 3 points each: the output receives all
    // points of line 1, then all of line 2, and the triangles of both halves. 0 or -1.
    int MeshBetweenPolylines(CObjPtCloud* line1, CObjPtCloud* line2, CObjTriMesh* mesh);
    // Framework command 33581, "Mesh Polylines" on the polylines of two selection stages
    // (commands/meshing/).
    void MeshPolylinesCommand(CQNLObject* first, CQNLObject* second);

    // Steps of the band: the two half polygons (points marked with their global index: k on
    // line 1, a + k on line 2) and their joining into the output.
    void SplitBetweenPolylines(CObjPtCloud* line1, CObjPtCloud* line2, CObjPtCloud* polygon1,
                               CObjPtCloud* polygon2);
    void MergeHalves(CObjPtCloud* line1, CObjPtCloud* line2, CObjTriMesh* half1, CObjTriMesh* half2,
                     CObjTriMesh* mesh);

    // Weight of the triangle (i, m, k), i < m < k, by mode; S is the split table of the
    // current polygon (n x n, row i).
    float TriangleWeight(int mode, const CObjPtCloud* border, float penalty, const std::vector<int>& S,
                         int i, int m, int k);
    // Largest angle of (i, m, k), or 1000 when its normal points away from the direction or
    // the triangle is flat.
    float DirectedTriangleWeight(const CObjPtCloud* border, const float* direction, int i, int m, int k);
    // Appends the triangles of the sub-polygon i .. k from the split table.
    void AddTriangles(CObjTriMesh* mesh, int i, int k);

    int m_nStepDivisor = 400;
    unsigned char m_bReportProgress = 0;
    int m_nProgressTotal = 0;
    int m_nProgressDone = 0;

private:
    // Fills the weight and split tables for n points with the weight function (never negative:
    // the search passes over splits by that).
    template <class Weight>
    void FillTables(int n, Weight weight);
    // Progress before gap g; throws CCancelException on ESC.
    void ReportProgress(int gap, int& lastGap);

    int m_nPoints = 0;
    std::vector<float> m_W;
    std::vector<int> m_S;
};
