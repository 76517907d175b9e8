#include "geometry/graphs/CMinSpanningTree.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "core/services/CQNLProgress.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/QnlThreads.h"
#include "geometry/graphs/CRiemannianGraph.h"

namespace {

// Edges a thread should get at least before one more joins the sort's passes.
constexpr size_t kSortPerThread = size_t{1} << 16;

// A key whose unsigned order is the float order (negative values and NaNs included).
uint32_t SortKey(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
}

// An edge reduced to what the forest needs, with its weight as a sortable key.
struct SortedEdge {
    uint32_t key;
    int first, second;
};

// The edges in ascending weight, equal weights in edge order: a stable radix sort in four
// passes of 8 bits over compact records (a pass whose digit is the same for every key is
// skipped), so the order is the same on every machine and thread count and the forest then
// reads the edges front to back. Each pass counts and scatters in parallel over contiguous
// chunks: a bucket takes the chunks' records in chunk order, so the passes move every record
// where the one-thread pass would.
std::vector<SortedEdge> SortEdgesByWeight(const std::vector<CRiemannianGraphEdge>& edges)
{
    const size_t m = edges.size();
    std::vector<SortedEdge> sorted(m), swap(m);
    const int threads = QnlThreads::For(m, kSortPerThread);
    const size_t chunk = (m + static_cast<size_t>(threads) - 1) / static_cast<size_t>(threads);
    const auto range = [&](int c) {
        const size_t begin = std::min(m, static_cast<size_t>(c) * chunk);
        return std::pair<size_t, size_t>(begin, std::min(m, begin + chunk));
    };
    // Per chunk and pass the count of each digit value; the totals tell which passes to skip.
    std::vector<std::array<size_t, 256>> count(static_cast<size_t>(threads));
    std::vector<std::array<std::array<size_t, 256>, 4>> digits(static_cast<size_t>(threads));
#pragma omp parallel for schedule(static, 1) num_threads(threads)
    for (int c = 0; c < threads; ++c) {
        std::array<std::array<size_t, 256>, 4>& n = digits[static_cast<size_t>(c)];
        for (std::array<size_t, 256>& digit : n)
            digit.fill(0);
        const auto [begin, end] = range(c);
        for (size_t e = begin; e < end; ++e) {
            const uint32_t key = SortKey(edges[e].weight);
            sorted[e] = {key, edges[e].first, edges[e].second};
            for (int d = 0; d < 4; ++d)
                ++n[d][(key >> (8 * d)) & 0xFFu];
        }
    }
    size_t total[4][256] = {};
    for (const auto& n : digits)
        for (int d = 0; d < 4; ++d)
            for (int b = 0; b < 256; ++b)
                total[d][b] += n[d][b];
    for (int d = 0; d < 4; ++d) {
        if (std::find(total[d], total[d] + 256, m) != total[d] + 256)
            continue; // every key has the same digit
        const int shift = 8 * d;
#pragma omp parallel for schedule(static, 1) num_threads(threads)
        for (int c = 0; c < threads; ++c) {
            std::array<size_t, 256>& n = count[static_cast<size_t>(c)];
            n.fill(0);
            const auto [begin, end] = range(c);
            for (size_t e = begin; e < end; ++e)
                ++n[(sorted[e].key >> shift) & 0xFFu];
        }
        // Chunk c's first slot of digit b: all smaller digits, then digit b of chunks before c.
        size_t next = 0;
        for (int b = 0; b < 256; ++b)
            for (int c = 0; c < threads; ++c) {
                const size_t here = count[static_cast<size_t>(c)][b];
                count[static_cast<size_t>(c)][b] = next;
                next += here;
            }
#pragma omp parallel for schedule(static, 1) num_threads(threads)
        for (int c = 0; c < threads; ++c) {
            std::array<size_t, 256>& start = count[static_cast<size_t>(c)];
            const auto [begin, end] = range(c);
            for (size_t e = begin; e < end; ++e)
                swap[start[(sorted[e].key >> shift) & 0xFFu]++] = sorted[e];
        }
        sorted.swap(swap);
    }
    return sorted;
}

} // namespace

CMinSpanningTree::~CMinSpanningTree()
{
    FreeStorage();
}

