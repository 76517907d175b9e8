#pragma once
// Triangulation of a closed, roughly planar, convex polygon by cutting off ears one at a time,
// always the fattest one (largest smallest angle), with a guard against ending in a fan of
// slivers. The result names polygon points by index; the caller maps them to its vertices.
//
// Conventions:
// - Ear cost of point k with neighbours a and c in the shrinking polygon: (pi - smallest angle
//   of (a, k, c)) / pi; an equilateral ear costs 2/3, a sliver nearly 1. A cost at or above
//   kDegenerateLimit (a smallest angle of at most 1 degree) gets the penalty (point count + 1)
//   on top, so every fatter ear is cut first.
// - No convexity test is made: every point counts as an ear tip. Concave polygons are not
//   supported.
// - One object serves any number of polygons one after another, on one thread at a time.

#include <vector>

#include "core/model/CQNLBase.h"
#include "core/model/CQNLMeshTri.h"
#include "core/model/CQNLPt.h"
#include "meshops/reduction/CQNLPriorityQueue.h"
#include "objects/CObjPtCloud.h"

class CQNLMeshConvexPolygon : public CQNLBase {
public:
    // 1 - 1/180: the cost of an ear whose smallest angle is 1 degree.
    static constexpr float kDegenerateLimit = 0.99444443f;

    CQNLMeshConvexPolygon();
    ~CQNLMeshConvexPolygon() override;

    // Appends the n - 2 triangles of the polygon (closed implicitly; normal = its plane normal)
    // to triangles: corners are polygon point indices in the polygon's turning sense about the
    // normal, triangle normals (0, 0, 0), flags 0. 0, or -1 for fewer than three points (output
    // untouched) or when the ear queue runs empty (the triangles cut so far stay).
    int MeshPolygon(const CObjPtCloud* polygon, const float normal[3], std::vector<CQNLMeshTri>& triangles);
    // Fills the plane polygon: the polygon turned so that the normal becomes +z about its
    // centre, mirrored in x when it then runs clockwise (point order never changes).
    void ProjectToPlane(const CObjPtCloud* polygon, const float normal[3]);
    // Links, ear costs, queue, cost sum and penalty of the plane polygon.
    void InitEarCosts();

    // The working state, readable for tests.
    const CObjPtCloud& PlanePolygon() const { return m_PlanePolygon; }
    float EarCostOf(int k) const { return m_EarCosts[static_cast<size_t>(k)]; }
    float Penalty() const { return m_fPenalty; }

private:
    // Cost of the ear at k between a and c, penalty included.
    float EarCost(int a, int k, int c) const;
    int Previous(int k) const { return m_Links[2 * static_cast<size_t>(k)]; }
    int Following(int k) const { return m_Links[2 * static_cast<size_t>(k) + 1]; }
    // Takes the cheapest point out of the queue; -1 when the queue is empty.
    int PopCheapest();
    // Takes every point out of the queue.
    void ClearQueue();
    // Gives point k a new cost in the queue and the cost vector.
    void Rekey(int k, float cost);

    CObjPtCloud m_PlanePolygon;
    std::vector<int> m_Links;
    std::vector<float> m_EarCosts;
    CQNLPriorityQueue<CQNLPt> m_EarQueue;
    float m_fCostSum = 0.0f;
    float m_fDegenerateLimit = 0.0f;
    float m_fPenalty = 0.0f;
};
