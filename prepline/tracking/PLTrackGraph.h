#pragma once
// The layered tracking graph shared by the preparation-line and equator trackers, and one
// search over it.
//
// A search walks the slices of a ring from a start slice: level k of the graph belongs to slice
// (start + k) mod n. Every node of a level stands for one candidate of that slice or for one
// synthetic bridging point. A node keeps, per node of the previous level, the best weight of a
// path whose last two points are that predecessor and this node (-1 = no such path) and the
// index, two levels back, of the node before that predecessor on the best path (-1 in levels 0
// and 1). Paths are scored second-order: the point expected next is extrapolated from the last
// two points, so a path's weight depends on its last two nodes.
//
// The scoring belongs to the tracker (CPLTrackRules). A candidate gets at most one node per
// level; the level remembers it per candidate index. A node that links to no candidate gets a
// bridging node towards the first candidate of the next few slices; the bridging nodes in a row
// are counted and limited.
//
// A search keeps its whole state (graph, work lists, bridging points) in its own object and only
// reads the slices and the rules, so searches on the same slices may run on several threads at
// once, each with its own CPLTrackSearch.

#include <cstdarg>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <omp.h>

#include "core/model/CQNLPt.h"
#include "core/services/QnlThreads.h"

class CObjPtCloud;
class CQNLMonitor;

// One node: its point and its bridging count (0 a linked candidate, -1 a start node, -1, -2, ...
// the first, second ... bridging point in a row).
struct PLTrackNode {
    CQNLPt* m_pCandidate = nullptr;
    int m_nRun = 0;
};

// One level: its slice, its nodes and their weights and backlinks, node q's entry i at
// q * m_nEntries + i (m_nEntries = node count of the previous level, 1 at level 0).
struct PLTrackLevel {
    int m_nSlice = -1;
    int m_nEntries = 0;
    std::vector<PLTrackNode> m_Nodes;
    std::vector<float> m_Weights;
    std::vector<int> m_Backlinks;
    std::vector<int> m_CandidateNode; // per candidate of the slice: its node, or -1

    int NodeCount() const { return static_cast<int>(m_Nodes.size()); }
    float Weight(int node, int entry) const { return m_Weights[static_cast<size_t>(node * m_nEntries + entry)]; }
    int Backlink(int node, int entry) const { return m_Backlinks[static_cast<size_t>(node * m_nEntries + entry)]; }
    // Appends a node with all entries -1 and returns its index.
    int AddNode(CQNLPt* point, int run);
    // Removes the nodes, keeping the storage.
    void Empty();
};

// The levels of a graph.
class PLTrackLevels {
public:
    // Empties every level and leaves the list with count empty levels; the levels keep their
    // storage for the next search.
    void Empty(int count);
    void Clear() { m_Levels.clear(); }
    int Count() const { return static_cast<int>(m_Levels.size()); }
    PLTrackLevel& operator[](int k) { return m_Levels[static_cast<size_t>(k)]; }
    const PLTrackLevel& operator[](int k) const { return m_Levels[static_cast<size_t>(k)]; }
    std::vector<PLTrackLevel>& Levels() { return m_Levels; }

private:
    std::vector<PLTrackLevel> m_Levels;
};

// Empties the levels [first, end): their nodes, weights and backlinks go; the levels stay and
// keep their storage for the next search.
void DeleteGraphLevels(std::vector<PLTrackLevel>::iterator first, std::vector<PLTrackLevel>::iterator end);
// Empties every level and frees the level list with all its storage.
void FreeTrackingGraph(PLTrackLevels& levels);

// The slices a search may look ahead into: first to last (inclusive; may wrap past the last
// slice of the ring); first -1 means all.
struct PLTrackWindow {
    int m_nFirst = -1;
    int m_nLast = -1;
    bool Outside(int slice) const
    {
        if (m_nFirst < 0)
            return false;
        if (m_nLast >= m_nFirst)
            return slice < m_nFirst || slice > m_nLast;
        return slice < m_nFirst && slice > m_nLast;
    }
};

// A list of points with a weight each: candidates found for one step.
struct PLTrackFound {
    std::vector<CQNLPt*> m_Points;
    std::vector<float> m_Weights;

