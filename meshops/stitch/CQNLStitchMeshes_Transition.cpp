// Fairing of a straight stitch's strip: the loop vertices stay, the vertices the refinement added
// solve one sparse system in which the squared umbrella operator (inverse-distance weights)
// vanishes, so the strip bends smoothly into both meshes. A loop vertex's second ring comes
// from the mesh its loop belongs to (its merged index: b's vertices first, then a's).

#include <cmath>
#include <vector>

#include "core/math/CMathFloatSpMatrix.h"
#include "core/math/CMathFloatVector.h"
#include "core/services/CQNLMonitor.h"
#include "geometry/CQNLMeshEdges.h"
#include "meshops/stitch/CQNLStitchMeshes.h"
#include "objects/CObjTriMesh.h"

namespace {

// 1 / |q - p|, 0 for coinciding points.
double Weight(const CQNLPt& p, const CQNLPt& q)
{
    const double dx = q.x - p.x, dy = q.y - p.y, dz = q.z - p.z;
    const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
    return d > 0.0 ? 1.0 / d : 0.0;
}

double Coord(const CQNLPt& p, int c)
{
    return c == 0 ? p.x : (c == 1 ? p.y : p.z);
}

// The one-ring of the vertex in the mesh (edges built when missing).
std::vector<CQNLPt*> Ring(CObjTriMesh* mesh, int vertex)
{
    std::vector<CQNLPt*> ring;
    mesh->UpdateEdges();
    mesh->GetEdges()->GetVertexNeighboursKeepState(vertex, ring);
    return ring;
}

} // namespace

int CQNLStitchMeshes::FillTransition(CObjTriMesh* strip)
{
    std::vector<CQNLPt>& P = strip->m_Points;
    std::vector<int> saved(P.size());
    int n = 0;
    for (size_t i = 0; i < P.size(); ++i) {
        saved[i] = P[i].state;
        P[i].state = saved[i] < 0 ? n++ : -1;
    }
    const auto restore = [&] {
        for (size_t i = 0; i < P.size(); ++i)
            P[i].state = saved[i];
    };
    if (n == 0) {
        restore();
        return 0;
    }
    const int nb = m_pReceiving ? m_pReceiving->GetNumPoints() : 0;
    const int na = m_pAttached ? m_pAttached->GetNumPoints() : 0;
    CMathFloatSpMatrix A(3 * n);
    CMathFloatVector right(3 * n), solution(3 * n);
    int timer = m_pMonitor->StartTimer();
    const auto index = [&](const CQNLPt* p) { return static_cast<int>(p - P.data()); };
    for (size_t vi = 0; vi < P.size(); ++vi) {
        const int r = P[vi].state;
        if (r < 0)
            continue;
        const CQNLPt& pv = P[vi];
        const std::vector<CQNLPt*> ring = Ring(strip, static_cast<int>(vi));
        double W = 0.0;
        for (const CQNLPt* k : ring)
            W += Weight(pv, *k);
        for (int c = 0; c < 3; ++c)
            A[3 * r + c][3 * r + c] = 1.0f;
        if (!(W > 0.0)) {
            // All neighbours on the vertex itself: it keeps its place.
            for (int c = 0; c < 3; ++c)
                right[3 * r + c] = static_cast<float>(Coord(pv, c));
            continue;
        }
        double acc[3] = {0, 0, 0};
        for (CQNLPt* k : ring) {
            const double wk = Weight(pv, *k);
            const int rowK = k->state;
            if (rowK < 0) {
                for (int c = 0; c < 3; ++c)
                    acc[c] += wk * Coord(*k, c);
            } else {
                for (int c = 0; c < 3; ++c)
                    A[3 * r + c][3 * rowK + c] += static_cast<float>(-2.0 * wk / W);
            }
            // The second ring: a loop vertex's ring in its own mesh (all fixed) plus its inner
            // strip neighbours; an inner vertex's ring in the strip.
            std::vector<const CQNLPt*> fixedRing;
            std::vector<const CQNLPt*> stripRing;
            const std::vector<CQNLPt*> kRing = Ring(strip, index(k));
            const int merged = saved[static_cast<size_t>(index(k))];
            if (rowK < 0 && merged >= 0 && merged < nb) {
                for (const CQNLPt* l : Ring(m_pReceiving, merged))
                    fixedRing.push_back(l);
            } else if (rowK < 0 && merged >= nb && merged - nb < na) {
                for (const CQNLPt* l : Ring(m_pAttached, merged - nb))
                    fixedRing.push_back(l);
            }
            const bool ownMesh = !fixedRing.empty();
            for (const CQNLPt* l : kRing)
                if (!ownMesh || l->state >= 0)
                    stripRing.push_back(l);
            double S = 0.0;
            for (const CQNLPt* l : fixedRing)
                S += Weight(*k, *l);
            for (const CQNLPt* l : stripRing)
                S += Weight(*k, *l);
            if (!(S > 0.0))
                continue;
            double bacc[3] = {0, 0, 0};
            const auto add = [&](const CQNLPt* l, bool fixed) {
                const double dl = Weight(*k, *l);
                if (fixed) {
                    for (int c = 0; c < 3; ++c)
                        bacc[c] += -(dl * wk) * Coord(*l, c);
                } else {
                    for (int c = 0; c < 3; ++c)
                        A[3 * r + c][3 * l->state + c] += static_cast<float>(dl * wk / (S * W));
                }
            };
            for (const CQNLPt* l : fixedRing)
                add(l, true);
            for (const CQNLPt* l : stripRing)
                add(l, l->state < 0);
            for (int c = 0; c < 3; ++c)
                right[3 * r + c] += static_cast<float>(bacc[c] / (S * W));
        }
        for (int c = 0; c < 3; ++c)
            right[3 * r + c] += static_cast<float>(2.0 * acc[c] / W);
    }
    restore();
    m_pMonitor->LogElapsed(timer, "Filling matrix");
    timer = m_pMonitor->StartTimer();
    const int solved = solution.SolveSparse(A, right, false);
    m_pMonitor->LogElapsed(timer, "Solving system");
    if (solved != 0) {
        m_pMonitor->LogFormat("Pardiso aborted!\n");
        return -1;
    }
    int j = 0;
    for (CQNLPt& p : P)
        if (p.state < 0) {
            p.x = solution[3 * j];
            p.y = solution[3 * j + 1];
            p.z = solution[3 * j + 2];
            ++j;
        }
    return 0;
}
