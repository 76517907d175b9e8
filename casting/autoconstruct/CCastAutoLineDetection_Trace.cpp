// Following a colour-pencil marking over the colour cloud: from a start point the tracer steps
// from marked vertex to marked vertex in both directions, joins the steps by colour-weighted
// shortest paths over the mesh, closes the loop where a closed outline is expected, and smooths
// the result.
#include <algorithm>
#include <cmath>

#include "casting/autoconstruct/CCastAutoLineDetection.h"
#include "core/services/CQNLViewMarkers.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tools/curves/PathOnMesh.h"

namespace {

// Grows curves over the colour cloud, whose points pair by index with the mesh vertices and carry
// a triangle index in nx. ExtractMarkedCurves picks a seed, TraceMarkedCurve runs a forward pass
// of TraceStep and, unless that closed the loop, a backward one, and curves that are long enough
// go to the caller. The state of a cloud point steers the choice: -1 is free, -2 is excluded, 0 or
// more is the number of the curve that took it. These marks and the path search m_AStar are shared
// by all steps, so traces on them must run one after another.
constexpr int kMaxSteps = 500;
// Failed seeds count too, so one extraction tries at most 100 starts.
constexpr int kMaxSeeds = 100;
constexpr float kClosureAngle = 1.0471976f; // 60 degrees
constexpr float kEndAngle = 0.7853982f;     // 45 degrees

// The square of the distance, so limits are squares as well: 1.0 stands for 1 mm, 0.1 for about
// 0.32 mm.
float Distance2(const float* a, const float* b)
{
    const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
}

// The unit vector from a to b; false (u untouched) when they coincide.
bool UnitFromTo(const float* a, const float* b, float* u)
{
    const float d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (!(length > 0))
        return false;
    for (int k = 0; k < 3; ++k)
        u[k] = d[k] / length;
    return true;
}

float AngleBetween(const float* u, const float* v)
{
    // Both vectors must have unit length. Rounding can still push the product just past 1, where
    // acos gives NaN; a NaN angle would pass the test angle > angleLimit, hence the clamp.
    return std::acos(std::clamp(u[0] * v[0] + u[1] * v[1] + u[2] * v[2], -1.0f, 1.0f));
}

// The triangle a colour-cloud point carries (truncated towards zero), -1 for an unused vertex.
int TriangleOf(const CQNLPt& p)
{
    return static_cast<int>(p.nx);
}

// Debug markers of a trace: the view's markers are replaced by a grey point on every colour-cloud
// point that the trace may take, a vertex of a non-negative state within the colour tolerance.
void ShowMatchingVertices(const CObjTriMesh* mesh, const CObjPtCloud* cloud, const unsigned char* colour,
                          float tolerance)
{
    CQNLViewMarkers& markers = QnlViewMarkers();
    markers.ClearMarkers();
    const size_t n = std::min(cloud->m_Points.size(), mesh->m_Points.size());
    for (size_t i = 0; i < n; ++i) {
        const CQNLPt& p = cloud->m_Points[i];
        if (mesh->m_Points[i].state >= 0 && CCastAutoLineDetection::ColourDistance(colour, p.colour) <= tolerance)
            markers.AddMarkerPointRGB(&p.x, 3.0f, 64, 64, 64);
    }
}

} // namespace

// The working state of one pass of the tracer.
struct CCastAutoLineDetection::CPass {
    // P is the point the pass has reached and T the triangle it lies on; the two must change
    // together, since the path search takes both.
    float P[3] = {0, 0, 0};
    int T = -1;
    std::vector<CQNLPt> curve;
    // A unit vector along the way the pass runs, valid only while hasDirection is true.
    float d[3] = {0, 0, 0};
    bool hasDirection = false;
    float angleLimit = 0;
    // The point the pass closes onto, and its triangle.
    float Z[3] = {0, 0, 0};
    int ZTriangle = -1;
    // Refilled by each TraceStep and kept after it: ExtendEnd picks from what the last step
    // gathered.
    std::vector<CQNLPt*> candidates;
};

