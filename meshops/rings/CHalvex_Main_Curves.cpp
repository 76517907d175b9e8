// Ring finder: chaining double edges into curves, closing one-sided gaps by fan walks.
#include <algorithm>

#include "core/services/CQNLMonitor.h"
#include "fitting/CCalcFitPlane.h"
#include "meshops/rings/CHalvex_Main.h"
#include "platform/StrFormat.h"

namespace {

// Sides of two double edges that continue each other turn by less than this (radians).
constexpr float kContinueAngle = 0.6981317f;
// Curves with fewer proper double edges are noise, not rings.
constexpr int kMinCurveEdges = 50;

} // namespace

// Chains double edges, each a pair of sides F0-F1 and S0-S1, end to end into curves that may close
// to rings. BuildCurves starts at unused double edges, and ExtendCurve appends a successor sharing
// both end points or, failing that, one sharing a single end point, with WalkFan filling the gap
// on the other side. Curves hold indices into m_DoubleEdges, which grows meanwhile; m_EdgeMap
// leads from a half-edge to its double edge, and the used mark prevents taking one twice.
// CompleteCurves later extends the open curves over newly created double edges.
int CHalvex_Main::GetAdjacentDoubleEdges(const CDoubleEdge& d, std::vector<int>& out)
{
    // Results are appended to out, so the return value counts what this call added, not the size
    // of out.
    const size_t before = out.size();
    std::vector<CHalfEdge*> leaving;
    m_Structure.GetOutgoingHalfEdges(&m_Structure.m_Vertices[d.F1], leaving);
    for (CHalfEdge* h : leaving)
        if (MapOf(h) >= 0)
            out.push_back(MapOf(h));
    leaving.clear();
    m_Structure.GetOutgoingHalfEdges(&m_Structure.m_Vertices[d.S1], leaving);
    // A double edge owns the half-edges F0->F1 and S1->S0, so one that continues d has a half-edge
    // arriving at d.S1. Those are the twins of the half-edges leaving d.S1.
    for (CHalfEdge* h : leaving) {
        if (!h->m_pTwin || MapOf(h->m_pTwin) < 0)
            continue;
        const int k = MapOf(h->m_pTwin);
        // Double edges with F0 or S1 at d.F1 came in through the first loop. Example: d ends at F1
        // = 5 and S1 = 9, its successor has sides 5-6 and 9-10; 5->6 has listed it, so 10->9 must
        // not list it again.
        if (m_DoubleEdges[k].F0 != d.F1 && m_DoubleEdges[k].S1 != d.F1)
            out.push_back(k);
    }
    return static_cast<int>(out.size() - before);
}

// True when no double edge joins d at both F1 and S1, or at its other end with flip 1. A candidate
// with such a partner at its near end is chained directly from there, not across a gap.
bool CHalvex_Main::CheckDoubleEdge(const CDoubleEdge& d, int flip)
{
    CDoubleEdge c(d);
    if (flip == 1)
        c.TurnRound();
    std::vector<int> adjacent;
    GetAdjacentDoubleEdges(c, adjacent);
    for (int k : adjacent) {
        const CDoubleEdge& n = m_DoubleEdges[k];
        if ((n.F0 == c.F1 && n.S0 == c.S1) || (n.S1 == c.F1 && n.F1 == c.S1))
            return false;
    }
    return true;
}

// P and Q are the sides of the current double edge, R and U those meant to continue them. After
// the two turn limits, the last two tests refuse a crossed pairing: the far end of R must lie at
// least as well in line with P as with Q, and that of U with Q as with P.
bool CHalvex_Main::IsCompatiblePair(const float* planePoint, const float* planeNormal, const int P[2],
                                    const int Q[2], const int R[2], const int U[2])
{
    auto angle = [&](int x, int y, int z, int w) { return ProjectedAngle(planePoint, planeNormal, x, y, z, w); };
    return angle(P[0], P[1], R[0], R[1]) < kContinueAngle && angle(Q[0], Q[1], U[0], U[1]) < kContinueAngle &&
           angle(P[0], P[1], P[0], R[1]) <= angle(Q[0], Q[1], Q[0], R[1]) &&
           angle(Q[0], Q[1], Q[0], U[1]) <= angle(P[0], P[1], P[0], U[1]);
}

