#pragma once
// Cleans an element mesh in place after the steps that leave it ragged (Boolean unions and
// differences, offset surfaces, volumetric rebuilds, free-form modelling): needles, caps and
// fold-overs, self-intersections, edges used by more than two triangles and small loose parts go,
// and holes of up to 10 mm² are closed, so that the next Boolean step gets a closed mesh.
// Callers construct one on the stack, call HealMesh and drop it.

#include <vector>

#include "core/model/CQNLBase.h"

class CObjTriMesh;

class CCastMeshHealing : public CQNLBase {
public:
    // The largest hole (mm² of area) a filling pass closes.
    static constexpr float kMaxHoleArea = 10.0f;

    CCastMeshHealing() = default;
    ~CCastMeshHealing() override = default;

    // removeSpikes exactly 1: needles and caps, then fold-overs are removed first. fullRepair
    // not 0: self-intersections, multi-edges and parts smaller than minPartSize (vertices for
    // the self-intersection repair, triangles for the part removal; negative: the largest
    // part's size) are removed, holes filled, self-intersections removed again and holes
    // filled again; fullRepair 0: one hole filling and nothing else. Nested steps write nothing
    // to the log; the call logs "Healing: <s> sec." once and leaves the monitor's flag as it
    // found it. A step that fails leaves the mesh as it was and the next one goes on; a step
    // stopped with ESC ends the healing: false, the mesh as that step left it.
    bool HealMesh(CObjTriMesh* mesh, int removeSpikes, int fullRepair, int minPartSize);
    // A mesh that fails the casting checks gets the full repair (no spike removal, parts below
    // minPartSize go); whether it passes them afterwards. A passing mesh is left as it is.
    bool HealUntilClean(CObjTriMesh* mesh, int minPartSize);

private:
    // The geometry the self-intersection search saw when it last found a mesh free of
    // crossings: every point's position, every triangle's corners and the average edge length
    // (the search's cube size). A mesh that still has exactly this geometry would be searched
    // the same way and found clean again, so the search need not run.
    class CCleanGeometry {
    public:
        void Take(CObjTriMesh* mesh);
        void Clear();
        bool Matches(CObjTriMesh* mesh) const;

    private:
        bool m_bTaken = false;
        float m_fEdgeLength = 0.0f;
        std::vector<float> m_Positions;
        std::vector<int> m_Corners;
    };

    // Removes the self-intersections unless the mesh is the one last found clean; records it
    // when the repair leaves it clean. False when ESC stopped the repair.
    bool RemoveSelfIntersections(CObjTriMesh* mesh, int minPartSize);

    CCleanGeometry m_Clean;

    // Holes up to kMaxHoleArea filled; box and normals up to date afterwards (the crease data
    // is left to the next drawing). False when the filling was stopped with ESC.
    bool FillHolePass(CObjTriMesh* mesh);
};
