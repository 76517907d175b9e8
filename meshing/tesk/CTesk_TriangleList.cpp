/*
 * Expands a small set of hand-written cube cases into a table of triangles for all 256 corner
 * patterns. Build finds, for each pattern, a base case and the turns that lead to it, then replays
 * those turns on newly allocated triangles. The table owns these triangles until Clear, and
 * lookups read it without changing it, so Build has to run first.
 */
#include "meshing/tesk/CTesk_TriangleList.h"

#include <bit>
#include <cstddef>

namespace {

// The 15 base cases: code (inside corners) and triangles as edge triples in vertex order.
struct BaseCase {
    int code;
    int count;
    int edges[4][3];
};

// Bit c of a code stands for corner c: code 5 is 1 + 4, so corners 0 and 2 are inside and each is
// cut off by its own triangle. No code has more than four bits set, which is why Build complements
// fuller patterns.
constexpr BaseCase kBaseCases[15] = {
    {0, 0, {}},
    {1, 1, {{3, 8, 0}}},
    {3, 2, {{8, 1, 3}, {8, 9, 1}}},
    {5, 2, {{3, 8, 0}, {2, 1, 11}}},
    {65, 2, {{3, 8, 0}, {6, 11, 5}}},
    {50, 3, {{7, 5, 1}, {8, 7, 1}, {8, 1, 0}}},
    {67, 3, {{8, 1, 3}, {8, 9, 1}, {6, 11, 5}}},
    {74, 3, {{10, 3, 2}, {1, 0, 9}, {6, 11, 5}}},
    {51, 2, {{3, 7, 5}, {3, 5, 1}}},
    {177, 4, {{10, 6, 3}, {3, 6, 0}, {0, 6, 5}, {0, 5, 9}}},
    {105, 4, {{10, 8, 2}, {2, 8, 0}, {6, 11, 4}, {4, 11, 9}}},
    {113, 4, {{6, 11, 7}, {11, 0, 7}, {0, 3, 7}, {11, 9, 0}}},
    {58, 4, {{7, 5, 1}, {8, 7, 1}, {8, 1, 0}, {10, 3, 2}}},
    {165, 4, {{3, 8, 0}, {2, 1, 11}, {10, 6, 7}, {5, 9, 4}}},
    {178, 4, {{6, 5, 10}, {10, 5, 0}, {10, 0, 8}, {1, 0, 5}}},
};

// Where each corner goes under the quarter turns about x, y and z.
constexpr int kCornerTurn[3][8] = {
    {3, 2, 6, 7, 0, 1, 5, 4},
    {1, 5, 6, 2, 0, 4, 7, 3},
    {1, 2, 3, 0, 5, 6, 7, 4},
};

}  // namespace

CTesk_TriangleList::~CTesk_TriangleList()
{
    Clear();
}

// Moves each set bit to the corner's new place. Configuration 1 under turn 0 gives 8, because
// corner 0 goes to corner 3.
int CTesk_TriangleList::TurnConfiguration(int configuration, int turn)
{
    int out = 0;
    for (int c = 0; c < 8; ++c)
        if (configuration & (1 << c))
            out |= 1 << kCornerTurn[turn][c];
    return out;
}

bool CTesk_TriangleList::FindRotation(int target, int base, std::vector<int>& path)
{
    path.clear();
    if (base == target)
        return true;
    struct Node {
        int configuration;
        std::vector<int> path;
    };
    std::vector<Node> level{{base, {}}};
    // Levels hold 3, 9, 27 and 81 candidates; repeats are not filtered, so the depth limit is what
    // ends the search. The first hit has the fewest turns, and on failure path stays empty.
    for (int depth = 0; depth < 4; ++depth) {
        std::vector<Node> next;
        next.reserve(level.size() * 3);
        for (const Node& node : level)
            for (int turn = 0; turn < 3; ++turn) {
                Node child{TurnConfiguration(node.configuration, turn), node.path};
                child.path.push_back(turn);
                if (child.configuration == target) {
                    path = child.path;
                    return true;
                }
                next.push_back(std::move(child));
            }
        level = std::move(next);
    }
    return false;
}

void CTesk_TriangleList::Build()
{
    Clear();
    m_Table.resize(256);
    std::vector<int> path;
    for (int i = 0; i < 256; ++i) {
        // Pattern 254 has seven inside corners, so it is looked up as 254 ^ 255 = 1 and its single
        // triangle is inverted afterwards.
        const bool inverted = std::popcount(static_cast<unsigned>(i)) >= 5;
        const int a = inverted ? i ^ 255 : i;
        for (const BaseCase& base : kBaseCases) {
            // A turn only moves corners and never changes how many are inside, so differing bit
            // counts rule a base out without a search.
            if (std::popcount(static_cast<unsigned>(base.code)) != std::popcount(static_cast<unsigned>(a)) ||
                !FindRotation(a, base.code, path))
                continue;
            for (int t = 0; t < base.count; ++t) {
                auto* triangle = new CTesk_BaseTriangle();
                for (int k = 0; k < 3; ++k)
                    triangle->SetVertexOnEdge(k, base.edges[t][k]);
                triangle->CalcNormal();
                // Turns about different axes do not commute, so they are replayed in the order the
                // search recorded them.
                for (int turn : path)
                    triangle->Rotate(turn);
                if (inverted)
                    triangle->Invert();
                m_Table[static_cast<std::size_t>(i)].push_back(triangle);
            }
            // The first base that fits wins; going on could append a second set of triangles to
            // the same entry.
            break;
        }
    }
}

int CTesk_TriangleList::GetNumTriangles(int configuration) const
{
    if (configuration < 0 || configuration >= static_cast<int>(m_Table.size()))
        return 0;
    return static_cast<int>(m_Table[static_cast<std::size_t>(configuration)].size());
}

// Neither index is checked: the table must be built and k must be below GetNumTriangles for the
// configuration.
void CTesk_TriangleList::GetTriangle(CTesk_BaseTriangle& out, int configuration, int k) const
{
    out = *m_Table[static_cast<std::size_t>(configuration)][static_cast<std::size_t>(k)];
}

void CTesk_TriangleList::Clear()
{
    for (auto& list : m_Table)
        for (CTesk_BaseTriangle* t : list)
            delete t;
    m_Table.clear();
}
