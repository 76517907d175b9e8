#pragma once
// A sparse voxel volume: a closed solid is stored only by the grid points next to its surface,
// each with its inside/outside state and the distances to the nearest surface crossings along
// the three axes. Filled by scan conversion of a closed mesh, sphere or capsule, combined with a
// second volume by union or difference, meshed again by dual marching cubes, and re-meshed in
// part after a brush step.
//
// Conventions:
// - Voxel (i, j, k) is the grid point (i, j, k) x resolution; indices are absolute (the grid is
//   anchored at the world origin). Lexicographic order compares i, then j, then k.
// - A voxel's state is the sign of its distances: > 0 outside, < 0 inside; |d| is the distance
//   to the crossing on the grid line along that axis (within one cell), the resolution when no
//   crossing is known, never 0.
// - A grid point without a voxel has the state of the nearest stored voxel before it in
//   lexicographic order, outside when there is none.
// - Crossings live in the crossing cloud; the state of a crossing point is voxel x 3 + axis of
//   the voxel that owns it (the lower end of its grid edge); the crossing index map gives, per
//   voxel and axis, the index of its crossing point or -1.
// - Results are int codes, 0 success and -1 failure. A voxel pointer from a lookup is valid
//   until the next voxel is added.
// Sources by topic: CQNLExtMCGrid.cpp (storage, lookups, copies, vertex voxels),
// _ScanConvert.cpp, _Columns.cpp (one state per grid point), _Boolean.cpp, _Mesh.cpp (driver,
// crossings, cells, quads), _DualVertex.cpp
// (cell configurations and vertex placement), _Triangles.cpp (quad splitting), _Brush.cpp
// (split union and partial re-meshing).

#include <cstdint>
#include <vector>

#include "core/model/CQNLBase.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

class CQNLCellTable;
class CQNLObject;
class CQNLVoxelColumns;

// One stored grid point (36 bytes).
struct CQNLVoxel {
    int32_t i, j, k;
    int32_t bucketNext;  // next voxel of the same hash bucket, -1 at the end
    int32_t vertexSlot;  // scratch space of the meshing
    float dx, dy, dz;    // signed distances to the crossings along x, y, z
    int32_t sortedNext;  // next voxel in lexicographic order, -1 for the last
};
static_assert(sizeof(CQNLVoxel) == 36, "the voxel record is 36 bytes");

// Nearest integer, halves away from zero.
int RoundToInt(float x);

class CQNLExtMCGrid : public CQNLBase {
public:
    // Bits of a dual vertex's state besides its edge mask (bits 0..11).
    static constexpr int kFeatureBit = 4096;
    static constexpr int kOutsideBit = 8192;
    // Largest extent per axis the packed ray index and the cell keys decode.
    static constexpr int kMaxExtent = 32767;

    // ---- Storage, lookups and copies (CQNLExtMCGrid.cpp) -----------------------------------

    // Resolution 1, margin 0.01, empty index box, 262144 empty buckets, first voxel (-1, -1, -1),
    // room for 2,000,000 voxels, the unit cube built.
    CQNLExtMCGrid();
    // Empty members, then assignment (the reference mesh stays null).
    CQNLExtMCGrid(const CQNLExtMCGrid& other);
    // Copies the complete volume state except the scratch list and the reference mesh.
    CQNLExtMCGrid& operator=(const CQNLExtMCGrid& other);
    ~CQNLExtMCGrid() override = default;

    // Empties the volume (capacity kept) and sets resolution, margin and index box. The first
    // voxel and the scratch list stay as they are.
    void Init(float resolution, int minI, int minJ, int minK, int extI, int extJ, int extK);
    // Rebuilds the unit cube [0,1]^3 with its search grid (cell size 0.1).
    void ResetUnitCube();
    int GetNumVoxels() const { return static_cast<int>(m_Voxels.size()); }
    CQNLVoxel* FindVoxel(int i, int j, int k);
    const CQNLVoxel* FindVoxel(int i, int j, int k) const;
    // Index of the voxel (i, j, k), -1 when not stored.
    int FindVoxelIndex(int i, int j, int k) const;
    // The existing voxel (created false) or a new record {i, j, k, -1, 0, 0, 0, 0, -1} linked at
    // the end of its bucket (created true). The crossing map and the sorted chain are left alone.
    CQNLVoxel* FindOrAddVoxel(int i, int j, int k, bool& created);
    // The nearest stored voxel strictly before (i, j, k) inside the index box; null when none.
    CQNLVoxel* FindPreviousVoxel(int i, int j, int k);
    // Grows the index box to hold (i, j, k); moves the first voxel there when it lies before.
    void ExtendBounds(int i, int j, int k);
    // Rebuilds this volume from the voxels of the source behind the listed vertices of the
    // source's last meshing result (vertex list states are vertex indices of resultMesh).
    void ExtractVertexVoxels(CQNLExtMCGrid* source, CObjTriMesh* resultMesh, CObjTriMesh* vertexList);
    // The bucket of a voxel position.
    int BucketOf(int i, int j, int k) const;
    // The voxel indices in lexicographic order.
    std::vector<int> LexicographicOrder() const;

