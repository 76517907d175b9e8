#pragma once
// The shaping function class: it builds coping shape grids (coping/CVorlo_ShapeGrid.h) from a
// crown mesh and a border polyline, ring by ring from the north pole to the border. A ring
// under construction is a CRing: one point per meridian on the mesh surface (position, the
// normal of the mesh triangle that holds it, colour 0xC0C0C0, state = that triangle's index),
// a unit tangent per point (for the pole ring the start direction of the point's meridian) and
// a flag per point: 0 inner, 1 on the mesh border, 2 marked for repair. Lengths are mm.

#include <vector>

#include "core/model/CQNLBase.h"
#include "objects/CObjPtCloud.h"

class CObjTriMesh;
class CQNLObject;

class CVorlo_Shaping : public CQNLBase {
public:
    // Ring point flags.
    enum { kInnerPoint = 0, kBorderPoint = 1, kRepairPoint = 2 };

    class CRing : public CQNLBase {
    public:
        // count default points (position and normal 0, colour 0xC0C0C0, state 0), count x 3 zero
        // tangents and count zero flags, on the mesh (not owned).
        explicit CRing(int count = 0, CObjTriMesh* mesh = nullptr);
        // Rings are kept by value while a shape is built: copied member by member.
        CRing(const CRing& other);
        CRing& operator=(const CRing& other);
        ~CRing() override = default;

        int GetNumPoints() const { return m_Points.GetNumPoints(); }

        // Ring operations (CVorlo_Shaping_Ring.cpp); the mesh needs its edge topology and its
        // search grid. Indices run cyclically around the ring.

        // Fills the tangents: for the pole ring n start directions evenly spaced around the
        // pole normal, otherwise the normalised chord between the points i - k and i + k for
        // the largest k <= halfWindow of non-zero length.
        void CalcTangents(bool poleRing, int halfWindow);
        // Puts p onto the mesh surface (nearest point within 3.0): 0 inside a triangle or moved
        // 0.003 off an inner edge or vertex towards the triangle's centroid, 1 on a border
        // edge, -1 when no triangle is near or the triangle is degenerate (p unchanged).
        int ProjectOnMesh(CQNLPt& p) const;
        // Equal spacing at the same count, each point put back onto the mesh (flag 1 for a
        // point landing on a border edge); -1 at the first point that cannot be put there.
        int Resample();
        // Flags 2 on every vertex with an angle of at most 90 degrees between its neighbours
        // (normals of the neighbours not opposed); the point after a cusp is not tested.
        int FindCusps();
        // Flags 2 on the smaller loop cut off by every pair of crossing segments; returns the
        // number of flag-2 points afterwards.
        int FindSelfIntersections();
        // (start, end) pairs of the maximal runs of points flagged value, end one past the
        // run's last point and not reduced modulo the count; returns the number of runs.
        int FindFlagRuns(int value, std::vector<int>& runs) const;
        // Replaces every flag-2 run and a few context points on each side by a straight
        // bridge resampled along the context points, then puts the bridge onto the mesh.
        int RepairMarkedRuns();
        // Moves one point of the neighbour pair with the most opposed normals onto the mesh
        // crease between them, cast along the mean of the directions arriving at the pair
        // from both sides.
        void SnapToCrease();

        CObjTriMesh* m_pMesh = nullptr;
        CObjPtCloud m_Points;
        std::vector<float> m_Tangents;
        std::vector<int> m_Flags;
    };

    ~CVorlo_Shaping() override = default;

    // Length of the diagonal of the union of the two objects' bounding boxes.
    static float UnionBoxDiagonal(const CQNLObject* a, const CQNLObject* b);

    // The most triangle steps one surface walk may take: 0 until a build sets it to M + 50.
    int m_nWalkStepLimit = 0;
};
