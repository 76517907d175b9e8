#include "coping/CVorlo_CrossingMend.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "coping/CVorlo_GlueTool.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

int OpenEdges(CObjTriMesh& mesh)
{
    mesh.UpdateEdges();
    int open = 0;
    const int n = mesh.GetNumTriangles();
    for (int t = 0; t < n; ++t)
        for (int k = 0; k < 3; ++k)
            open += mesh.GetEdges()->GetNeighbourIndex(t, k) < 0;
    return open;
}

// Whether every edge has at most two triangles, which run along it in opposite directions.
bool ManifoldAndOriented(const CObjTriMesh& mesh)
{
    std::unordered_map<uint64_t, int> directed;
    directed.reserve(3 * mesh.m_Triangles.size());
    for (const CQNLMeshTri& t : mesh.m_Triangles)
        for (int k = 0; k < 3; ++k) {
            const uint64_t a = static_cast<uint32_t>(t.v[k]), b = static_cast<uint32_t>(t.v[(k + 1) % 3]);
            if (++directed[(a << 32) | b] > 1)
                return false;
        }
    return true;
}

// Rounds of cutting off ears: cutting one can leave its neighbour an ear.
constexpr int kEarRounds = 4;

// Rounds of putting the vertices round the crossings back, the area a vertex ring wider every
// second round.
constexpr int kUndoRounds = 12;
// The shares of their moves the vertices put back are tried with, the largest first.
constexpr float kPartialMoves[] = {0.75f, 0.5f, 0.25f};
// The steps the vertices go back towards their targets in, and the rounds of steps (a vertex
// held back in one round tries again in the next).
constexpr int kRedoSteps = 8;
constexpr int kRedoRounds = 3 * kRedoSteps;

// The vertices (the inner ones, or with the border's) within reach (vertex rings) of the
// triangles whose edges pierce another.
void MarkCrossingArea(CObjTriMesh& mesh, const CObjPtCloud& crossings, int reach, bool withBorder, std::vector<CQNLPt*>& area)
{
    mesh.UpdateEdges();
    CQNLMeshEdges* edges = mesh.GetEdges();
    const size_t n = mesh.m_Points.size();
    std::vector<char> border(n, 0), taken(n, 0);
    for (int t = 0; t < mesh.GetNumTriangles(); ++t)
        for (int k = 0; k < 3; ++k)
            if (edges->GetNeighbourIndex(t, k) < 0) {
                border[static_cast<size_t>(mesh.m_Triangles[static_cast<size_t>(t)].v[k])] = 1;
                border[static_cast<size_t>(mesh.m_Triangles[static_cast<size_t>(t)].v[(k + 1) % 3])] = 1;
            }
    std::vector<int> front;
    for (const CQNLPt& c : crossings.m_Points) {
        const int t = c.state / 3;
        if (t < 0 || t >= mesh.GetNumTriangles())
            continue;
        for (int v : mesh.m_Triangles[static_cast<size_t>(t)].v)
            if (!taken[static_cast<size_t>(v)]) {
                taken[static_cast<size_t>(v)] = 1;
                front.push_back(v);
            }
    }
    std::vector<int> all = front;
    std::vector<CQNLPt*> ring;
    const CQNLPt* base = mesh.m_Points.data();
    for (int step = 0; step < reach; ++step) {
        std::vector<int> next;
        for (int v : front) {
            ring.clear();
            edges->GetVertexNeighboursKeepState(v, ring);
            for (CQNLPt* q : ring) {
                const size_t i = static_cast<size_t>(q - base);
                if (!taken[i]) {
                    taken[i] = 1;
                    next.push_back(static_cast<int>(i));
                }
            }
        }
        all.insert(all.end(), next.begin(), next.end());
        front.swap(next);
    }
    area.clear();
    for (int v : all)
        if (withBorder || !border[static_cast<size_t>(v)])
            area.push_back(&mesh.m_Points[static_cast<size_t>(v)]);
}

} // namespace