    // ---- Scan conversion (CQNLExtMCGrid_ScanConvert.cpp) ------------------------------------

    // Fills the volume from a closed mesh (type 2), a capsule (cylinder, type 3) or a sphere
    // (type 7). A mesh needs valid triangle normals and bounding box. Returns 0, or -1 (volume
    // emptied) for another type, a resolution that is not positive, or an index box wider than
    // kMaxExtent on an axis.
    int ScanConvert(CQNLObject* object, float resolution);
    // Keeps of one ray's hits (from index first on) only the crossings of the outer envelope;
    // returns the number removed.
    int RemoveSelfIntersections(CObjPtCloud* hits, int first, const float direction[3]);
    // Appends the two hits of a ray with a sphere (nothing for a miss or a tangent).
    void IntersectRaySphere(const float start[3], const float direction[3], const float centre[3], float radius,
                            CObjPtCloud* hits);
    // Appends the entry and exit of a ray with the capsule around segment a-b.
    void IntersectRayCapsule(const float start[3], const float direction[3], const float a[3], const float b[3],
                             float radius, CObjPtCloud* hits);

    // ---- Booleans (CQNLExtMCGrid_Boolean.cpp) ------------------------------------------------

    // This volume minus / united with the other, whose voxel (i, j, k) lies on this volume's
    // voxel (i + di, j + dj, k + dk). 0, or -1 when the resolutions differ.
    int Difference(int di, int dj, int dk, CQNLExtMCGrid* other);
    int Union(int di, int dj, int dk, CQNLExtMCGrid* other);

    // ---- Dual marching cubes (CQNLExtMCGrid_Mesh.cpp and the files below) -------------------

    // Appends the surface as a closed, outward oriented mesh to an empty mesh and replaces the
    // vertex voxel list. 0, or -1 (mesh untouched) when a stage failed.
    int MeshDualMC(CObjTriMesh* mesh, bool subdivide);
    // A crossed grid edge: its lower end, axis, the voxels at both ends (-1 when not stored;
    // the state there comes from the state field) and which end is outside.
    struct CCrossedEdge {
        int p[3];
        int axis;
        int lower, upper;
        bool lowerPositive;
    };
    // Every grid edge with a stored end whose end states differ, per axis in column order.
    // The states come from the field (the volume itself, or the whole volume of a part).
    void CollectCrossedEdges(const CQNLVoxelColumns& stored, const CQNLVoxelColumns& field,
                             std::vector<CCrossedEdge> edges[3]);
    // One point per crossed grid edge with both ends stored and a stored crossing, per axis in
    // edge order, and per axis the point of each voxel's edge (-1 none). 0, or -1 when the
    // parallel loop failed.
    int CalcCrossingPoints(const std::vector<CCrossedEdge> edges[3], CObjPtCloud* edgePoints,
                           std::vector<int> maps[3]);
    // Appends the cells around the crossed edges as (i, j, k) triples in lexicographic order;
    // edges in the boundary planes of the index box offer no cells.
    void CollectSurfaceCells(const std::vector<CCrossedEdge> edges[3], std::vector<int>& cells);
    // The configuration of every cell (bit q: corner q outside) and the voxels at its eight
    // corners (-1 when not stored), from the cells' columns walked upward.
    void CalcCellConfigurations(const std::vector<int>& cells, const CQNLVoxelColumns& stored,
                                const CQNLVoxelColumns& field, std::vector<uint8_t>& configs,
                                std::vector<int>& corners);
    // One quad per crossed grid edge: four vertex slots (-1 until filled), the edge's lower end
    // and axis, which end is outside, and the edge's stored crossing (-1 none).
    struct CQuad {
        int v[4];
        int p[3];
        int axis;
        bool lowerPositive;
        int crossing;
        int positiveVoxel; // index of the outside end, -1 when not stored
    };
    // Fills the quads of the crossed edges from the dual vertices of the listed cells (the
    // table maps a cell to its index in the list).
    void CalcQuads(CObjTriMesh* mesh, const std::vector<int>& cells, const CQNLCellTable& table,
                   const std::vector<int>& firstVertex, const std::vector<CCrossedEdge> edges[3],
                   std::vector<CQuad>& quads);

