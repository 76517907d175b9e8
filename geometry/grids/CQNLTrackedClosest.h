#pragma once
// Closest-triangle queries of a fixed set of points that move a little from one round to the
// next, as the samples of an iterative registration do. Each point keeps the few triangles
// that lay within a reach of it when they were last collected (its anchor). While the point
// stays so near its anchor that the nearest of them is nearer than any triangle outside the
// reach could come out, that one is the answer and the grid is not searched. Otherwise the
// grid's search answers (started from the last answer) and the list is collected afresh about
// the point, with a reach that follows how far the point moved since. Where the point lies
// far from the surface the grid's search walks many cubes: a hierarchy of boxes
// (CQNLClosestTree) finds the nearest triangles first, and the grid tells which of them its
// search keeps (it asks its search where it cannot tell). A point whose list held
// too many triangles gets a new one only once the surface it would cover has halved (until then
// the grid answers), so that points still far off or moving fast do not collect in vain; nor
// does a point whose list, on a flat surface of the mesh's mean triangle area, would hold
// twice as many triangles as a list takes.
//
// Answers: from a list, the triangle that CQNLMathCore::PointTriangleDistanceSq measures
// nearest to P of all triangles, with its s, t, position code and distance, or none when that
// lies beyond maxDist; of exactly tied triangles any, but where one of them has its closest
// point inside (code 0) the one the grid's search meets first in P's cube (or the grid
// answers when none is listed there). Otherwise the answer of the grid's search
// (CQNLMeshGrid::FindClosestTriangleFrom, unsigned, started from the point's last answer).
// The two agree but where triangles measure within the routine's rounding of each other: the
// grid's search passes over cubes by their true distance and may keep a triangle that
// measures a little farther than one it passed over (points that rest on a vertex of the mesh,
// as a converged registration's samples do). The rounding is taken as 1e-5 x the squared
// extent of the distances and edges involved, as in the grid's search.
//
// Threads: Find on different points may run at once; the answer for a point depends only on
// its own calls, not on their order among points or on the thread.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/math/QnlTriangleDistance4.h"
#include "core/model/CQNLBase.h"
#include "core/model/QnlRawVector.h"
#include "geometry/grids/CQNLClosestTree.h"

class CObjTriMesh;
class CQNLMeshGrid;
struct CQNLMeshTri;
struct CQNLPt;

class CQNLTrackedClosest : public CQNLBase {
public:
    CQNLTrackedClosest() = default;
    ~CQNLTrackedClosest() override = default;

    // Ready for n points on the grid of the mesh: a grid or mesh other than the last one, or
    // another point count, forgets every point's list; otherwise nothing changes.
    void Prepare(const CQNLMeshGrid* grid, const CObjTriMesh* mesh, int n);
    // Forgets every point's list (the points were replaced).
    void Forget();
    int GetNumPoints() const { return static_cast<int>(m_Slots.size()); }

    // The closest triangle to P within maxDist for point `point` (0 .. n - 1) and its closest
    // point's s, t, code and distance, as described above; null when none lies within maxDist.
    const CQNLMeshTri* Find(int point, const float* P, float maxDist, float& s, float& t, float& dist, int& code);
    // Find for point VisitOrder()[k], the k-th of the visit order (while that order is kept): its
    // slot is found without a look-up by point, which would miss the cache when the points
    // are asked in that order.
    const CQNLMeshTri* FindInOrder(int k, const float* P, float maxDist, float& s, float& t, float& dist, int& code)
    {
        return FindInSlot(m_Rank.empty() ? m_Order[static_cast<size_t>(k)] : static_cast<size_t>(k), P, maxDist, s, t,
                          dist, code);
    }

    // Triangle tri's corners as the lists read them (the mesh's values; while prepared).
    const QnlTriangleDistance4::CTriangle& GetCorners(int tri) const { return m_Corners[static_cast<size_t>(tri)]; }

