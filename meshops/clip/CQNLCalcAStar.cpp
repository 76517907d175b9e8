// Curvature- and colour-weighted A* over mesh vertices.

#include "meshops/clip/CQNLCalcAStar.h"

#include <algorithm>
#include <cmath>

#include "analysis/CQNLCurvatures.h"
#include "core/services/CQNLMonitor.h"
#include "geometry/CQNLMeshEdges.h"
#include "meshops/clip/QnlAStarOpenList.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

float Dist(const CQNLPt& a, const float* p)
{
    return std::sqrt((a.x - p[0]) * (a.x - p[0]) + (a.y - p[1]) * (a.y - p[1]) + (a.z - p[2]) * (a.z - p[2]));
}

} // namespace

CQNLCalcAStar::CQNLCalcAStar() = default;
CQNLCalcAStar::~CQNLCalcAStar() = default;

void CQNLCalcAStar::Init(CObjTriMesh* mesh, int type, bool verbose)
{
    const int timer = m_pMonitor->StartTimer();
    m_pMesh = mesh;
    mesh->UpdateEdges();
    m_bVerbose = verbose;
    m_bWeighted = false;
    m_bPositive = true;
    m_nType = type;
    const int nv = mesh->GetNumPoints();
    m_Weights.assign(nv, 0.0f);
    if (type == 1) {
        CQNLCurvatures curvatures;
        curvatures.CalcMeshCurvatures(mesh, m_Weights, 1.0f, -1.0f);
        m_Weights.resize(nv, 0.0f);
    } else if (type == 2) {
        for (int i = 0; i < nv; ++i) {
            // Colours are packed as 0xRRGGBB. Luminance 128 gives dark 127 and weight 16129 / 8192
            // = 1.97. From dark 91 on the weight exceeds 1, which StepCost clamps to the cheapest
            // factor in positive mode, so only brighter vertices are graded.
            const unsigned c = static_cast<unsigned>(mesh->m_Points[i].colour);
            const float L = std::min(255.0f, 0.2126f * ((c >> 16) & 255) + 0.7152f * ((c >> 8) & 255) +
                                                 0.0722f * (c & 255));
            const int dark = 255 - static_cast<unsigned char>(L);
            m_Weights[i] = static_cast<float>(dark * dark) / 8192.0f;
        }
    }
    m_States.resize(nv);
    m_Records.resize(nv);
    for (int i = 0; i < nv; ++i) {
        // The state gets its own copy of the weight: UpdateColorWeights overwrites that copy only,
        // while AddCurvatureSign goes on reading m_Weights.
        m_States[i] = SState{0.0f, 0, m_Weights[i]};
        m_Records[i] = SRecord{0, 0, 0, i, -1};
    }
    if (m_bVerbose) {
        m_pMonitor->LogFormat("Init: %d vertices\n", nv);
        m_pMonitor->LogElapsed(timer, "A* Init");
    }
}

// The search runs from Q, so a step is charged by the weight of the vertex it enters. A negative
// from marks the first step, which starts at Q itself.
float CQNLCalcAStar::StepCost(int from, int to) const
{
    const CQNLPt& b = m_pMesh->m_Points[to];
    float d;
    if (from < 0) {
        d = Dist(b, m_Q);
    } else {
        const CQNLPt& a = m_pMesh->m_Points[from];
        const float p[3] = {a.x, a.y, a.z};
        d = Dist(b, p);
    }
    if (!m_bWeighted)
        return d;
    const float w = m_States[to].w;
    // Factor on the weighted share: positive mode gives 0 at w = 1 and 1 at w <= 0, negative mode
    // gives 0 at w = -1 and 1 at w >= 0. With m_fWeight 0.99, length 2 and factor 0.5 the step
    // costs 0.02 + 0.99 = 1.01.
    const float e = m_bPositive ? std::clamp(1.0f - w, 0.0f, 1.0f) : std::min(w + 1.0f, 1.0f);
    return (1.0f - m_fWeight) * d + m_fWeight * e * d;
}

int CQNLCalcAStar::Search(int triangleA, const float* P, int triangleB, const float* Q, CObjPtCloud* output,
                          bool weighted)
{
    const int timer = m_pMonitor->StartTimer();
    m_bWeighted = weighted;
    std::copy(Q, Q + 3, m_Q);
    std::copy(P, P + 3, m_P);
    const CQNLMeshTri& b = m_pMesh->m_Triangles[triangleB];
    for (int k = 0; k < 3; ++k)
        m_Seeds[k] = &m_pMesh->m_Points[b.v[k]];
    // Marks are only added here: without a Reset between searches the previous start triangle
    // would still count as a target and closed vertices would stay closed.
    for (int v : m_pMesh->m_Triangles[triangleA].v)
        m_States[v].flags |= kTarget;
    m_Seed = SRecord();
    // The seed stands for Q and has no vertex, so the flag lookup returns null for it.
    SRecord* found = qnl_astar::BestFirst(
        m_Open, &m_Seed, [this](const SRecord* r) { return r->vertex >= 0 ? &m_States[r->vertex].flags : nullptr; },
        [this](SRecord* r) { Expand(r); }, kTarget, kClosed);
    if (!found)
        return -1;
    BuildPath(found, output);
    if (m_bVerbose)
        m_pMonitor->LogElapsed(timer, "A* Main");
    return 0;
}

