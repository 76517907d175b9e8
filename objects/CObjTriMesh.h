#pragma once
// The triangle mesh object (type code 2): an indexed triangle mesh with the derived data it
// builds on demand (edge lengths, edge topology, search grid, crease normals, reduced copy,
// display list) and drops when its triangles change.
//
// Sources by topic: CObjTriMesh.cpp (construction, copying, caches, centre, box, transforms,
// duplication, record), CObjTriMesh_Query.cpp (exhaustive queries), CObjTriMesh_Draw.cpp
// (drawing and display list, with the colour rules of CObjTriMesh_Colours.h), CObjTriMesh_Pick.cpp
// (picking). The parts that stand on higher layers live beside what they use:
// geometry/CObjTriMesh_Edges.cpp (the edge table), geometry/CObjTriMesh_Normals.cpp and
// geometry/CObjTriMesh_Edit.cpp (removal, copying, extraction, region growing; both on the edge
// table), geometry/meshfunc/CObjTriMesh_Info.cpp (information text and measures),
// geometry/grids/CObjTriMesh_Grid.cpp (everything that needs the search grid),
// meshops/decimation/CObjTriMesh_Reduced.cpp (reduced-detail copy).

#include <string>
#include <vector>

#include "core/model/CQNLMeshTri.h"
#include "core/model/CQNLObject.h"
#include "core/model/CQNLPt.h"

class CFile;
class CObjPtCloud;
class CQNLMeshEdges;
struct CQNLCornerMove;
class CQNLMeshGrid;
class CQNLQTrafo;

class CObjTriMesh : public CQNLObject {
public:
    // One split corner normal while crease normals are computed: corner id (triangle x 3 +
    // corner 0..2) and its normal.
    class CVertexNrv {
    public:
        CVertexNrv() = default;
        CVertexNrv(int corner, float x, float y, float z) : m_nCorner(corner), m_Normal{x, y, z} {}
        virtual ~CVertexNrv() = default;
        int m_nCorner = 0;
        float m_Normal[3] = {0, 0, 0};
    };

    // ---- Construction and copying ------------------------------------------------------------

    // An empty mesh: type 2, Gouraud shaded, colour 0xC0C0C0, no derived data. Issues no
    // OpenGL call (the display-list name is reserved at the first compilation).
    CObjTriMesh();
    // An exact clone (id included) of points, triangles, cached lengths and attributes; no
    // derived data and no display list of the source are taken over.
    CObjTriMesh(const CObjTriMesh& source);
    // Takes points, triangles, cached lengths and CopyAttributes from the source; name, group,
    // id and display attributes stay those of this mesh.
    CObjTriMesh& operator=(const CObjTriMesh& source);
    ~CObjTriMesh() override;

    // Empties points and triangles (capacity kept) and drops edges, grid, reduced mesh, cached
    // lengths, crease data and centre. Crease vectors and vertex values stay.
    void Clear();
    // Appends copies of the other mesh's points and triangles (indices shifted); drops edges,
    // grid, crease data, cached lengths and centre. An empty other mesh changes nothing.
    void Append(const CObjTriMesh* other);
    // Exchanges triangles, points, boxes and cached lengths with the other mesh and drops both
    // meshes' edges, grids and crease data.
    void Swap(CObjTriMesh* other);

    // ---- Counts, records and cached lengths ------------------------------------------------

    int GetNumPoints() const { return static_cast<int>(m_Points.size()); }
    int GetNumTriangles() const { return static_cast<int>(m_Triangles.size()); }
    // Append one record; nothing is invalidated (the producer computes normals and box later).
    void AddPoint(const CQNLPt& point) { m_Points.push_back(point); }
    void AddTriangle(const CQNLMeshTri& triangle) { m_Triangles.push_back(triangle); }
    // The cached average edge length, computed first when not known (1 for no triangles).
    float GetAverageEdgeLength();
    // The cached maximum edge length as it stands (-1 when not computed).
    float GetMaxEdgeLength() const { return m_fMaxEdgeLength; }
    // Recompute and cache the average / maximum edge length (see the sources for the rules).
    void CalcAvgEdgeLength();
    void CalcMaxEdgeLength();

