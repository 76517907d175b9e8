#pragma once
// Ear-clipping triangulation of one closed, roughly planar polygon in its own plane. Among the
// available ears the widest are preferred: every ear weighs its smallest angle, and the next
// ear is chosen by a one-step look-ahead between the two widest.
//
// Conventions:
// - The polygon is a CObjPtCloud whose last point joins the first; indices 0 .. n - 1.
// - The orientation predicate orders its three points by their marks (point states) first,
//   so a zero determinant has one answer whatever the order of the arguments.
// - A triangle is (previous, ear, next) in polygon indices, with the plane normal and flag 0.
// - Options are set between construction and the call.

#include <set>
#include <vector>

#include "core/model/CQNLBase.h"
#include "core/model/CQNLMeshTri.h"
#include "objects/CObjPtCloud.h"

class CObjTriMesh;
class CQNLObject;

class CQNLMeshPolygon : public CQNLBase {
public:
    CQNLMeshPolygon() = default;
    ~CQNLMeshPolygon() override;

    // Appends n - 2 triangles of the polygon to the array. Returns 0, or -1 (array as before)
    // for fewer than 3 points, crossing edges while the check is on or no vertex left to
    // clip; -1 with the array emptied when the step display is answered No.
    int TriangulatePlanar(CObjPtCloud* polygon, const float* normal, std::vector<CQNLMeshTri>& triangles);
    // Appends the polygon's points and its triangles to the mesh; without a normal the plane
    // is fitted to the points. Vertex normals become the plane normal; the box is recomputed.
    // 0, or -1 with the mesh unchanged.
    int MeshPolygon(CObjPtCloud* polygon, CObjTriMesh* mesh, const float* normal);
    // Framework command "Mesh Polygons" (33340; commands/meshing/).
    void MeshPolygonsCommand(const std::vector<CQNLObject*>& selection);

    // Steps.
    void MapToPlane(CObjPtCloud* polygon, const float* normal);
    bool HasSelfIntersection();
    void InitEars();
    int ChooseEar(int remaining);
    void ClipEar(int previous, int ear, int next);
    int ShowStep(CObjPtCloud* polygon, const std::vector<CQNLMeshTri>& triangles);
    // Predicates on vertex indices of the planar copy.
    bool IsLeftTurn(int a, int b, int c);
    bool IsEar(int a, int b, int c);
    float EarWeight(int a, int b, int c);

    CObjPtCloud m_PlanarCloud;
    std::set<int> m_ReflexSet;
    std::set<int> m_EarSet;
    std::vector<int> m_VertexLinks;
    std::vector<float> m_EarWeights;
    unsigned char m_bSimpleEarOrder = 0;
    unsigned char m_bCheckSelfIntersection = 0;
    unsigned char m_bLogFlip = 0;
    unsigned char m_bShowSteps = 0;
    unsigned char m_bFixOrientation = 1;

private:
    enum { kReflex = 0, kConvex = 1, kEar = 2, kClipped = 3 };
    int& Prev(int v) { return m_VertexLinks[3 * static_cast<size_t>(v)]; }
    int& Next(int v) { return m_VertexLinks[3 * static_cast<size_t>(v) + 1]; }
    int& State(int v) { return m_VertexLinks[3 * static_cast<size_t>(v) + 2]; }
    // Re-classifies a convex vertex after a neighbour was clipped.
    void UpdateConvex(int v);
    // The weight of a triangle that would become an ear after the candidate is clipped.
    float LookAheadScore(int candidate);
};