namespace vorlo {

int EvenBorder(CObjTriMesh& target, int passes)
{
    CObjTriMesh mesh(target);
    // The ears go first: the tip of an ear is a border vertex with one triangle, which the
    // evening would fold over.
    for (int round = 0; round < kEarRounds; ++round) {
        mesh.BuildEdges();
        const CQNLMeshEdges* edges = mesh.GetEdges();
        int ears = 0;
        for (int t = 0; t < mesh.GetNumTriangles(); ++t) {
            int open = 0;
            for (int k = 0; k < 3; ++k)
                open += edges->GetNeighbourIndex(t, k) < 0;
            mesh.m_Triangles[static_cast<size_t>(t)].flag = open == 2 ? -1 : 0;
            ears += open == 2;
        }
        if (ears == 0)
            break;
        mesh.DeleteMarkedTriangles();
    }
    mesh.BuildEdges();
    const CQNLMeshEdges* edges = mesh.GetEdges();
    // Each border vertex's neighbours along the border (the next by the triangle's winding).
    const size_t n = mesh.m_Points.size();
    std::vector<int> next(n, -1), prev(n, -1);
    bool simple = true;
    for (int t = 0; t < mesh.GetNumTriangles(); ++t)
        for (int k = 0; k < 3; ++k)
            if (edges->GetNeighbourIndex(t, k) < 0) {
                const CQNLMeshTri& T = mesh.m_Triangles[static_cast<size_t>(t)];
                const int a = T.v[k], b = T.v[(k + 1) % 3];
                simple = simple && next[static_cast<size_t>(a)] < 0 && prev[static_cast<size_t>(b)] < 0;
                next[static_cast<size_t>(a)] = b;
                prev[static_cast<size_t>(b)] = a;
            }
    // A vertex where two borders meet (as cutting the ears can leave) has no single pair of
    // neighbours: the mesh stays as it was.
    if (!simple)
        return 0;
    std::vector<int> border;
    for (size_t i = 0; i < n; ++i)
        if (next[i] >= 0 && prev[i] >= 0)
            border.push_back(static_cast<int>(i));
    std::vector<CQNLPt> before;
    for (int pass = 0; pass < passes; ++pass) {
        before = mesh.m_Points;
        for (int i : border) {
            const CQNLPt& a = before[static_cast<size_t>(prev[static_cast<size_t>(i)])];
            const CQNLPt& b = before[static_cast<size_t>(next[static_cast<size_t>(i)])];
            CQNLPt& p = mesh.m_Points[static_cast<size_t>(i)];
            p.x = 0.5f * p.x + 0.25f * (a.x + b.x);
            p.y = 0.5f * p.y + 0.25f * (a.y + b.y);
            p.z = 0.5f * p.z + 0.25f * (a.z + b.z);
        }
    }
    mesh.CalcNormals();
    mesh.CalcBoundingBox();
    target = mesh;
    return passes > 0 ? static_cast<int>(border.size()) : 0;
}

int DropMarginRings(CObjTriMesh& shape, int rings)
{
    const int M = shape.m_nScanId & 0xFFFF, R = (shape.m_nScanId >> 16) & 0xFFFF;
    const long long m = M, r = R;
    if (rings <= 0 || M <= 0 || R - rings < 4 || shape.GetNumPoints() != m * (r - 1) + 1 ||
        shape.GetNumTriangles() != m + 2 * m * (r - 2))
        return 0;
    shape.m_Points.resize(shape.m_Points.size() - static_cast<size_t>(rings) * static_cast<size_t>(M));
    shape.m_Triangles.resize(shape.m_Triangles.size() - 2 * static_cast<size_t>(rings) * static_cast<size_t>(M));
    shape.m_nScanId = M + ((R - rings) << 16);
    shape.DeleteEdges();
    shape.DeleteMeshGrid();
    shape.CalcNormals();
    shape.CalcBoundingBox();
    return rings;
}

bool MendSelfCrossings(CObjTriMesh& mesh)
{
    CQNLMeshFunc test;
    if (test.FindSelfIntersections(&mesh, nullptr) == 0)
        return true;
    CObjTriMesh mended;
    if (CVorlo_GlueTool().RefillSelfIntersections(&mesh, 0.0f, &mended) != 0 || OpenEdges(mended) > OpenEdges(mesh) ||
        !ManifoldAndOriented(mended))
        return false;
    mended.CalcNormals();
    mended.CalcBoundingBox();
    mesh = mended;
    return true;
}

int UndoCrossingMoves(CObjTriMesh& mesh, const CObjTriMesh& before)
{
    if (mesh.m_Points.size() != before.m_Points.size())
        return -1;
    CQNLMeshFunc test;
    CObjPtCloud crossings;
    int count = test.FindSelfIntersections(&mesh, &crossings);
    if (count == 0)
        return 0;
    const std::vector<CQNLPt> moved = mesh.m_Points;
    std::vector<char> back(moved.size(), 0);
    int idle = 0;
    std::vector<CQNLPt*> area;
    for (int round = 0; round < kUndoRounds && count > 0; ++round) {
        MarkCrossingArea(mesh, crossings, round / 2, true, area);
        int undone = 0;
        for (CQNLPt* p : area) {
            const CQNLPt& q = before.m_Points[static_cast<size_t>(p - mesh.m_Points.data())];
            undone += p->x != q.x || p->y != q.y || p->z != q.z;
            back[static_cast<size_t>(p - mesh.m_Points.data())] = 1;
            p->x = q.x;
            p->y = q.y;
            p->z = q.z;
        }
        mesh.CalcNormals();
        crossings.m_Points.clear();
        count = test.FindSelfIntersections(&mesh, &crossings);
        // Two rounds without a vertex to put back: the crossings left were there before.
        idle = undone == 0 ? idle + 1 : 0;
        if (idle == 2)
            break;
    }
    // The vertices put back go as far towards where they were moved as leaves no more
    // crossings.
    for (float share : kPartialMoves) {
        const std::vector<CQNLPt> kept = mesh.m_Points;
        for (size_t i = 0; i < back.size(); ++i)
            if (back[i]) {
                const CQNLPt& a = before.m_Points[i];
                const CQNLPt& b = moved[i];
                CQNLPt& p = mesh.m_Points[i];
                p.x = a.x + share * (b.x - a.x);
                p.y = a.y + share * (b.y - a.y);
                p.z = a.z + share * (b.z - a.z);
            }
        mesh.CalcNormals();
        CObjPtCloud left;
        if (test.FindSelfIntersections(&mesh, &left) <= count)
            break;
        mesh.m_Points = kept;
    }
    mesh.CalcNormals();
    mesh.CalcBoundingBox();
    return count;
}

int RedoMovesUncrossed(CObjTriMesh& mesh, const CObjTriMesh& target)
{
    const size_t n = mesh.m_Points.size();
    if (n != target.m_Points.size())
        return -1;
    const std::vector<CQNLPt> start = mesh.m_Points;
    std::vector<int> steps(n, kRedoSteps);
    bool away = false;
    for (size_t i = 0; i < n; ++i) {
        const CQNLPt &p = start[i], &q = target.m_Points[i];
        if (p.x != q.x || p.y != q.y || p.z != q.z) {
            steps[i] = 0;
            away = true;
        }
    }
    if (!away) {
        // Every vertex is at its target (the undo put none back): nothing to test.
        mesh.CalcNormals();
        mesh.CalcBoundingBox();
        return 0;
    }
    CQNLMeshFunc test;
    CObjPtCloud crossings;
    const int allowed = test.FindSelfIntersections(&mesh, &crossings);
    // A vertex is at its share of the way, moved on by what its neighbours' steps carried it
    // along (kept, and in the present try the mean of its carriers' steps).
    std::vector<CQNLPt> carried(n), trying(n);
    std::vector<int> carriers(n, 0);
    const auto step = [&](size_t i) {
        const CQNLPt &a = start[i], &b = target.m_Points[i];
        CQNLPt d;
        d.x = (b.x - a.x) / kRedoSteps, d.y = (b.y - a.y) / kRedoSteps, d.z = (b.z - a.z) / kRedoSteps;
        return d;
    };
    const auto place = [&](size_t i) {
        const float share = static_cast<float>(steps[i]) / kRedoSteps;
        const CQNLPt &a = start[i], &b = target.m_Points[i];
        CQNLPt& p = mesh.m_Points[i];
        p.x = a.x + share * (b.x - a.x);
        p.y = a.y + share * (b.y - a.y);
        p.z = a.z + share * (b.z - a.z);
        const CQNLPt& c = carried[i];
        if (carriers[i] > 0 || c.x != 0.0f || c.y != 0.0f || c.z != 0.0f) {
            const float w = carriers[i] > 0 ? 1.0f / static_cast<float>(carriers[i]) : 0.0f;
            p.x += c.x + w * trying[i].x;
            p.y += c.y + w * trying[i].y;
            p.z += c.z + w * trying[i].z;
        }
    };
    std::vector<char> stepping(n, 0);
    std::vector<CQNLPt*> area;
    // The steps round the crossings go back, in widening areas, until the mesh crosses itself
    // no more than it did; stepOf(i) is the stepping vertex whose step moved vertex i (-1: none).
    const auto holdBack = [&](const std::function<int(size_t)>& stepOf, const std::function<void(size_t)>& takeBack) {
        for (int reach = 0;; reach = std::min(reach + 1, 4)) {
            mesh.CalcNormals();
            crossings.m_Points.clear();
            if (test.FindSelfIntersections(&mesh, &crossings) <= allowed)
                return;
            MarkCrossingArea(mesh, crossings, reach, true, area);
            int held = 0;
            for (CQNLPt* p : area) {
                const int u = stepOf(static_cast<size_t>(p - mesh.m_Points.data()));
                if (u >= 0 && stepping[static_cast<size_t>(u)]) {
                    takeBack(static_cast<size_t>(u));
                    ++held;
                }
            }
            if (held == 0 && reach == 4) {
                // The crossings left are not round this round's steps: they all go back.
                for (size_t i = 0; i < n; ++i)
                    if (stepping[i])
                        takeBack(i);
            }
        }
    };
    for (int round = 0; round < kRedoRounds; ++round) {
        int moving = 0;
        for (size_t i = 0; i < n; ++i) {
            stepping[i] = steps[i] < kRedoSteps;
            if (stepping[i]) {
                ++steps[i];
                place(i);
                ++moving;
            }
        }
        if (moving == 0)
            break;
        holdBack([](size_t i) { return static_cast<int>(i); },
                 [&](size_t i) {
                     stepping[i] = 0;
                     --steps[i];
                     place(i);
                 });
        // No step kept: the next round would be this one again.
        if (std::none_of(stepping.begin(), stepping.end(), [](char s) { return s != 0; }))
            break;
    }

    // A vertex left short of its target can be held by a tight cluster of vertices that do not
    // move: neighbours nearer to it than the way it has left, over which its steps turn its
    // fan. It goes on with those neighbours carried along by its steps (the margin stays), as
    // far as the mesh stays uncrossed.
    mesh.UpdateEdges();
    std::vector<char> border(n, 0);
    for (int t = 0; t < mesh.GetNumTriangles(); ++t)
        for (int k = 0; k < 3; ++k)
            if (mesh.GetEdges()->GetNeighbourIndex(t, k) < 0) {
                border[static_cast<size_t>(mesh.m_Triangles[static_cast<size_t>(t)].v[k])] = 1;
                border[static_cast<size_t>(mesh.m_Triangles[static_cast<size_t>(t)].v[(k + 1) % 3])] = 1;
            }
    const auto distance = [](const CQNLPt& a, const CQNLPt& b) {
        return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
    };
    std::vector<std::vector<int>> cluster(n);
    std::vector<int> owner(n, -1);
    std::vector<CQNLPt*> ring;
    for (int round = 0; round < kRedoRounds; ++round) {
        std::vector<size_t> held, touched;
        std::fill(stepping.begin(), stepping.end(), 0);
        // The crossing tests of the round before may have dropped the edges; the moves do not
        // change them.
        mesh.UpdateEdges();
        for (size_t i = 0; i < n; ++i) {
            cluster[i].clear();
            if (steps[i] == kRedoSteps)
                continue;
            const float left = distance(mesh.m_Points[i], target.m_Points[i]);
            ring.clear();
            mesh.GetEdges()->GetVertexNeighboursKeepState(static_cast<int>(i), ring);
            for (CQNLPt* q : ring) {
                const size_t k = static_cast<size_t>(q - mesh.m_Points.data());
                if (steps[k] == kRedoSteps && !border[k] && distance(*q, mesh.m_Points[i]) < left)
                    cluster[i].push_back(static_cast<int>(k));
            }
            if (!cluster[i].empty())
                held.push_back(i);
        }
        if (held.empty())
            break;
        for (size_t i : held) {
            stepping[i] = 1;
            owner[i] = static_cast<int>(i);
            const CQNLPt d = step(i);
            for (int k : cluster[i]) {
                const size_t c = static_cast<size_t>(k);
                if (carriers[c]++ == 0)
                    touched.push_back(c);
                trying[c].x += d.x, trying[c].y += d.y, trying[c].z += d.z;
                owner[c] = static_cast<int>(i);
            }
            ++steps[i];
            place(i);
        }
        for (size_t c : touched)
            place(c);
        holdBack([&](size_t i) { return owner[i]; },
                 [&](size_t i) {
                     stepping[i] = 0;
                     --steps[i];
                     place(i);
                     const CQNLPt d = step(i);
                     for (int k : cluster[i]) {
                         const size_t c = static_cast<size_t>(k);
                         trying[c].x -= d.x, trying[c].y -= d.y, trying[c].z -= d.z;
                         if (--carriers[c] == 0)
                             trying[c].x = trying[c].y = trying[c].z = 0.0f;
                         place(c);
                     }
                 });
        // The carried moves that stay are kept where the vertices are.
        for (size_t c : touched) {
            if (carriers[c] > 0) {
                const float w = 1.0f / static_cast<float>(carriers[c]);
                carried[c].x += w * trying[c].x, carried[c].y += w * trying[c].y, carried[c].z += w * trying[c].z;
            }
            carriers[c] = 0;
            trying[c].x = trying[c].y = trying[c].z = 0.0f;
            owner[c] = -1;
            place(c);
        }
        for (size_t i : held)
            owner[i] = -1;
        if (std::none_of(held.begin(), held.end(), [&](size_t i) { return stepping[i] != 0; }))
            break;
    }

    int moved = 0;
    for (size_t i = 0; i < n; ++i) {
        const CQNLPt &p = start[i], &q = mesh.m_Points[i];
        moved += p.x != q.x || p.y != q.y || p.z != q.z;
    }
    mesh.CalcNormals();
    mesh.CalcBoundingBox();
    return moved;
}

} // namespace vorlo
