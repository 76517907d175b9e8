#pragma once
// The radial slices of a stump for the preparation-line finder: the stump cloud (its axis the z
// axis through the origin) is cut by vertical planes through the axis, each plane section split
// into its two half-planes, and every half moved into its own profile frame:
//   u = -z (negated height: a smaller u is a higher point), v = distance from the axis inside the
//   half-plane (never negative), w = offset from the slicing plane (about 0).
// Slice k of n has the direction (-sin phi, -cos phi, 0) and the radial unit vector
// (cos phi, -sin phi, 0), phi = 2 pi k / n: seen from +z the slices run clockwise, and slices k
// and k + n / 2 are the two halves of one plane.
//
// One object serves one run of the finder. The stages change the slice records in place, in
// this order: slicing, ordering (CTesk_SliceData_Sort.cpp), analysis and candidates
// (CTesk_SliceData_Analyse.cpp), tracking of line parts (CTesk_SliceData_Track.cpp), joining and
// selecting the parts (CTesk_SliceData_Connect*.cpp) and the trackers that run all of it
// (CTesk_SliceData_Trackers.cpp). "Height" is u and "radius" is v throughout; all tracking
// distances are two-dimensional in (u, v) and slice numbers are taken modulo n.
// Single-threaded; status and progress through the core services.

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/math/CTesk_MathCore.h"
#include "core/model/CQNLBase.h"
#include "meshing/tesk/CTesk_PointCloud.h"

// A run of consecutive slices with one chosen profile point each: element i lies in slice
// (startSlice + i) mod n. Points are profile points of the slices (not owned); points and
// indices always move together. A part of n elements is closed.
struct PrepLinePart {
    std::deque<CTesk_Point*> points;
    std::deque<int> indices;              // profile index of each point in its slice
    int startSlice = 0;
    int startNeighbours[2] = {-1, -1};    // the start's partners in the previous and next slice
    int firstStartSlice = 0;              // the slice of the start point
    int partNumber = -1;                  // list position, set when parts are paired; for logs

    int Size() const { return static_cast<int>(indices.size()); }
};

// The constants of one of the three trackers for n slices.
struct CTesk_TrackerSettings {
    float startFactor;      // height tolerance of the start search, in slice arcs
    float toleranceFactor;  // height tolerance of the tracking, in slice arcs per slice
    int missLimit;          // consecutive secondary picks allowed
    int gapLimit;           // slices a join may bridge
    float joinFactor;       // height tolerance of a join, in slice arcs (times 2)
    float trimFactor;       // join factor of a part that wrapped past its start
    int reach;              // elements beyond the overlap that a join examines
    float cornerTurn;       // turn value above which a profile point is a corner (trackers 2, 3)
    float stepTurn;         // turn value above which a point is a secondary step (tracker 3)
    int candidateRun;       // points that must not exceed a widest point (tracker 1)
    const char* logHead;

    // Tracker 1, 2 or 3.
    static CTesk_TrackerSettings For(int tracker, int numSlices);
};

class CTesk_SliceData : public CQNLBase {
public:
    class OneSlice {
    public:
        OneSlice() = default;
        virtual ~OneSlice() = default;

        std::unique_ptr<CTesk_PointCloud> m_pRawPoints;  // the section points of the half-plane
        std::unique_ptr<CTesk_PointCloud> m_pProfile;    // thinned, ordered profile; null before it
        float m_Direction[3] = {0, 0, 0};                // plane normal towards this half (z = 0)
        int m_nLineIndex = -1;                           // profile index of the line point
        std::vector<float> m_TurnValues;                 // one per profile point
        std::vector<int> m_Primary;                      // candidates, profile indices ascending
        std::vector<int> m_Secondary;                    // step candidates of tracker 3
    };

    CTesk_SliceData();
    ~CTesk_SliceData() override;

    // ---- Slicing (CTesk_SliceData.cpp) ------------------------------------------------------

    // Cuts the source with n vertical planes' halves (n rounded up to even; below 0 counts as 0),
    // band half-width t. 0, or -1 when some half-plane received fewer than 3 points (after all
    // planes were processed).
    int SliceCloud(CTesk_PointCloud& source, int n, float t);
    // Appends to target the section points of source with the plane through p0 with unit
    // normal n: for every pair of band points (|offset| < t) on opposite sides, each point's
    // nearest opposite partner within 2 t gives the crossing of their segment; points exactly on
    // the plane count only when the band holds points off it. The crossings are reduced to one
    // point per cell of t / 2; target's box is set. New points: target (or whoever takes them
    // over) deletes them.
    void CutCloudByPlane(CTesk_PointCloud& source, CTesk_PointCloud& target, const float* p0, const float* n, float t);
    // Moves every point of the cloud into (or back from) the slice frame of direction d and
    // sets the cloud's box to the new coordinates. A direction along z leaves the points.
    void ToSliceFrame(CTesk_PointCloud& cloud, const float* d);
    void FromSliceFrame(CTesk_PointCloud& cloud, const float* d);
    // The slice's profile and its line index; index must be valid.
    CTesk_PointCloud* GetSlice(int index, int& lineIndex);
    int GetNumSlices() const { return static_cast<int>(m_Slices.size()); }
    OneSlice& Slice(int index) { return *m_Slices[static_cast<size_t>(index)]; }
    // Writes the profiles to "<data folder>/<name>" and the raw points to
    // "<data folder>/raw_<name>" in the binary point-slice format; a file that cannot be
    // written, or a data folder that is not set, is skipped without a message.
    void WriteSlices(const std::string& name);

