// The mesh operations an anatomic crown is built from: trimming the library tooth, growing the
// inner crown out to the wall border line and towards the tooth, the skirts below and across a
// border, the push out of the wall surface and the cut of the reduction area.
#include <algorithm>
#include <cmath>
#include <memory>

#include "analysis/undercuts/CQNLUndercuts.h"
#include "casting/crowns/CCastTelCrown.h"
#include "casting/crowns/CastCrownStrips.h"
#include "core/services/CQNLMonitorSilence.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/editfunc/CQNLEditFunc.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/clip/CQNLClipMesh.h"
#include "meshops/offset/CQNLOffsetPolyline.h"
#include "meshops/remesh/CQNLRefineMesh.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "meshops/stitch/CQNLStitchMeshes.h"

namespace {

// The line offset in its best-fit plane by the distance, when that gives exactly one polyline.
std::unique_ptr<CObjPtCloud> OffsetInPlane(CObjPtCloud* line, float distance, float cell)
{
    std::vector<CObjPtCloud*> results;
    std::unique_ptr<CObjPtCloud> single;
    if (CQNLOffsetPolyline().OffsetPolylineInPlane(line, distance, cell, cell, 1, &results) == 0 &&
        results.size() == 1) {
        single.reset(results.front());
        results.clear();
    }
    for (CObjPtCloud* r : results)
        delete r;
    return single;
}

// The farthest any point of the curve lies from the closed polyline's segments.
float FarthestFrom(const CObjPtCloud& curve, const CObjPtCloud& line)
{
    CQNLPtCloudFunc cloudFunc;
    float farthest = 0.0f;
    for (const CQNLPt& q : curve.m_Points) {
        const float p[3] = {q.x, q.y, q.z};
        farthest = std::max(farthest, cloudFunc.DistanceToPolyline(p, &line, 1));
    }
    return farthest;
}

// Each point of the closed line moved by the distance away from the area it encloses: across
// its tangent and the normal of the line's plane (its vector area, which turns with the line's
// direction, so that the side does not depend on it).
std::unique_ptr<CObjPtCloud> NudgeOutward(const CObjPtCloud& line, float distance)
{
    const size_t n = line.m_Points.size();
    double area[3] = {0, 0, 0};
    for (size_t i = 0; i < n; ++i) {
        const CQNLPt& a = line.m_Points[i];
        const CQNLPt& b = line.m_Points[(i + 1) % n];
        area[0] += double(a.y) * b.z - double(a.z) * b.y;
        area[1] += double(a.z) * b.x - double(a.x) * b.z;
        area[2] += double(a.x) * b.y - double(a.y) * b.x;
    }
    auto nudged = std::make_unique<CObjPtCloud>(line);
    for (size_t i = 0; i < n; ++i) {
        const CQNLPt& prev = line.m_Points[(i + n - 1) % n];
        const CQNLPt& next = line.m_Points[(i + 1) % n];
        const double t[3] = {double(next.x) - prev.x, double(next.y) - prev.y, double(next.z) - prev.z};
        const double m[3] = {t[1] * area[2] - t[2] * area[1], t[2] * area[0] - t[0] * area[2],
                             t[0] * area[1] - t[1] * area[0]};
        const double l = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
        if (l <= 0.0)
            continue;
        CQNLPt& p = nudged->m_Points[i];
        p.x += static_cast<float>(distance * m[0] / l);
        p.y += static_cast<float>(distance * m[1] / l);
        p.z += static_cast<float>(distance * m[2] / l);
    }
    return nudged;
}

// Whether the point lies inside the closed mesh of the grid: the parity of the crossings of
// three long segments from it, by the majority, so that a segment along an edge does not
// decide alone.
bool InsideClosed(const CQNLMeshGrid& grid, const float* p)
{
    static const float kDirections[3][3] = {
        {0.0123f, 0.0217f, 1.0f}, {1.0f, 0.0131f, 0.0271f}, {-0.0311f, -1.0f, 0.0173f}};
    int odd = 0;
    std::vector<CQNLMeshTri*> tris;
    std::vector<int> codes;
    std::vector<float> pts;
    for (const float* d : kDirections) {
        const float e[3] = {p[0] + 100.0f * d[0], p[1] + 100.0f * d[1], p[2] + 100.0f * d[2]};
        tris.clear(), codes.clear(), pts.clear();
        grid.GetTrianglesOnSegmentMT(p, e, tris, codes, pts);
        odd += static_cast<int>(tris.size() % 2);
    }
    return odd >= 2;
}

// The unit direction across the border at each of its points, in the mesh's tangent plane
// and away from the mesh (the side the border vertex's neighbours do not lie on), smoothed
// along the border; three floats a point.
std::vector<float> AcrossBorder(const CObjTriMesh& mesh, const CObjPtCloud& border)
{
    const size_t n = border.m_Points.size();
    std::vector<double> inward(3 * mesh.m_Points.size(), 0.0);
    for (const CQNLMeshTri& t : mesh.m_Triangles)
        for (int k = 0; k < 3; ++k) {
            const CQNLPt& a = mesh.m_Points[static_cast<size_t>(t.v[k])];
            double* w = &inward[3 * static_cast<size_t>(t.v[k])];
            for (int j = 1; j < 3; ++j) {
                const CQNLPt& b = mesh.m_Points[static_cast<size_t>(t.v[(k + j) % 3])];
                w[0] += b.x - a.x, w[1] += b.y - a.y, w[2] += b.z - a.z;
            }
        }
    std::vector<float> across(3 * n, 0.0f);
    for (size_t i = 0; i < n; ++i) {
        const CQNLPt& p = border.m_Points[i];
        const CQNLPt& prev = border.m_Points[(i + n - 1) % n];
        const CQNLPt& next = border.m_Points[(i + 1) % n];
        const float t[3] = {next.x - prev.x, next.y - prev.y, next.z - prev.z};
        float a[3] = {t[1] * p.nz - t[2] * p.ny, t[2] * p.nx - t[0] * p.nz, t[0] * p.ny - t[1] * p.nx};
        const double* w = &inward[3 * static_cast<size_t>(p.state)];
        if (a[0] * w[0] + a[1] * w[1] + a[2] * w[2] > 0.0)
            a[0] = -a[0], a[1] = -a[1], a[2] = -a[2];
        const float l = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
        if (l > 0.0f)
            for (int k = 0; k < 3; ++k)
                across[3 * i + k] = a[k] / l;
    }
    for (int pass = 0; pass < 5; ++pass) {
        std::vector<float> smoothed(across.size());
        for (size_t i = 0; i < n; ++i) {
            float s[3], l = 0.0f;
            for (int k = 0; k < 3; ++k) {
                s[k] = across[3 * ((i + n - 1) % n) + k] + 2.0f * across[3 * i + k] + across[3 * ((i + 1) % n) + k];
                l += s[k] * s[k];
            }
            l = std::sqrt(l);
            for (int k = 0; k < 3; ++k)
                smoothed[3 * i + k] = l > 0.0f ? s[k] / l : 0.0f;
        }
        across.swap(smoothed);
    }
    return across;
}

// The lengths the skirt across a border may take, shortest first.
constexpr float kSkirtSteps[] = {0.15f, 0.25f, 0.4f, 0.6f, 0.9f};
constexpr int kSkirtStepCount = static_cast<int>(sizeof(kSkirtSteps) / sizeof(kSkirtSteps[0]));

// Whether the segment's ends and its points a fiftieth of a millimetre apart all lie outside
// the closed mesh of the grid.
bool SegmentOutside(const CQNLMeshGrid& grid, const float* a, const float* b)
{
    const float d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const int pieces = std::max(1, static_cast<int>(std::ceil(50.0f * length)));
    for (int k = 0; k <= pieces; ++k) {
        const float f = static_cast<float>(k) / static_cast<float>(pieces);
        const float p[3] = {a[0] + f * d[0], a[1] + f * d[1], a[2] + f * d[2]};
        if (InsideClosed(grid, p))
            return false;
    }
    return true;
}

// At a sharp inward turn of the border the lines across it meet, and the ends of the ones
// there come out in the wrong order: the strip between border and ring would fold over
// itself, and cutting the fold out would leave the open edge inside the crown. Each end of a
// ring piece that runs against its border piece is laid on the line between the ends beside
// the two, evenly, where that stays outside the crown, until no piece runs backwards.
void UntangleRing(const CObjPtCloud& border, const CQNLMeshGrid& grid, CObjPtCloud& ring)
{
    const size_t n = ring.m_Points.size();
    if (n < 4 || border.m_Points.size() != n)
        return;
    const auto backwards = [&](size_t i) {
        const size_t j = (i + 1) % n;
        const CQNLPt &a = ring.m_Points[i], &b = ring.m_Points[j], &p = border.m_Points[i], &q = border.m_Points[j];
        return (b.x - a.x) * (q.x - p.x) + (b.y - a.y) * (q.y - p.y) + (b.z - a.z) * (q.z - p.z) <= 0.0f;
    };
    for (int pass = 0; pass < 20; ++pass) {
        bool moved = false;
        for (size_t i = 0; i < n; ++i) {
            if (!backwards(i))
                continue;
            const CQNLPt before = ring.m_Points[(i + n - 1) % n], after = ring.m_Points[(i + 2) % n];
            for (int k = 0; k < 2; ++k) {
                const float f = static_cast<float>(k + 1) / 3.0f;
                const float e[3] = {before.x + f * (after.x - before.x), before.y + f * (after.y - before.y),
                                    before.z + f * (after.z - before.z)};
                if (InsideClosed(grid, e))
                    continue;
                CQNLPt& p = ring.m_Points[(i + static_cast<size_t>(k)) % n];
                p.x = e[0], p.y = e[1], p.z = e[2];
                moved = true;
            }
        }
        if (!moved)
            break;
    }
}

// The mesh's longest border (vertex indices in the states) with smoothed normals.
int SmoothedBorder(CObjTriMesh* mesh, CObjPtCloud* border)
{
    mesh->CalcNormals();
    if (LongestBorderVertices(mesh, border) != 0)
        return -1;
    CQNLSmoother smoother;
    smoother.SmoothPolylineNormals(border, 2, 2, 1, border, 1, -1.0f);
    smoother.SmoothPolylineNormals(border, 1, 5, 1, border, 10, -1.0f);
    return 0;
}

// The border points and their vertices pulled in by 0.05 mm along the border's normals.
void PullBorderIn(CObjTriMesh* mesh, CObjPtCloud* border)
{
    for (CQNLPt& p : border->m_Points) {
        p.x -= 0.05f * p.nx;
        p.y -= 0.05f * p.ny;
        p.z -= 0.05f * p.nz;
        CQNLPt& v = mesh->m_Points[static_cast<size_t>(p.state)];
        v.x = p.x;
        v.y = p.y;
        v.z = p.z;
    }
    mesh->DropDerivedData();
    border->CalcBoundingBox();
}

// A strip between the line and the second line, refined to the edge length when that is given,
// welded into the target.
int JoinStrip(CObjPtCloud* border, CObjPtCloud* line, float refineTo, CObjTriMesh* target)
{
    CObjTriMesh strip;
    if (StripBetween(border, line, &strip) != 0)
        return -1;
    if (refineTo > 0.0f && CQNLRefineMesh().Subdivide(&strip, &strip, refineTo, nullptr) < 0)
        return -1;
    return WeldStrip(&strip, target);
}

// Each point of the line moved by the step towards its nearest point of the target line (half
// way when that is nearer than the step) into out. 0, or -1 for an empty target.
int StepTowards(const CObjPtCloud& line, CObjPtCloud& target, float step, CObjPtCloud* out)
{
    out->Clear();
    for (const CQNLPt& p : line.m_Points) {
        const CQNLPt* q = target.FindNearestPoint(p.x, p.y, p.z);
        if (!q)
            return -1;
        const float d[3] = {q->x - p.x, q->y - p.y, q->z - p.z};
        const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        const float f = length > step ? step / length : 0.5f;
        CQNLPt moved = p;
        moved.x += f * d[0];
        moved.y += f * d[1];
        moved.z += f * d[2];
        out->AddPoint(moved);
    }
    out->CalcBoundingBox();
    return 0;
}

} // namespace