    // Corner signs of a cell from its eight corner voxels (null: not stored); +1 or -1 each.
    static void CalcCornerSigns(const CQNLVoxel* const corners[8], float signs[8]);
    // The component edge masks of a configuration, in table order (at most four).
    static const std::vector<int>& ComponentMasks(int configuration);
    // The same with the faces in splitFaces (bit f for face f: 0 z-min, 1 z-max, 2 y-min,
    // 3 y-max, 4 x-min, 5 x-max) split the other way: a face with four crossed edges links
    // them around its negative corners instead of its positive ones.
    static std::vector<int> ComponentMasks(int configuration, int splitFaces);
    // The faces (bit f) whose four edges all lie in one of the components.
    static int JoinedFaces(const std::vector<int>& components);
    // Splits every face that both of its cells join (configurations per cell of the list, the
    // table maps a cell to its index); splitFaces gets each cell's split faces. Returns the
    // number of faces split. Without it the two cells' vertices share a dual edge of four
    // triangles.
    int SplitJoinedFaces(const std::vector<int>& cells, const CQNLCellTable& table,
                         const std::vector<uint8_t>& configs, std::vector<uint8_t>& splitFaces);
    // Copies into the cloud the edge points of the edges of the vertex's mask, edge order 0..11
    // (corners: the voxels at the cell's corners, -1 when not stored).
    void GatherComponentPoints(const CQNLPt& vertex, const int corners[8], const int* xMap, const int* yMap,
                               const int* zMap, const CObjPtCloud& edgePoints, CObjPtCloud& component) const;
    // Places the dual vertex of a component of the cell with corner point c0: codes -1 solver
    // failed, 0 inside, 1 corrected, 2 approximated, 3 outside (see the sources).
    int CalcDualVertex(const CObjPtCloud& component, const float c0[3], float position[3],
                       std::vector<double>& work) const;
    // Moves the vertex onto the feature line of points a and b: 0 midpoint inside the inner box,
    // 1 exit point accepted, -1 no correction (position unchanged).
    int CorrectDualVertex(const CObjPtCloud& component, int a, int b, const float c0[3], float position[3]) const;
    // True when the component's normals span more than one direction.
    static bool IsFeatureVertex(const CObjPtCloud& component);

    // ---- Quads to triangles (CQNLExtMCGrid_Triangles.cpp) -----------------------------------

    // Appends two triangles per complete quad, with subdivision four around a centre vertex for
    // a quad its grid edge does not pierce cleanly; centreVertices gets their number.
    // centreCells, when given, receives the outside end (i, j, k) of each centre vertex's edge.
    void CalcTriangles(const std::vector<CQuad>& quads, bool subdivide, CObjTriMesh* mesh, int& centreVertices,
                       std::vector<int>* centreCells = nullptr);
    // 0 no reflex vertex, 1..4 the number + 1 of the single reflex vertex, -1 two or more.
    static int FindReflexQuadVertex(const float* p0, const float* p1, const float* p2, const float* p3,
                                    const float* vp, const float* vn);

    // ---- Split union and partial re-meshing (CQNLExtMCGrid_Brush.cpp) -----------------------

