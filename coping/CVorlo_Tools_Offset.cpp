// Offsetting a coping shape mesh by a per-vertex table, with the margin clipping, the closing of
// the other holes and the correction onto the reference surface.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "coping/CVorlo_CrossingMend.h"
#include "coping/CVorlo_MATriangulation.h"
#include "coping/CVorlo_Tools.h"
#include "core/model/CCancelException.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/offset/CQNLOffset.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

// How far behind the reference a vertex is put onto it, and how far one in a pocket is.
constexpr float kCorrectionReach = 0.2f;
constexpr float kPocketReach = 2.0f;
constexpr float kOnTheSurface = 0.001f;
// Passes of evening the margin of the offset coping.
constexpr int kBorderEvening = 5;

// The reference's search grid, built when missing, with the edges its signed distance near
// edges and corners needs.
const CQNLMeshGrid* ReferenceGrid(CObjTriMesh& reference)
{
    if (!reference.GetMeshGrid()) {
        reference.CalcAvgEdgeLength();
        reference.UpdateMeshGrid(0.7f * reference.GetAverageEdgeLength());
    }
    reference.UpdateEdges();
    return reference.GetMeshGrid();
}

// The reference's nearest point to p within reach, where p lies behind the reference there
// (dist, its signed distance, negative); false where no triangle lies within reach or p lies
// at or outside it.
bool FootBehind(const CQNLMeshGrid& grid, const CObjTriMesh& reference, const float* p, float reach, CQNLPt& foot,
                float& dist)
{
    float s = 0, t = 0;
    int code = 0;
    dist = 0;
    const CQNLMeshTri* tri = grid.FindClosestTriangle(p, reach, s, t, dist, code, 1);
    if (!tri || dist >= 0.0f)
        return false;
    foot = reference.PointAt(*tri, s, t);
    return true;
}

} // namespace

