#pragma once
// Block-parallel iso-surface meshing of a whole CT voxel model file (".rek"). The slices are
// cut into up to 48 blocks; each block's slices plus an overlap of neighbouring slices are read
// by the thread that meshes it, with a file of its own (the threads read side by side), the
// blocks are meshed (with optional subvoxel refinement, CCTMeshBlock) and optionally reduced in
// parallel; at the end the block meshes are welded at their seams into the common result.
//
// Voxel (c, r, k) lies at (xMin + c s, yMin + r s, zMin + k d), s and d from the header. The
// result does not depend on the number of threads (only its vertex and triangle order does).

#include <cstddef>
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

        // A vertex as the cells make it at depth 0: its place and the cube edge it lies on (the
        // mesh point's state; the point's other fields keep their defaults), and a triangle's
        // corners (its normal and flag keep their defaults). Half the bytes of the mesh's
        // records, which the join makes of them.
        struct CCellVertex {
            float x = 0, y = 0, z = 0;
            int32_t edge = 0;
            static CCellVertex Of(const CQNLPt& p) { return {p.x, p.y, p.z, p.state}; }
            CQNLPt Point() const
            {
                CQNLPt p;
                p.x = x;
                p.y = y;
                p.z = z;
                p.state = edge;
                return p;
            }
        };
        struct CCellTriangle {
            int32_t v[3] = {0, 0, 0};
            // The mesh's triangle, its corners 'first' further on.
            CQNLMeshTri Triangle(int first = 0) const
            {
                CQNLMeshTri t;
                for (int k = 0; k < 3; ++k)
                    t.v[k] = v[k] + first;
                return t;
            }
        };
        // Cell layers [firstLayer, endLayer) of a block meshed at depth 0: vertices, triangles
        // (corners index the piece's vertices) and the edge slot and vertex of each x and y edge
        // vertex on the piece's first and last slice, where it meets the pieces beside it.
        struct CCellPiece {
            int firstLayer = 0, endLayer = 0;
            std::vector<CCellVertex> points;
            std::vector<CCellTriangle> triangles;
            std::vector<std::pair<uint32_t, int32_t>> bottom, top;
        };
        // What meshing a piece needs besides the voxels, for one thread: the vertices on the x
        // and y edges of two slices (two slots a voxel, -1 where none; only the entries written
        // are cleared again), those on the z edges of the two voxel rows of the cell row being
        // meshed (a z edge is shared by the cells of two neighbouring rows only), the level
        // sides of two slices and the masks of a row of cells.
        struct CCellScratch {
            static constexpr int kSlotsPerVoxel = 2;
            std::vector<int32_t> edgeLayers[2];
            std::vector<uint32_t> written[2];
            std::vector<int32_t> zRows;
            std::vector<uint32_t> zWritten[2];
            std::vector<uint8_t> sides, masks;
        };

        CCTMeshBlock() = default;
        virtual ~CCTMeshBlock() = default;

        // Fills the block mesh with points and triangles (no box, edges or normals).
        void MeshBlock(int depth, float calibration, int dark, int bright, CObjTriMesh& mesh);
        // Depth 0 on one-byte voxels straight from the block's file bytes (width x height x
        // slices), without filling the volume: the cell layers of the meshing range cut into
        // m_Pieces (count pieces of about equal height) and meshed with the thread's scratch.
        void PlanPieces(int slices, int count);
        void MeshFilePiece(int piece, int width, int height, CCellScratch& scratch);
        // Piece 0 meshed with the own scratch straight onto the end of the arrays (its corners
        // index from its first vertex there), which grow in large pages; the JoinPieces below
        // then appends the other pieces after it without copying it.
        void MeshFirstFilePieceInto(int width, int height, std::vector<CCellVertex>& points,
                                    std::vector<CCellTriangle>& triangles);
        // The pieces joined into the mesh, in order: each piece's vertices on its first slice
        // are those of the piece below. The mesh MeshBlock makes, however the range was cut.
        void JoinPieces(int width, int height, CObjTriMesh& mesh);
        // The same appended to the vertices and triangles (corners index from the first vertex
        // appended); the arrays grow by at least half their size when they need more room.
        // 'placed' is the number of vertices piece 0 left at the end of the arrays (0 when it is
        // copied from its own arrays).
        void JoinPieces(int width, int height, std::vector<CCellVertex>& points, std::vector<CCellTriangle>& triangles,
                        size_t placed = 0);
        std::vector<CCellPiece> m_Pieces;  // keep their storage from block to block
        CCellScratch m_Scratch;
        // The meshes of all blocks this thread meshed at depth 0, one after the other: two large
        // arrays in large pages instead of a fresh small mesh for each block, whose page faults
        // and release cost more than meshing it.
        std::vector<CCellVertex> m_MeshPoints;
        std::vector<CCellTriangle> m_MeshTriangles;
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
        // Depth 0: the cells of the piece's layers triangulated from the grey values as they
        // are (W x H x S voxels, full scale F), their vertices shared through the scratch's
        // edge slots instead of records; each vertex is made once, by the first cell on its edge.
        // The vertices and triangles are appended to 'points' and 'triangles' (corners counted
        // from the first vertex appended), grown in large pages when 'large' is set.
        template <class Voxel>
        void MeshRawCells(const Voxel* voxels, int W, int H, float F, CCellScratch& scratch, CCellPiece& piece,
                          std::vector<CCellVertex>& points, std::vector<CCellTriangle>& triangles, bool large) const;
        // The same into the piece's own arrays.
        template <class Voxel>
        void MeshRawCells(const Voxel* voxels, int W, int H, float F, CCellScratch& scratch, CCellPiece& piece) const;
        // Depth 0 on the volume's voxels: one piece.
        void MeshVolumeCells(CObjTriMesh& mesh);
    std::vector<int> m_CellMap;
    std::vector<CQNLPt> m_CellPoints;  // one cell's triangulation
    std::vector<CQNLMeshTri> m_CellTriangles;
    };

    // A block's mesh as the join reads it (corners index the block's vertices): a mesh's
    // records, or those the cells make at depth 0 in a thread's arrays.
    template <class Vertex, class Triangle>
    struct CSurface {
        const Vertex* points = nullptr;
        size_t pointCount = 0;
        const Triangle* triangles = nullptr;
        size_t triangleCount = 0;
    };
    using CBlockSurface = CSurface<CQNLPt, CQNLMeshTri>;
    using CCellSurface = CSurface<CCTMeshBlock::CCellVertex, CCTMeshBlock::CCellTriangle>;
    static CBlockSurface SurfaceOf(const CObjTriMesh& mesh);

    CQNLCTMeshing() = default;
    ~CQNLCTMeshing() override = default;

    // Meshes the model at the threshold (fraction of full scale) into the output mesh (points,
    // triangles, box, consistent orientation, normals). 0, or -1 with a log line; throws
    // CCancelCalculationException for a run the user stopped with ESC (the output as it was)
    // and the int 1 when a block failed with an exception. The progress bar shows the share of
    // blocks begun, wave by wave, and is emptied at the end; ESC ends the run before the next
    // wave.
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
    // parallel, each triangle with its unit normal (CalcTriangleNormal's); the result does not
    // depend on the thread count.
    void JoinBlockMeshes(const std::vector<CObjTriMesh>& blocks, const std::vector<Range>& meshing, float zMin,
                         float sliceDistance, CObjTriMesh& output);
    template <class Surface>
    void JoinBlockMeshes(const std::vector<Surface>& blocks, const std::vector<Range>& meshing, float zMin,
                         float sliceDistance, CObjTriMesh& output);
    // For each vertex of 'above' with z below z + g (g = 0.0015 d) the index of the nearest
    // vertex of 'below' within g of the plane z and of it, else -1.
    template <class Surface>
    static void WeldSeam(const Surface& below, const Surface& above, float z, float sliceDistance,
                         std::vector<int>& partner);
    // What CQNLMeshFunc::AlignNormals makes of the mesh (edges, orientation, flags, normals,
    // box); a mesh whose triangles already agree on every edge is only checked, in parallel.
    // With triangleNormals the triangles hold their unit normals already (as the join leaves
    // them).
    static void AlignOrientation(CObjTriMesh& mesh, bool triangleNormals = false);

    int m_nSubvoxelDepth = 0;
    float m_fCalibration = 1.0f;
    int m_nDarkCount = 1;
    int m_nBrightCount = 1;
    float m_fLength = 0;
    float m_fQuality = 0;
    float m_fTolerance = -1;
};
