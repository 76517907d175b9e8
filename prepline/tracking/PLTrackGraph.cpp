/*
 * Builds a layered graph over consecutive slices and reads weighted paths back from it. Each level
 * belongs to one slice; its nodes are candidates or interpolated bridge points, and a node stores
 * one weight per predecessor node, so that a link can be judged by the last two points. A search
 * runs in the order Reset, StartFrom or AddStartNode, BuildLevels, Backtrack. Paths are pointers
 * into the candidate clouds and the search's own bridge points, so both must outlive them.
 */
#include "prepline/tracking/PLTrackGraph.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/services/CQNLMonitor.h"
#include "objects/CObjPtCloud.h"

// Appends a row of m_nEntries cells, so m_nEntries must be set first. With 3 entries, node 2 and
// entry 1 use cell 2 * 3 + 1 = 7. A weight of -1 means unreached.
int PLTrackLevel::AddNode(CQNLPt* point, int run)
{
    m_Nodes.push_back({point, run});
    m_Weights.resize(m_Weights.size() + static_cast<size_t>(m_nEntries), -1.0f);
    m_Backlinks.resize(m_Backlinks.size() + static_cast<size_t>(m_nEntries), -1);
    return NodeCount() - 1;
}

// clear() keeps the capacity of the vectors, so a repeated search can reuse the memory.
void PLTrackLevel::Empty()
{
    m_nSlice = -1;
    m_nEntries = 0;
    m_Nodes.clear();
    m_Weights.clear();
    m_Backlinks.clear();
    m_CandidateNode.clear();
}

void PLTrackLevels::Empty(int count)
{
    DeleteGraphLevels(m_Levels.begin(), m_Levels.end());
    m_Levels.resize(static_cast<size_t>(count > 0 ? count : 0));
}

void DeleteGraphLevels(std::vector<PLTrackLevel>::iterator first, std::vector<PLTrackLevel>::iterator end)
{
    for (auto it = first; it != end; ++it)
        it->Empty();
}

void FreeTrackingGraph(PLTrackLevels& levels)
{
    levels.Levels().clear();
    levels.Levels().shrink_to_fit();
}

int PLTrackFound::Best() const
{
    int best = -1;
    for (int i = 0; i < Count(); ++i)
        if (m_Weights[static_cast<size_t>(i)] >= 0.0f && (best < 0 || m_Weights[static_cast<size_t>(i)] > m_Weights[static_cast<size_t>(best)]))
            best = i;
    return best;
}

// Marked candidates carry -5 and count as 5: with factor 0.5 they weigh 2.5, while an ordinary
// score of 8 weighs 4.
void CPLTrackRules::CollectStarts(int slice, int minScore, float factor, PLTrackFound& out, bool markedOnly) const
{
    constexpr int kMarked = -5, kMarkedCounts = 5;
    CObjPtCloud* cloud = Candidates(slice);
    const std::vector<int>* scores = Scores(slice);
    if (!cloud || !scores)
        return;
    const int count = std::min(cloud->GetNumPoints(), static_cast<int>(scores->size()));
    for (int c = 0; c < count; ++c) {
        const int score = (*scores)[static_cast<size_t>(c)];
        if (markedOnly ? score != kMarked : score < minScore)
            continue;
        out.Add(&cloud->m_Points[static_cast<size_t>(c)], factor * static_cast<float>(markedOnly ? kMarkedCounts : score));
    }
}

void PLInterpolateBridge(const CQNLPt& P, const CQNLPt& F, int t, bool spatial, CQNLPt& B)
{
    // The point lies one of t + 1 equal steps from P towards F: t = 3 gives a quarter of the way,
    // t = 0 gives F itself.
    const float f = 1.0f / static_cast<float>(t + 1);
    B = CQNLPt();
    B.x = P.x + (F.x - P.x) * f;
    B.y = P.y + (F.y - P.y) * f;
    B.nx = P.nx + (F.nx - P.nx) * f;
    B.ny = P.ny + (F.ny - P.ny) * f;
    if (spatial) {
        B.z = P.z + (F.z - P.z) * f;
        B.nz = P.nz + (F.nz - P.nz) * f;
    }
    // Blending two different unit normals gives a shorter vector, hence the rescaling; a zero
    // normal is left alone.
    const float len = std::sqrt(B.nx * B.nx + B.ny * B.ny + B.nz * B.nz);
    if (len > 0.0f) {
        B.nx /= len;
        B.ny /= len;
        B.nz /= len;
    }
}