void CCastTelCrown::TrimLibraryCrown(CObjTriMesh* tooth, CObjPtCloud* line)
{
    if (!tooth)
        return;
    for (CQNLMeshTri& t : tooth->m_Triangles)
        t.flag = (t.flag & 1) ? 0 : -1;
    tooth->DeleteMarkedTriangles();
    CObjPtCloud samples;
    if (line && line->GetNumPoints() > 0)
        CQNLPtCloudFunc().ResampleByCount(line, &samples, 100);
    for (CQNLPt& p : tooth->m_Points) {
        p.state = 0;
        const CQNLPt* q = samples.FindNearestPoint(p.x, p.y, p.z);
        if (!q)
            continue;
        const float d2 = (p.x - q->x) * (p.x - q->x) + (p.y - q->y) * (p.y - q->y) + (p.z - q->z) * (p.z - q->z);
        if (d2 < 1.0f || p.z - q->z < 0.5f)
            p.state = -1;
    }
    for (CQNLMeshTri& t : tooth->m_Triangles) {
        const bool gone = tooth->m_Points[static_cast<size_t>(t.v[0])].state != 0 &&
                          tooth->m_Points[static_cast<size_t>(t.v[1])].state != 0 &&
                          tooth->m_Points[static_cast<size_t>(t.v[2])].state != 0;
        t.flag = gone ? -1 : 0;
    }
    tooth->DeleteMarkedTriangles();
    CQNLMeshFunc().ClearSingleVertexConnections(tooth, tooth, 0);
    tooth->CalcBoundingBox();
}

