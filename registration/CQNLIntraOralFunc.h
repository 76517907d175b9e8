#pragma once
// The intraoral scan commands on the selection: "Calculate Feature Points" (convex and concave
// feature points of each mesh as two clouds) and "Store Feature Points" (for each mesh, the
// indices of its vertices at the feature points, written to "FeaturePts.bin" in the user's
// data folder for use outside the program).
//
// "FeaturePts.bin": little-endian int32 values, no header; per mesh in selection order -1, the
// mesh's vertex count, then one vertex index per feature point that has a vertex within the
// limit, in feature order. A reader ends a mesh's list at the next -1 or at the end of file.

#include <filesystem>
#include <string>
#include <vector>

#include "core/model/CQNLBase.h"

class CObjPtCloud;
class CObjTriMesh;
class CQNLObject;

class CQNLIntraOralFunc : public CQNLBase {
public:
    CQNLIntraOralFunc() = default;
    ~CQNLIntraOralFunc() override = default;

    // For each feature point, the vertex of the mesh nearest to it among those whose squared
    // distance is at most limit^2 (the lower index on equal distances), or -1 when none is that
    // near. A vertex grid with the limit as cell size answers exactly what a scan over every
    // vertex would.
    static std::vector<int> FindFeatureVertices(const CObjPtCloud& features, const CObjTriMesh& mesh, float limit);
    // The file's bytes for the meshes (limit = the first mesh's average edge length); found
    // vertices are marked in the active view and each mesh logs "Mesh %d: %d/%d points\n".
    std::string FeaturePointRecords(const CObjPtCloud& features, const std::vector<CObjTriMesh*>& meshes);
    // Where "FeaturePts.bin" is written: the user's data folder (the program folder may be
    // read-only).
    static std::filesystem::path FeaturePointFile();

    // The commands (commands/registration/CQNLIntraOralFunc_Commands.cpp).
    // clouds: exactly one point cloud, meshes: one or more triangle meshes; otherwise the user
    // is told and no file is touched. The file is replaced in one step; a failed write is
    // reported and leaves an older file as it was.
    void StoreFeaturePoints(const std::vector<CQNLObject*>& clouds, const std::vector<CQNLObject*>& meshes);
    // Asks "Keep old data", then adds "Concave Features" (blue) and "Convex Features" (red)
    // clouds per mesh under one undo step; with the box cleared the meshes leave the document.
    void CalcFeaturePoints(const std::vector<CQNLObject*>& selection);
};
