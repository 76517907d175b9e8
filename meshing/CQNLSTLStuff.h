#pragma once
// Services for triangulated clouds (CObjTriangCloud) and indexed point clouds (CObjPointCloud):
// meshing a cloud with one measured normal per point, read from a ".nrv" text file named after
// the cloud ("Mesh Point-Normals"), and welding a triangle soup into a connected triangulated
// cloud by merging coincident corner points.
//
// The normals file holds one line "nx ny nz" per cloud point in the cloud's point order and is
// valid only with exactly as many lines as the cloud has points.

#include <string>

#include "core/model/CQNLBase.h"

class CObjPointCloud;
class CObjTriangCloud;
class CQNLObject;

class CQNLSTLStuff : public CQNLBase {
public:
    CQNLSTLStuff() = default;
    ~CQNLSTLStuff() override = default;

    // "<dataPath>/<name>.nrv", or "" when the folder is empty or the name is not a plain base
    // name (empty, a path separator or ".." in it): an object name never leads the read out
    // of the data folder.
    static std::string NormalsFilePath(const std::string& dataPath, const std::string& name);
    // Reads the cloud's normals into 'normals' (one point per normal): first the file named
    // after the cloud in the data folder ("DataPath" setting), else the one the user picks in
    // the file dialog. False when the dialog is cancelled, the read fails, or the count differs
    // from the cloud's point count (then the user is told so).
    bool ReadNormalsFile(CObjPointCloud* cloud, CObjPointCloud* normals);
    // Meshes the cloud with its normals into a new triangulated cloud (group "Meshed"), after
    // the normals file and the parameter dialog. Defined beside the other meshing commands.
    void MeshPointsUsingNormalsCommand(CQNLObject* object);

    // Fills the (empty) destination with the source's triangles whose corner points within
    // 0.1 L of each other are merged into one point at their mean position (L the source's
    // minimum side length). The source keeps its own points and triangles: the destination gets
    // copies. 0, or -1 ("Invalid MinsideLen!" shown, destination unchanged) when L < 0.
    int MergeDuplicatePoints(CObjTriangCloud* source, CObjTriangCloud* destination);
};