int CCastTelCrown::ExtendBorderToCurve(CObjTriMesh* mesh, CObjPtCloud* line, CObjTriMesh* out)
{
    if (!mesh || !line || !out || line->GetNumPoints() < 3)
        return -1;
    *out = *mesh;
    CObjPtCloud border;
    if (LongestBorderVertices(out, &border) != 0)
        return -1;
    line->CalcBoundingBox();
    const float cell = line->GetAvgPointDistance();
    std::unique_ptr<CObjPtCloud> curve = cell > 0.0f ? OffsetInPlane(line, 0.01f, cell) : nullptr;
    // A line that folds over itself seen across its plane (a margin round a papilla) has no
    // single offset there: each point is then moved by the offset itself.
    // A line that encloses no area (its points on one spot) is not moved by that: it has none.
    if (!curve) {
        std::unique_ptr<CObjPtCloud> nudged = NudgeOutward(*line, 0.01f);
        if (FarthestFrom(*nudged, *line) > 0.005f)
            curve = std::move(nudged);
    }
    if (!curve)
        return -1;
    // The plane's offset takes its heights from the nearest part of the line: where the line
    // seen across its plane runs over itself (a margin folding under itself round a papilla),
    // that part can be the other strand, and the offset strays from the line. Each point is
    // then moved by the offset itself.
    if (FarthestFrom(*curve, *line) > kMaxMarginOffsetStray)
        curve = NudgeOutward(*line, 0.01f);
    MarkNewPoints(curve.get());
    curve->CalcBoundingBox();
    if (JoinStrip(&border, curve.get(), 0.0f, out) != 0)
        return -1;
    m_OffsetMarginCurve.Clear();
    m_OffsetMarginCurve.m_Points = curve->m_Points;
    m_OffsetMarginCurve.CalcBoundingBox();
    m_JoinVertices.Clear();
    CQNLEditFunc().CopyMeshVerticesToPtCloud(out, &m_JoinVertices);
    m_JoinVertices.CalcBoundingBox();
    return 0;
}