    // ---- Derived topology and search grid ----------------------------------------------------

    // Rebuilds the edge topology; UpdateEdges builds it only when missing; DeleteEdges drops it
    // and marks the crease data not valid.
    void BuildEdges();
    void UpdateEdges();
    void DeleteEdges();
    // Rebuilds the search grid with the cube size; UpdateMeshGrid keeps an existing grid whose
    // cube size is within 0.001 of the requested one; DeleteMeshGrid drops it.
    void BuildMeshGrid(float cubeSize);
    void UpdateMeshGrid(float cubeSize);
    void DeleteMeshGrid();
    // The current edge topology / search grid (null when not built); owned by the mesh.
    CQNLMeshEdges* GetEdges() const { return m_pEdges; }
    CQNLMeshGrid* GetMeshGrid() const { return m_pMeshGrid; }
    // Drops what depends on the triangles or positions (edges, grid, crease data, cached
    // lengths, centre) and marks the display list out of date. For code that changes the
    // points or triangles through the vectors.
    void DropDerivedData();
    // The same for code that only appended points and triangles through the vectors, the
    // earlier records left as they were: an edge topology is kept and extended over the
    // appended records (equal to a rebuild); the rest is dropped.
    void DropDerivedDataAfterAppending();
    // The same for code that only appended points and moved triangle corners (the moves as
    // listed): an edge topology is kept and brought up to the moves (equal to a rebuild).
    void DropDerivedDataAfterMovingCorners(const std::vector<CQNLCornerMove>& moves);

    // ---- Normals -----------------------------------------------------------------------------

    // Unit normal of (p1 - p0) x (p2 - p0); returns 0, or -1 with (0, 0, 0) when degenerate.
    int CalcNormal(const float* p0, const float* p1, const float* p2, float* n) const;
    // The unit normal of one triangle of the mesh; nothing is stored.
    void CalcTriangleNormal(int triangle, float* n) const;
    // Recompute and store all triangle normals / all vertex normals (unweighted sum of the
    // unit normals around each vertex) / the crease data. All three run in parallel from 1000
    // triangles upward, with results independent of the thread count.
    void CalcTriangleNormals();
    void CalcVertexNormals();
    void CalcCreaseNormals();
    // CalcVertexNormals and CalcCreaseNormals in one pass over the vertices (the same results).
    void CalcVertexAndCreaseNormals();
    // BuildEdges then CalcVertexAndCreaseNormals, the normals made in the edge build's own pass
    // over the vertices (the same results). Needs the triangle normals.
    void BuildEdgesWithVertexAndCreaseNormals();
    // Triangle normals, vertex normals, then crease normals.
    void CalcNormals();
    // Triangle and vertex normals; the crease data, which only the Gouraud drawing reads, is
    // dropped and marked out of date, so that the drawing computes it when it next needs it.
    void CalcSurfaceNormals();
    // Recomputes every triangle normal and the vertex normals of the listed vertices, then
    // empties the crease vectors (valid flag unchanged). Needs the edge list.
    void UpdateVertexNormals(const std::vector<int>& vertices);
    // Normalised sum of the triangle normals around the vertex (edge list needed); (0, 0, 0)
    // for a vertex without triangles.
    void CalcVertexNormal(int vertex, float* n) const;
    // Rotates every crease normal by R (nine floats row by row), or by R^T when inverse.
    void TransformCreaseNormals(const float* R, bool inverse);

    // ---- Overrides of the workspace object ----------------------------------------------------

