#pragma once
// Offset surface of a triangle mesh by marching cubes: the zero set of
// F(p) = signed distance to the source - offset interpolated at the nearest source point,
// sampled lazily on a sparse grid (CMCGrid) and followed outwards from seed cubes across
// crossing faces; every completed cube is triangulated (CMarchingCubes33) with shared edge
// vertices. One object is a single-threaded run (Offset), one slab of the parallel run
// (OffsetPart, CQNLOffsetParallel), or the clipping stage of a finished run (ClipAndConnect).
//
// Conventions:
// - Offsets: one float per source vertex (per-vertex mode), or 15 samples of 7 floats (position,
//   direction, offset) per source triangle (sample mode, any other length).
// - Positive offsets lie on the side the source's triangle normals point to.
// - Node values are never closer to 0 than 0.005 x cell size.
// - Grid cell mark: 0 created, 1 queued, 2 complete cube (corners all sampled).
// - Results 0 or -1; a cancel at a progress step throws CCancelException.
// - Bad input (no triangles, a point that is not a number, an offset vector of the wrong
//   length or with a value that is not finite, a resolution that is not positive) gives -1
//   before anything is changed.

#include <cstdint>
#include <vector>

#include "core/model/CQNLBase.h"
#include "core/model/CQNLMeshTri.h"
#include "core/model/CQNLPt.h"

class CMCGrid;
class CObjPtCloud;
class CObjTriMesh;

class CQNLOffset : public CQNLBase {
public:
    CQNLOffset() = default;
    // Copies offsets, maxAbsOffset, resolution, estimates, progress share, cube counter and
    // sample mode; no grid, no meshes, progress on.
    CQNLOffset(const CQNLOffset& other);
    ~CQNLOffset() override;

    // Single-threaded offset of the source into result (appended) at the resolution; with clip
    // flag 1 the clipping stage follows (its result is not looked at). Every shell of the
    // zero set that some source vertex, moved by its offset, lies near is made.
    int Offset(CObjTriMesh* source, CObjTriMesh* result, float resolution, const std::vector<float>* offsets,
               float elevationLimit, float progressShare, unsigned char clip);
    // One slab: fills and marks the grid over origin + (0 .. n - 1) x resolution; no
    // triangles. Seeds given: grows from them, else searches one.
    int OffsetPart(CObjTriMesh* source, const float* origin, int nx, int ny, int nz, float resolution,
                   const std::vector<float>* offsets, float maxAbsOffset, int estimatedCubes, int* cubeCounter,
                   unsigned char noProgress, const std::vector<int>* seeds);
    // Surface following without triangulation (parts and the merge): 0, or -1 without seeds.
    int GrowGrid(const std::vector<int>* seeds);
    // The eight corner values of cube (i, j, k) from existing cells: 0, or -1 when one is
    // missing (nothing is created).
    int GetCubeValues(int i, int j, int k, float* values);
    // Appends the cube's local triangles to the result mesh, sharing edge vertices.
    void AddCubeTriangles(int i, int j, int k, const std::vector<CQNLPt>& points,
                          const std::vector<CQNLMeshTri>& triangles);
    // Whether a face of four corner values holds a surface crossing (all present, signs
    // differ, and the gap across zero is no jump of the distance sign).
    bool FaceHasCrossing(const float* values, const int* present) const;
    bool CubeHasCrossing(int i, int j, int k);
    // The cell index of node (i, j, k), sampled and created when missing; -1 outside the grid
    // or where no source triangle is near.
    int GetOrCreateCell(int i, int j, int k);
    // Queues cube (i, j, k) when it crosses the surface and is not queued yet: its cell
    // index, else -1.
    int TryAddSeed(int i, int j, int k);
    // Queues a not yet queued crossing cube near the offset point of every source vertex whose
    // neighbourhood holds no queued cube; returns the new seeds (appended to seeds).
    int SeedUncoveredShells(std::vector<int>& seeds);
    void ReleaseGrid();

    // ---- Clipping stage (CQNLOffset_Clip.cpp) ----------------------------------------------

