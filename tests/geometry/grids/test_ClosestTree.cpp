// The box hierarchy's closest-triangle answers against the grid's search: its nearest set
// holds exactly the triangles at the nearest distance, and the one of them the grid says its
// search meets first is the grid's answer to the bit (triangle, s, t, code, distance; none
// exactly where the grid finds none), with and without a hint, on a real scan, a flat sheet whose vertices and edges
// tie exactly, a wavy sheet and a sphere, for points on vertices and edges, near the surface
// and many cubes away, with limits that cut through the answers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/model/CQNLMeshTri.h"
#include "geometry/grids/CQNLClosestTree.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "objects/io/CQNLImportData.h"
#include "tests/geometry/grids/MeshGridTestMeshes.h"
#include "tests/support/TestSupport.h"

using namespace meshgrid_test;

namespace {

std::unique_ptr<CObjTriMesh> Wavy() { return WavySheet(50, 0.3f, 1.0f); }

struct TreeCase {
    const char* name;
    std::unique_ptr<CObjTriMesh> (*make)();
};

const TreeCase kCases[] = {{"lower_full_16k.ply", LowerFullScan}, {"flat sheet", FlatSheet}, {"wavy sheet", Wavy},
                           {"sphere", Sphere}};

} // namespace

TEST(ClosestTree, DecidesOnlyAsTheGridSearchAnswers)
{
    ForEachMeshCase(kCases, [](const TreeCase&, std::unique_ptr<CObjTriMesh> mesh) {
        const float edge = AverageEdge(*mesh);
        CQNLMeshGrid grid(mesh.get(), edge);
        const CQNLClosestTree tree(*mesh);
        const int nTri = mesh->GetNumTriangles();

        // Kinds of points: on a vertex, on an edge's midpoint, within a tenth of an edge of a
        // vertex, up to two edges off, up to twenty edges off.
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        const float spreads[5] = {0.0f, 0.0f, 0.1f * edge, 2.0f * edge, 20.0f * edge};
        const float limits[4] = {1e30f, 3.0f * edge, 0.5f * edge, 1e-6f};
        long long found[5] = {}, tied[5] = {}, asked[5] = {}, unmet[5] = {}, none[5] = {}, mismatches = 0;
        CQNLMathCore math;
        std::string first;
        const int n = std::min(mesh->GetNumPoints(), 6000);
        for (int i = 0; i < n; ++i)
            for (int kind = 0; kind < 5; ++kind) {
                const CQNLMeshTri& T = mesh->m_Triangles[static_cast<size_t>(i) % nTri];
                float P[3];
                for (int a = 0; a < 3; ++a) {
                    const float* V = Pos(*mesh, T, 0);
                    P[a] = kind == 1 ? 0.5f * (V[a] + Pos(*mesh, T, 1)[a]) : V[a] + spreads[kind] * unit(rng);
                }
                const float maxDist = limits[(i + kind) % 4];
                float s0 = 0, t0 = 0, d0 = 0;
                int c0 = -1;
                const CQNLMeshTri* G = grid.FindClosestTriangle(P, maxDist, s0, t0, d0, c0, 0);
                const int g = G ? static_cast<int>(G - mesh->m_Triangles.data()) : -1;
                // Without a hint, with the grid's answer, with a triangle elsewhere.
                const int hints[3] = {-1, g, static_cast<int>((i * 7919LL) % nTri)};
                for (int hint : hints) {
                    CQNLClosestTree::CTies ties;
                    float dSq = 0;
                    const CQNLClosestTree::EAnswer answer = tree.FindClosest(P, hint, maxDist, ties, dSq);
                    int k = -1;
                    bool same = true;
                    if (answer == CQNLClosestTree::EAnswer::Found) {
                        // Every triangle of the set measures exactly dSq, nearer than the rest.
                        for (int m = 0; m < ties.count; ++m) {
                            float ss, tt;
                            int cc;
                            const CQNLMeshTri& M = mesh->m_Triangles[ties.tri[m]];
                            same = same && math.PointTriangleDistanceSq(P, Pos(*mesh, M, 0), Pos(*mesh, M, 1),
                                                                        Pos(*mesh, M, 2), &ss, &tt, &cc) == dSq &&
                                   ss == ties.s[m] && tt == ties.t[m] && cc == ties.code[m];
                        }
                        k = ties.count == 1 ? (grid.SearchMeets(P, ties.tri[0], ties.s[0], ties.t[0], dSq) ? 0 : -1)
                                            : grid.FirstMetAmong(P, ties.tri, ties.count, dSq);
                    }
                    if (answer == CQNLClosestTree::EAnswer::Found && k < 0) {
                        ++unmet[kind];
                    } else if (answer == CQNLClosestTree::EAnswer::Found) {
                        ++found[kind];
                        tied[kind] += ties.count > 1;
                        same = same && ties.tri[k] == g && ties.s[k] == s0 && ties.t[k] == t0 && ties.code[k] == c0 &&
                               std::sqrt(dSq) == d0;
                    } else if (answer == CQNLClosestTree::EAnswer::None) {
                        ++none[kind];
                        same = G == nullptr;
                    } else {
                        ++asked[kind];
                    }
                    if (!same && ++mismatches == 1) {
                        std::ostringstream o;
                        o << "point " << i << " kind " << kind << " hint " << hint << ": grid " << g << " code " << c0
                          << " dist " << d0 << ", tree " << static_cast<int>(answer) << " " << (k >= 0 ? ties.tri[k] : -1)
                          << " of " << ties.count << " dist " << std::sqrt(dSq);
                        first = o.str();
                    }
                }
            }
        EXPECT_EQ(mismatches, 0) << first;
        EXPECT_GT(none[4], 0);
        // The tree decides nearly every query, exact ties on vertices and edges included
        // (the grid tells which of them its search meets first).
        for (int kind = 0; kind < 5; ++kind) {
            EXPECT_GT(found[kind], 0) << "kind " << kind;
            EXPECT_GT(found[kind] + none[kind], 20 * (asked[kind] + unmet[kind])) << "kind " << kind;
        }
        EXPECT_GT(tied[0], found[0] / 2);
    });
}