// Returns the free vertex closest in colour to the marking, the lowest index on a tie, or null
// when none is left within the tolerance, which ends the extraction.
CQNLPt* CCastAutoLineDetection::FindSeedVertex(CObjTriMesh* mesh, CObjPtCloud* cloud, const unsigned char* colour,
                                               int tolerance)
{
    CQNLPt* best = nullptr;
    float bestDistance = 1000.0f;
    const float limit = static_cast<float>(tolerance);
    for (size_t i = 0; i < cloud->m_Points.size(); ++i) {
        CQNLPt& p = cloud->m_Points[i];
        // A vertex no triangle uses can start no path.
        if (p.state != -1 || mesh->m_Points[i].state < 0 || TriangleOf(p) < 0)
            continue;
        const float distance = ColourDistance(colour, p.colour);
        if (distance <= limit && distance < bestDistance) {
            best = &p;
            bestDistance = distance;
        }
    }
    return best;
}

// Without a direction the closest colour wins. With one, candidates beyond angleLimit drop out and
// the rest are scored by turn and colour together; null means the pass can go no further.
CQNLPt* CCastAutoLineDetection::SelectNextCandidate(const std::vector<CQNLPt*>& candidates, const float* point,
                                                    const unsigned char* colour, float tolerance,
                                                    const float* direction, float angleLimit)
{
    CQNLPt* best = nullptr;
    float bestScore = 0;
    for (CQNLPt* c : candidates) {
        if (c->state != -1)
            continue;
        const float distance = ColourDistance(colour, c->colour);
        if (distance > tolerance)
            continue;
        float score = distance;
        if (direction) {
            float u[3];
            if (!UnitFromTo(point, &c->x, u))
                continue;
            const float angle = AngleBetween(u, direction);
            if (angle > angleLimit)
                continue;
            // The angle is in radians, so 9 units of colour weigh as much as 1 radian. A turn of
            // 0.5 at colour distance 10 scores 1.45 and loses to a turn of 1.0 at distance 2,
            // which scores 1.1.
            score = 0.9f * angle + 0.1f * distance;
        }
        if (!best || score < bestScore) {
            best = c;
            bestScore = score;
        }
    }
    return best;
}

// Finds the far tip of a marking once no free candidate is left. Unlike SelectNextCandidate it
// also takes vertices already marked by a curve, as those around the last point are, and it
// prefers the farthest, not the best colour.
CQNLPt* CCastAutoLineDetection::SelectEndCandidate(const std::vector<CQNLPt*>& candidates, const float* point,
                                                   const unsigned char* colour, float tolerance,
                                                   const float* direction)
{
    CQNLPt* best = nullptr;
    float bestDistance2 = 0;
    for (CQNLPt* c : candidates) {
        if (c->state == -2 || ColourDistance(colour, c->colour) > tolerance)
            continue;
        if (direction) {
            float u[3];
            if (!UnitFromTo(point, &c->x, u) || AngleBetween(u, direction) > kEndAngle)
                continue;
        }
        const float d2 = Distance2(point, &c->x);
        if (!best || d2 > bestDistance2) {
            best = c;
            bestDistance2 = d2;
        }
    }
    // An end nearer than about 0.32 mm is not worth a further path.
    return best && bestDistance2 >= 0.1f ? best : nullptr;
}

void CCastAutoLineDetection::MarkAround(CObjPtCloud* cloud, const float* point, float radius, int number)
{
    std::vector<CQNLPt*> near;
    cloud->GetGrid()->GetPointsInRadius(point[0], point[1], point[2], near, radius);
    // Only free points take the number; excluded points and those of other curves keep their
    // state.
    for (CQNLPt* p : near)
        if (p->state == -1)
            p->state = number;
}

void CCastAutoLineDetection::PathBetween(const float* from, int fromTriangle, const float* to, int toTriangle,
                                         CObjPtCloud* path)
{
    path->m_Points.clear();
    // No path between the two is no error: the step then adds no points.
    m_AStar.Search(fromTriangle, from, toTriangle, to, path, true);
    // The search object serves every step, so it is reset after each search, found or not.
    m_AStar.Reset();
    QnlSmoothTracedPath(path, -1.0f);
}