    // Removes the capsule a-b (minus the protected volume) from this volume and re-meshes the
    // capsule's box in the mesh. 0, or -1 with volume and mesh as they were.
    int DifferenceAndUpdateMesh(CQNLExtMCGrid* protectedVolume, const float a[3], const float b[3], float radius,
                                CQNLExtMCGrid* work, CObjTriMesh* mesh, int* firstNewTriangle);
    // Adds the capsule's piece outside the base volume that reaches furthest along the
    // direction, and re-meshes the capsule's box. 0, or -1 with volume and mesh as they were.
    int UnionAndUpdateMesh(CQNLExtMCGrid* baseVolume, const float a[3], const float b[3], float radius,
                           CQNLExtMCGrid* work, const float direction[3], CObjTriMesh* mesh, int* firstNewTriangle);
    // Unites with the piece of the tool outside the base volume that reaches furthest along the
    // direction (pieces of 50 triangles or vertices or fewer are ignored). 0 also when nothing
    // was added; -1 when the difference or its meshing failed.
    int SplitUnion(int si, int sj, int sk, CQNLExtMCGrid* baseVolume, CQNLExtMCGrid* tool, const float direction[3]);
    // Splits the mesh into connected pieces and copies the chosen one into part; returns the
    // number of pieces (0: none large enough, part untouched).
    int SelectSplitPart(CObjTriMesh* mesh, const float direction[3], CObjTriMesh* part);
    // Removes the listed triangles (ascending indices); points are not touched.
    static void DeleteTriangles(CObjTriMesh* mesh, const std::vector<int>& triangles);
    // Gives each vertex the blended state (and colour) of the nearest point of the reference
    // mesh within maxDistance (-1 where a corner of that triangle has a negative state); a vertex
    // without one within maxDistance gets the state missing, its colour unchanged.
    void TransferVertexAttributes(CObjTriMesh* mesh, float maxDistance, int missing = -1);

    // ---- Data ------------------------------------------------------------------------------

    float m_fResolution = 1.0f;
    float m_fMargin = 0.01f;
    int m_MinIdx[3] = {0, 0, 0};
    int m_Extent[3] = {0, 0, 0};
    std::vector<CQNLVoxel> m_Voxels;
    std::vector<int> m_BucketHeads;
    int m_nBuckets = 0x40000;
    int m_nBucketsPerAxis = 64;
    std::vector<int> m_Scratch;
    CObjPtCloud m_Crossings;
    std::vector<int> m_VertexVoxels;
    int m_FirstVoxel[3] = {-1, -1, -1};
    std::vector<int> m_CrossingMap;
    CObjTriMesh m_UnitCube;
    CObjTriMesh* m_pReferenceMesh = nullptr;
    // While a part of a volume is meshed: the whole volume, which gives the states of the grid
    // points the part does not store (its columns are cut off at the part's box). Not owned.
    const CQNLExtMCGrid* m_pStateSource = nullptr;

private:
    // Shoots one ray family (axis 0 x, 1 y, 2 z) in 24 ray blocks; hits land in the block lists
    // with the packed ray index as state. Returns the total number of hits.
    long ShootRays(CQNLObject* object, int axis, std::vector<CObjPtCloud>& blocks, std::vector<int>& removed);
    // Turns one family's hits into voxel pairs (the voxel building steps).
    void BuildVoxelsZ(std::vector<CObjPtCloud>& blocks);
    void BuildVoxelsXY(std::vector<CObjPtCloud>& blocks, int axis);
    // Makes the x (or y) distances' signs agree with the z signs along the scratch list.
    void ReconcileSigns(int axis, int& changes, int& added);
    // Links all voxels into the sorted chain and sets the first voxel.
    void SortVoxels();
    // The same from the lexicographic order of all voxels.
    void LinkSortedChain(const std::vector<int>& order);
    // Gives every voxel the state of its column's z ray (voxels [0, zVoxels) are the z rays'),
    // ends every column outside and stores both ends of every grid edge between neighbouring
    // columns whose states differ (CQNLExtMCGrid_Columns.cpp); counts the voxels whose state
    // changed and the voxels added; returns the lexicographic order of all voxels.
    std::vector<int> BracketColumns(int zVoxels, int& flipped, int& added);
    // Rebuilds the crossing index map from the crossing cloud's states.
    void RebuildCrossingMap();
    // The shared merge walk of Difference (difference true) and Union.
    int MergeWalk(int di, int dj, int dk, CQNLExtMCGrid* other, bool difference);
    // Moves the dual vertices at the ends of self-intersecting edges back to their clamped
    // means (three floats per dual vertex); returns the number of moves (_Repair.cpp).
    int RepairSelfIntersections(CObjTriMesh* mesh, const std::vector<float>& means);
    std::vector<float> m_SelfIntersectionMeans;
    // Partial re-meshing of the box held by work; mesh and volume change together.
    int UpdateMeshInBox(CQNLExtMCGrid* work, CObjTriMesh* mesh, int* firstNewTriangle, bool transfer);
};