void CQNLCalcAStar::Expand(SRecord* r)
{
    m_Neighbours.clear();
    if (r->vertex < 0)
        m_Neighbours.assign(m_Seeds, m_Seeds + 3);
    else
        m_pMesh->GetEdges()->GetVertexNeighboursKeepState(r->vertex, m_Neighbours);
    const CQNLPt* base = m_pMesh->m_Points.data();
    for (CQNLPt* p : m_Neighbours) {
        const int c = static_cast<int>(p - base);
        SState& s = m_States[c];
        if (s.flags & kClosed)
            continue;
        const float g = StepCost(r->vertex, c) + r->g;
        SRecord& rec = m_Records[c];
        if (!(s.flags & kOpen)) {
            s.best = g;
            rec.g = g;
            // A weighted step with factor 0 still costs (1 - m_fWeight) x length. Scaling the
            // straight distance by the same share keeps the estimate from exceeding the cost along
            // a strong feature, where the plain distance would be far too high.
            rec.h = Dist(*p, m_P) * (m_bWeighted ? 1.0f - m_fWeight : 1.0f);
            rec.f = g + rec.h;
            rec.parent = r->vertex;
            s.flags |= kOpen;
            qnl_astar::Push(m_Open, &rec);
        } else if (g <= s.best) {
            s.best = g;
            rec.g = g;
            // h depends only on the vertex's position, so a better way to it changes g and f
            // alone. f is updated before Improved is told about the record.
            rec.f = g + rec.h;
            rec.parent = r->vertex;
            qnl_astar::Improved(m_Open, &rec);
        }
    }
}

void CQNLCalcAStar::BuildPath(const SRecord* found, CObjPtCloud* output)
{
    auto end = [&](const float* x) {
        CQNLPt p{};
        p.x = x[0], p.y = x[1], p.z = x[2];
        p.colour = 0xC0C0C0;
        p.state = -1;
        output->m_Points.push_back(p);
    };
    end(m_P);
    // Parents lead towards Q because the search started there, so the walk needs no reversing.
    // Vertex 7 with parent 4, whose own parent is -1, gives P, 7, 4, Q.
    for (int v = found->vertex; v >= 0; v = m_Records[v].parent) {
        CQNLPt p = m_pMesh->m_Points[v];
        p.state = v;
        output->m_Points.push_back(p);
    }
    end(m_Q);
    if (m_bVerbose)
        m_pMonitor->LogFormat("Path contains %d vertices\n", output->GetNumPoints());
}

void CQNLCalcAStar::Reset()
{
    for (SState& s : m_States)
        s.best = 0, s.flags = 0;
    for (SRecord& r : m_Records)
        r.f = r.g = r.h = 0, r.parent = -1;
    m_Open.clear();
}

void CQNLCalcAStar::AddCurvatureSign(int triangle)
{
    const int* v = m_pMesh->m_Triangles[triangle].v;
    const float w0 = m_Weights[v[0]], w1 = m_Weights[v[1]], w2 = m_Weights[v[2]];
    const float mean = (w0 + w1 + w2) / 3.0f;
    m_pMonitor->LogFormat("Avg (%f, %f, %f) == %f -> ", w0, w1, w2, mean);
    // A mean of exactly 0 selects negative mode.
    m_bPositive = mean > 0.0f;
    m_pMonitor->LogFormat(m_bPositive ? "Add positive curvature\n" : "Add negative curvature\n");
}

void CQNLCalcAStar::UpdateColorWeights(unsigned char red, unsigned char green, unsigned char blue)
{
    const int timer = m_pMonitor->StartTimer();
    for (size_t i = 0; i < m_States.size(); ++i) {
        const unsigned c = static_cast<unsigned>(m_pMesh->m_Points[i].colour);
        const int R = (c >> 16) & 255, G = (c >> 8) & 255, B = c & 255;
        // The mean of both reds shifts the emphasis between the red and the blue difference. An
        // equal colour gives distance 0 and weight 65025 / 65536 = 0.992; white against black
        // gives a distance of almost 255 and a weight near 0.
        const int rbar = (red + R) / 2;
        const double dR = red - R, dG = green - G, dB = blue - B;
        double dist = std::sqrt((rbar / 256.0 + 2) * dR * dR + 4 * dG * dG + ((255 - rbar) / 256.0 + 2) * dB * dB) / 3;
        dist = std::min(dist, 255.0);
        m_States[i].w = static_cast<float>((255 - dist) * (255 - dist) / 65536.0);
    }
    m_pMonitor->LogElapsed(timer, "* UpdateColWeight");
}