int CCastTelCrown::ExtendBorderTowards(CObjTriMesh* mesh, CObjTriMesh* target)
{
    if (!mesh || !target)
        return -1;
    CObjPtCloud b1, b2;
    if (LongestBorderVertices(mesh, &b1) != 0 || CQNLMeshFunc().GetLongestBorder(target, &b2) != 0)
        return -1;
    const float step = target->GetAverageEdgeLength();
    CObjPtCloud first(b1), second(b2);
    CObjTriMesh bridge, refined;
    if (StripBetween(&first, &second, &bridge) != 0)
        return -1;
    if (CQNLRefineMesh().Subdivide(&bridge, &refined, step, nullptr) < 0)
        return -1;
    refined.CalcNormals();
    CQNLSmoother().SmoothMeshOnSurface(&refined, &refined, 1, nullptr);
    refined.CalcNormals();
    // The border's offset over the bridge; the side that lies on the bridge depends on the
    // border's direction, so the reversed border is tried when the first march finds nothing.
    CObjPtCloud offset;
    CQNLMeshFunc meshFunc;
    {
        const CQNLMonitorSilence quiet;
        CObjPtCloud start(b1);
        if (meshFunc.OffsetCurveOnMesh(&start, 0, &refined, step, &offset) != 0) {
            start.ReverseOrder();
            if (meshFunc.OffsetCurveOnMesh(&start, 0, &refined, step, &offset) != 0)
                offset.Clear();
        }
    }
    // The march can close a small loop round one bump of the bridge instead of following the
    // whole border: a band from the border to that loop would fold through the crown all round.
    // Only an offset that runs alongside the whole border, within two steps of each of its
    // points and back, is taken; otherwise each border point steps towards the target.
    const bool alongside = offset.GetNumPoints() >= 30 && FarthestFrom(b1, offset) <= 2.0f * step &&
                           FarthestFrom(offset, b1) <= 2.0f * step;
    if (!alongside && StepTowards(b1, b2, step, &offset) != 0)
        return -1;
    CObjPtCloud resampled;
    CQNLPtCloudFunc().ResampleByCount(&offset, &resampled, b1.GetNumPoints());
    MarkNewPoints(&resampled);
    resampled.CalcBoundingBox();
    return JoinStrip(&b1, &resampled, 0.0f, mesh);
}

