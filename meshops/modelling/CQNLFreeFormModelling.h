#pragma once
// What the 2-D and the 3-D free-form modelling engines share: the working copy that takes the
// source mesh's place in the document while the tool is open, the boundary meshes, the region
// (selected vertices in discovery order, the visited triangles, the displaced positions), the
// history of the ten newest states inside the tool, commit, finish and cancel.
//
// Marks kept in the working mesh while the tool is open: a triangle's flag word is 1 while the
// current region search has not visited it, 0 once it has; a point's state word is 1 outside the
// current region and 0 inside.
//
// The engine owns its snapshots and, with several boundary meshes, the merged one; it never
// deletes the working or the source mesh (the document owns the one, the undo step or the
// document again the other).

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/model/CQNLBase.h"
#include "core/model/CQNLMeshTri.h"
#include "core/model/CQNLPt.h"

class CObjTriMesh;

class CQNLFreeFormModelling : public CQNLBase {
public:
    // States kept: the newest ten, in eleven slots (the last holds the shown state after an
    // undo from the newest one).
    static constexpr int kHistoryDepth = 10;
    // Per-vertex limits stop this far in front of a boundary mesh.
    static constexpr float kBoundaryMargin = 0.005f;

    CQNLFreeFormModelling() = default;
    ~CQNLFreeFormModelling() override;

    // The working copy of the source (flat shaded, group "Modeled", the source's name and
    // colour) enters the document in the source's place; the source is unlinked and kept here.
    // Several boundary meshes are merged into one; the boundary mesh gets its search grid.
    CObjTriMesh* PrepareModelling(CObjTriMesh* source, const std::vector<CObjTriMesh*>& boundaries,
                                  float maximumMaterial);

    // Copies the displaced positions of the selected vertices into the working mesh (only once
    // the boundaries of the current selection are known), with new box and normals.
    void ApplyDisplacement();
    // Saves the state before the pending move, applies it and forgets the boundaries.
    void Commit();
    void PushHistory();
    void SaveCurrentState();
    // One state back / forward; false (nothing further) at the oldest / newest state.
    bool Undo();
    bool Redo();
    // OK: the pending move applied, the source's display mode back, and one undo step of that
    // name that holds the source and removes the working mesh.
    void Finish(const std::string& undoName);
    // Cancel: the working mesh goes, the source comes back with its own id; the document's
    // undo step is left as it was.
    void Cancel();

    // The source's colour as r, g, b in 0..1 and alpha 1.
    void GetObjectColour(float* rgba) const;
    // The weight colour: green for a fully moved point, the object colour lightened at the border.
    void WeightColour(float weight, float* rgba) const;

    // The distance the origin may travel along the unit direction before the boundary mesh (the
    // maximum material without boundary meshes or when the ray misses; hit tells which).
    float RayLimit(const float* origin, const float* direction, bool* hit = nullptr) const;

    // ---- State ------------------------------------------------------------------------------
    int m_nPrepared = 0;
    CObjTriMesh* m_pSourceMesh = nullptr;
    // Snapshots of the working mesh's positions (x, y, z per point); empty slots are empty.
    std::array<std::vector<float>, kHistoryDepth + 1> m_History;
    int m_nHistoryMark = 0;
    int m_nHistoryTop = 0;
    int m_nBoundaryCount = 0;
    CObjTriMesh* m_pBoundaryMesh = nullptr;
    float m_fMaximumMaterial = 0.0f;
    std::vector<CQNLPt*> m_SelectedVertices;
    std::vector<CQNLMeshTri*> m_VisitedTriangles;
    std::vector<CQNLPt> m_DisplacedPoints;
    CObjTriMesh* m_pWorkingMesh = nullptr;
    int m_nSourceDisplayMode = 0;
    float m_Colour[4] = {0, 0, 0, 1};

protected:
    // Forgets the previous region: its triangles unvisited, its vertices outside.
    void ResetRegion();
    // The connected part of the surface around the start triangle whose corners pass the test:
    // a triangle with a corner inside is expanded across its edges; a corner newly inside is
    // selected and reported to taken (its point index).
    void FloodRegion(int startTriangle, const std::function<bool(const CQNLPt&, int)>& inside);
    // The per-vertex limits along the unit direction, from progress first to first + 500.
    void VertexLimits(const float* direction, int progressFirst, std::vector<float>& limits) const;
    // "Calculation of 3D Boundaries" with the wait cursor while the body computes the limits,
    // then prepared, the bar emptied and "Ready".
    void CalcLimits(const std::function<void()>& body);
    // Index of the point in the working mesh.
    int PointIndex(const CQNLPt* point) const;

private:
    void Snapshot(std::vector<float>& slot) const;
    void Restore(const std::vector<float>& slot);
    std::unique_ptr<CObjTriMesh> m_pMergedBoundary;
};

// The record of a point moved by s along the unit direction: new position, zero normal, colour
// 0xC0C0C0 and state 0.
inline CQNLPt QnlMovedPoint(const CQNLPt& p, float s, const float* direction)
{
    CQNLPt moved;
    moved.x = p.x + s * direction[0];
    moved.y = p.y + s * direction[1];
    moved.z = p.z + s * direction[2];
    moved.state = 0;
    return moved;
}

// The smooth step 3s^2 - 2s^3 of the modelling falloffs (0 at 0, 1 at 1).
inline float QnlSmoothStep(float s)
{
    return s * s * (3.0f - 2.0f * s);
}
