#pragma once
// Bounding-volume hierarchy over all triangles of a mesh for closest-triangle queries from
// points that may lie far from the surface (many cubes of the mesh grid away): nodes are
// opened nearest box first and passed over once their box lies beyond the best distance, so
// a query looks at the few boxes round its closest point instead of every cube within its
// distance.
//
// The answer is exact as CQNLMathCore::PointTriangleDistanceSq measures: every triangle that
// measures nearest (Found; more than one where they tie exactly), or that none lies within
// the limit (None). The grid's search keeps the one of them it meets first, which
// CQNLMeshGrid::SearchMeets and FirstMetAmong tell where they can.
//
// Split along the longest side of the triangles' centres' box, half of the leaves' worth of
// triangles on either side (so that every leaf but the last holds eight triangles), leaves of
// up to eight triangles with their corners side by side (measured at once), the binary tree
// then gathered into nodes of eight members tested at once (box, slab along the mean normal,
// sphere); the tree is the same whatever the number of threads that built it. The mesh must
// not change while the tree exists; queries may run on any number of threads at once.

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/math/QnlTriangleDistance4.h"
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
        Found,    // the nearest triangles, all at dSq <= maxDist^2
        None,     // every triangle measures beyond maxDist
        Undecided // more ties than a set holds, or a mesh or query this tree does not answer
    };
    // Triangles at exactly the same distance, in the order met, with their closest points.
    struct CTies {
        static constexpr int kMax = 16;
        int count = 0;
        int tri[kMax];
        float s[kMax], t[kMax];
        int code[kMax];
    };
    // The closest triangles to P within maxDist as described above; hint (a triangle index, or
    // -1) is measured first and bounds the search; hintCorners, where given, holds the hint's
    // corners (the mesh's values), read in place of the mesh's records. A mesh with a corner
    // that is not finite, maxDist < 0 or NaN, P not finite or a distance that is NaN: Undecided.
    EAnswer FindClosest(const float* P, int hint, float maxDist, CTies& ties, float& dSq,
                        const QnlTriangleDistance4::CTriangle* hintCorners = nullptr) const;

    // Writes to out, each once and in no set order, every triangle whose squared distance from
    // P, as CQNLMathCore::PointTriangleDistanceSq computes it, is at most boundSq; returns the
    // count, -1 as soon as there are more than capacity, or -2 where this tree cannot tell (as
    // FindClosest's Undecided, or a distance that is NaN).
    int CollectWithin(const float* P, float boundSq, int* out, int capacity) const;

    int GetNumNodes() const { return static_cast<int>(m_Wide.size()); }

private:
    // A node's box and slab (its triangles lie within `half` of the centre along the unit
    // normal); an inner node's left child follows it, `ref` is its right child and `count` 0;
    // a leaf holds `count` (1 .. kLeafSize) triangles, and `ref` is its number.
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
    static constexpr int kLeafSize = 8;
    using CLeafCorners = QnlTriangleDistance4::CCornersOf<kLeafSize>;
    static constexpr int kWidth = 8;
    // Up to kWidth members side by side (lane k of each array) in six cache lines: a member's
    // slab and sphere are about the centre of its box (formed again from lo and hi as the build
    // formed it); `member` holds the child's number times kMemberCodes plus its count (a
    // member with count > 0 is a leaf of `count` triangles numbered `child`, otherwise the
    // wide node `child`). An empty member has a backward box (lo infinite, hi minus infinite)
    // and count 0.
    static constexpr uint32_t kMemberCodes = 16; // above kLeafSize
    struct alignas(64) CWide {
        float lo[3][kWidth], hi[3][kWidth];
        float normal[3][kWidth];
        float half[kWidth], radius[kWidth];
        uint32_t member[kWidth] = {};
        CWide()
        {
            for (int a = 0; a < 3; ++a)
                for (int k = 0; k < kWidth; ++k) {
                    lo[a][k] = std::numeric_limits<float>::infinity();
                    hi[a][k] = -std::numeric_limits<float>::infinity();
                    normal[a][k] = 0.0f;
                }
            for (int k = 0; k < kWidth; ++k)
                half[k] = radius[k] = 0.0f;
        }
        int Child(int k) const { return static_cast<int>(member[k] / kMemberCodes); }
        int Count(int k) const { return static_cast<int>(member[k] % kMemberCodes); }
    };
    static_assert(sizeof(CWide) == 6 * 64);
    // A node over n > kLeafSize triangles sends the lower half of its leaves' worth of them
    // left (a multiple of kLeafSize), so that every leaf but the last of the tree is full.
    static int LeftOf(int n) { return kLeafSize * (LeavesFor(n) / 2); }
    // Nodes and leaves of a subtree over n >= 1 triangles (the layout follows from the counts
    // alone).
    static int LeavesFor(int n) { return (n - 1) / kLeafSize + 1; }
    static int NodesFor(int n) { return 2 * LeavesFor(n) - 1; }
    // A triangle's centre beside its number: the build reorders these records in place, so
    // that it reads the centres one after another.
    struct CCentre {
        float c[3];
        int tri;
    };
    // Builds node `node` over items[first .. first + n - 1], its leaves numbered from `leaf` on.
    void BuildNode(int node, int leaf, int first, int n, std::vector<CCentre>& items);
    // Fills the node's slab from its box and the triangles of its leaves leaf .. leaf + nLeaves - 1.
    void SetSlab(CNode& N, int leaf, int nLeaves) const;
    // Wide node `wide` takes the members of binary inner node `node` (and so on below).
    void Collapse(int node, int wide);
    static void SetLane(CWide& W, int lane, const CNode& N, int ref);
    // Fetches a pending wide node (count 0) or leaf into the cache ahead of its use.
    void Prefetch(int ref, int count) const;
    // Per member of W a lower bound of the squared distance from P of each of its triangles.
    void LowerBoundsSq(const CWide& W, const float* P, float* bound) const;
    // The rounding margin of a squared distance dSq measured from triangles whose longest
    // edge is at most edge.
    static float Margin(float dSq, float edge)
    {
        const float scale = std::sqrt(dSq) + 2.0f * edge;
        return 1e-5f * scale * scale;
    }

    const CObjTriMesh& m_Mesh;
    bool m_bUsable = true; // every corner finite
    bool m_bAvx2 = false;  // the bounds taken eight lanes at once
    float m_fLongestEdge = 0.0f;
    std::vector<CNode> m_Nodes; // the binary tree, while the tree is built
    std::vector<CWide> m_Wide;
    // Per leaf: its triangles (kLeafSize entries, -1 past its count) and their corners side by
    // side (lanes past the count repeat the last triangle).
    QnlRawVector<int> m_LeafTri;
    QnlRawVector<CLeafCorners> m_LeafCorners;
};
