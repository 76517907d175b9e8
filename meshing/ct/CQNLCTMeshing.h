#pragma once
// Block-parallel iso-surface meshing of a whole CT voxel model file (".rek"). The slices are
// cut into up to 48 blocks; the file is read once from front to back, each block taking its
// slices plus an overlap of neighbouring slices (copied in memory from the block before), the
// blocks are meshed (with optional subvoxel refinement, CCTMeshBlock) and optionally reduced in
// parallel; at the end the block meshes are welded at their seams into the common result.
//
// Voxel (c, r, k) lies at (xMin + c s, yMin + r s, zMin + k d), s and d from the header. The
// result does not depend on the number of threads (only its vertex and triangle order does).

#include <cstdint>
#include <filesystem>
#include <utility>
#include <cmath>
#include <vector>

#include "core/model/CQNLBase.h"
#include "core/model/CQNLMeshTri.h"
#include "core/model/CQNLPt.h"
#include "ct/CQNLCTVolume.h"
#include "platform/CFile.h"

class CMarchingCubes33;
class CObjTriMesh;

class CQNLCTMeshing : public CQNLBase {
public:
    // Thrown after the parallel region when a block was cancelled.
    class CCancelCalculationException {};
    using Range = std::pair<int, int>;  // [start, end) in model slices

    // Megabytes of voxels all blocks in memory at once may take.
    static constexpr double kMemoryMaximumMB = 4000.0;

    // One block of consecutive slices: its voxels, the voxels near the surface with their
    // (refined) values and the mesh vertices on their x, y and z edges, and its triangulation.
    // At depth 0 (no refinement) the records stay empty: the cells are meshed from the voxels.
    class CCTMeshBlock {
    public:
        struct CActiveVoxel {
            uint16_t column = 0, row = 0, slice = 0;
            float value = 0;           // fraction of full scale, refined
            uint32_t count = 0;        // refinements averaged into the value
            int32_t edge[3] = {-1, -1, -1};  // vertex on the x, y, z edge starting here
        };

        CCTMeshBlock() = default;
        virtual ~CCTMeshBlock() = default;

        // Fills the block mesh with points and triangles (no box, edges or normals).
        void MeshBlock(int depth, float calibration, int dark, int bright, CObjTriMesh& mesh);
        // Depth 0 on one-byte voxels straight from the block's file bytes (width x height x
        // slices), without filling the volume: the mesh MeshBlock makes from them.
        void MeshFileBytes(int width, int height, int slices, CObjTriMesh& mesh);
        // Midpoint of the mean of the 'dark' darkest and the 'bright' brightest samples, raw
        // grey units; -1 for no samples. Sorts the samples unless both counts are 1.
        static float LocalThreshold(std::vector<float>& samples, int dark, int bright);
        // The vertex of cube edge 'edge' of cell (c, r, k): the one already stored by the edge's
        // owning voxel, else newIndex, then stored.
        int GetEdgeVertex(int c, int r, int k, int edge, int newIndex);
        // Appends the cell's points that no neighbour made before and its triangles, mapped.
        void StoreCell(CObjTriMesh& mesh, int c, int r, int k, const std::vector<CQNLPt>& points,
                       const std::vector<CQNLMeshTri>& triangles);

        CQNLCTVolume m_Volume;
        float m_fXOrigin = 0, m_fYOrigin = 0, m_fZOrigin = 0;
        float m_fPixelSize = 1, m_fSliceDistance = 1;
        int m_nReadingStart = 0;
        int m_nMeshingStart = 0, m_nMeshingEnd = 0;  // block slices
        float m_fThreshold = 0.5f;
        std::vector<CActiveVoxel> m_Records;
        std::vector<int> m_IndexMap;
        std::vector<unsigned char> m_FileBytes;  // the block's slices as the file holds them
        unsigned char m_bVerbose = 1;

    private:
        int AddRecord(int c, int r, int k, float fullScale);
        size_t VoxelIndex(int c, int r, int k) const
        {
            return size_t(c) + size_t(r) * size_t(m_Volume.GetWidth()) +
                   size_t(k) * size_t(m_Volume.GetWidth()) * size_t(m_Volume.GetHeight());
        }
        // The cells' grid for the triangulation: voxel spacing and the block's origin.
        void SetCellGrid(CMarchingCubes33& mc) const;
        // Depth 0: the cells of the meshing range triangulated from the grey values as they are
        // (W x H x S voxels, full scale F), their vertices shared through two layers of edge
        // slots instead of records; each vertex is made once, by the first cell on its edge.
        template <class Voxel>
        void MeshRawCells(const Voxel* voxels, int W, int H, int S, float F, CObjTriMesh& mesh);
    std::vector<int> m_CellMap;
    // One cell's triangulation at depth 1 or more, a block's at depth 0.
    std::vector<CQNLPt> m_CellPoints;
    std::vector<CQNLMeshTri> m_CellTriangles;
    std::vector<int32_t> m_EdgeLayers[2];
    std::vector<uint8_t> m_LevelSides, m_Masks;  // of two slices, of a row of cells
    std::vector<uint32_t> m_WrittenEdges[2];
    };

    CQNLCTMeshing() = default;
    ~CQNLCTMeshing() override = default;

    // Meshes the model at the threshold (fraction of full scale) into the output mesh (points,
    // triangles, box, consistent orientation, normals). 0, or -1 with a log line; throws
    // CCancelCalculationException for a cancelled run and the int 1 when a block failed with
    // an exception. The progress bar shows the share of blocks begun, wave by wave, and is
    // emptied at the end; ESC does not stop the run.
    int MeshVoxelModel(const std::filesystem::path& path, float threshold, float xMin, float yMin, float zMin,
                       CObjTriMesh& output);
    // The header of the open file with its checks; the file is left at the first voxel.
    int ReadHeader(CFile& file, int& width, int& height, int& bytesPerVoxel, int& slices, float& pixelSize,
                   float& sliceDistance);
    // Reading and meshing ranges of the blocks; returns their number.
    int PlanBlocks(int processors, int slices, int maxSlicesInMemory, std::vector<Range>& reading,
                   std::vector<Range>& meshing);
    // Appends the block meshes to the output in block order, each block's vertices within
    // 0.0015 d of its first slice plane welded to the nearest vertex of the block below there
    // (blocks without triangles are left out). The seams are welded and the blocks copied in
    // parallel; the result does not depend on the thread count.
    void JoinBlockMeshes(const std::vector<CObjTriMesh>& blocks, const std::vector<Range>& meshing, float zMin,
                         float sliceDistance, CObjTriMesh& output);
    // For each vertex of 'above' with z below z + g (g = 0.0015 d) the index of the nearest
    // vertex of 'below' within g of the plane z and of it, else -1.
    static void WeldSeam(const CObjTriMesh& below, const CObjTriMesh& above, float z, float sliceDistance,
                         std::vector<int>& partner);
    // What CQNLMeshFunc::AlignNormals makes of the mesh (edges, orientation, flags, normals,
    // box); a mesh whose triangles already agree on every edge is only checked, in parallel.
    static void AlignOrientation(CObjTriMesh& mesh);

    int m_nSubvoxelDepth = 0;
    float m_fCalibration = 1.0f;
    int m_nDarkCount = 1;
    int m_nBrightCount = 1;
    float m_fLength = 0;
    float m_fQuality = 0;
    float m_fTolerance = -1;
};
