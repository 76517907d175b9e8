#pragma once
// The Velt module's pipelines: importing one grid scan (read, border weights, normals,
// pre-registration by the scan's pose, cut to the scan cylinder), turning a set of imported
// scans into one clean cloud (simultaneous matching, weighted merge, artefact filter, sampling,
// constrained smoothing) and meshing that cloud (Marching Cubes on the voxel grid, or the
// advancing-front meshing with the module's border band). Parameters not passed come from the
// module options. Commands 33146 "Matching" and 33147 "Meshing" live in
// commands/scanmodules/CVeltMeshing_Commands.cpp.

#include <string>
#include <vector>

#include "core/model/CQNLBase.h"

class CObjPtCloud;
class CObjTriMesh;
class CQNLObject;

class CVeltMain : public CQNLBase {
public:
    CVeltMain() = default;
    ~CVeltMain() override = default;

    // 0 when the result holds the segmented scan; -1 when a step fails or nothing is left. The
    // binary flag reads ".3d" (pose from the header), otherwise ".3dv" with the pose from the
    // scan's ".5d.RxT" file in the data folder.
    int ImportScan(std::string path, std::string name, CObjPtCloud* result, int binary);
    // Matches the scans (moving them in place), merges, filters, samples and smooths them into
    // the result; 0, or -1 at the first failing step (the scans may then be moved already).
    int ExecuteMatching(const std::vector<CObjPtCloud*>& scans, CObjPtCloud* result, int fast, float mergeRadius,
                        int smoothing, int& quality);
    // Marching Cubes meshing by resolution (0 high, 1 medium, 2 low; others high).
    int ExecuteMeshing(CObjPtCloud* cloud, CObjTriMesh* result, int resolution);
    // Advancing-front meshing (4 x avg, 120 degrees), the border band, the largest part.
    int InterpolateMesh(CObjPtCloud* cloud, CObjTriMesh* result);
    void LogGlobalValues();

    // Commands 33146 and 33147.
    void Matching(const std::vector<CQNLObject*>& selection);
    void Meshing(const std::vector<CQNLObject*>& selection);
};