// The three output arguments are written only together with a result. The loop does not stop at a
// match, so the last passing candidate wins.
int CHalvex_Main::FindConnectingDoubleEdge(int di, const std::vector<int>& candidates, int& flip, int& sharesFirst,
                                           int& sharesSecond)
{
    const CDoubleEdge d(m_DoubleEdges[di]);
    const int ends[4] = {d.F0, d.F1, d.S1, d.S0};
    float xyz[12], centre[3], normal[3];
    for (int k = 0; k < 4; ++k)
        std::copy(Pos(ends[k]), Pos(ends[k]) + 3, xyz + 3 * k);
    CCalcFitPlane fit;
    if (fit.FitPlaneArray(xyz, 4, centre, normal) != 0)
        return -1;
    const int first[2] = {d.F0, d.F1}, second[2] = {d.S0, d.S1};
    int result = -1;
    for (int ri : candidates) {
        const CDoubleEdge r(m_DoubleEdges[ri]);
        if (r.used != 0)
            continue;
        const int rFirst[2] = {r.F0, r.F1}, rSecond[2] = {r.S0, r.S1};
        const int rFirstBack[2] = {r.F1, r.F0}, rSecondBack[2] = {r.S1, r.S0};
        bool pass = false;
        int f = 0, s1 = 0, s2 = 0;
        // The side that meets d goes in as P and R. F0 or S0 at d means r runs the same way; F1 or
        // S1 means it runs backwards, so its sides are passed reversed and flip is set.
        // CheckDoubleEdge must look at the end of r next to d, hence 1 for a forward r and 0 for a
        // backward one.
        if (r.F0 == d.F1) {
            pass = IsCompatiblePair(centre, normal, first, second, rFirst, rSecond) && CheckDoubleEdge(r, 1);
            s1 = 1;
        } else if (r.S0 == d.S1) {
            pass = IsCompatiblePair(centre, normal, second, first, rSecond, rFirst) && CheckDoubleEdge(r, 1);
            s2 = 1;
        } else if (r.F1 == d.S1 && r.S1 != d.F1) {
            pass = IsCompatiblePair(centre, normal, second, first, rFirstBack, rSecondBack) && CheckDoubleEdge(r, 0);
            f = 1;
            s2 = 1;
        } else if (r.S1 == d.F1) {
            pass = IsCompatiblePair(centre, normal, first, second, rSecondBack, rFirstBack) && CheckDoubleEdge(r, 0);
            f = 1;
            s1 = 1;
        }
        if (pass) {
            result = ri;
            flip = f;
            sharesFirst = s1;
            sharesSecond = s2;
        }
    }
    return result;
}

// Fills a gap at vertex a with double edges whose first side is the single point a, turning from b
// until c is reached. With b = 9, then 10, 11 and c = 12 it makes three. On -1 the curve and
// m_DoubleEdges are as before.
int CHalvex_Main::WalkFan(int a, int b, int c, bool reversed, CDoubleCurve& curve, std::vector<CHalfEdge*>& recorded)
{
    const size_t before = m_DoubleEdges.size();
    CHalfEdge* h = m_Structure.FindHalfEdge(a, b);
    if (!h)
        return -1;
    recorded.clear();
    bool reached = false;
    // A fan of a manifold vertex comes back to b; the step limit only guards broken links.
    for (int step = 0; step <= CQNLHalfEdgeStructure::kMaxFanSteps && !reached; ++step) {
        if (!h->m_pTwin)
            break;
        const int prev = End(h);
        // This step turns about a in one direction only, so a gap on the other side is walked from
        // its far end and reversed afterwards.
        h = m_Structure.Next(h->m_pTwin);
        const int x = End(h);
        if (x == b)
            break;
        m_DoubleEdges.emplace_back(a, a, x, prev);
        recorded.push_back(m_Structure.Next(h));
        reached = x == c;
    }
    if (!reached) {
        m_DoubleEdges.erase(m_DoubleEdges.begin() + static_cast<long>(before), m_DoubleEdges.end());
        recorded.clear();
        return -1;
    }
    const int made = static_cast<int>(m_DoubleEdges.size() - before);
    // The map is written once c has been reached, so a failed walk has nothing to undo in it.
    for (int i = 0; i < made; ++i)
        m_EdgeMap[m_Structure.Index(recorded[i])] = static_cast<int>(before) + i;
    for (int i = 0; i < made; ++i) {
        // Reversing changes both the order and each direction: with before = 100 and made = 3 the
        // curve receives 102, 101, 100, each turned round.
        const int k = static_cast<int>(before) + (reversed ? made - 1 - i : i);
        if (reversed)
            m_DoubleEdges[k].TurnRound();
        // Taken into the curve: no later search may take it a second time.
        m_DoubleEdges[k].used = 1;
        curve.m_Edges.push_back(k);
    }
    return 0;
}