CMinSpanningTree& CMinSpanningTree::Build(CRiemannianGraph& graph, bool silent)
{
    const int c = graph.GetNumNodes();
    const size_t m = graph.m_Edges.size();
    m_Roots.clear();
    m_bCancelled = false;
    m_TreeNodes.assign(static_cast<size_t>(c), CSpanningTreeNode());
    m_Sets.assign(static_cast<size_t>(c), CSpanningTreeSet());
    m_SetTable.assign(static_cast<size_t>(c), nullptr);
    for (int i = 0; i < c; ++i) {
        m_TreeNodes[i].point = graph.m_Nodes[i];
        m_Sets[i].representative = i;
        m_Sets[i].node = &m_TreeNodes[i];
        m_SetTable[i] = &m_Sets[i];
    }
    if (c == 0)
        return *this;

    const std::vector<SortedEdge> sorted = SortEdgesByWeight(graph.m_Edges);
    // The representatives also in one flat array: the test for a common set, made for every
    // edge, then reads two neighbouring ints instead of two set records.
    m_Representatives.resize(static_cast<size_t>(c));
    for (int i = 0; i < c; ++i)
        m_Representatives[i] = i;
    for (size_t j = 0; j < m; ++j) {
        if (!silent && QnlProgress().SetProgress(static_cast<int>(j * 1000 / m))) {
            // ESC: no forest, so OrientNormals turns nothing.
            m_bCancelled = true;
            QnlProgress().SetProgress(0);
            FreeStorage();
            return *this;
        }
        const int a = sorted[j].first, b = sorted[j].second;
        const int ra = m_Representatives[a], rb = m_Representatives[b];
        if (ra == rb)
            continue;
        const int sa = m_SetTable[ra]->size, sb = m_SetTable[rb]->size;
        if (sa < sb) {
            MergeSets(b, a);
            m_SetTable[rb]->size += sa;
        } else {
            MergeSets(a, b);
            m_SetTable[ra]->size += sb;
        }
    }
    std::vector<int>().swap(m_Representatives);
    for (int i = 0; i < c; ++i)
        if (!m_Sets[i].members.empty())
            m_Roots.push_back(&m_TreeNodes[i]);
    if (m_Roots.size() > 1 && m_pMonitor)
        m_pMonitor->LogFormat("Warning, minimum spanning tree has %i independend surfaces!\n",
                              static_cast<int>(m_Roots.size()));
    if (!silent)
        QnlProgress().SetProgress(0);
    MakeRooted();
    return *this;
}

void CMinSpanningTree::MergeSets(int keep, int absorb)
{
    m_TreeNodes[keep].neighbours.push_back(&m_TreeNodes[absorb]);
    m_TreeNodes[absorb].neighbours.push_back(&m_TreeNodes[keep]);
    const int r = m_Representatives[keep];
    const int absorbed = m_Representatives[absorb];
    CSpanningTreeSet* R = m_SetTable[r];
    CSpanningTreeSet* A = m_SetTable[absorbed];
    A->representative = r;
    m_Representatives[absorbed] = r;
    R->members.push_back(A);
    for (CSpanningTreeSet* x : A->members) {
        x->representative = r;
        m_Representatives[x - m_Sets.data()] = r;
        R->members.push_back(x);
    }
    std::vector<CSpanningTreeSet*>().swap(A->members);
}

void CMinSpanningTree::MakeRooted()
{
    std::vector<std::pair<CSpanningTreeNode*, CSpanningTreeNode*>> stack; // node, parent
    for (CSpanningTreeNode* root : m_Roots) {
        stack.emplace_back(root, nullptr);
        while (!stack.empty()) {
            auto [node, parent] = stack.back();
            stack.pop_back();
            auto& next = node->neighbours;
            if (parent)
                next.erase(std::remove(next.begin(), next.end(), parent), next.end());
            for (CSpanningTreeNode* child : next)
                stack.emplace_back(child, node);
        }
    }
}

void CMinSpanningTree::OrientNormals()
{
    // Every node is taken from the stack after its parent has made its normal final.
    std::vector<CSpanningTreeNode*> stack;
    for (CSpanningTreeNode* root : m_Roots) {
        stack.push_back(root);
        while (!stack.empty()) {
            CSpanningTreeNode* node = stack.back();
            stack.pop_back();
            const CQNLPt& p = *node->point;
            for (CSpanningTreeNode* child : node->neighbours) {
                CQNLPt& q = *child->point;
                if (p.nx * q.nx + p.ny * q.ny + p.nz * q.nz < 0.0f) {
                    q.nx = -q.nx;
                    q.ny = -q.ny;
                    q.nz = -q.nz;
                }
                stack.push_back(child);
            }
        }
    }
}

void CMinSpanningTree::FreeStorage()
{
    std::vector<CSpanningTreeNode*>().swap(m_Roots);
    std::vector<CSpanningTreeSet*>().swap(m_SetTable);
    std::vector<CSpanningTreeNode>().swap(m_TreeNodes);
    std::vector<CSpanningTreeSet>().swap(m_Sets);
    std::vector<int>().swap(m_Representatives);
}