    void Clear()
    {
        m_Points.clear();
        m_Weights.clear();
    }
    void Add(CQNLPt* point, float weight)
    {
        m_Points.push_back(point);
        m_Weights.push_back(weight);
    }
    int Count() const { return static_cast<int>(m_Points.size()); }
    // Index of the largest non-negative weight (the first of equals), -1 when there is none.
    int Best() const;
};

// The scoring of a tracker: which candidates a slice has, how a point links to the candidates
// of the next slice and how a gap is bridged. Called by searches on several threads at once,
// so it only reads.
class CPLTrackRules {
public:
    virtual ~CPLTrackRules() = default;
    virtual int SliceCount() const = 0;
    // The candidates of a slice; null counts as none.
    virtual CObjPtCloud* Candidates(int slice) const = 0;
    // Appends to found the candidates of slice e that link after P with their link weights; G is
    // the point before P on the path, or null (first step, or a tracker without extrapolation).
    virtual void CollectLinks(int e, const CQNLPt& P, const CQNLPt* G, PLTrackFound& found) const = 0;
    // Makes the bridging point of slice e after P (and G as above) from a look-ahead over the
    // following slices, not beyond the window: true with its position, normal and weight, false
    // when nothing is found. scratch is the caller's work list for the look-ahead.
    virtual bool MakeBridgePoint(int e, const CQNLPt& P, const CQNLPt* G, const PLTrackWindow& window,
                                 PLTrackFound& scratch, CQNLPt& point, float& weight) const = 0;
    // The scores of a slice's candidates, in candidate order; null counts as none.
    virtual const std::vector<int>* Scores(int slice) const = 0;

    // Appends the candidates of the slice, in order, whose score reaches the minimum, with the
    // start weight factor x score; in marked-only mode the marked ones (-5), counting 5.
    void CollectStarts(int slice, int minScore, float factor, PLTrackFound& out, bool markedOnly = false) const;
    // Largest number of bridging points in a row, also the number of look-ahead slices.
    int m_nBridgeLimit = 3;
};

// The bridging point between P and the look-ahead candidate F of t slices further: at 1 / (t + 1)
// of the way, the normal interpolated and made unit (a zero normal stays zero). In the slice
// plane (z = 0, in-plane normal) unless spatial.
void PLInterpolateBridge(const CQNLPt& P, const CQNLPt& F, int t, bool spatial, CQNLPt& B);

class CPLTrackSearch {
public:
    explicit CPLTrackSearch(const CPLTrackRules& rules);
    ~CPLTrackSearch() { FreeTrackingGraph(m_Levels); }
    CPLTrackSearch(const CPLTrackSearch&) = delete;
    CPLTrackSearch& operator=(const CPLTrackSearch&) = delete;

    // Empties the graph to count empty levels and deletes the bridging points of the last search.
    void Reset(int levels);
    // Appends a start node of the point to level 0, which belongs to the slice.
    void AddStartNode(int slice, CQNLPt* point, float weight);
    // Makes every point of starts a start node of slice s and logs "Tracking from %d with %d
    // startpoints\n"; -1 (nothing logged) when there is none.
    int StartFrom(int s, const PLTrackFound& starts);
    // Builds level k of a search from slice s: 0 when it holds a node, -1 when it stays empty.
    // With extrapolate the point two levels back takes part in the scoring.
    int AddGraphLevel(int s, int k, bool extrapolate);

    // Builds levels 1 .. levels - 1 of a search from slice s (with extrapolation from level 2 on).
    // A level that stays empty ends the building: with shorten the levels built so far stay and
    // the result is the last level built (0 when level 1 failed), otherwise -1.
    int BuildLevels(int s, int levels, bool shorten);
    // The best path that ends in level L: adjust(path, w) turns the weight w of each path into its
    // total and returns false to skip the path. The path of the largest total (the first of equal
    // totals) goes to m_Path with its total in weight; -1 when no total reaches 0.
    template <class Adjust>
    int FindBest(int L, Adjust&& adjust, float& weight)
    {
        float best = -1.0f;
        int bestNode = -1, bestEntry = -1;
        ForEachPathEnd(L, [&](int node, int entry, float w) {
            Backtrack(L, node, entry, m_Path);
            if (!adjust(m_Path, w))
                return;
            if (w > best) {
                best = w;
                bestNode = node;
                bestEntry = entry;
            }
        });
        if (best < 0.0f)
            return -1;
        Backtrack(L, bestNode, bestEntry, m_Path);
        weight = best;
        return 0;
    }