    // Nearest intersection of the pick line (both directions) with a triangle: element gets the
    // nearest corner's vertex index, second the triangle index; -1 when nothing is hit.
    float PickDistance(const float* origin, const float* dir, float tol2, int& element, int& second,
                       float* hit) override;
    // Centre of gravity of the points, accumulated relative to the box centre.
    int CalcCenter() override;
    // Stores the mode; a compiled display list is recompiled for a new mode.
    void SetDisplayMode(int mode) override;
    // p' = R p + t for every position (double precision), R n for every normal.
    void Transform(const CQNLQTrafo& trafo) override;
    // Adds a copy to the document in group "Copied"; returns 0.
    int Duplicate() override;
    // Draws by pass (1 full, 2 reduced, 7 highlight) and display mode; label pass 1 draws the
    // annotation only.
    void Draw(int mode, int labelPass) override;
    // "Points/Triangles/Average edge length" text; volume, area and Euler characteristic to the
    // log.
    void GetInfo(std::string& text) override;
    // The mesh record (CObjTriMesh_Record.cpp): counts, points, triangles, cached lengths. Read appends to the mesh and
    // returns false (mesh unchanged) for a truncated or inconsistent record.
    bool Read(CFile& file) override;
    bool Write(CFile& file) override;
    // The older mesh records, appended like Read and refused the same
    // way: the version-17 record (28-byte points without colour, then the triangles and the
    // cached lengths; colours 0xC0C0C0) and the oldest record (24-byte points and triangles of
    // position / indices and normal; state, flag and colour take their start values, the
    // cached lengths stay).
    bool ReadV17(CFile& file);
    bool ReadOld(CFile& file);
    // Writes the program's own binary mesh file (counts, positions, index triples); false when
    // the file cannot be created or written.
    bool WriteBinaryMesh(std::string path) const;
    // Box of the point positions ((0, 0, 0) widened for a mesh without points).
    void CalcBoundingBox() override;

    // ---- Further operations -------------------------------------------------------------------

    // p' = R^T (p - t), n' = R^T n: undoes Transform with the same transformation.
    void TransformInverse(const CQNLQTrafo& trafo);
    // Builds or rebuilds the reduced-detail copy with the decimation (tolerance in mm); with
    // carryStates each reduced point takes the state of the source point within 0.005 mm.
    void BuildReducedMesh(float tolerance, bool carryStates);
    // The reduced-detail copy (null when none); owned by the mesh. SetReducedMesh takes
    // ownership of the given mesh and deletes the previous one.
    CObjTriMesh* GetReducedMesh() const { return m_pReducedMesh; }
    void SetReducedMesh(CObjTriMesh* reduced);

    // ---- Editing (removal, copying, extraction, region growing) ------------------------------

    // Removes triangles of flag -1 and then the points no remaining triangle uses; gaps are
    // filled from the end. Nothing changes when no triangle has flag -1.
    void DeleteMarkedTriangles();
    // Fills the target with the triangles whose flag is not -1 and the points they use (point
    // order kept); on this mesh itself, DeleteMarkedTriangles.
    void CopyUnmarkedTo(CObjTriMesh* target);
    // Removes the points no triangle uses, keeping the order of the others; logs both counts.
    void RemoveNonTrianglePoints();
    // Fills the target with copies of the listed triangles (flag = source triangle index) and
    // the points they use, each shared vertex once; point states of target and listed source
    // vertices end 0.
    void ExtractTriangles(const std::vector<CQNLMeshTri*>& triangles, CObjTriMesh* target);
    // As ExtractTriangles; each target point's state becomes values[source point], and the
    // listed source vertices keep their target index as state.
    void ExtractTrianglesWithValues(const std::vector<CQNLMeshTri*>& triangles, CObjTriMesh* target,
                                    const std::vector<int>& values);
    // Grows a region over edge neighbours from the seed while a triangle has a vertex within
    // radius of the seed centroid; appends the reached points and triangles. Expects point
    // state 1 and triangle flag 1 as "not visited" and restores them. Builds the edge list
    // when missing. Returns the size of the point output.
    int CollectTrianglesInRadius(CQNLMeshTri* seed, std::vector<CQNLPt*>& points,
                                 std::vector<CQNLMeshTri*>& triangles, float radius);

