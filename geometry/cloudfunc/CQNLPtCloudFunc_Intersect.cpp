// Polyline self-intersections (3-D near segments and x-y crossings), the sign of the x-y area
// and the area enclosed by a closed 3-D polyline.

#include <algorithm>
#include <cmath>

#include "core/math/CQNLPolygonSlabs.h"
#include "core/services/CQNLMonitor.h"
#include "fitting/CCalcFitPlane.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/CQNLRandom.h"
#include "objects/CObjPtCloud.h"

namespace {

// Marks the points first .. last as dropped, walking forward round the end (indices mod n).
void DropRange(std::vector<char>& keep, int first, int last)
{
    const int n = static_cast<int>(keep.size());
    for (int i = first % n;; i = (i + 1) % n) {
        keep[i] = 0;
        if (i == last % n)
            break;
    }
}

} // namespace

void CQNLPtCloudFunc::WriteKeptPoints(const CObjPtCloud* pl, CObjPtCloud* out,
                                      const std::vector<char>& keep)
{
    const bool anyDropped = std::find(keep.begin(), keep.end(), 0) != keep.end();
    if (!anyDropped) {
        if (out != pl)
            *out = *pl;
        return;
    }
    CObjPtCloud copy;
    pl = SourceApartFrom(pl, out, copy);
    // Clear drops the grid and marks the centre and the average point distance as unknown.
    out->Clear();
    for (size_t i = 0; i < keep.size(); ++i)
        if (keep[i])
            out->m_Points.push_back(pl->m_Points[i]);
    out->CalcBoundingBox();
}

void CQNLPtCloudFunc::ForEachCrossing2D(const std::vector<CQNLPt>& P,
                                        const std::function<void(int, int)>& onCrossing)
{
    const int n = static_cast<int>(P.size());
    if (n < 3)
        return;
    // x-y boxes of the segments: pairs whose boxes are apart can neither cross nor touch.
    std::vector<float> box(4 * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const CQNLPt& A = P[i];
        const CQNLPt& B = P[(i + 1) % n];
        box[4 * i] = std::min(A.x, B.x);
        box[4 * i + 1] = std::max(A.x, B.x);
        box[4 * i + 2] = std::min(A.y, B.y);
        box[4 * i + 3] = std::max(A.y, B.y);
    }
    for (int s = 0; s <= n - 3; ++s) {
        const float* bs = &box[4 * s];
        // For s = 0 the closing segment touches segment 0 and is left out.
        const int kEnd = s == 0 ? n - 2 : n - 1;
        for (int k = s + 2; k <= kEnd; ++k) {
            const float* bk = &box[4 * k];
            if (bk[0] > bs[1] || bk[1] < bs[0] || bk[2] > bs[3] || bk[3] < bs[2])
                continue;
            float X[3];
            const CQNLPt& C = P[k];
            const CQNLPt& D = P[(k + 1) % n];
            if (m_pMath->IntersectSegments2D(&P[s].x, &P[s + 1].x, &C.x, &D.x, X) == 0)
                onCrossing(s, k);
        }
    }
}