int CCastTelCrown::AddBorderSkirt(CObjTriMesh* mesh, CObjTriMesh* out)
{
    if (!mesh || !out)
        return -1;
    *out = *mesh;
    CObjPtCloud border;
    if (SmoothedBorder(out, &border) != 0)
        return -1;
    PullBorderIn(out, &border);
    CObjPtCloud dropped(border);
    for (CQNLPt& p : dropped.m_Points)
        p.z -= kWallSkirtDepth;
    MarkNewPoints(&dropped);
    dropped.CalcBoundingBox();
    return JoinStrip(&border, &dropped, mesh->GetAverageEdgeLength(), out);
}

int CCastTelCrown::AddBorderSkirtAcross(CObjTriMesh* mesh, CObjTriMesh* crown, CObjTriMesh* out)
{
    if (!mesh || !crown || !out || crown->GetNumTriangles() == 0)
        return -1;
    *out = *mesh;
    CObjPtCloud border;
    if (SmoothedBorder(out, &border) != 0)
        return -1;
    const std::vector<float> across = AcrossBorder(*out, border);
    PullBorderIn(out, &border);
    crown->CalcBoundingBox();
    const CQNLMeshGrid grid(crown, crown->GetAverageEdgeLength());
    const size_t n = border.m_Points.size();
    const auto outside = [&](size_t i, int step) {
        const CQNLPt& b = border.m_Points[i];
        const float l = kSkirtSteps[step];
        const float e[3] = {b.x + l * across[3 * i], b.y + l * across[3 * i + 1], b.z + l * across[3 * i + 2]};
        return !InsideClosed(grid, e);
    };
    // Each point's own step: the shortest that ends outside the crown.
    std::vector<int> own(n, 0);
    for (size_t i = 0; i < n; ++i)
        while (own[i] + 1 < kSkirtStepCount && !outside(i, own[i]))
            ++own[i];
    CObjPtCloud ring(border);
    for (int round = 0; round < kSkirtStepCount; ++round) {
        for (size_t i = 0; i < n; ++i) {
            // The longest of its own and its two neighbours' on either side, so that the strip
            // between them leaves the crown too. Longer than its own, the step can end inside
            // the crown again, where the line across the border runs back into it: then the
            // next step on that ends outside, or failing that the longest shorter one.
            int k = own[i];
            for (size_t j = 1; j <= 2; ++j)
                k = std::max({k, own[(i + j) % n], own[(i + n - j) % n]});
            int further = k;
            while (further < kSkirtStepCount && !outside(i, further))
                ++further;
            if (further < kSkirtStepCount) {
                k = further;
            } else {
                while (k > own[i] && !outside(i, k))
                    --k;
            }
            const CQNLPt& b = border.m_Points[i];
            CQNLPt& p = ring.m_Points[i];
            const float l = kSkirtSteps[k];
            p.x = b.x + l * across[3 * i], p.y = b.y + l * across[3 * i + 1], p.z = b.z + l * across[3 * i + 2];
        }
        UntangleRing(border, grid, ring);
        // Where the open edge between two ends dips into the crown (a thin fin of it), the
        // union's seam curves run into that edge and do not close: both ends go a step
        // further and the ring is laid again.
        bool dips = false;
        for (size_t i = 0; i < n; ++i) {
            const size_t j = (i + 1) % n;
            if (SegmentOutside(grid, &ring.m_Points[i].x, &ring.m_Points[j].x))
                continue;
            for (const size_t k : {i, j})
                if (own[k] + 1 < kSkirtStepCount)
                    ++own[k], dips = true;
        }
        if (!dips)
            break;
    }
    MarkNewPoints(&ring);
    ring.CalcBoundingBox();
    return JoinStrip(&border, &ring, mesh->GetAverageEdgeLength(), out);
}