    // ---- Queries --------------------------------------------------------------------------------

    // Nearest triangle by searching all triangles: s, t of the closest point A + s (B - A) +
    // t (C - A), its distance and position code; null when empty or (maxDist > 0) farther.
    CQNLMeshTri* FindNearestTriangle(const float* point, float maxDist, float& s, float& t,
                                     float& distance, int* code = nullptr);
    // Vertex index of the triangle corner nearest to the point (ties go to the later corner).
    int NearestCorner(int triangle, const float* point) const;
    // Centroid (A + B + C) / 3 of one triangle.
    void GetTriangleCenter(int triangle, float* center) const;
    // The point A + s (B - A) + t (C - A) of one of the mesh's triangles, at the parameters the
    // nearest-triangle searches give (evaluated per coordinate in that order, in float).
    CQNLPt PointAt(const CQNLMeshTri& triangle, float s, float t) const;
    // Nearest surface point within maxDist through the search grid; null when none (or when
    // the grid has not been built).
    CQNLMeshTri* ProjectPoint(const float* point, float maxDist, float* foot);
    // First surface hit along the direction or its opposite through the search grid: triangle
    // index and point, distance >= 0; -1 when none (or when the grid has not been built).
    float ProjectPoint(const float* position, const float* direction, int& triangle, float* hit);
    // Appends every intersection of the line with the mesh, ordered along the line and without
    // the duplicates of shared edges and vertices, to the cloud's points (state = triangle).
    // Nothing when the grid has not been built.
    void IntersectLine(const float* point, const float* direction, CObjPtCloud* output);

    // ---- Drawing (OpenGL 1.x into the current context) -----------------------------------

    // Compiles the display list for the display mode in the current context and marks it
    // valid; the list name is reserved at the first compilation.
    void CompileDisplayList(int mode);
    // Marks a compiled display list out of date, so that the next drawing recompiles it.
    // Callers that change points, triangles, states or colours through the vectors call it
    // (every operation of the mesh that changes them does so itself).
    void InvalidateDisplayList() { m_bDisplayListStale = true; }
    bool IsDisplayListValid() const { return m_bDisplayListValid; }
    // Gouraud drawing in colour P, and Q for vertices whose state holds every bit of mask.
    void DrawShadedTwoColours(int mask, const float* colourP, const float* colourQ);
    // Gouraud drawing in the object colour (or the quarter ramp of the vertex values when
    // valueColours is 1), red and green raised by 0.1 for vertices holding every bit of mask.
    void DrawShadedFlagged(int mask, unsigned char valueColours);
    // Gouraud drawing (lit, depth-tested, crease normals) in the given colours, three floats
    // per point; the caller sets the colour material.
    void DrawShadedColours(const std::vector<float>& rgb);

    // Threads for a parallel loop over that many elements (QnlThreads::For: the calling
    // thread alone for small inputs, at most the OpenMP limit; results never depend on it).
    static int ThreadCount(size_t elements);

    // ---- Data ----------------------------------------------------------------------------