CPLTrackSearch::CPLTrackSearch(const CPLTrackRules& rules) : m_Rules(rules)
{
    m_Found.m_Points.reserve(20);
    m_Found.m_Weights.reserve(20);
    m_Links.m_Points.reserve(20);
    m_Links.m_Weights.reserve(20);
    m_Ahead.m_Points.reserve(20);
    m_Ahead.m_Weights.reserve(20);
}

// Destroys the bridge points of the previous search, so paths that hold them must be copied
// before.
void CPLTrackSearch::Reset(int levels)
{
    m_Levels.Empty(levels);
    m_Bridges.clear();
    m_Window = PLTrackWindow();
}

void CPLTrackSearch::AddStartNode(int slice, CQNLPt* point, float weight)
{
    PLTrackLevel& level = m_Levels[0];
    level.m_nSlice = slice;
    level.m_nEntries = 1;
    // The run of -1 makes a start count as one bridged slice: with a limit of 3, two bridges can
    // follow it directly, against three after a candidate.
    const int q = level.AddNode(point, -1);
    level.m_Weights[static_cast<size_t>(q)] = weight;
}

int CPLTrackSearch::StartFrom(int s, const PLTrackFound& starts)
{
    if (starts.Count() == 0)
        return -1;
    Log("Tracking from %d with %d startpoints\n", s, starts.Count());
    for (int c = 0; c < starts.Count(); ++c)
        AddStartNode(s, starts.m_Points[static_cast<size_t>(c)], starts.m_Weights[static_cast<size_t>(c)]);
    return 0;
}

int CPLTrackSearch::AddGraphLevel(int s, int k, bool extrapolate)
{
    const int n = m_Rules.SliceCount();
    const int e = (s + k) % n;
    const PLTrackLevel& prev = m_Levels[k - 1];
    PLTrackLevel& level = m_Levels[k];
    level.m_nSlice = e;
    level.m_nEntries = prev.NodeCount();
    const CObjPtCloud* candidates = m_Rules.Candidates(e);
    // Maps a candidate index to its node, so a candidate reached from several predecessors becomes
    // one node with several entries.
    level.m_CandidateNode.assign(static_cast<size_t>(candidates ? candidates->GetNumPoints() : 0), -1);
    level.m_Nodes.reserve(10);

    for (int i = 0; i < prev.NodeCount(); ++i) {
        const PLTrackNode source = prev.m_Nodes[static_cast<size_t>(i)];
        int total = 0;
        // For k > 1, entry j of node i is the node of level k - 2 the path came through; it
        // supplies the second point G for extrapolation.
        for (int j = 0; j < prev.m_nEntries; ++j) {
            if (prev.Weight(i, j) < 0.0f)
                continue;
            const CQNLPt* G = extrapolate ? m_Levels[k - 2].m_Nodes[static_cast<size_t>(j)].m_pCandidate : nullptr;
            total += Connect(k, e, *source.m_pCandidate, G, i, j);
        }
        if (total > 0)
            continue;
        // No candidate continues this node: bridge the slice through its best entry.
        int o = -1;
        for (int j = 0; j < prev.m_nEntries; ++j)
            if (prev.Weight(i, j) >= 0.0f && (o < 0 || prev.Weight(i, j) > prev.Weight(i, o)))
                o = j;
        if (o < 0)
            continue;
        const CQNLPt* G = extrapolate ? m_Levels[k - 2].m_Nodes[static_cast<size_t>(o)].m_pCandidate : nullptr;
        Bridge(k, e, source, G, i, o);
    }
    return level.NodeCount() > 0 ? 0 : -1;
}