int CVorlo_Tools::OffsetAndClip(CObjTriMesh* source, CObjTriMesh* dst, const std::vector<float>& table,
                                CObjTriMesh* reference, bool redoHeldMoves)
{
    CObjTriMesh work;
    CQNLOffset offset;
    // The bar moves after each of the five parts (offset, clip, hole closing, smoothing and the
    // correction onto the reference); ESC there stops the offset.
    CQNLProgressSteps progress;
    constexpr int kParts = 5;
    // A clip that leaves next to nothing (of a patch far smaller than its offset) is no offset.
    const auto finish = [&] {
        if (progress.Show(kParts, kParts))
            return kQnlStopped;
        return dst->GetNumTriangles() > 0 ? 0 : -1;
    };
    // A table of zeros moves nothing: the offset surface is the source itself (the marching
    // cubes find no shell at distance 0 of an open surface), and there is nothing to clip.
    const bool moves = std::any_of(table.begin(), table.end(), [](float v) { return v != 0.0f; });
    if (!moves)
        work = *source;
    else {
        // The offset marks the source's border vertices in their states; a shape mesh keeps its
        // grid addresses there, which the area search and the tables read later.
        std::vector<int> states(source->m_Points.size());
        for (size_t i = 0; i < states.size(); ++i)
            states[i] = source->m_Points[i].state;
        int failed = 0;
        try {
            failed = offset.Offset(source, &work, 0.12f, &table, -1.0f, reference ? 0.75f : 1.0f, 0);
        } catch (const CCancelException&) {
            failed = kQnlStopped;
        }
        for (size_t i = 0; i < states.size(); ++i)
            source->m_Points[i].state = states[i];
        if (failed != 0)
            return failed == kQnlStopped ? kQnlStopped : -1;
    }
    if (progress.Show(1, kParts))
        return kQnlStopped;
    if (reference) {
        CQNLMeshFunc meshFunc;
        CObjPtCloud border;
        std::string summary;
        work.UpdateEdges();
        const bool wasEnabled = m_pMonitor->m_bEnabled;
        m_pMonitor->m_bEnabled = false;
        meshFunc.CheckOpenEdges(summary, &border, &work);
        m_pMonitor->m_bEnabled = wasEnabled;
        m_pMonitor->LogFormat("offset mesh: %d border points\n", border.GetNumPoints());
        if (border.GetNumPoints() == 0)
            return -1;
        if (!moves)
            m_pMonitor->Log("Clipping: ignored\n");
        else {
            // The offset of an open surface runs on beyond its border as a skirt along the
            // border's tangents, about a millimetre wide: a cut that fails leaves it on, and
            // the coping's margin off the source's margin. That offset is of no use.
            int clipped = -1;
            try {
                clipped = offset.ClipAndConnect(-1.0f, &work, 1);
            } catch (const CCancelException&) {
                return kQnlStopped;
            }
            if (clipped != 0) {
                m_pMonitor->Log("Clipping failed\n");
                return -1;
            }
            m_pMonitor->Log("Clipping: done\n");
        }
    }
    if (progress.Show(2, kParts))
        return kQnlStopped;
    // The offset of an open surface can leave an edge shared by more than two triangles where
    // the offset shell folds onto itself (at the concave corner above a shoulder): its
    // triangles go, and the hole they leave is closed with the other holes below.
    CQNLMeshFunc cleanup;
    cleanup.RemoveMultiEdges(&work, &work);
    cleanup.ClearSingleVertexConnections(&work, &work, 0);
    CVorlo_MATriangulation patching;
    if (patching.FillBorders(&work, dst, -1, reference ? 1 : 0) != 0)
        return -1;
    if (progress.Show(3, kParts))
        return kQnlStopped;
    // A clipped shell's margin is a staircase; the outer layer marched to it folds.
    vorlo::EvenBorder(*dst, kBorderEvening);
    const CObjTriMesh unsmoothed(*dst);
    CQNLSmoother smoother;
    smoother.SmoothMeshOnSurface(dst, dst, 2, nullptr);
    if (progress.Show(4, kParts))
        return kQnlStopped;
    if (reference) {
        const CObjTriMesh before(*dst);
        CorrectToSurface(dst, reference);
        const CObjTriMesh corrected(*dst);
        // Putting the vertices onto a reference that crosses itself (a hull moved out along
        // a scan's normals folds over its grooves) can fold the coping: those moves go back.
        vorlo::UndoCrossingMoves(*dst, before);
        if (redoHeldMoves) {
            // A vertex taken back stays nearer the stump than the minimum wall: the moves come
            // again step by step as far as each vertex can go with the coping uncrossed. Kept
            // only when the mends below leave the coping uncrossed.
            // A vertex in a pocket farther behind the reference than the correction reaches
            // gets its nearest reference point as its target as well. A redo that moved no
            // vertex leaves the coping as the undo did: the mends run once, and their result is
            // the coping either way.
            CObjTriMesh target(corrected);
            CorrectPocketsToSurface(&target, reference);
            CObjTriMesh redone(*dst);
            int moved = vorlo::RedoMovesUncrossed(redone, target);
            // Then the triangles that dip behind the reference (over its folds) go out as far
            // as the coping stays uncrossed.
            CObjTriMesh facets(redone);
            if (CorrectFacetsToSurface(&facets, reference) > 0)
                moved += vorlo::RedoMovesUncrossed(redone, facets);
            MendOffsetCrossings(redone, unsmoothed, reference);
            if (moved == 0 || CQNLMeshFunc().FindSelfIntersections(&redone, nullptr) == 0) {
                *dst = redone;
                return finish();
            }
        }
    }
    MendOffsetCrossings(*dst, unsmoothed, reference);
    return finish();
}