int CQNLPtCloudFunc::RemoveSelfIntersections(const CObjPtCloud* pl, CObjPtCloud* out,
                                             float tolerance, unsigned char closed)
{
    const std::vector<CQNLPt>& P = pl->m_Points;
    const int n = static_cast<int>(P.size());
    const int segments = closed != 0 ? n : n - 1;
    std::vector<char> keep(static_cast<size_t>(n), 1);
    if (segments < 1) {
        WriteKeptPoints(pl, out, keep);
        return 0;
    }

    // Twelve samples per segment (its ends and ten inner points), each naming its segment in
    // its state, so a radius query around one segment finds the segments near it.
    CObjPtCloud samples;
    samples.m_Points.reserve(12 * static_cast<size_t>(segments));
    float maxLen2 = 0.0f;
    for (int i = 0; i < segments; ++i) {
        const CQNLPt& A = P[i];
        const CQNLPt& B = P[(i + 1) % n];
        CQNLPt q = A;
        q.state = i;
        samples.m_Points.push_back(q);
        for (int k = 1; k <= 10; ++k) {
            const float w = k / 11.0f;
            CQNLPt r;
            r.x = A.x + w * (B.x - A.x);
            r.y = A.y + w * (B.y - A.y);
            r.z = A.z + w * (B.z - A.z);
            r.state = i;
            samples.m_Points.push_back(r);
        }
        q = B;
        q.state = i;
        samples.m_Points.push_back(q);
        const float len = SegmentLength(A, B);
        maxLen2 = std::max(maxLen2, len * len);
    }
    const float tol2 = tolerance >= 0.0f ? tolerance * tolerance : 0.01f * maxLen2;
    const float radius = std::sqrt(maxLen2);
    samples.CalcBoundingBox();
    samples.UpdateGrid(3.0f * samples.GetAvgPointDistance());
    const CQNLCloudGrid* grid = samples.GetGrid();

    std::vector<char> tested(static_cast<size_t>(n), 0);
    std::vector<int> testedList;
    std::vector<CQNLPt*> near;
    for (int i = 0; i < segments; ++i) {
        const int i1 = (i + 1) % n;
        if (!keep[i] || !keep[i1])
            continue;
        // A segment is never tested against itself or its two neighbours.
        for (int m : {i, i1, (i - 1 + n) % n}) {
            if (!tested[m]) {
                tested[m] = 1;
                testedList.push_back(m);
            }
        }
        const float mid[3] = {(P[i].x + P[i1].x) * 0.5f, (P[i].y + P[i1].y) * 0.5f,
                              (P[i].z + P[i1].z) * 0.5f};
        near.clear();
        grid->GetPointsInRadius(mid[0], mid[1], mid[2], near, radius);
        for (const CQNLPt* sample : near) {
            const int s = sample->state;
            if (s < i || tested[s])
                continue;
            tested[s] = 1;
            testedList.push_back(s);
            float a, b, between[3];
            const float d = m_pMath->SegmentSegmentClosest(&P[i].x, &P[i1].x, &P[s].x,
                                                           &P[(s + 1) % n].x, &a, &b, between);
            if (d < 0.0f || d > tol2)
                continue;
            // Cut out the points between the two segments. On a closed polyline the larger of
            // the two parts survives; an open polyline keeps its ends and loses the loop.
            int first = i + 1, last = s;
            if (closed != 0 && s - i + 1 > n * 0.5) {
                first = (s + 1) % n;
                last = i;
            }
            DropRange(keep, first, last);
            m_pMonitor->LogFormat("self-intersection: point %d -> %d\n", first % n, last % n);
        }
        for (int m : testedList)
            tested[m] = 0;
        testedList.clear();
    }
    const int dropped = static_cast<int>(std::count(keep.begin(), keep.end(), 0));
    WriteKeptPoints(pl, out, keep);
    return dropped;
}

int CQNLPtCloudFunc::FindSelfIntersection2D(const CObjPtCloud* pl, CObjPtCloud* out)
{
    const std::vector<CQNLPt>& P = pl->m_Points;
    const int n = static_cast<int>(P.size());
    std::vector<char> keep(static_cast<size_t>(n), 1);
    int crossings = 0;
    ForEachCrossing2D(P, [&](int s, int k) {
        m_pMonitor->LogFormat("self-intersection: edge %d->%d and %d->%d\n", s, s + 1, k,
                              (k + 1) % n);
        ++crossings;
        // Drop the smaller of the two parts between the crossing segments.
        if (k - s >= n / 2)
            DropRange(keep, k + 1, s);
        else
            DropRange(keep, s + 1, k);
    });
    if (crossings == 0)
        m_pMonitor->LogText("No SI\n");
    WriteKeptPoints(pl, out, keep);
    return crossings;
}

