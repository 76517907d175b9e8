#pragma once
// Bounding-volume hierarchy over a set of triangles of one mesh, for first-hit ray queries
// by the thousands: split by the surface-area heuristic over binned centres, with nodes of up
// to eight children that hold the boxes of them all (a byte per bound on a grid of 255 steps
// across the node's box, each bound rounded outwards; tested four or eight at once), and
// leaves of up to four triangles side by side (corners and stored normals, one SIMD lane each).
//
// The boxes, widened by far more than the rounding of the float tests, a float test of the
// signed volumes that the exact line-triangle test uses, and that test's own line parameter
// (the very float operations) only pass over triangles that the exact test cannot accept; every other triangle gets the exact test, and the answer is the
// crossing of that test at or ahead of the start with the smallest squared distance from it,
// ties to the lowest triangle index: the answer of testing every triangle, whatever the shape
// of the tree and the number of threads that built it.
//
// The mesh's triangles and points must not change while the tree exists; queries may run on
// any number of threads at once.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/math/CQNLMathCore.h"
#include "core/model/QnlRawVector.h"

class CObjTriMesh;

class CQNLRayTree {
public:
    // Builds the tree over the listed triangles (indices into the mesh's triangle vector, each
    // at most once, all corners finite) on up to nThreads threads.
    CQNLRayTree(const CObjTriMesh& mesh, const std::vector<int>& triangles, int nThreads);
    ~CQNLRayTree();
    CQNLRayTree(const CQNLRayTree&) = delete;
    CQNLRayTree& operator=(const CQNLRayTree&) = delete;

    // The first crossing of the ray from S along d (finite, not zero): among the listed
    // triangles that CQNLMathCore::IntersectRayTriangle(S, d, ...) crosses with a parameter
    // tau >= 0, the one whose crossing X lies nearest to S (squared float distance), the
    // lowest index on a tie. Returns its index with X, tau and the position code, or -1.
    int FirstHit(const float* S, const float* d, float* X, float& tau, int& code) const;

    // Whether FirstHit finds a triangle, answered at the first crossing met.
    bool AnyHit(const float* S, const float* d) const;

    // Whether the queries test a node's children eight at once: on processors with AVX2,
    // unless turned off here (for all trees of the process; the answers are the same).
    static bool UsesWideNodeTests();
    static void SetWideNodeTests(bool on);

    int GetNumTriangles() const { return m_nTriangles; }
    int GetNumLeaves() const { return static_cast<int>(m_LeafTris.size() / 4); }
    int GetNumNodes() const { return m_nNodes; }
    // The depth of the deepest leaf in the binary tree of the splits (a root leaf: 0).
    int GetDepth() const { return m_Depth; }
    // Whether other holds the same nodes and leaves in the same places (the same tree, laid out
    // alike), as two builds over the same triangles on any numbers of threads do.
    bool SameAs(const CQNLRayTree& other) const;
    // A 64-bit hash (FNV-1a) of what SameAs compares: trees SameAs each other hash alike.
    uint64_t Fingerprint() const;

private:
    struct CBuilder;
    // Children of an inner node.
    static constexpr int kWidth = 8;
    // An inner node of up to kWidth children in two cache lines: their references (>= 0 an
    // inner node, < 0 a leaf, see LeafRef; kNoChild for an empty slot, which no line crosses)
    // and their boxes, the box of child c along axis a running from Bound(lo[a][c], a) to
    // Bound(hi[a][c], a). Each bound lies on the outer side of the child's (widened) box.
    struct alignas(64) CNode {
        int child[kWidth];
        float origin[3]; // the lowest bound along each axis
        float step[3];   // between bounds (0 along an axis where all bounds are alike)
        uint8_t lo[3][kWidth];
        uint8_t hi[3][kWidth];
        // The bound of code q along axis a, by the float operations the build places the codes
        // with (the node tests reach the same bound within a few roundings, far inside the
        // widening).
        float Bound(int q, int a) const { return static_cast<float>(q) * step[a] + origin[a]; }
    };
    static_assert(sizeof(CNode) == 128, "a node in two cache lines");
    static constexpr int kNoChild = 0x7fffffff;
    // A leaf's triangles as structure of arrays: corners A, B, C and the stored normal, one
    // lane per triangle; lanes past the count repeat the first triangle.
    struct alignas(64) CLeaf {
        // First rows of the corners A, B, C and of the normal (x, y, z rows each): the first
        // corner and the normal, which tell a triangle behind the start, share the first lines.
        static constexpr int kCorner[3] = {0, 6, 9};
        static constexpr int kNormal = 3;
        float v[12][4];
    };
    static int LeafRef(int leaf, int count) { return ~(4 * leaf + count - 1); }