    // Collapses the result's slivers, smooths it once, cuts it along the image of the source's
    // longest border (mode 1) or its two largest borders (other modes) and collapses its new
    // border: 0, or -1 when a stage fails. A source without the borders: 0, uncut. Where the
    // cut at the longest border does not separate the surface, the surface beyond the border
    // is cut off by its nearest source points (CutOffBeyondBorder).
    int ClipAndConnect(float elevationLimit, CObjTriMesh* result, unsigned char mode);
    int GetLongestBorder(CObjTriMesh* mesh, CObjPtCloud* border);
    int GetBordersSorted(CObjTriMesh* mesh, std::vector<CObjPtCloud*>& borders);
    int CutAtLongestBorder(CObjTriMesh* source, CObjTriMesh* surface, float resolution, CObjTriMesh* inner,
                           CObjPtCloud* border, float elevationLimit);
    int CutAtTwoBorders(CObjTriMesh* source, CObjTriMesh* surface, float resolution, CObjTriMesh* inner,
                        std::vector<CObjPtCloud*>& borders, float elevationLimit);
    // The offset surface of an open source without its skirt beyond the source's border: the
    // surface's triangles whose middle is nearest to a point of the border (its points' states
    // are source vertices) go, and the largest part left is put into inner. -1 when nothing
    // is left.
    int CutOffBeyondBorder(CObjTriMesh* source, const CObjTriMesh* surface, const CObjPtCloud& border,
                           CObjTriMesh* inner);
    // The surface's triangles whose middle is nearest, within reach, to a point of the source
    // on its marked border (marked by source vertex) go, and the largest part left is put into
    // kept, its flags 0. The source's edges and search grid are built first. -1 when nothing
    // is left.
    static int CutOffNearestToBorder(const CObjTriMesh& source, const CObjTriMesh& surface,
                                     const std::vector<char>& marked, float reach, CObjTriMesh* kept);
    int ProjectBorderOntoOffset(CObjPtCloud* border, CObjTriMesh* surface, CObjPtCloud* feet);
    void ResampleClosedPolyline(CObjPtCloud* polyline, float spacing);
    void LimitNormalElevation(CObjPtCloud* polyline, float angle);

    // ---- State of a run (read by the parallel offset and the tests) ------------------------
    CMCGrid* m_pGrid = nullptr;
    std::vector<int> m_IndexMap;
    CObjTriMesh* m_pSource = nullptr;
    CObjTriMesh* m_pResult = nullptr;
    const std::vector<float>* m_pOffsets = nullptr;
    float m_fMaxAbsOffset = 0.0f;
    float m_fResolution = 0.0f;
    int m_nEstimatedTriangles = 0;
    float m_fProgressShare = 0.0f;
    int m_nEstimatedCubes = 0;
    int* m_pCubeCounter = nullptr;
    unsigned char m_bNoProgress = 0;
    unsigned char m_bSampleMode = 0;
    // A slab of a larger grid (the parallel offset): the x of the whole grid's node layer 0 and
    // the index there of this grid's layer 0. Node positions are then computed from the whole
    // grid's origin, so that a node shared by slabs, or met again in the merged grid, has the
    // very same position (and value) however the slabs fall.
    void SetWholeGridLayer(float wholeOriginX, int firstLayer);

    // Checks the inputs of a run (see the conventions): 0, or -1.
    static int CheckInput(CObjTriMesh* source, float resolution, const std::vector<float>* offsets);
    // Largest |offset| (per-vertex entries, or the sample offsets).
    static float MaxAbsOffset(CObjTriMesh* source, const std::vector<float>* offsets);
    // The offset at a source vertex: its entry, or in sample mode the sample of the vertex in
    // its first triangle (record 0, 5 or 14 by corner); false when the vertex has no triangle.
    bool VertexOffset(int vertex, float& offset) const;

private:
    // Position of node (i, j, k) of this grid (in the whole grid's frame for a slab).
    void NodePoint(int i, int j, int k, float* p) const;
    // F at a point; false when no source triangle lies within the search radius.
    bool ValueAt(const float* p, float& value) const;
    // The nearest source triangle within the search radius (√3 x cell + 2 x maxAbsOffset),
    // with the nearest point's parameters and the signed distance; null when none.
    const CQNLMeshTri* NearestOnSource(const float* p, float& s, float& t, float& d) const;
    bool ValueFromVertexOffsets(const float* p, float& value) const;
    bool ValueFromSamples(const float* p, float& value) const;
    int GetCornerValues(int i, int j, int k, float* values, int* present);
    // Node values sampled ahead (keys ascending, NodeKey), for GetOrCreateCell while set.
    struct SampledNodes {
        std::vector<int64_t> keys;
        std::vector<float> values;
        std::vector<uint8_t> found;
        // The value of the node when it was sampled and a source triangle was near.
        bool Find(int64_t key, float& value) const;
    };
    int64_t NodeKey(int i, int j, int k) const;
    // Samples on all threads every node without a record in the 4 x 4 x 4 block around the
    // cube (three ints per vertex in cubes) of every open vertex.
    void SampleAround(const std::vector<int>& cubes, const std::vector<uint8_t>& open, SampledNodes& out) const;
    const SampledNodes* m_pSampled = nullptr;
    int FindSeed(std::vector<int>& stack);
    int AddEdgeVertex(int i, int j, int k, const CQNLPt& point);
    void MarkBorderVertices();
    int MarchAndTriangulate();
    // The surface following of both variants; triangulate: the single-threaded form.
    int Follow(std::vector<int>& stack, bool triangulate);
    // Sets the progress bar (per mille); throws CCancelException on ESC.
    void Progress(double perMille) const;
    // The share of the progress bar reached at fraction f of the clipping stage.
    void ClipProgress(double f) const;
    // The cube a created cell's index names.
    void CellIndices(int cell, int& i, int& j, int& k) const;

    bool m_bSlab = false;          // set by SetWholeGridLayer
    float m_fWholeOriginX = 0.0f;
    int m_nFirstLayer = 0;
    int m_nCellsCounted = 0;  // grid cells already added to the cube counter
    int m_nTrianglesReported = 0;
};