// The triangles within a bound: the same set as the grid's cubes give, or more than a list
// holds on both, for points on the surface, near it and far off, bounds from none to many
// triangles' worth.
TEST(ClosestTree, CollectsTheTrianglesTheGridCollects)
{
    ForEachMeshCase(kCases, [](const TreeCase&, std::unique_ptr<CObjTriMesh> mesh) {
        const float edge = AverageEdge(*mesh);
        CQNLMeshGrid grid(mesh.get(), edge);
        const CQNLClosestTree tree(*mesh);
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        const float spreads[3] = {0.0f, 0.3f * edge, 3.0f * edge};
        const float reaches[4] = {0.0f, 0.05f * edge, 0.7f * edge, 2.5f * edge};
        const int capacities[2] = {16, 2048};
        long long listed = 0, overflowed = 0, mismatches = 0;
        std::string first;
        const int n = std::min(mesh->GetNumTriangles(), 3000);
        for (int i = 0; i < n; ++i) {
            const CQNLMeshTri& T = mesh->m_Triangles[static_cast<size_t>(i)];
            const int kind = i % 3;
            float P[3];
            for (int a = 0; a < 3; ++a)
                P[a] = Pos(*mesh, T, 0)[a] + spreads[kind] * unit(rng);
            float s, t, dist;
            int code;
            if (!grid.FindClosestTriangle(P, 1e30f, s, t, dist, code, 0))
                continue;
            const float r = dist + reaches[(i / 3) % 4];
            const float boundSq = r * r;
            const float cubeReach = 1.05f * r + 0.01f * edge;
            for (int capacity : capacities) {
                std::vector<int> byGrid(static_cast<size_t>(capacity)), byTree(static_cast<size_t>(capacity));
                const int g = grid.CollectTrianglesWithin(P, cubeReach, boundSq, byGrid.data(), capacity);
                const int k = tree.CollectWithin(P, boundSq, byTree.data(), capacity);
                byGrid.resize(static_cast<size_t>(std::max(g, 0)));
                byTree.resize(static_cast<size_t>(std::max(k, 0)));
                std::sort(byGrid.begin(), byGrid.end());
                std::sort(byTree.begin(), byTree.end());
                overflowed += k == -1;
                listed += k > 0;
                if ((g != k || byGrid != byTree) && ++mismatches == 1) {
                    std::ostringstream o;
                    o << "triangle " << i << " kind " << kind << " capacity " << capacity << ": grid " << g
                      << ", tree " << k;
                    first = o.str();
                }
            }
        }
        EXPECT_EQ(mismatches, 0) << first;
        EXPECT_GT(listed, n / 2);
        EXPECT_GT(overflowed, 0);
    });
}
