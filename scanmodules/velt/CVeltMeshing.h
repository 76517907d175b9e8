#pragma once
// Meshing of a scan cloud with outward unit normals by a surface-following Marching Cubes on
// the sparse voxel grid: every grid node holds the signed distance to the tangent plane of its
// nearest scan point; from a few seed cubes only cubes reached through a face with a
// trustworthy sign change are visited, and each visited cube whose eight nodes are known is
// triangulated, sharing the vertices of common edges through the grid. The raw mesh is then
// cleaned (border band, largest part, single-vertex connections), and the grid's edge-vertex
// table is rewritten to name the final mesh's vertices, so that a caller who takes the grid can
// stitch patches built on the same grid to the mesh.
//
// Sources: CVeltMeshing.cpp (surface extraction), CVeltMeshing_CleanUp.cpp (clean-up); the
// command "Mesh Cloud" lives in commands/scanmodules/CVeltMeshing_Commands.cpp.

#include <vector>

#include "core/model/CQNLFailureCause.h"
#include "core/model/CQNLBase.h"
#include "core/model/CQNLMeshTri.h"
#include "core/model/CQNLPt.h"

class CMCGrid;
class CObjPtCloud;
class CObjTriMesh;
class CQNLObject;

class CVeltMeshing : public CQNLBase {
public:
    // Why the last Triangulate failed, for its command to name.
    CQNLFailureCause m_Failure;
    CVeltMeshing() = default;
    ~CVeltMeshing() override;

    // Meshes the cloud into the result; 0, or -1 when no seed cube was found or the clean-up
    // failed. With a grid-out pointer the caller receives (and owns) the voxel grid, whose
    // edge-vertex table then refers to the result; otherwise the grid is destroyed.
    int Triangulate(CObjPtCloud* cloud, CObjTriMesh* result, float projectionRadius, float cubeSize,
                    float enlargeHoles, CMCGrid** gridOut, bool cleanOuterBorder);

    // Command 33168 "Mesh Cloud": every selected cloud meshed into a new mesh in "Meshed".
    void MeshCloud(const std::vector<CQNLObject*>& selection);

    // Surface extraction steps.
    int BuildSurface(CObjTriMesh* mesh, float cubeSize, float projectionRadius);
    int FindSeedCubes(int count, std::vector<int>& stack);
    // The node's record index (its value from the nearest scan point's tangent plane when it is
    // new), or -1 when no scan point lies within the projection radius or the node is outside.
    int GetOrCreateNode(int i, int j, int k);
    bool CubeHasCrossing(int i, int j, int k);
    bool FaceHasCrossing(const float* values, const bool* known) const;
    void AddCubeToMesh(CObjTriMesh* mesh, int i, int j, int k, const std::vector<CQNLPt>& points,
                       const std::vector<CQNLMeshTri>& triangles);

    // Clean-up steps.
    int CleanUpMesh(CObjTriMesh* raw, float enlargeHoles, bool cleanOuterBorder, CObjTriMesh* result);
    // Removes the triangles within the distance of the hole borders (the outer border only with
    // the flag), a ring and 19 growth passes; 0 with the result filled, -1 when the distance is
    // negative or nothing was removed. Removed triangles of the mesh get the flag -1.
    int CleanBorders(CObjTriMesh* mesh, float distance, bool includeOuterBorder, CObjTriMesh* result);
    void KeepLargestPart(CObjTriMesh* mesh, CObjTriMesh* result);
    // Marks (-1) the triangles of every fan around the vertex but its largest; their count.
    int ClearVertexFans(CObjTriMesh* mesh, int vertex);
    void RemapGridVertices(CObjTriMesh* raw, CObjTriMesh* final);

    // The parameter factors of "Mesh Cloud" and of the module's pipeline by resolution
    // (0 high, 1 medium, 2 low; any other value high): projection radius and cube size in units
    // of the average point distance.
    static void ResolutionFactors(int resolution, float& projectionFactor, float& cubeFactor);

    // The voxel grid of the current run (not owned after Triangulate returns).
    CMCGrid* m_pGrid = nullptr;
    std::vector<int> m_VertexMap;
    float m_fProjectionRadius = 0.0f;
    CObjPtCloud* m_pCloud = nullptr;
    std::vector<CQNLMeshTri*> m_FanTriangles;

private:
    // Value of node (i, j, k) from the cloud, false when it has none.
    bool NodeValue(int i, int j, int k, float& value);
    // The eight corner values of cube (i, j, k), creating nodes where possible; the known count.
    int CornerValues(int i, int j, int k, float* values, bool* known);

    float m_fCubeSize = 1.0f;
};