    // ---- Ordering (CTesk_SliceData_Sort.cpp) ------------------------------------------------

    // Orders the raw points of every slice along its profile (a: chain step limit, b: cell of
    // the approximating polyline).
    void SortSlices(float a, float b);
    // One slice: a coarse polyline through cell averages, then every raw point sorted by where
    // it projects onto it. Fewer than 3 points are left as they are.
    void SortProfile(CTesk_PointCloud& raw, float a, float b);
    // Joins the chains (clouds not owning their points) end to end, nearest ends first, until
    // one is left.
    void JoinChains(std::vector<std::unique_ptr<CTesk_PointCloud>>& chains);
    // Reorders raw along the polyline (whose hash grid exists); vertices within radius count.
    void AssignToPolyline(CTesk_PointCloud& polyline, CTesk_PointCloud& raw, float radius);
    // The vertex whose segment serves point p, searched around its nearest vertex.
    CTesk_Point* FindNearestSegment(const CTesk_Point& p, int nearest, const CTesk_PointCloud& polyline);
    // Places p at vertex v (between a and b): 1 for the corner region (bucket = corner bucket
    // of v), 0 for a segment (bucket = segment bucket); sets p's key.
    int ClassifyAtVertex(CTesk_Point& p, const CTesk_Point& a, const CTesk_Point& v, const CTesk_Point& b, int& bucket);
    // Appends the buckets, each sorted by key, in profile order to the work cloud and gives raw
    // that order.
    void ConcatenateBuckets(std::vector<std::vector<CTesk_Point*>>& segments,
                            std::vector<std::vector<CTesk_Point*>>& corners, CTesk_PointCloud& raw);
    // Reverses every raw profile whose first point lies lower than its last.
    void OrientSlices();

    // ---- Analysis and candidates (CTesk_SliceData_Analyse.cpp) ------------------------------

    // Average spacing, profiles, turn values and tracker-1 candidates of every slice.
    void AnalyseSlices(float a);
    // Appends to the work cloud one new point per run of raw points closer than limit to the
    // run's first point (mean u, mean v, w of the first raw point).
    void MergeClosePoints(const CTesk_PointCloud& raw, float limit);
    // 1 + cos of the angle at each interior point, signed by the turning direction; -1 at the
    // ends.
    std::vector<float> CalcTurnValues(const CTesk_PointCloud& profile) const;
    void FindWidestPoints(OneSlice& slice);
    void FindCornerCandidates(OneSlice& slice);
    void FindCornerAndStepCandidates(OneSlice& slice);
    // Replace every slice's candidates by those of tracker 2 / tracker 3.
    void PrepareCandidates2();
    void PrepareCandidates3();
    float GetAvgSpacing() const { return m_fAvgSpacing; }

    // ---- Tracking (CTesk_SliceData_Track.cpp) -----------------------------------------------

    // The first unmarked primary candidate (slices ascending, list order) that has exactly one
    // unmarked primary candidate within factor slice arcs of its height in the previous slice and
    // exactly one in the next; the partners' profile indices are written out.
    bool FindStartPoint(int& slice, int& index, int& previousIndex, int& nextIndex, float factor);
    // Fills the part from its start point forwards and then backwards through the slices.
    void TrackPart(PrepLinePart& part, int startIndex, float toleranceFactor, int missLimit);
    // The candidate of the slice that best continues the line from (u, v) with step (du, dv);
    // null when none lies in the height window.
    CTesk_Point* ChooseNextPoint(OneSlice& slice, float u, float v, float du, float dv, float tolerance, int& index,
                                 int missLimit);
    // The profile index of the candidate nearest to (u, v).
    int NearestCandidate(float u, float v, const std::vector<CTesk_Point*>& points, const std::vector<int>& indices) const;
    // The profile point of the slice nearest to (u, v), whatever its state.
    CTesk_Point* NearestPointInSlice(int slice, float u, float v, int& index);
    // The arc between two neighbouring slices at radius v.
    float SliceArc(float v) const;