    // Crease data: ascending indices of triangles with a split corner normal, the valid flag,
    // the split normals (x, y, z each) and three normal indices per crease triangle (-1: the
    // corner uses its vertex normal).
    std::vector<int> m_CreaseTriangles;
    bool m_bCreaseValid = false;
    std::vector<float> m_CreaseNormals;
    std::vector<int> m_CornerNormalIndices;
    // Optional value per vertex, shown by the value colourings; empty otherwise.
    std::vector<float> m_VertexValues;

protected:
    CObjTriMesh* m_pReducedMesh = nullptr;

public:
    std::vector<CQNLMeshTri> m_Triangles;
    std::vector<CQNLPt> m_Points;

protected:
    float m_fAvgEdgeLength = -1.0f;
    float m_fMaxEdgeLength = -1.0f;
    CQNLMeshEdges* m_pEdges = nullptr;
    CQNLMeshGrid* m_pMeshGrid = nullptr;
    unsigned int m_nDisplayList = 0;     // 0 until the first compilation reserves a name
    bool m_bDisplayListValid = false;    // a list has been compiled and is replayed
    int m_nDisplayListMode = -1;         // the mode last given to SetDisplayMode
    bool m_bDisplayListStale = false;    // the compiled list no longer shows the data

private:
    // The crease data, and with vertexNormals every vertex normal in the same pass.
    void SplitCornerNormals(bool vertexNormals);
    // One thread's part of that pass: its split corner normals, and the triangles around the
    // vertex at hand with their areas.
    struct CCornerSplit;
    // The normalised sum of the listed triangles' normals.
    void SumTriangleNormals(const int* triangles, int count, float* n) const;
    // The split corner normals of the vertex (its triangles listed) appended to the thread's
    // part, and with vertexNormals its vertex normal stored.
    void SplitVertexCorners(int vertex, const int* around, int count, bool vertexNormals, CCornerSplit& split);
    // The threads' split normals, in corner order, as the crease data.
    void StoreCornerRecords(std::vector<CCornerSplit>& parts);
    // What the compiled list was drawn from; a difference at drawing time recompiles it.
    struct DisplayListInputs {
        const void* points = nullptr;
        const void* triangles = nullptr;
        size_t numPoints = 0, numTriangles = 0, numValues = 0;
        int colour = 0, colourMode = 0, mode = 0;
        float pointSize = 0;
        unsigned char displayFlags = 0, vertexColours = 0, texture = 0;
        unsigned char ignoreTextures = 0, ignoreColors = 0, ignoreUndercut = 0;
        int defaultPtSize = 0;
        bool operator==(const DisplayListInputs&) const = default;
    };
    DisplayListInputs CurrentDisplayListInputs(int mode) const;
    DisplayListInputs m_ListInputs;

    // Releases the display-list name (CObjTriMesh_Draw.cpp); no GL call when none was reserved.
    void ReleaseDisplayList();
    void CopyGeometryFrom(const CObjTriMesh& source);
    // DropDerivedData with the edge topology kept; returns it (null when none) for the caller
    // to bring up to date.
    CQNLMeshEdges* DropDerivedDataButEdges();
    // Read, ReadV17 and ReadOld: a record of the layout, appended to the mesh; false (mesh
    // unchanged) when it does not fit the file or names a point the mesh will not have.
    bool ReadLayoutRecord(CFile& file, int layout);
    // Fills the target with the listed triangles and the points they use (shared steps of the
    // two extraction operations).
    void ExtractInto(const std::vector<CQNLMeshTri*>& triangles, CObjTriMesh* target);
    // Turns the grid's segment hits into sorted cloud points without edge/vertex duplicates.
    void AppendLineHits(const float* point, const float* direction,
                        std::vector<CQNLMeshTri*>& triangles, std::vector<int>& codes,
                        std::vector<float>& hits, CObjPtCloud* output);

    // Drawing helpers (CObjTriMesh_Draw*.cpp).
    void DrawByMode(int mode);
    void DrawMarkedPoints(int step);
    // Flat (one normal per triangle) or Gouraud drawing with the colouring the texture flag,
    // the display flags and the vertex colours select.
    void DrawSurface(bool gouraud);
    void DrawWireOverlay();
    void DrawTransparent();
    // Send every triangle with its own normal (flat) or with its crease or vertex normals
    // (Gouraud); corner(triangle, corner, point) runs before each vertex (colour, texture).
    template <class CornerFn> void EmitFlatTriangles(CornerFn&& corner);
    template <class CornerFn> void EmitGouraudTriangles(CornerFn&& corner);
};
