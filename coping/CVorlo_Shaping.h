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