CCastAutoLineDetection::EStep CCastAutoLineDetection::TraceStep(CObjTriMesh* mesh, CObjPtCloud* cloud,
                                                                const CTraceParams& params, CPass& pass, int step,
                                                                bool forward)
{
    // Marking comes before choosing: it takes the points around P out of the choice, so the next
    // one lies between markRadius and searchRadius away, 2 to 5 mm with radii of 2 and 5. That
    // keeps the pass from stepping on the spot.
    MarkAround(cloud, pass.P, params.markRadius, params.curveNumber);
    pass.candidates.clear();
    std::vector<CQNLPt*> near;
    cloud->GetGrid()->GetPointsInRadius(pass.P[0], pass.P[1], pass.P[2], near, params.searchRadius);
    // The grid hands out pointers into the cloud's point vector, so the offset from its first
    // point is the index of the mesh vertex. The vector must not be reallocated while the grid is
    // in use.
    const CQNLPt* first = cloud->m_Points.data();
    for (CQNLPt* c : near)
        if (mesh->m_Points[static_cast<size_t>(c - first)].state >= 0 && TriangleOf(*c) >= 0)
            pass.candidates.push_back(c);

    CObjPtCloud path;
    auto markPath = [&] {
        for (const CQNLPt& p : path.m_Points)
            MarkAround(cloud, &p.x, params.markRadius, params.curveNumber);
    };
    // The outline closes onto its target once a direction says which way the pass runs.
    if (!params.open && pass.hasDirection && !(forward && step == 0)) {
        for (const CQNLPt* c : pass.candidates) {
            float u[3];
            // Neither state nor colour is tested here, because the points around the target were
            // marked when the trace left it. The angle keeps a pass that has just set out from
            // closing at once: the target then lies behind it, far beyond 60 degrees.
            if (Distance2(&c->x, pass.Z) > 1.0f || !UnitFromTo(pass.P, &c->x, u) ||
                !(AngleBetween(u, pass.d) < kClosureAngle))
                continue;
            PathBetween(pass.P, pass.T, pass.Z, pass.ZTriangle, &path);
            // The last path point is the target, which the forward curve already holds, so it is
            // not added again.
            for (size_t k = 1; k + 1 < path.m_Points.size(); ++k)
                pass.curve.push_back(path.m_Points[k]);
            markPath();
            return EStep::kClosed;
        }
    }
    const bool directed = pass.hasDirection && !(forward && step == 0);
    CQNLPt* next = SelectNextCandidate(pass.candidates, pass.P, params.colour, params.tolerance,
                                       directed ? pass.d : nullptr, pass.angleLimit);
    if (!next)
        return EStep::kNone;
    const int nextTriangle = TriangleOf(*next);
    PathBetween(pass.P, pass.T, &next->x, nextTriangle, &path);
    // The last point is left to the next path, which starts there; otherwise it would stand twice.
    // The test is written k + 1 < size because the size is unsigned and the path may be empty.
    for (size_t k = 0; k + 1 < path.m_Points.size(); ++k)
        pass.curve.push_back(path.m_Points[k]);
    markPath();
    const size_t n = pass.curve.size();
    if (n > 10)
        pass.hasDirection = UnitFromTo(&pass.curve[n - 10].x, &next->x, pass.d) || pass.hasDirection;
    else if (forward && n > 0)
        // Until the curve is long enough: the way from the pass's start to the new point.
        pass.hasDirection = UnitFromTo(&pass.curve.front().x, &next->x, pass.d) || pass.hasDirection;
    // P and T move only now, after the path from the old place was made. When no candidate is
    // found they stay at the last point reached, where ExtendEnd takes over.
    std::copy(&next->x, &next->x + 3, pass.P);
    pass.T = nextTriangle;
    return EStep::kNext;
}

// Must follow a TraceStep that returned kNone, whose candidates it uses. It carries the curve, P
// and T on to the tip; without a suitable end the pass stays as it is.
void CCastAutoLineDetection::ExtendEnd(CObjTriMesh* mesh, CObjPtCloud* cloud, const CTraceParams& params,
                                       CPass& pass)
{
    CQNLPt* end = SelectEndCandidate(pass.candidates, pass.P, params.colour, params.tolerance,
                                     pass.hasDirection ? pass.d : nullptr);
    if (!end)
        return;
    CObjPtCloud path;
    const int endTriangle = TriangleOf(*end);
    PathBetween(pass.P, pass.T, &end->x, endTriangle, &path);
    pass.curve.insert(pass.curve.end(), path.m_Points.begin(), path.m_Points.end());
    // The path ends on the end point itself; it is added alone only when there was no path.
    if (path.m_Points.empty())
        pass.curve.push_back(*end);
    for (const CQNLPt& p : path.m_Points)
        MarkAround(cloud, &p.x, params.markRadius, params.curveNumber);
    std::copy(&end->x, &end->x + 3, pass.P);
    pass.T = endTriangle;
}