    // ---- Joining and selecting (CTesk_SliceData_Connect*.cpp) -------------------------------

    // Joins the parts, closes them and returns the highest closed part (still in the list), or
    // null. x: trim factor, a: gap limit, b: join factor, c: reach.
    PrepLinePart* ConnectAndSelect(std::vector<PrepLinePart*>& parts, float x, int a, float b, int c);
    void ConnectParts(std::vector<PrepLinePart*>& parts, int a, float b, int c);
    void ConnectPartsSteep(std::vector<PrepLinePart*>& parts, int a, float b, int c);
    void TryConnect(PrepLinePart& A, PrepLinePart& B, int a, float b, int c);
    void TryConnectSteep(PrepLinePart& A, PrepLinePart& B, int a, float b, int c);
    // A successful join extends A and empties B.
    bool ConnectOverlapping(PrepLinePart& A, PrepLinePart& B, float factor, int a, int c, int& removed);
    bool ConnectSteepOverlapping(PrepLinePart& A, PrepLinePart& B, int a, int c, int& removed);
    bool ConnectNonOverlapping(PrepLinePart& A, PrepLinePart& B, int a, float factor, int c);
    bool ConnectSteepNonOverlapping(PrepLinePart& A, PrepLinePart& B, int a, int c);
    // Appends count profile points of the slices first .. first + count - 1 nearest to the even
    // steps from p1 to p2.
    void FillGap(std::deque<CTesk_Point*>& points, std::deque<int>& indices, const CTesk_Point& p1,
                 const CTesk_Point& p2, int first, int count);
    void TrimWrappedPart(PrepLinePart& part, int a, float factor, int c);
    void CloseShortPart(PrepLinePart& part, int a, float factor, int c);
    void RefineSeam(PrepLinePart& part, int a, float factor, int c);
    bool CheckSeam(const PrepLinePart& part, float factor);
    int SelectClosedPart(const std::vector<PrepLinePart*>& parts);

    struct PairRecord {
        int first, second;
        float distance;
    };
    // Ascending by distance (quicksort, middle pivot).
    void SortPairs(std::vector<PairRecord>& pairs, int first, int last);

    // Slice arithmetic modulo n.
    int SliceDistance(int x, int y) const;
    int SignedSliceDistance(int x, int y) const;
    bool IsSliceInRange(int first, int last, int c) const;
    int ForwardGap(int x, int y) const;

    // ---- Trackers (CTesk_SliceData_Trackers.cpp) --------------------------------------------

    // Track, join and select with tracker 1, 2 or 3; on a line the slices get their line
    // indices and the line cloud the line points; the slices are moved back from their frames
    // unless trackers 1 and 2 give up (-1). Tracker 3 returns 0 for a joined line, else its
    // fallback part's length before closing, or 0 without a line.
    int Tracker1(CTesk_PointCloud& line);
    int Tracker2(CTesk_PointCloud& line);
    int Tracker3(CTesk_PointCloud& line);
    void CopyPart(const PrepLinePart& part, PrepLinePart& target) const;
    // Median and mean of three along the closed part, each element moved to its slice's
    // profile point nearest to the smoothed position.
    void SmoothPart(PrepLinePart& part);
    // Diagnostic marks of the line, the parts and the candidates; deletes the parts.
    void ReportParts(CTesk_PointCloud& line, std::vector<PrepLinePart*>& parts);

    int m_nMissCounter = 0;

private:
    int RunTracker(int tracker, CTesk_PointCloud& line);
    // Empties every slice's candidates and fills them again by the rule.
    void ReplaceCandidates(void (CTesk_SliceData::*find)(OneSlice&));
    // The common tail of the joins: cuts A, fills the gap to B's point j and moves B's points
    // from j (or j + 1) on into A.
    void JoinAt(PrepLinePart& A, PrepLinePart& B, int i, int j, bool overlapping, const char* label, int* removed);
    // The pair (i, j) of the joins' search windows that the rule accepts with the smallest
    // height difference; false when none.
    bool BestPair(PrepLinePart& A, PrepLinePart& B, int iFirst, int jLast, int a, float b, int kind, int& bi, int& bj);
    void ConnectPass(std::vector<PrepLinePart*>& parts, int a, float b, int c, bool steep);
    void TryPair(PrepLinePart& A, PrepLinePart& B, int a, float b, int c, bool steep);
    void ClosePartsOfList(std::vector<PrepLinePart*>& parts, float x, int a, float b, int c);
    void TransformFrame(CTesk_PointCloud& cloud, const float* d, bool backward);

    CTesk_MathCore m_TeskMath;
    std::unique_ptr<CTesk_PointCloud> m_pWork;  // scratch, does not own its points
    std::vector<std::unique_ptr<OneSlice>> m_Slices;
    float m_fAvgSpacing = 0;
};