    // An order in which to ask for the points (their positions when first asked for it, in
    // Morton order; kept until the lists are forgotten): neighbouring queries then meet the
    // same boxes and triangles in the cache. The answers do not depend on the order.
    const std::vector<uint32_t>& VisitOrder(const std::vector<CQNLPt>& points);

    // Answers given without a grid search (from a list, or again for a repeated query) since
    // the lists were last forgotten (counted only with statistics on; for tests and
    // benchmarks).
    bool m_bStatistics = false;
    long long GetListAnswers() const;
    // Of those, the answers given again for a query at the very same place.
    long long GetRepeatAnswers() const;
    // Of the others, those the grid's search gave (the box hierarchy left them undecided).
    long long GetGridAnswers() const;

private:
    static constexpr int kListSize = 16;
    // One point: the anchor, the reach about it within which every triangle is listed (count
    // -1: no list; the anchor then is the last query), and the last query with its answer
    // (tri -1: none), which a query at the very same place and limit gets again and which
    // starts the grid's search.
    struct CSlot {
        float anchor[3];
        float reach;
        // reach^2 - dist^2 of the last collection that found more triangles than a list holds
        // (0: none since the last list): a wider one is not tried, it would overflow as well.
        float overflowSpan;
        int8_t count;
        // Whether inCube is known: bit k set where tri[k] is listed in the grid's cube that
        // holds the anchor (worked out when a query in that cube first meets exact ties).
        bool inCubeKnown;
        uint16_t inCube;
        int tri[kListSize];
        float last[3];
        float lastMaxDist;
        int lastTri;
        int lastCode;
        float lastS, lastT, lastDist;
    };
    // Find for the point whose slot is m_Slots[at].
    const CQNLMeshTri* FindInSlot(size_t at, const float* P, float maxDist, float& s, float& t, float& dist, int& code);
    // The answer from the slot's list, or false when the list cannot certify one (may note
    // which listed triangles the anchor's cube holds).
    bool AnswerFromList(CSlot& slot, const float* P, float maxDist, const CQNLMeshTri*& T, float& s,
                        float& t, float& dist, int& code) const;
    // Collects the slot's list afresh about P, whose closest distance is dist (maxDist when
    // there is no triangle within it).
    void Collect(CSlot& slot, const float* P, float dist) const;
    // The margin by which rounding may move a computed squared distance off its true value,
    // for distances up to r (the corners then lie within r + the longest edge of the point).
    float RoundingMargin(float r) const
    {
        const float scale = r + 2.0f * m_fLongestEdge;
        return 1e-5f * scale * scale;
    }

    static_assert(sizeof(CSlot) <= 128, "a slot within two cache lines' worth");
    static_assert(kListSize <= 16, "a bit of CSlot::inCube for each listed triangle");

    const CQNLMeshGrid* m_pGrid = nullptr;
    const CObjTriMesh* m_pMesh = nullptr;
    int m_nTriangles = 0;
    float m_fLongestEdge = 0.0f;
    float m_fMinFollow = 0.0f;
    double m_dMeanArea = 0.0; // mean triangle area of the mesh
    std::vector<CSlot> m_Slots;
    // Per slot, with statistics on (a thread's run of queries counts into neighbouring entries).
    std::vector<int> m_ListAnswers;
    std::vector<int> m_RepeatAnswers;
    std::vector<int> m_GridAnswers;
    std::unique_ptr<CQNLClosestTree> m_pTree;
    // Every triangle's corners in one record, read by the lists in place of the mesh.
    QnlRawVector<QnlTriangleDistance4::CTriangle> m_Corners;
    std::vector<uint32_t> m_Order;
    std::vector<uint32_t> m_Rank; // each point's slot (empty: the point's own index)
    // A query was answered since the lists were last forgotten. Set by the first query only:
    // a store from every query, on every thread, would keep the cache line that holds this
    // object's pointers moving between the cores.
    std::atomic<bool> m_bSlotsUsed{false};
};