    // BuildLevels, then FindBest over the last level built (which must be at least level 1).
    // Logs "FindBestPL failed!\n" on failure with m_bLogFailure and "  best weight = %f\n" on
    // success with m_bLogBestWeight.
    template <class Adjust>
    int Run(int s, int levels, bool shorten, Adjust&& adjust, float& weight)
    {
        const int last = BuildLevels(s, levels, shorten);
        if (last < 1)
            return -1;
        if (FindBest(last, adjust, weight) != 0) {
            if (m_bLogFailure)
                Log("FindBestPL failed!\n");
            return -1;
        }
        if (m_bLogBestWeight)
            Log("  best weight = %f\n", weight);
        return 0;
    }

    const PLTrackLevels& Levels() const { return m_Levels; }
    // Calls f(node, entry, weight) for every entry of level L with a weight of 0 or more, nodes
    // and entries in order.
    template <class F>
    void ForEachPathEnd(int L, F&& f) const
    {
        const PLTrackLevel& level = m_Levels[L];
        for (int q = 0; q < level.NodeCount(); ++q)
            for (int e = 0; e < level.m_nEntries; ++e) {
                const float w = level.Weight(q, e);
                if (w >= 0.0f)
                    f(q, e, w);
            }
    }
    // The path that ends in node `node` of level L through its entry `entry`: L + 1 points in
    // level order.
    void Backtrack(int L, int node, int entry, std::vector<CQNLPt*>& path) const;

    // Log lines of the search, kept until Flush writes them (so parallel searches log in order).
    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Flush(CQNLMonitor* monitor);
    // The kept log lines, which the search then forgets.
    std::string TakeLog() { return std::exchange(m_Log, std::string()); }

    // Work lists for the tracker's own steps (start candidates, paths).
    PLTrackFound m_Found;
    std::vector<CQNLPt*> m_Path;
    // Logs "Graph aborted in level %d, slice %d\n" and "AddGraphLevel failed, level = %d\n" when a
    // level of BuildLevels stays empty.
    bool m_bLogLevels = false;
    bool m_bLogFailure = false;
    bool m_bLogBestWeight = false;
    // The slices the bridging may look ahead into (Reset opens it to all).
    PLTrackWindow m_Window;

private:
    int Connect(int k, int e, const CQNLPt& P, const CQNLPt* G, int i, int j);
    int Bridge(int k, int e, const PLTrackNode& source, const CQNLPt* G, int i, int o);

    const CPLTrackRules& m_Rules;
    PLTrackLevels m_Levels;
    PLTrackFound m_Links;
    PLTrackFound m_Ahead;
    std::vector<std::unique_ptr<CQNLPt>> m_Bridges;
    std::string m_Log;
};

// Runs search(context, j) for j = 0 .. count - 1, each of `levels` levels, on as many threads as
// the work is worth; every thread has its own search on the rules. The call must write only to
// slot j of its results (log lines included, through the context's TakeLog), so the outcome does
// not depend on the threads.
template <class Search>
void PLRunSearches(const CPLTrackRules& rules, int count, int levels, Search&& search)
{
    const size_t perSearch = static_cast<size_t>(levels > 0 ? levels : 1);
    const int threads = QnlThreads::For(static_cast<size_t>(count > 0 ? count : 0) * perSearch, 2 * perSearch);
#pragma omp parallel num_threads(threads)
    {
        CPLTrackSearch context(rules);
#pragma omp for schedule(dynamic)
        for (int j = 0; j < count; ++j)
            search(context, j);
    }
}

// The forward order of a path found with the slice order reversed: [c0, c(n-1), ..., c1].
template <class T>
std::vector<T> ForwardFromReversed(const std::vector<T>& path)
{
    std::vector<T> out;
    out.reserve(path.size());
    if (path.empty())
        return out;
    out.push_back(path[0]);
    for (size_t i = path.size() - 1; i >= 1; --i)
        out.push_back(path[i]);
    return out;
}

// Exchanges, with swap(a, b), the records of c consecutive slices from f (circularly, over n
// slices) so that their order is reversed; applying it twice restores the order.
template <class Swap>
void ReverseSliceWindow(int n, int f, int c, Swap&& swap)
{
    for (int i = 0; i < c / 2; ++i)
        swap((f + i) % n, (f + c - 1 - i) % n);
}