// Returns 0 with the smoothed curve in out. It returns -1 if no first step is found, a pass uses
// up its steps, the forward curve stays empty, or an outline expected to be closed closes in
// neither pass.
int CCastAutoLineDetection::TraceMarkedCurve(CObjTriMesh* mesh, CObjPtCloud* cloud, int startTriangle,
                                             const float* startPoint, const CTraceParams& params, CObjPtCloud* out)
{
    m_AStar.UpdateColorWeights(params.colour[0], params.colour[1], params.colour[2]);
    if (params.debugMarkers == 1)
        ShowMatchingVertices(mesh, cloud, params.colour, params.tolerance);

    CPass forward;
    std::copy(startPoint, startPoint + 3, forward.P);
    forward.T = startTriangle;
    std::copy(startPoint, startPoint + 3, forward.Z);
    forward.ZTriangle = startTriangle;
    bool closed = false;
    int steps = 0;
    for (; steps < kMaxSteps; ++steps) {
        // Steps 0, 1 and 2 use the early limit, the later ones the other.
        forward.angleLimit = steps <= 2 ? params.earlyAngle : params.laterAngle;
        const EStep result = TraceStep(mesh, cloud, params, forward, steps, true);
        if (result == EStep::kNone)
            break;
        if (result == EStep::kClosed) {
            closed = true;
            break;
        }
    }
    if (steps == 0 || steps == kMaxSteps)
        return -1;

    CPass backward;
    if (!closed) {
        ExtendEnd(mesh, cloud, params, forward);
        // Every path of the pass came back empty: there is nothing to trace back to.
        if (forward.curve.empty())
            return -1;
        // The backward pass keeps this limit for all its steps; it does not begin again with the
        // early one.
        backward.angleLimit = forward.angleLimit;
        backward.hasDirection = forward.hasDirection;
        std::copy(forward.d, forward.d + 3, backward.d);
        const size_t n = forward.curve.size();
        // The direction runs from a point some way along the forward curve back to the start, so
        // the backward pass leaves the start on the other side.
        const CQNLPt& from = n > 10 ? forward.curve[10] : forward.curve.back();
        backward.hasDirection = UnitFromTo(&from.x, startPoint, backward.d) || backward.hasDirection;
        std::copy(startPoint, startPoint + 3, backward.P);
        backward.T = startTriangle;
        // The backward pass aims at the far end of the forward curve, so that the two together
        // make the loop.
        std::copy(&forward.curve.back().x, &forward.curve.back().x + 3, backward.Z);
        backward.ZTriangle = forward.T;
        bool backClosed = false;
        int backSteps = 0;
        for (; backSteps < kMaxSteps; ++backSteps) {
            const EStep result = TraceStep(mesh, cloud, params, backward, backSteps, false);
            if (result == EStep::kNone)
                break;
            if (result == EStep::kClosed) {
                backClosed = true;
                break;
            }
        }
            if (backSteps == kMaxSteps)
            return -1;
        // An open curve always comes through here, since TraceStep closes only outlines.
        if (!backClosed)
            ExtendEnd(mesh, cloud, params, backward);
        if (!params.open && !backClosed)
            return -1;
    }

    // The backward curve from its far end down to its second point (its first is the start,
    // which the forward curve holds), then the forward curve.
    CObjPtCloud assembled;
    // For four points k takes the values 3, 2, 1. With one point or none the test fails at once
    // and nothing is added.
    for (size_t k = backward.curve.size(); k-- > 1;)
        assembled.m_Points.push_back(backward.curve[k]);
    assembled.m_Points.insert(assembled.m_Points.end(), forward.curve.begin(), forward.curve.end());
    const int closedFlag = params.open == 1 ? 0 : 1;
    CQNLSmoother smoother;
    // Filter type 1 is the mean, any other the median; too short a curve leaves out as it was.
    if (assembled.GetNumPoints() >= 3) {
        smoother.SmoothPolyline(&assembled, 0, 1, closedFlag, out, 1, -1.0f);
        smoother.SmoothPolyline(out, 1, 2, closedFlag, out, 5, -1.0f);
    }
    // Normals come after the smoothing, so they belong to the final points.
    AssignSurfaceNormals(mesh, out);
    out->CalcBoundingBox();
    return 0;
}