bool CQNLPtCloudFunc::HasPositiveAreaXY(const CObjPtCloud* pl)
{
    CObjPtCloud flat;
    flat.m_Points.reserve(pl->m_Points.size());
    for (const CQNLPt& p : pl->m_Points) {
        CQNLPt q;
        q.x = p.x;
        q.y = p.y;
        flat.m_Points.push_back(q);
    }
    const std::vector<CQNLPt>& P = flat.m_Points;
    const int n = static_cast<int>(P.size());
    const float total = PolylineLength(&flat, 1);
    std::vector<char> keep(static_cast<size_t>(n), 1);
    // Cut away the loops: the part between two crossing segments that is shorter than half
    // the curve goes, together with the start points of both segments.
    ForEachCrossing2D(P, [&](int s, int k) {
        if (PolylineLengthBetween(&flat, s, k) < 0.5f * total)
            DropRange(keep, s, k);
        else
            DropRange(keep, k, s);
    });
    std::vector<const CQNLPt*> cleaned;
    cleaned.reserve(P.size());
    for (int i = 0; i < n; ++i)
        if (keep[i])
            cleaned.push_back(&P[i]);
    m_pMonitor->LogFormat("PL points: %d, cleaned: %d\n", n, static_cast<int>(cleaned.size()));
    // Twice the signed area of the cleaned polygon.
    const size_t m = cleaned.size();
    double ar = 0.0;
    for (size_t i = 0; i < m; ++i) {
        const CQNLPt* a = cleaned[i];
        const CQNLPt* b = cleaned[(i + 1) % m];
        ar += static_cast<double>(a->x) * b->y - static_cast<double>(a->y) * b->x;
    }
    m_pMonitor->LogFormat("signed areas: ar = %f\n", ar);
    return ar > 0.0;
}

float CQNLPtCloudFunc::AreaOfClosedPolyline(const CObjPtCloud* pl)
{
    const std::vector<CQNLPt>& P = pl->m_Points;
    const int n = static_cast<int>(P.size());
    // The fitter reads the points through non-const references but does not change them.
    std::vector<CQNLPt*> refs;
    refs.reserve(P.size());
    for (const CQNLPt& p : P)
        refs.push_back(const_cast<CQNLPt*>(&p));
    CCalcFitPlane fitter;
    float centre[3], normal[3];
    if (fitter.FitPlanePtrs(refs, centre, normal) != 0)
        return 0.0f;

    // Lay the plane onto z = 0 with its centre at the origin.
    static const float kOrigin[3] = {0, 0, 0};
    static const float kUp[3] = {0, 0, 1};
    float R[9], t[3];
    m_pMath->TransformFromDirections(centre, kOrigin, normal, kUp, R, t, false);
    std::vector<float> xs(static_cast<size_t>(n)), ys(static_cast<size_t>(n));
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    for (int i = 0; i < n; ++i) {
        float q[3];
        m_pMath->TransformPoint(&P[i].x, q, R, t);
        xs[i] = q[0];
        ys[i] = q[1];
        if (i == 0 || q[0] < xmin)
            xmin = q[0];
        if (i == 0 || q[0] > xmax)
            xmax = q[0];
        if (i == 0 || q[1] < ymin)
            ymin = q[1];
        if (i == 0 || q[1] > ymax)
            ymax = q[1];
    }

    // 1000 samples of the box, seeded with the point count so that a polyline always gets the
    // same estimate.
    CQNLRandom random(999, n);
    const CQNLPolygonSlabs polygon(xs, ys, xmin, xmax, ymin, ymax);
    int inside = 0;
    for (int k = 0; k < 1000; ++k) {
        const float u = random.Next() / 999.0f;
        const float v = random.Next() / 999.0f;
        const float x = (1.0f - u) * xmin + u * xmax;
        const float y = (1.0f - v) * ymin + v * ymax;
        if (polygon.Contains(x, y) == 1)
            ++inside;
    }
    return (xmax - xmin) * (ymax - ymin) * static_cast<float>(inside) / 1000.0f;
}
