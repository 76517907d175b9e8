#pragma once
// Block-parallel iso-surface meshing of a whole CT voxel model file (".rek"). The slices are
// cut into up to 48 blocks; the file is read once from front to back, each block taking its
// slices plus an overlap of neighbouring slices (copied in memory from the block before), the
// blocks are meshed (with optional subvoxel refinement, CCTMeshBlock) and optionally reduced in
// parallel, and each block mesh is welded into the common result as soon as it is ready.
//
// Voxel (c, r, k) lies at (xMin + c s, yMin + r s, zMin + k d), s and d from the header. The
// result does not depend on the number of threads (only its vertex and triangle order does).

#include <cstdint>
#include <filesystem>
#include <utility>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "core/model/CQNLBase.h"
#include "ct/CQNLCTVolume.h"
#include "platform/CFile.h"

class CObjTriMesh;
struct CQNLPt;
struct CQNLMeshTri;

class CQNLCTMeshing : public CQNLBase {
public:
    // Thrown after the parallel region when a block was cancelled.
    class CCancelCalculationException {};
    using Range = std::pair<int, int>;  // [start, end) in model slices

    // Megabytes of voxels all blocks in memory at once may take.
    static constexpr double kMemoryMaximumMB = 4000.0;

    // One block of consecutive slices: its voxels, the voxels near the surface with their
    // (refined) values and the mesh vertices on their x, y and z edges, and its triangulation.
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
        unsigned char m_bVerbose = 1;

    private:
        int AddRecord(int c, int r, int k, float fullScale);
        size_t VoxelIndex(int c, int r, int k) const
        {
            return size_t(c) + size_t(r) * size_t(m_Volume.GetWidth()) +
                   size_t(k) * size_t(m_Volume.GetWidth()) * size_t(m_Volume.GetHeight());
        }
        std::vector<int> m_CellMap;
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
    // Appends the block mesh, welding its vertices near the two seam planes (within 0.0015 d)
    // to the output's vertices there.
    // The seam candidates are looked up in an index of the output's vertices by slice plane,
    // kept from merge to merge (rebuilt when another mesh, point count or distance comes).
    void MergeBlockMesh(CObjTriMesh& output, const CObjTriMesh& block, float zLow, float zHigh, float sliceDistance);

    int m_nSubvoxelDepth = 0;
    float m_fCalibration = 1.0f;
    int m_nDarkCount = 1;
    int m_nBrightCount = 1;
    float m_fLength = 0;
    float m_fQuality = 0;
    float m_fTolerance = -1;

private:
    // Vertex indices of the merged output by nearest slice plane (base + k x step).
    struct PlaneIndex {
        const CObjTriMesh* output = nullptr;
        const void* storage = nullptr;  // the output's point storage when it was indexed
        size_t points = 0;
        float base = 0, step = 0;
        std::unordered_map<int, std::vector<int>> planes;
        int Plane(float z) const { return int(std::lround((z - base) / step)); }
        void Add(const CObjTriMesh& mesh, size_t from);
    };
    // The output's vertices within g of the plane z, in increasing index.
    void SeamVertices(const CObjTriMesh& output, float z, float g, std::vector<int>& indices);
    PlaneIndex m_Planes;
};