// Returns the last usable level. If level 12 of 20 fails, shorten gives 11, which is a path of 12
// points; without shorten the result is -1.
int CPLTrackSearch::BuildLevels(int s, int levels, bool shorten)
{
    for (int k = 1; k < levels; ++k) {
        if (AddGraphLevel(s, k, k > 1) == 0)
            continue;
        if (m_bLogLevels) {
            Log("Graph aborted in level %d, slice %d\n", k, m_Levels[k].m_nSlice);
            Log("AddGraphLevel failed, level = %d\n", k);
        }
        return shorten ? k - 1 : -1;
    }
    return levels - 1;
}

int CPLTrackSearch::Connect(int k, int e, const CQNLPt& P, const CQNLPt* G, int i, int j)
{
    m_Links.Clear();
    m_Rules.CollectLinks(e, P, G, m_Links);
    if (m_Links.Count() == 0)
        return 0;
    const PLTrackLevel& prev = m_Levels[k - 1];
    PLTrackLevel& level = m_Levels[k];
    const float base = prev.Weight(i, j);
    const CQNLPt* first = &m_Rules.Candidates(e)->m_Points[0];
    for (int c = 0; c < m_Links.Count(); ++c) {
        CQNLPt* point = m_Links.m_Points[static_cast<size_t>(c)];
        // The subtraction is a valid index only because the links point into this slice's own
        // cloud.
        int& node = level.m_CandidateNode[static_cast<size_t>(point - first)];
        if (node < 0)
            node = level.AddNode(point, 0);
        const size_t slot = static_cast<size_t>(node * level.m_nEntries + i);
        const float w = base + m_Links.m_Weights[static_cast<size_t>(c)];
        // Keeps the heaviest way into each pair of node and predecessor: base 20 plus link 5
        // replaces a stored 23. Level 1 has nothing before its predecessor, hence the backlink -1.
        if (w > level.m_Weights[slot]) {
            level.m_Weights[slot] = w;
            level.m_Backlinks[slot] = k < 2 ? -1 : j;
        }
    }
    return m_Links.Count();
}

int CPLTrackSearch::Bridge(int k, int e, const PLTrackNode& source, const CQNLPt* G, int i, int o)
{
    if (source.m_nRun + m_Rules.m_nBridgeLimit == 0)
        return 0;
    // Allocated singly so that its address survives the growth of m_Bridges; nodes and paths hold
    // raw pointers to it.
    auto point = std::make_unique<CQNLPt>();
    float weight = 0.0f;
    if (!m_Rules.MakeBridgePoint(e, *source.m_pCandidate, G, m_Window, m_Ahead, *point, weight))
        return 0;
    const int run = source.m_nRun < 0 ? source.m_nRun - 1 : -1;
    point->state = run;
    PLTrackLevel& level = m_Levels[k];
    const int node = level.AddNode(point.get(), run);
    m_Bridges.push_back(std::move(point));
    const size_t slot = static_cast<size_t>(node * level.m_nEntries + i);
    const float w = m_Levels[k - 1].Weight(i, o) + weight;
    if (w > level.m_Weights[slot]) {
        level.m_Weights[slot] = w;
        level.m_Backlinks[slot] = k < 2 ? -1 : o;
    }
    return 1;
}

void CPLTrackSearch::Backtrack(int L, int node, int entry, std::vector<CQNLPt*>& path) const
{
    path.resize(static_cast<size_t>(L + 1));
    int l = L, q = node, f = entry;
    path[static_cast<size_t>(l)] = m_Levels[l].m_Nodes[static_cast<size_t>(q)].m_pCandidate;
    while (f >= 0 && l > 0) {
        // q and f name the nodes at levels l and l - 1, and the backlink names the one at l - 2.
        // It must be read before q and l change.
        const int next = m_Levels[l].Backlink(q, f);
        q = f;
        --l;
        path[static_cast<size_t>(l)] = m_Levels[l].m_Nodes[static_cast<size_t>(q)].m_pCandidate;
        f = next;
    }
}

void CPLTrackSearch::Log(const char* format, ...)
{
    char text[1000];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    m_Log += text;
}

void CPLTrackSearch::Flush(CQNLMonitor* monitor)
{
    if (!m_Log.empty() && monitor)
        monitor->Log(m_Log);
    // Cleared even without a monitor, so old text does not run into the next search's log.
    m_Log.clear();
}
