#pragma once
// Iso-surface of a CT image stack at the stack's iso level, made slice pair by slice pair: only
// two slice images are in memory at a time; each cell between them is triangulated by marching
// cubes, and the vertices of shared cube edges are made once, handed from the previous cell of
// a row, the previous row and the previous slice pair by the edge-vertex caches.
//
// Grid node (c, r, k) lies at origin + (c dx, r dy, k dz); pixel (c, r) of slice k is node
// (c, r, k). With close sides an extra ring of cells whose outer corners are grey 0 closes the
// surface along the image border; with close ends an empty slice before the first and after
// the last slice caps it within one slice spacing.
//
// One object serves one run: Init, one build, destroy. The caller sets the stack's iso level
// (0 or more) before the run.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/model/CQNLBase.h"
#include "core/model/CQNLMeshTri.h"
#include "core/model/CQNLPt.h"
#include "ct/CQNLCTImage.h"
#include "meshing/mc/CMarchingCubes33.h"
#include "meshing/mc/CMeshCTCoherences.h"

class CQNLCTImageStack;
class CObjTriMesh;
class CObjPtCloud;

class CQNLMeshCT : public CQNLBase {
public:
    CQNLMeshCT();
    ~CQNLMeshCT() override;

    void Init(CQNLCTImageStack* stack, CObjTriMesh* mesh, int first, int last, float x0, float y0, float z0, float dx,
              float dy, float dz, int closeSides, int closeEnds);
    void Init(CQNLCTImageStack* stack, CObjPtCloud* cloud, int first, int last, float x0, float y0, float z0, float dx,
              float dy, float dz, int closeSides, int closeEnds);

    // The surface into the mesh (with bounding box, edges and normals) or its vertices into
    // the cloud. 0, or -1 when a slice could not be read, or kQnlStopped on ESC: the run stops,
    // the output keeps what was made so far and no "Ready" is shown.
    int BuildMesh();
    int BuildPointCloud();

    // The surface streamed into a binary STL file: the output mesh of Init holds one chunk of
    // slices at a time, written out once it has more than maxTriangles triangles; the lower
    // vertices of a chunk are snapped onto the top vertices of the previous one. The header is
    // the path blank-padded to 80 bytes, the count at byte 80 the number of 50-byte records.
    // The file is written beside the target and renamed onto it when complete, so a failure
    // (file not creatable, slice not readable) or ESC leaves no partial file: 0, -1 or
    // kQnlStopped.
    int BuildMeshToSTL(int maxTriangles, const std::string& path);
    // The surface meshed in chunks of at most about maxTriangles triangles, each reduced as
    // soon as it is made (tolerance in mm, minimal triangle quality, longest side len) and
    // welded to the chunks before; several chunks are reduced once more at the end. 0 with
    // the result in the output mesh, or -1 (kQnlStopped on ESC) with the output unchanged.
    int BuildReducedMesh(int maxTriangles, float len, float quality, float tolerance);

private:
    void InitCommon(CQNLCTImageStack* stack, int first, int last, float x0, float y0, float z0, float dx, float dy,
                    float dz, int closeSides, int closeEnds);
    // Steps 1 to 5 shared by both builds: walks the slice sequence.
    // Every slice pair in turn; afterPair (when given) runs after each pair, told whether it
    // was the last, and ends the walk with -1 when it returns nonzero. The progress bar shows
    // the share of pairs done (emptied at the end); ESC ends the walk with kQnlStopped.
    int MeshSlices(const std::function<int(bool lastPair)>& afterPair = {});
    // Restarts the edge-vertex caches: the next pair's vertices are all new.
    bool RestartCaches();
    // The sides of the level of an image's pixels: 1 above it, 0 at or below it.
    void FindSides(const CQNLCTImage& image, std::vector<uint8_t>& sides) const;
    void MeshSlicePair(const CQNLCTImage& lower, const CQNLCTImage& upper, const uint8_t* lowerSides,
                       const uint8_t* upperSides, int z);
    // Triangulates cell (c, r) of layer z from its corner values into the output, its vertices
    // shared with the cells before through the caches.
    void MeshCell(int c, int r, int z, const float* values);
    void StoreCell(int column, int row);
    int AddCellVertex(int column, int row, const CQNLPt& vertex);
    int LoadSlice(CQNLCTImage& image, int index);

    CQNLCTImageStack* m_pStack = nullptr;
    int m_nFirst = 0, m_nLast = 0;
    int m_nRows = 0, m_nColumns = 0;
    int m_nCloseSides = 0, m_nCloseEnds = 0;
    CMarchingCubes33 m_MC;
    CObjTriMesh* m_pMesh = nullptr;
    CObjPtCloud* m_pCloud = nullptr;
    std::vector<CQNLPt> m_CellPoints;
    std::vector<int> m_CellMap;
    // Inside/outside bits of the four pixels of each column of the current row of cells.
    std::vector<uint8_t> m_ColumnMasks;
    // The sides of the level of the two slices' pixels.
    std::vector<uint8_t> m_Sides[2];
    std::vector<CQNLMeshTri> m_CellTriangles;
    CMeshCTCoherences m_Caches;
};
