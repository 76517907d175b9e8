#pragma once
// Bounding-volume hierarchy over all triangles of a mesh for closest-triangle queries from
// points that may lie far from the surface (many cubes of the mesh grid away): nodes are
// opened nearest box first and passed over once their box lies beyond the best distance, so
// a query looks at the few boxes round its closest point instead of every cube within its
// distance.
//
// The answer is exact as CQNLMathCore::PointTriangleDistanceSq measures: the triangle that
// measures nearer than every other (Found), or that none lies within the limit (None). Where
// another triangle measures exactly as near, the grid's search keeps the one it meets first,
// which the order of its cubes decides: those queries are Undecided. (A Found triangle is the
// grid's answer where CQNLMeshGrid::SearchMeets confirms that the search measures it.)
//
// Split at the median of the triangles' centres along the longest side of their box, leaves
// of up to four triangles with their corners side by side; the tree is the same whatever the
// number of threads that built it. The mesh must not change while the tree exists; queries
// may run on any number of threads at once.

#include <cmath>
#include <vector>

#include "core/model/CQNLBase.h"
#include "core/model/QnlRawVector.h"

class CObjTriMesh;

class CQNLClosestTree : public CQNLBase {
public:
    explicit CQNLClosestTree(const CObjTriMesh& mesh);
    ~CQNLClosestTree() override = default;
    CQNLClosestTree(const CQNLClosestTree&) = delete;
    CQNLClosestTree& operator=(const CQNLClosestTree&) = delete;

    enum class EAnswer {
        Found,    // tri, s, t, dSq and code: the one nearest triangle, within maxDist
        None,     // every triangle measures beyond maxDist
        Undecided // a tie, or a mesh or query this tree does not answer
    };
    // The closest triangle to P within maxDist as described above; hint (a triangle index, or
    // -1) is measured first and bounds the search. A mesh with a corner that is not finite,
    // maxDist < 0 or NaN, P not finite or a distance that is NaN: Undecided.
    EAnswer FindClosest(const float* P, int hint, float maxDist, int& tri, float& s, float& t, float& dSq,
                        int& code) const;

    int GetNumNodes() const { return static_cast<int>(m_Nodes.size()); }

private:
    // A node's box and slab (its triangles lie within `half` of the centre along the unit
    // normal); an inner node's left child follows it, `ref` is its right child and `count` 0;
    // a leaf holds `count` (1 .. kLeafSize) triangles from leaf slot `ref` on.
    struct alignas(64) CNode {
        float lo[3];
        int ref;
        float hi[3];
        int count;
        float centre[3];
        float half;
        float normal[3];
        float radius; // of the sphere about the centre that holds every corner
    };
    static constexpr int kLeafSize = 4;
    // Nodes of a subtree over n triangles (the layout follows from the counts alone).
    static int NodesFor(int n) { return n <= kLeafSize ? 1 : 1 + NodesFor(n / 2) + NodesFor(n - n / 2); }
    void BuildNode(int node, int first, int n, std::vector<int>& order, const std::vector<float>& centres);
    // Fills the node's slab from its box and triangles.
    void SetSlab(CNode& N, int first, int n) const;
    // A lower bound of the squared distance from P of every triangle of the node.
    static float LowerBoundSq(const CNode& N, const float* P);
    // The rounding margin of a squared distance dSq measured from triangles whose longest
    // edge is at most edge.
    static float Margin(float dSq, float edge)
    {
        const float scale = std::sqrt(dSq) + 2.0f * edge;
        return 1e-5f * scale * scale;
    }

    const CObjTriMesh& m_Mesh;
    bool m_bUsable = true; // every corner finite
    float m_fLongestEdge = 0.0f;
    std::vector<CNode> m_Nodes;
    // Per leaf slot: the triangle and its corners (A, B, C as 9 floats).
    QnlRawVector<int> m_SlotTri;
    QnlRawVector<float> m_SlotCorners;
};