    // Bit c set where the line through S with inverse direction inv crosses child c's box of
    // node N within the parameters [0, limit], its entry parameter in tIn[c]; bit a of kFlip
    // is set where the line runs to decreasing coordinates along a.
    template <int kFlip>
    static unsigned CrossesBoxes(const CNode& N, const float* S, const float* inv, float limit, float* tIn);
    // The same, all eight children at once with the same float operations lane by lane, for
    // processors with AVX2 (the build itself targets baseline x86-64).
    template <int kFlip>
    static unsigned CrossesBoxes8(const CNode& N, const float* S, const float* inv, float limit, float* tIn);
    // FirstHit (kAny: any crossing instead of the first) through the traversal for the signs
    // of the direction; answers the crossed triangle's slot in m_LeafTris (or -1).
    template <bool kAny>
    int Dispatch(const float* S, const float* d, float* X, float& tau, int& code) const;
    // The traversal for the signs of direction kFlip (bit a: decreasing along a), its node
    // tests eight wide (kWide, compiled for AVX2) or four wide.
    template <int kFlip, bool kAny, bool kWide>
    int Walk(const float* S, const float* d, const float* inv, float* X, float& tau, int& code) const;
    // Walk as a plain function, four wide or (compiled for AVX2) eight wide: Dispatch picks one
    // from a table by the direction's signs.
    using CTraversal = int (*)(const CQNLRayTree& tree, const float* S, const float* d, const float* inv, float* X,
                               float& tau, int& code);
    template <int kFlip, bool kAny>
    static int Traverse(const CQNLRayTree& tree, const float* S, const float* d, const float* inv, float* X, float& tau,
                        int& code);
    template <int kFlip, bool kAny>
    static int TraverseWide(const CQNLRayTree& tree, const float* S, const float* d, const float* inv, float* X,
                            float& tau, int& code);
    // Bit k set unless the exact test surely finds no crossing of lane k's triangle at or ahead
    // of S (CQNLRayTree_Query.cpp).
    static unsigned MayCross(const CLeaf& L, const float* S, const float* d);
    // Asks the processor to fetch the node or leaf of a reference into its caches.
    void Prefetch(int ref) const;
    // Tests the leaf's triangles against the ray; a nearer crossing (or an equally near one of
    // a lower index) becomes the best, best holding its slot in m_LeafTris.
    void TestLeaf(int ref, const float* S, const float* d, int& best, float& bestSq, float* X, float& tau,
                  int& code) const;

    const CObjTriMesh& m_Mesh;
    CQNLMathCore m_Math;
    int m_nTriangles = 0;
    int m_Root = 0;       // reference of the root; unused without triangles
    int m_Depth = 0;      // of the binary tree the nodes gather
    int m_nNodes = 0;
    float m_Slack = 0.0f; // the boxes' widening: far more than the rounding of the float tests
    // Sized uninitialised: the builder's threads write every entry.
    QnlRawVector<CNode> m_Nodes;
    QnlRawVector<CLeaf> m_Leaves;
    QnlRawVector<int> m_LeafTris; // four triangle indices per leaf (-1 past its count)
};