// Appends at the end of the curve until no successor is found, then returns whether it is closed.
// Each further round needs an unused double edge and marks it used, and fan edges are used from
// the start, so the loop ends.
bool CHalvex_Main::ExtendCurve(CDoubleCurve& curve)
{
    std::vector<int> adjacent;
    std::vector<CHalfEdge*> recorded;
    int d = curve.m_Edges.back();
    for (;;) {
        adjacent.clear();
        GetAdjacentDoubleEdges(m_DoubleEdges[d], adjacent);
        const CDoubleEdge cur(m_DoubleEdges[d]);
        int r = -1;
        bool turn = false;
        for (int k : adjacent) {
            const CDoubleEdge& e = m_DoubleEdges[k];
            const bool same = e.F0 == cur.F1 && e.S0 == cur.S1;
            const bool back = e.S1 == cur.F1 && e.F1 == cur.S1;
            if (same || back) {
                // If the direct neighbour is already used, r stays -1 and the one-sided search
                // below gets its turn.
                if (e.used == 0) {
                    r = k;
                    turn = !same;
                }
                break;
            }
        }
        if (r >= 0) {
            if (turn)
                m_DoubleEdges[r].TurnRound();
        } else {
            int flip = 0, first = 0, second = 0;
            r = FindConnectingDoubleEdge(d, adjacent, flip, first, second);
            if (r < 0)
                break;
            if (flip)
                m_DoubleEdges[r].TurnRound();
            // Read after the turn, so that F0 and S0 are the end next to cur. The fan must enter
            // the curve before r to keep consecutive entries joined on both sides.
            const CDoubleEdge next(m_DoubleEdges[r]);
            int walked = 0;
            if (first && !second)
                walked = WalkFan(cur.F1, cur.S1, next.S0, false, curve, recorded);
            else if (second && !first)
                walked = WalkFan(cur.S1, next.F0, cur.F1, true, curve, recorded);
            if (walked != 0)
                break;
        }
        m_DoubleEdges[r].used = 1;
        curve.m_Edges.push_back(r);
        d = r;
    }

    // Closing test. A ring is reported closed only when both sides meet, directly or across
    // a gap that a fan walk has filled.
    const CDoubleEdge l(curve.Edge(curve.Size() - 1));
    const CDoubleEdge f(curve.Edge(0));
    if (l.S1 == f.S0 && l.F1 == f.F0)
        return true;
    if (l.S1 == f.S0)
        return WalkFan(l.S1, f.F0, l.F1, true, curve, recorded) == 0;
    if (l.F1 == f.F0)
        return WalkFan(l.F1, l.S1, f.S0, false, curve, recorded) == 0;
    return false;
}

int CHalvex_Main::BuildCurves(CurveList& curves)
{
    // Fan double edges appended during the loop are already used and need no start of their own.
    const int existing = static_cast<int>(m_DoubleEdges.size());
    int kept = 0;
    for (int k = 0; k < existing; ++k) {
        if (m_DoubleEdges[k].used == 1)
            continue;
        auto curve = std::make_unique<CDoubleCurve>(&m_DoubleEdges);
        curve->m_Edges.push_back(k);
        m_DoubleEdges[k].used = 1;
        // Turned round, an open curve grows from its former start. The second result is not
        // needed: a curve is kept for its count, open or closed.
        if (!ExtendCurve(*curve)) {
            curve->TurnRound();
            ExtendCurve(*curve);
        }
        if (curve->CountProper() >= kMinCurveEdges) {
            curves.push_back(std::move(curve));
            ++kept;
            continue;
        }
        // Too short: its half-edges may pair again; its double edges stay, used.
        for (int e : curve->m_Edges) {
            const CDoubleEdge& d = m_DoubleEdges[e];
            for (CHalfEdge* h : {m_Structure.FindHalfEdge(d.F0, d.F1), m_Structure.FindHalfEdge(d.S1, d.S0)}) {
                if (!h)
                    continue;
                Mark(h) = kSmooth;
                m_EdgeMap[m_Structure.Index(h)] = -1;
            }
        }
    }
    return kept;
}

void CHalvex_Main::CompleteCurves(CurveList& curves)
{
    int added = 0;
    for (const auto& curve : curves)
        for (int i = 0; i < curve->Size(); ++i) {
            const CDoubleEdge d(curve->Edge(i));
            for (CHalfEdge* h : {m_Structure.FindHalfEdge(d.F0, d.F1), m_Structure.FindHalfEdge(d.S1, d.S0)})
                if (h && MapOf(h) == -1 && CreateDoubleEdge(h, 0.0f) >= 0)
                    ++added;
        }
    m_pMonitor->Log(StrFormat("Added %d double edges\n", added));
    // Runs as a separate loop so that the new double edges of all curves exist before any curve is
    // extended.
    for (size_t i = 0; i < curves.size(); ++i) {
        CDoubleCurve& curve = *curves[i];
        if (curve.IsClosed())
            continue;
        const int before = curve.Size();
        if (!ExtendCurve(curve)) {
            curve.TurnRound();
            ExtendCurve(curve);
        }
        m_pMonitor->Log(StrFormat("Completed curve %d: %d->%d double edges\n", static_cast<int>(i), before, curve.Size()));
    }
}
