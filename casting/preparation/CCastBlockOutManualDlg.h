#pragma once
// The Block Out Manual tool (33618, template 502): SHIFT and the left button brush over
// "BlockedModel"; the connected region under the brush (a cylinder along the line of sight) is
// cut out, every hole of the model is filled again and each patch lifted over the removed
// surface, so that small undercuts and irregularities fill with block-out material (state -1).
// OK meshes the new vertices into the model of before and keeps the result as "BlockedModel"
// (undo step "Block Out Manual"); Cancel brings the model of before back. The brush disc, the
// radius by the wheel and the picking are the mesh-modelling brush's.

#include <vector>

#include "tools/modelling/CQNLMeshModellingDlg.h"

class CQNLMeshTri;

// Labels 1 every triangle reached from the seeds over edge neighbours whose flag is 1 (a seed
// is labelled whatever its flag). The mesh needs its edge list; labels has one entry per
// triangle, -1 where not reached yet. The caller argument is not used.
void FloodFillMarkedTriangles(void* caller, CObjTriMesh* mesh, std::vector<CQNLMeshTri*>& seeds, int* labels);

class CCastBlockOutManualDlg : public CQNLMeshModellingDlg {
public:
    enum { IDD = 502 };

    CCastBlockOutManualDlg();

    bool OnInitDialog() override;
    // The strokes' new vertices meshed into the model of before (the stroked model when that
    // fails); the result becomes "BlockedModel". A model without triangles is refused.
    void OnOK() override;
    void OnMouseMove(int x, int y, unsigned flags) override;
    void OnLButtonDown(int x, int y, unsigned flags) override;
    // [2a, 50a] with a the blocked model's average edge length.
    void RadiusLimits(float& lo, float& hi) const override;

    // ---- The stroke ---------------------------------------------------------------------------
    void ApplyStroke();
    // region := the connected part of the working copy inside the brush cylinder that holds the
    // hovered triangle; the working copy's triangle flags mark it (1).
    void CutBrushRegion(CObjTriMesh* region);
    // Deletes the marked region, fills every hole and lifts each patch over the region.
    void FillAndLiftHoles(CObjTriMesh* region);
    // Lifts the patch along its normals by the region's height above it, smoothly down to its
    // rim; a patch within 0.05 mm of the region stays.
    void LiftPatch(CObjTriMesh* patch, CObjTriMesh* region);

    // ---- OK -------------------------------------------------------------------------------------
    // out := the unedited mesh without its removed vertices inside the edited one, with the
    // edited mesh's new outside vertices meshed in. 0, or -1 when there is nothing new, nothing
    // removed outside, or the meshing fails.
    int RebuildFromNewVertices(CObjTriMesh* unedited, CObjTriMesh* edited, CObjTriMesh* out);

    CObjTriMesh* m_pBlockedModel = nullptr;
    CObjTriMesh m_Unedited;
    float m_fEdge = 0.0f;

private:
    // The working copy takes the mesh's points and triangles (its own name and id stay) with its
    // box, normals, search grid and edges.
    void SetWorkingMesh(const CObjTriMesh& mesh);
};
