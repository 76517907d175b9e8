#pragma once
// Replaces the border region of a mesh by point-cloud patches (further scans of that region)
// and meshes the result into one new mesh: the patches are registered onto the mesh, a band
// along the mesh's border near the patches is cut away, the patches are cut to the part that
// covers the gap, band and patches are merged into one cloud whose transition is pulled onto
// the mesh surface, and the gap between the kept mesh and that cloud is meshed by the front.
//
// Conventions:
// - R (the overlap radius) is the distance within which points count as near each other in
//   every stage; all neighbour searches go through cloud grids of 3 x their average point
//   distance.
// - Point states carry stage results: band points 1000 x (distance to the inner transition
//   curve) / R (1000 beyond R); kept patch points near the outer transition curve their state
//   times (distance to it) / R; the mesh sample 8 while the transition is blended.
// - The input mesh keeps its geometry (its triangle flags serve as marks); the patch clouds are
//   copied first and stay as they are.
// - Progress per mille at fixed steps up to 500, the final meshing from 500 to 1000; ESC at a
//   step throws CCancelException.

#include <vector>

#include "core/model/CQNLBase.h"

class CObjPtCloud;
class CObjTriMesh;
class CQNLObject;

class CQNLStitchPatches2 : public CQNLBase {
public:
    CQNLStitchPatches2() = default;
    ~CQNLStitchPatches2() override = default;

    // result := the mesh with its border region replaced by the patches. 0, or -1 (no patch, a
    // failed sampling, registration, patch cut, merge or meshing).
    int StitchPatches(CObjTriMesh* mesh, const std::vector<CObjPtCloud*>& patches, float overlapRadius,
                      float meshingFactor, CObjTriMesh* result);
    // Command 33552 "Stich Patches": the mesh of stage 1, the patch clouds of stage 2.
    void StitchPatchesCommand(CQNLObject* mesh, const std::vector<CQNLObject*>& clouds);

    // The border vertices of the mesh near a copy (the first copy within R takes a vertex) into
    // near, the others into far when given.
    void SplitBorderByPatches(CObjTriMesh* mesh, const std::vector<CObjPtCloud*>& copies, CObjPtCloud* near,
                              CObjPtCloud* far);
    // The band of triangles with a vertex within R of the inner curve: its sample (states by
    // the distance to the curve) into band, the other triangles into kept, the band itself
    // into bandMesh. 0, or -1 when the band's sampling failed.
    int SegmentMesh(CObjTriMesh* mesh, CObjPtCloud* inner, CObjPtCloud* band, CObjTriMesh* kept,
                    CObjTriMesh* bandMesh);
    // Cuts the patch to the part reached from the inner curve without crossing the outer one.
    // 0, or -1 when its parallel seed search failed.
    int SegmentPatch(int index, CObjPtCloud* patch, CObjPtCloud* inner, CObjPtCloud* outer, CObjPtCloud* sample);
    // The band and the copies merged into one cloud. 0, or -1.
    int MergePatchClouds(CObjPtCloud* band, const std::vector<CObjPtCloud*>& copies, CObjPtCloud* merged);
    // Pulls the merged points near the outer curve onto the mesh sample's surface, the more the
    // nearer they lie to the curve. Returns 0.
    int BlendTransition(CObjPtCloud* merged, CObjPtCloud* sample, CObjPtCloud* outer);

    float m_fOverlapRadius = 0.0f;
    float m_fPatchSpacing = 0.0f;
    float m_fMeshingFactor = 0.0f;
};