// Traces a single curve from a given start on a colour cloud of its own, so marks of other traces
// play no part. The tolerance, radii and angle limits stay at the initial values of CTraceParams.
int CCastAutoLineDetection::DetectMarkedCurve(CObjTriMesh* mesh, int triangle, const float* point,
                                              const unsigned char* colour, unsigned char open,
                                              unsigned char debugMarkers, CObjPtCloud* curve)
{
    CObjPtCloud cloud;
    if (PrepareColorCloud(mesh, &cloud) < 0)
        return -1;
    CTraceParams params;
    std::copy(colour, colour + 3, params.colour);
    params.open = open;
    params.debugMarkers = debugMarkers;
    return TraceMarkedCurve(mesh, &cloud, triangle, point, params, curve) == 0 ? 0 : -1;
}

// Appends newly allocated curves to result, and the caller must delete them. The return value is 0
// even when no curve was found.
int CCastAutoLineDetection::ExtractMarkedCurves(CObjTriMesh* mesh, CObjPtCloud* cloud, int markingColour,
                                                int tolerance, float markRadius, float searchRadius,
                                                float earlyAngle, float laterAngle, unsigned char open,
                                                int minLength, std::vector<CObjPtCloud*>& result,
                                                unsigned char keepMarks)
{
    // This also frees the points excluded with -2, so a caller that has masked the cloud must pass
    // keepMarks.
    if (!keepMarks)
        for (CQNLPt& p : cloud->m_Points)
            p.state = -1;
    CTraceParams params;
    // The first channel sits in the low byte: 0x0A1420 gives 32, 20, 10.
    params.colour[0] = static_cast<unsigned char>(markingColour & 255);
    params.colour[1] = static_cast<unsigned char>((markingColour >> 8) & 255);
    params.colour[2] = static_cast<unsigned char>((markingColour >> 16) & 255);
    params.tolerance = static_cast<float>(tolerance);
    params.markRadius = markRadius;
    params.searchRadius = searchRadius;
    params.earlyAngle = earlyAngle;
    params.laterAngle = laterAngle;
    params.open = open;
    CQNLPtCloudFunc cloudFunc;
    for (int k = 0; k < kMaxSeeds; ++k) {
        CQNLPt* seed = FindSeedVertex(mesh, cloud, params.colour, tolerance);
        if (!seed)
            break;
        const float seedPoint[3] = {seed->x, seed->y, seed->z};
        params.curveNumber = k;
        auto* curve = new CObjPtCloud;
        const int traced = TraceMarkedCurve(mesh, cloud, TriangleOf(*seed), seedPoint, params, curve);
        // A curve of length 12 is dropped when minLength is 15. The length is measured only if the
        // trace succeeded.
        if (traced != 0 || cloudFunc.PolylineLength(curve, open ? 0 : 1) < static_cast<float>(minLength)) {
            delete curve;
            // The marks of the dropped trace are freed, so that a later seed may still run through
            // these points.
            for (CQNLPt& p : cloud->m_Points)
                if (p.state == k)
                    p.state = -1;
            // The seed's surroundings are not tried again; excluded points stay excluded.
            std::vector<CQNLPt*> near;
            // Without this the same vertex would be the best seed again, and the remaining tries
            // would be spent on it.
            cloud->GetGrid()->GetPointsInRadius(seedPoint[0], seedPoint[1], seedPoint[2], near, markRadius);
            for (CQNLPt* p : near)
                if (p->state != -2)
                    p->state = k;
            continue;
        }
        NumberControlPoints(curve, open);
        // Closed outlines are turned to a positive area in XY, so they all leave with the same
        // sense of rotation; open curves keep the order in which they were assembled.
        if (!open && !cloudFunc.HasPositiveAreaXY(curve))
            curve->ReverseOrder();
        result.push_back(curve);
    }
    return 0;
}
