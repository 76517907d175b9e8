#pragma once
// Tolerance decimation by vertex removal. A vertex is removed when it, and every point removed
// earlier near it, stays within the tolerance of the surface that a fan re-triangulation of its
// ring gives; feature edges (normals more than 60 degrees apart), borders (optionally) and
// colour edges are kept. The mesh is cut into slabs along its longest box axis that are reduced
// at the same time; points whose triangles reach into another slab form a seam part reduced
// afterwards. The slab count is fixed, so the result does not depend on the thread count.

#include <vector>

#include "core/model/CQNLBase.h"

class CObjTriMesh;
struct CQNLPt;
struct CQNLMeshTri;

class CQNLMeshDecimation : public CQNLBase {
public:
    // Slabs of one iteration; the threads share them, so every team size gives one result.
    static constexpr int kSlabCount = 16;

    CQNLMeshDecimation();
    ~CQNLMeshDecimation() override = default;

    // Writes the reduced source into the destination (which may be the source itself).
    // tolerance: largest distance (mm, > 0) of a removed point from the reduced surface;
    // keepBorder 1: border vertices stay; iterations below 1 mean 3; lengthLimit > 0 limits the
    // edge length of new triangles (0 or negative: none); colourLimit 0 means 255. Returns 0,
    // -2 when cancelled, -1 on failure (tolerance <= 0 included); on -1 and -2 the destination
    // is left as it was.
    int Decimate(CObjTriMesh* source, float tolerance, char keepBorder, int iterations,
                 float lengthLimit, unsigned char colourLimit, CObjTriMesh* destination);

    // ---- Steps, public for the tests --------------------------------------------------------
    void BuildVertexTriangles();
    void PartitionPoints(int axis, int partCount, std::vector<std::vector<CQNLPt*>>& parts);
    int ReduceParts(std::vector<std::vector<CQNLPt*>>& parts, int first, int end, int& removed,
                    int estimate);

    // One vertex: 1 when removed (state -1), 0 when kept; kind = ClassifyVertex's result.
    int TryRemoveVertex(CQNLPt* P, int& kind);
    // -1 isolated, 0 simple, 1 on a feature edge, 2 corner, 3 complex, 4 border.
    int ClassifyVertex(CQNLPt* P, std::vector<CQNLPt*>& ring, CQNLPt*& feature1, CQNLPt*& feature2);
    bool RemoveSimpleVertex(CQNLPt* P, const std::vector<CQNLPt*>& ring);
    bool RemoveEdgeVertex(CQNLPt* P, const std::vector<CQNLPt*>& ring, CQNLPt* feature1,
                          CQNLPt* feature2);
    bool RemoveBorderVertex(CQNLPt* P, const std::vector<CQNLPt*>& ring);
    // Apex candidates a, b (negative: every ring position); angle = present smallest angle.
    bool FanTriangulate(CQNLPt* P, const std::vector<CQNLPt*>& ring, int a, int b, float angle,
                        std::vector<CQNLPt*>& newTriangles);
    bool ReplaceVertex(CQNLPt* P, const std::vector<CQNLPt*>& newTriangles,
                       const std::vector<CQNLPt*>& carried);
    void SetTriangle(CQNLMeshTri* triangle, CQNLPt* A, CQNLPt* B, CQNLPt* C);
    int FindNearestTriangle(const CQNLPt* point, const std::vector<CQNLPt*>& newTriangles,
                            float& distanceSq) const;
    bool CheckEdgeLengths(const std::vector<CQNLPt*>& newTriangles, float limitSq) const;

    float m_fMinAngle = 0.0f;       // radians; smallest angle of new triangles
    float m_fTolerance = 0.0f;      // mm
    CObjTriMesh* m_pMesh = nullptr; // the mesh being reduced
    float m_fLengthLimit = 0.0f;    // squared edge-length limit when positive
    char m_bKeepBorder = 1;
    unsigned char m_nColourLimit = 255;
    std::vector<std::vector<CQNLMeshTri*>> m_VertexTriangles; // live triangles of each point
    std::vector<std::vector<CQNLPt*>> m_TrianglePoints;       // removed points each triangle carries
    int m_nThreads;                 // team size of the parallel loops
    float m_fProgressStart = 0.0f;
    float m_fProgressEnd = 1.0f;
    char m_bVerbose = 1;            // progress, ESC and the log lines

private:
    bool RetriangulateWith(CQNLPt* P, const std::vector<CQNLPt*>& ring, int a, int b,
                           const std::vector<CQNLPt*>& carried);
    void CollectCarried(CQNLPt* P, std::vector<CQNLPt*>& carried) const;
    bool CarriedNearPlane(const std::vector<CQNLPt*>& carried, const float* centre,
                          const float* normal) const;
    // Removes P when the points it carries lie near the plane fitted to its whole ring, filling
    // the ring with the chain from a to b kept (-1, -1: none).
    bool RemoveOnRingPlane(CQNLPt* P, const std::vector<CQNLPt*>& ring, int a, int b);
    void Unlink(CQNLMeshTri* triangle, CQNLPt* except);
    int Index(const CQNLPt* p) const;
};
