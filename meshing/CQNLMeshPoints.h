#pragma once
// Meshing of point clouds: the iso-surface of the signed distance to the points' tangent
// planes (CQNLMeshPoints_IsoSurface.cpp), and range images (grid scans): finding the rows and
// columns on which the points of a range image were measured, and meshing neighbouring valid
// pixels row by row (CQNLMeshPoints_PixelArray.cpp).

#include <vector>

#include "core/model/CQNLFailureCause.h"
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
    // Why the last CalcIsoSurface failed, for its command to name.
    CQNLFailureCause m_Failure;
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

    // Sets every point's state to 0, then finds the raster of the cloud: each point's raster
    // position goes into its state (row << 16 | column, the smallest row and column 0), the
    // raster size into the scan id (rows << 16 | columns), the cloud's average point distance
    // into spacing; returns 0. The raster comes from the scan-line axes (FindGridAxes) when they
    // place the points on a lattice, else from a search of the lattice the points project onto
    // along the viewing direction (flat scans, clouds out of scan order). Returns -1 (states 0,
    // scan id and spacing unchanged) for fewer than 13 points, points that sit on no lattice
    // or a raster of 65536 rows or columns or more.
    int CalcPixelIndices(CObjPtCloud* cloud, float& spacing);
    // The two axes of a cloud measured line by line, in storage order: the first across the
    // scan lines (the normal of the planes three successive points of a bent line span), the
    // second along them, each divided by the point step so that a dot product with a
    // difference vector counts pixels. Reproducible (random samples seeded with the point
    // count). 0, or -1 for fewer than 13 points or when no sample triple is bent and short.
    int FindGridAxes(CObjPtCloud* cloud, float* first, float* second);

    // Smooths the depth of a range image and thins its raster: every point of source gets the
    // mean z of the present pixels of the (2 mask + 1)^2 square around it; the points on
    // columns and rows that are multiples of skip go to destination (empty) with their
    // position divided by skip; its raster size is ceil(size / skip), its average point
    // distance skip times the source's. With indicesGiven 0 the source's raster is found
    // first (CalcPixelIndices, which rewrites its states). 0, or -1 when no pixel array can be
    // built, the stored positions leave the raster, mask < 0 or skip < 1.
    int PreprocessPixelArray(CObjPtCloud* source, CObjPtCloud* destination, int mask, int skip, int indicesGiven);
    // MeshPixelArray over the cloud's pixel array, the triangles turned round when flip is 1,
    // then edges, normals and box of the mesh. 0, or -1 when no pixel array can be built or
    // the stored positions leave the raster.
    int MeshPixelArrayRegion(CObjPtCloud* cloud, CObjTriMesh* mesh, int indicesGiven, float limit, int flip);
    // Whether every point's stored raster position lies inside the cloud's raster size.
    static bool PixelIndicesInRaster(const CObjPtCloud& cloud);
    // "Preprocess" (33106) and "Mesh Pixelarray" (33105) on the selected clouds.
    void PreprocessPixelArrayCommand(const std::vector<CQNLObject*>& selection);
    void MeshPixelArrayCommand(const std::vector<CQNLObject*>& selection);

    // Triangulates the quads of neighbouring valid pixels into destination (empty), row after
    // row: a quad with three present corners gives one triangle, one with four two (the
    // shorter diagonal, ties to previous-left / current-right). A point becomes a mesh vertex
    // the first time a candidate triangle uses it, even when the test rejects that triangle.
    // limit < 0 accepts every triangle; otherwise the test is AcceptPixelTriangle with limit^2.
    // Progress from m_nProgressStart to m_nProgressEnd when m_bShowProgress is 1. Returns 0.
    int MeshPixelArray(CQNLPixelArray* pixels, CObjTriMesh* destination, float limit);
    // The mesh that MeshPixelArray makes of the pixel array BuildFromCloud(cloud, true) would
    // build (the last point of a cell kept), made from the occupied cells alone: a sparse
    // raster (a hull over rims) costs its points, not its size. -1 (nothing added) when the
    // pixel array would refuse the raster's size.
    int MeshPixelCloud(CObjPtCloud* cloud, CObjTriMesh* destination, float limit);
    // One band between two rows (one point pointer or null per column).
    void MeshPixelRows(const std::vector<CQNLPt*>& previous, const std::vector<CQNLPt*>& current,
                       CObjTriMesh* mesh, float limit);
    // The quad of columns c, c + 1 of the band: corners A0, A1 of the previous row, B0, B1 of
    // the current one (null when absent); vertexOf(row, offset) gives (and on first use makes)
    // the mesh vertex of a corner (row 0 previous, 1 current; column c + offset).
    template <class VertexOfCorner>
    void MeshPixelQuad(CQNLPt* A0, CQNLPt* A1, CQNLPt* B0, CQNLPt* B1, CObjTriMesh* mesh, float limit,
                       VertexOfCorner&& vertexOf);
    // 0 accept, -1 reject. m_bSlopeTest 1: a negative limit accepts all, otherwise an edge whose
    // squared slope dz^2 / (dx^2 + dy^2) exceeds limit rejects; 0: an edge whose squared length
    // exceeds limit rejects.
    int AcceptPixelTriangle(const float* P, const float* Q, const float* R, float limit) const;
    // 1 when the diagonal A0 B1 (previous row, column c; current row, column c + 1) is not
    // longer than A1 B0.
    int ChooseDiagonal(const CQNLPt* A0, const CQNLPt* A1, const CQNLPt* B0, const CQNLPt* B1) const;

    int m_nProgressStart = 0;
    int m_nProgressEnd = 100;
    unsigned char m_bShowProgress = 1;
    unsigned char m_bSlopeTest = 1;

private:
    // The lattice search of CalcPixelIndices (states already 0).
    int CalcLatticeIndices(CObjPtCloud* cloud, float& spacing);
    // Raster positions along the axes of FindGridAxes; false (states untouched) when more
    // than a tenth of the points lie off a node or the raster does not fit 16 bits.
    bool IndicesFromAxes(CObjPtCloud* cloud, const float* first, const float* second);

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