void CCastTelCrown::PushOutOfSurface(CObjTriMesh* mesh, CObjTriMesh* wall)
{
    if (!mesh || !wall || wall->GetNumTriangles() == 0)
        return;
    wall->UpdateMeshGrid(wall->GetAverageEdgeLength());
    const CQNLMeshGrid* grid = wall->GetMeshGrid();
    for (CQNLPt& p : mesh->m_Points) {
        float hit[3];
        if (!WallOverVertex(*grid, *wall, p, 0.5f, hit))
            continue;
        p.x = hit[0] + 0.01f * p.nx;
        p.y = hit[1] + 0.01f * p.ny;
        p.z = hit[2] + 0.01f * p.nz;
    }
    mesh->DropDerivedData();
    mesh->CalcBoundingBox();
    mesh->CalcNormals();
}

int CCastTelCrown::AddBaseSkirt(CObjTriMesh* mesh, CObjTriMesh* out)
{
    if (!mesh || !out || mesh == out)
        return -1;
    float d[3] = {0.0f, 0.0f, 1.0f};
    {
        const CQNLMonitorSilence quiet;
        CQNLUndercuts().OptimalInsertionDirection(mesh, 0.3f, 1, d);
    }
    float c[3];
    mesh->m_bCenterValid = false;
    mesh->GetCenter(c);
    const float z[3] = {0.0f, 0.0f, 1.0f};
    float R[9], T[3];
    m_pMath->TransformFromDirections(c, c, d, z, R, T, false);
    CQNLMeshFunc meshFunc;
    meshFunc.TransformMesh(mesh, out, R, T);
    out->CalcNormals();
    CObjPtCloud border;
    int result = LongestBorderVertices(out, &border);
    if (result == 0) {
        CObjPtCloud ring(border);
        for (CQNLPt& p : ring.m_Points)
            p.z -= 1.5f;
        ring.CalcBoundingBox();
        const float cell = border.GetAvgPointDistance();
        if (std::unique_ptr<CObjPtCloud> widened = cell > 0.0f ? OffsetInPlane(&ring, 0.1f, cell) : nullptr)
            ring.m_Points = widened->m_Points;
        MarkNewPoints(&ring);
        ring.CalcBoundingBox();
        result = JoinStrip(&border, &ring, out->GetAverageEdgeLength(), out);
    }
    if (result != 0) {
        // No skirt: the caller gets the mesh as it was, in its own place.
        *out = *mesh;
        out->CalcBoundingBox();
        return -1;
    }
    meshFunc.InverseTransformMesh(out, out, R, T);
    out->DropDerivedData();
    out->CalcBoundingBox();
    out->BuildEdges();
    out->CalcNormals();
    return 0;
}

int CCastTelCrown::CutUpperPart(CObjTriMesh* mesh, CObjPtCloud* line, CObjTriMesh* upper, CObjTriMesh* shown)
{
    if (!mesh || !line || !upper || !shown || mesh->GetNumTriangles() == 0)
        return -1;
    CObjPtCloud work, projected;
    CQNLPtCloudFunc().ResampleBySpacing(line, &work, 0.1f, 0);
    CObjTriMesh a, b;
    if (CQNLClipMesh().SplitMesh(mesh, &work, true, &a, &b, &projected, -1, -1, 5.0f * mesh->GetAverageEdgeLength()) != 0)
        return -1;
    line->m_Points = projected.m_Points;
    line->CalcBoundingBox();
    float ba[6], bb[6];
    a.CalcBoundingBox();
    b.CalcBoundingBox();
    a.GetBoundingBox(ba[0], ba[1], ba[2], ba[3], ba[4], ba[5]);
    b.GetBoundingBox(bb[0], bb[1], bb[2], bb[3], bb[4], bb[5]);
    *upper = ba[4] > bb[4] ? a : b;
    upper->CalcBoundingBox();
    shown->Clear();
    for (CQNLPt p : upper->m_Points) {
        p.x += 0.01f * p.nx;
        p.y += 0.01f * p.ny;
        p.z += 0.01f * p.nz;
        shown->AddPoint(p);
    }
    for (const CQNLMeshTri& t : upper->m_Triangles)
        shown->AddTriangle(t);
    shown->CalcBoundingBox();
    return 0;
}