void CVorlo_Tools::MendOffsetCrossings(CObjTriMesh& mesh, const CObjTriMesh& unsmoothed, CObjTriMesh* reference)
{
    // The shell and its correction onto the reference can fold the surface over itself (at the
    // notch above a shoulder, over a narrow groove): the crossings are mended, and the mended
    // area is put onto the reference again where that leaves it uncrossed.
    if (vorlo::MendSelfCrossings(mesh)) {
        if (reference) {
            CObjTriMesh corrected(mesh);
            CorrectToSurface(&corrected, reference);
            if (CQNLMeshFunc().FindSelfIntersections(&corrected, nullptr) == 0)
                mesh = corrected;
        }
    } else {
        // Where the refill cannot mend them, the crossings can come from the smoothing on the
        // surface (over a narrow fold at the margin): its moves there go back, kept only when
        // that leaves the coping uncrossed, and the vertices put back onto the reference again
        // where that keeps it so.
        CObjTriMesh undone(mesh);
        if (vorlo::UndoCrossingMoves(undone, unsmoothed) == 0) {
            CObjTriMesh corrected(undone);
            if (reference)
                CorrectToSurface(&corrected, reference);
            mesh = CQNLMeshFunc().FindSelfIntersections(&corrected, nullptr) == 0 ? corrected : undone;
        }
    }
}

int CVorlo_Tools::CorrectPocketsToSurface(CObjTriMesh* mesh, CObjTriMesh* reference)
{
    const CQNLMeshGrid* grid = ReferenceGrid(*reference);
    const size_t n = mesh->m_Points.size();
    // Each vertex behind the reference farther than the correction reaches, with its nearest
    // reference point.
    std::vector<char> deep(n, 0);
    std::vector<CQNLPt> nearest(n);
    for (size_t i = 0; i < n; ++i) {
        const CQNLPt& v = mesh->m_Points[i];
        const float p[3] = {v.x, v.y, v.z};
        float s = 0, t = 0, dist = 0;
        int code = 0;
        if (grid->FindClosestTriangle(p, kCorrectionReach, s, t, dist, code, 1))
            continue;
        if (!FootBehind(*grid, *reference, p, kPocketReach, nearest[i], dist))
            continue;
        deep[i] = 1;
    }
    // The deep areas that reach the border are where the coping runs down to its margin; the
    // others are pockets.
    mesh->UpdateEdges();
    CQNLMeshEdges* edges = mesh->GetEdges();
    std::vector<char> border(n, 0);
    for (int t = 0; t < mesh->GetNumTriangles(); ++t)
        for (int k = 0; k < 3; ++k)
            if (edges->GetNeighbourIndex(t, k) < 0) {
                border[static_cast<size_t>(mesh->m_Triangles[static_cast<size_t>(t)].v[k])] = 1;
                border[static_cast<size_t>(mesh->m_Triangles[static_cast<size_t>(t)].v[(k + 1) % 3])] = 1;
            }
    std::vector<char> seen(n, 0);
    std::vector<int> area, front;
    std::vector<CQNLPt*> ring;
    const CQNLPt* base = mesh->m_Points.data();
    int moved = 0;
    for (size_t start = 0; start < n; ++start) {
        if (!deep[start] || seen[start])
            continue;
        area.assign(1, static_cast<int>(start));
        seen[start] = 1;
        bool atBorder = false;
        for (size_t k = 0; k < area.size(); ++k) {
            const int v = area[k];
            atBorder = atBorder || border[static_cast<size_t>(v)];
            ring.clear();
            edges->GetVertexNeighboursKeepState(v, ring);
            for (CQNLPt* q : ring) {
                const size_t i = static_cast<size_t>(q - base);
                if (deep[i] && !seen[i]) {
                    seen[i] = 1;
                    area.push_back(static_cast<int>(i));
                }
            }
        }
        if (atBorder)
            continue;
        for (int v : area) {
            CQNLPt& p = mesh->m_Points[static_cast<size_t>(v)];
            p.x = nearest[static_cast<size_t>(v)].x;
            p.y = nearest[static_cast<size_t>(v)].y;
            p.z = nearest[static_cast<size_t>(v)].z;
            ++moved;
        }
    }
    return moved;
}

