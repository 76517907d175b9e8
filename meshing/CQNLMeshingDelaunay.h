#pragma once
// Meshes a point cloud with normals by local Delaunay umbrellas: every point projects its
// neighbours within the search radius into its tangent plane and keeps the ring of its 2-D
// Delaunay neighbours (its umbrella); the umbrellas are brought to a consensus (an edge must be
// confirmed by the neighbour's umbrella, edges that would be non-manifold are dropped), each
// point turns consecutive umbrella neighbours into triangles (each triangle made once), repeated
// directed edges are removed and the used points are copied into the mesh.
//
// Both per-point loops run in parallel with a static schedule over all processors; each thread
// collects triangles in its own vector and the vectors are joined in thread order, so the mesh
// does not depend on the thread count.

#include <vector>

#include "core/model/CQNLBase.h"
#include "core/model/CQNLMeshTri.h"
#include "core/model/CQNLPt.h"

class CObjPtCloud;
class CObjTriMesh;
class CQNLObject;

class CQNLMeshingDelaunay : public CQNLBase {
public:
    // The umbrellas of all points one after another in one flat list, each followed by a copy
    // of its first entry; a rejected entry is set to -1 in place.
    class CUmbrellas {
    public:
        void Reset(int points);
        void Release();
        void Add(int point, const std::vector<int>& umbrella);
        // Drops entries not confirmed by the neighbour's umbrella, then entries that would give
        // non-manifold edges; logs the counts.
        void FindConsensus(CQNLMonitor* monitor);

        int Count(int point) const { return m_Counts[point]; }
        const int* Entries(int point) const { return m_Flat.data() + m_Offsets[point]; }
        int* Entries(int point) { return m_Flat.data() + m_Offsets[point]; }
        // Position of the value in the point's umbrella, or -1.
        int Find(int point, int value) const;
        int Outgoing() const { return static_cast<int>(m_Flat.size()); }

    private:
        std::vector<int> m_Flat;
        std::vector<int> m_Offsets;
        std::vector<int> m_Counts;
    };

    CQNLMeshingDelaunay() = default;
    ~CQNLMeshingDelaunay() override = default;

    // Meshes the cloud (with normals) into the empty output. 0; -1 without normals or when a
    // parallel loop failed; -2 after ESC during the local triangulation.
    int Mesh(CObjPtCloud* cloud, float searchRadius, CObjTriMesh* output);
    // "Meshing" (33604) on the selected clouds; defined beside the other meshing commands.
    void MeshCommand(const std::vector<CQNLObject*>& selection);

    // ---- Steps, public for their tests -------------------------------------------------------

    // Tangent-plane coordinates of the neighbours of the centre (its cloud index in 'centre'):
    // the centre and neighbours closer than sqrt(1e-5) left out, the nearest one first, x and y
    // in the frame Z = normal, Y = unit(Z x (nearest - centre)), X = Y x Z, z = 0; the state
    // holds the neighbour's cloud index.
    static void ProjectNeighbours(const CQNLPt& centre, const std::vector<CQNLPt*>& neighbours,
                                  const CQNLPt* first, std::vector<CQNLPt>& local);
    // Polar angle into nx (the first point 0), then sorted ascending behind the first point.
    static void SortByAngle(std::vector<CQNLPt>& local);
    // The cloud indices of the Delaunay ring of the sorted local points; empty below three
    // points or with a gap of more than 180 degrees.
    static void FindUmbrella(const std::vector<CQNLPt>& local, std::vector<int>& umbrella);
    // Whether B stays a Delaunay neighbour of the origin between its ring neighbours A and C.
    static bool IsDelaunayNeighbour(const CQNLPt& a, const CQNLPt& b, const CQNLPt& c);
    // The triangles point b owns, appended to out (vertex indices are cloud indices).
    static void BuildTriangles(const CUmbrellas& umbrellas, const std::vector<CQNLPt>& points, int b,
                               std::vector<CQNLMeshTri>& out);
    // Removes every triangle whose directed edge an earlier triangle already uses (reported in
    // the log and the view); keeps the order of the others. Returns the deleted count.
    int DeleteMultiEdges(std::vector<CQNLMeshTri>& triangles, int vertices, const std::vector<CQNLPt>& points);

    // Largest angle a kept triangle may have.
    static constexpr double kMaxAngle = 2.9670597;

private:
    CUmbrellas m_Umbrellas;
};
