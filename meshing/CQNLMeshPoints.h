#pragma once
// Meshing of point clouds: the iso-surface of the signed distance to the points' tangent
// planes (CQNLMeshPoints_IsoSurface.cpp), and range images (grid scans): finding the rows and
// columns on which the points of a range image were measured, and meshing neighbouring valid
// pixels row by row (CQNLMeshPoints_PixelArray.cpp).

#include <vector>

#include "core/model/CQNLBase.h"
#include "core/model/CQNLMeshTri.h"
#include "core/model/CQNLPt.h"
#include "objects/CObjPtCloud.h"

class CMCGrid;
class CQNLObject;
struct CMCGridCell;
class CObjTriMesh;
class CQNLPixelArray;

class CQNLMeshPoints : public CQNLBase {
public:
    CQNLMeshPoints();
    ~CQNLMeshPoints() override;

    // ---- Iso-surface meshing ------------------------------------------------------------------

    // Meshes the cloud into the empty mesh: tangent planes (neighbours within planeRadius,
    // positions moved by smoothing towards their neighbourhood's centre), normals oriented over
    // the Riemannian graph of riemannRadius and its spanning tree, the zero set of the signed
    // distance to the nearest tangent plane (within projectionRadius) triangulated by marching
    // cubes of cubeSize from seed cubes along the surface. 0; -1 (mesh empty) when no point got
    // a tangent plane or no seed cube was found.
    int CalcIsoSurface(CObjPtCloud* source, CObjTriMesh* mesh, float riemannRadius, float planeRadius,
                       float projectionRadius, float cubeSize, float smoothing);
    // The marching-cube walk over the signed distance of the working cloud; -1 without a seed.
    int BuildTriangles(CObjTriMesh* mesh, float cubeSize, float projectionRadius);
    // Seed cubes from `count` evenly spread sample points; 0 when one was found, else -1.
    int FindSeedCubes(int count, std::vector<int>& list);
    // The record of node (i, j, k) with its signed distance, created when absent; null when no
    // working point lies within the projection radius.
    CMCGridCell* GetNodeValue(int i, int j, int k);
    // Whether a face with these corner values (known: the corner has a value) carries surface.
    bool IsSurfaceFace(const float* values, const bool* known) const;
    bool IsSurfaceCube(int i, int j, int k);
    // Appends the cube's new vertices (shared through the grid's edges) and its triangles.
    void MergeCube(CObjTriMesh* mesh, int i, int j, int k, const std::vector<CQNLPt>& points,
                   const std::vector<CQNLMeshTri>& triangles);
    // "Mesh" (32885) on the selected clouds; defined beside the other meshing commands.
    void MeshCommand(const std::vector<CQNLObject*>& selection);

    // The working cloud: tangent-plane positions with oriented normals (during CalcIsoSurface).
    CObjPtCloud m_Cloud;

    // Sets every point's state to 0, then finds the two raster directions of the cloud (the
    // lattice its points project onto along the viewing direction). On success writes each
    // point's raster position into its state (row << 16 | column, the smallest row and column
    // 0), the raster size into the scan id ((rows) << 16 | columns), the cloud's average point
    // distance into spacing, and returns 0. Returns -1 (states 0, scan id unchanged) for fewer
    // than four points, no two distinct directions, points that do not sit on one lattice
    // (more than a tenth off their nearest node) or a raster of 65536 rows or columns or more.
    // Recomputes the cloud's bounding box and builds its neighbour grid on the way.
    int CalcPixelIndices(CObjPtCloud* cloud, float& spacing);

    // Triangulates the quads of neighbouring valid pixels into destination (empty), row after
    // row: a quad with three present corners gives one triangle, one with four two (the
    // shorter diagonal, ties to previous-left / current-right). A point becomes a mesh vertex
    // the first time a candidate triangle uses it, even when the test rejects that triangle.
    // limit < 0 accepts every triangle; otherwise the test is AcceptPixelTriangle with limit^2.
    // Progress from m_nProgressStart to m_nProgressEnd when m_bShowProgress is 1. Returns 0.
    int MeshPixelArray(CQNLPixelArray* pixels, CObjTriMesh* destination, float limit);
    // One band between two rows (one point pointer or null per column).
    void MeshPixelRows(const std::vector<CQNLPt*>& previous, const std::vector<CQNLPt*>& current,
                       CObjTriMesh* mesh, float limit);
    // 0 accept, -1 reject. m_bSlopeTest 1: a negative limit accepts all, otherwise an edge whose
    // squared slope dz^2 / (dx^2 + dy^2) exceeds limit rejects; 0: an edge whose squared length
    // exceeds limit rejects.
    int AcceptPixelTriangle(const float* P, const float* Q, const float* R, float limit) const;
    // 1 when the diagonal (previous c, current c + 1) is not longer than (previous c + 1,
    // current c).
    int ChooseDiagonal(const std::vector<CQNLPt*>& previous, const std::vector<CQNLPt*>& current, int c) const;

    int m_nProgressStart = 0;
    int m_nProgressEnd = 100;
    unsigned char m_bShowProgress = 1;
    unsigned char m_bSlopeTest = 1;

private:
    // The mesh vertex of the pixel at column c of a row (appended on first use).
    int VertexOf(CQNLPt* p, std::vector<int>& map, int c, CObjTriMesh* mesh);

    // The values of the eight corners of cube (i, j, k) and which are known; the known count.
    int CornerValues(int i, int j, int k, float* values, bool* known);

    CMCGrid* m_pGrid = nullptr;
    std::vector<int> m_VertexMap;
    float m_fProjectionRadius = 0.0f;
    float m_fCubeSize = 1.0f;

    int m_nVertexCount = 0;
    std::vector<int> m_PrevRowMap;
    std::vector<int> m_CurRowMap;
};