int CVorlo_Tools::CorrectFacetsToSurface(CObjTriMesh* mesh, CObjTriMesh* reference)
{
    const CQNLMeshGrid* grid = ReferenceGrid(*reference);
    const size_t n = mesh->m_Points.size();
    // Only a triangle whose vertices all lie at or outside the reference and that still dips
    // behind it (over a fold of the reference) is pushed out; one with a vertex behind it
    // stays. A vertex put onto the surface lies within float noise of it.
    std::vector<char> deep(n, 0);
    for (size_t i = 0; i < n; ++i) {
        const CQNLPt& v = mesh->m_Points[i];
        const float p[3] = {v.x, v.y, v.z};
        float s = 0, t = 0, dist = 0;
        int code = 0;
        deep[i] = grid->FindClosestTriangle(p, kPocketReach, s, t, dist, code, 1) && dist < -kOnTheSurface;
    }
    // Each vertex's largest push out of the reference among the samples of its triangles.
    std::vector<float> push(3 * n, 0.0f);
    const auto pushed = [&](size_t v) { return std::hypot(push[3 * v], push[3 * v + 1], push[3 * v + 2]); };
    for (const CQNLMeshTri& T : mesh->m_Triangles) {
        const size_t a = static_cast<size_t>(T.v[0]), b = static_cast<size_t>(T.v[1]), c = static_cast<size_t>(T.v[2]);
        if (deep[a] || deep[b] || deep[c])
            continue;
        const CQNLPt& A = mesh->m_Points[a];
        const CQNLPt& B = mesh->m_Points[b];
        const CQNLPt& C = mesh->m_Points[c];
        // The centre and the middles of the edges, with the vertices each belongs to.
        const float w[4][3] = {{1 / 3.0f, 1 / 3.0f, 1 / 3.0f}, {0.5f, 0.5f, 0}, {0, 0.5f, 0.5f}, {0.5f, 0, 0.5f}};
        for (const auto& k : w) {
            const float p[3] = {k[0] * A.x + k[1] * B.x + k[2] * C.x, k[0] * A.y + k[1] * B.y + k[2] * C.y,
                                k[0] * A.z + k[1] * B.z + k[2] * C.z};
            float dist = 0;
            CQNLPt q;
            if (!FootBehind(*grid, *reference, p, kCorrectionReach, q, dist))
                continue;
            for (int j = 0; j < 3; ++j) {
                const size_t v = static_cast<size_t>(T.v[j]);
                if (k[j] == 0 || pushed(v) >= -dist)
                    continue;
                push[3 * v] = q.x - p[0];
                push[3 * v + 1] = q.y - p[1];
                push[3 * v + 2] = q.z - p[2];
            }
        }
    }
    // A push that takes the vertex itself nearer behind the reference than it was is not made.
    const auto depth = [&](float x, float y, float z) {
        const float p[3] = {x, y, z};
        float s = 0, t = 0, dist = 0;
        int code = 0;
        return grid->FindClosestTriangle(p, kPocketReach, s, t, dist, code, 1) ? std::min(dist, 0.0f) : 0.0f;
    };
    int moved = 0;
    for (size_t v = 0; v < n; ++v)
        if (pushed(v) > 0.0f) {
            CQNLPt& p = mesh->m_Points[v];
            const float x = p.x + push[3 * v], y = p.y + push[3 * v + 1], z = p.z + push[3 * v + 2];
            if (depth(x, y, z) < depth(p.x, p.y, p.z))
                continue;
            p.x = x, p.y = y, p.z = z;
            ++moved;
        }
    return moved;
}

int CVorlo_Tools::CorrectToSurface(CObjTriMesh* mesh, CObjTriMesh* reference)
{
    const CQNLMeshGrid* grid = ReferenceGrid(*reference);
    int corrected = 0;
    for (CQNLPt& v : mesh->m_Points) {
        const float p[3] = {v.x, v.y, v.z};
        float dist = 0;
        CQNLPt q;
        if (!FootBehind(*grid, *reference, p, kCorrectionReach, q, dist))
            continue;
        v.x = q.x, v.y = q.y, v.z = q.z;
        ++corrected;
    }
    m_pMonitor->LogFormat("%d of %d corrected\n", corrected, mesh->GetNumPoints());
    return 0;
}
