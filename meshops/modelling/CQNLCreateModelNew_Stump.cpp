// Model creation: the closed cap of a stump scan with its cone root, the socket rim for the jaw,
// and the pin hole drilled across the root of a hollow cap.
#include "platform/StrFormat.h"
#include "meshops/modelling/CQNLCreateModelNew.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "core/model/CQNLDataStructure.h"
#include "core/services/CQNLDocInterface.h"
#include "platform/CQNLUserInterface.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/decimation/CQNLCollapseEdge.h"
#include "meshops/intersection/CQNLBoole.h"
#include "meshops/modelling/ModelMeshBuilding.h"
#include "meshops/offset/CQNLOffset.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "meshops/stitch/CQNLStitchMeshes.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/primitives/CObjLine.h"

namespace {

// Turns an open stump scan into a closed cap. A base line is taken from the scan's longest border,
// a root is grown below it as one column of points per base line point, and the root is stitched
// to the scan. Base line, directions and columns share one index, so point i of each belongs
// together. While the root grows, pairs of upper and lower points are recorded as the rim that
// later cuts the jaw. For one manufacturing type the cap also gets an inner wall and, with a
// positive hole radius, a bore near the root's tip. The axis points from the root up to the stump.
constexpr int kBaseLinePoints = 100;
constexpr int kBoreSegments = 100;
// The base line lies this far below the border, which leaves a gap for the stitch to fill. Root
// length and distance are given from the border, so the code that uses them subtracts this drop
// again.
constexpr float kBaseLineDrop = 0.3f;

CQNLPt PointAt(const float* p)
{
    return QnlModelPoint(p[0], p[1], p[2]);
}

float Dot(const CQNLPt& p, const float* a)
{
    return p.x * a[0] + p.y * a[1] + p.z * a[2];
}

// The larger of the mesh's bounding-box extents in x and in y: the bore length.
float BoreLength(CObjTriMesh* cap)
{
    cap->CalcBoundingBox();
    float x0, x1, y0, y1, z0, z1;
    cap->GetBoundingBox(x0, x1, y0, y1, z0, z1);
    return std::max(x1 - x0, y1 - y0);
}

// The bore frame: maps the origin to apex + (r + 1.1) axis and (0, 0, 1) to a direction
// perpendicular to the axis.
void BoreFrame(const CQNLMathCore& math, const float* axis, const float* apex, float radius, float* R, float* t)
{
    const float origin[3] = {0, 0, 0}, up[3] = {0, 0, 1};
    // With a radius of 0.5 the bore's centre line lies 1.6 above the apex. The underside of the
    // bore therefore stays 1.1 above the apex whatever the radius is.
    const float target[3] = {apex[0] + (radius + 1.1f) * axis[0], apex[1] + (radius + 1.1f) * axis[1],
                             apex[2] + (radius + 1.1f) * axis[2]};
    float side[3] = {1, 0, 0};
    math.PerpendicularVector(axis, side);
    math.TransformFromDirections(origin, target, up, side, R, t, false);
}

} // namespace

// ---- Pin hole --------------------------------------------------------------------------------

void CQNLCreateModelNew::BuildPinHoleCylinder(CObjTriMesh* cap, const float* axis, const float* apex, float radius,
                                              CObjTriMesh* out)
{
    // Local z maps to the direction perpendicular to the axis, so the bore starts on the cone axis
    // and runs to one side for its full length.
    const float length = BoreLength(cap);
    float R[9], t[3];
    BoreFrame(*m_pMath, axis, apex, radius, R, t);
    out->Clear();
    const double pi = 3.14159265358979323846;
    auto add = [&](float x, float y, float z) {
        const float local[3] = {x, y, z};
        float world[3];
        m_pMath->TransformPoint(local, world, R, t);
        out->AddPoint(PointAt(world));
    };
    // Point order matters to the triangles below: ring 0 to 99 at the start, ring 100 to 199 at
    // the end, then the two centres 200 and 201.
    for (float z : {0.0f, length})
        for (int k = 0; k < kBoreSegments; ++k) {
            const double phi = 2.0 * pi * k / kBoreSegments;
            add(static_cast<float>(radius * std::cos(phi)), static_cast<float>(radius * std::sin(phi)), z);
        }
    add(0, 0, 0);
    add(0, 0, length);
    const int n = kBoreSegments, bottomCentre = 2 * n, topCentre = 2 * n + 1;
    auto tri = [out](int a, int b, int c) { QnlAddModelTriangle(out, a, b, c); };
    // Each step adds two wall triangles and one in each end disc, 400 in all, wound to face
    // outwards so that the bore is a closed solid for the boolean operation. In the last step j is
    // 100 and l is 0, which joins column 99 to column 0.
    for (int j = 1; j <= n; ++j) {
        const int l = j % n;
        tri(n + j - 1, j - 1, l);
        tri(n + j - 1, l, n + l);
        tri(l, j - 1, bottomCentre);
        tri(n + j - 1, n + l, topCentre);
    }
    out->UpdateEdges();
    out->CalcNormals();
    out->CalcBoundingBox();
}

void CQNLCreateModelNew::FitPinHoleRadius(CObjTriMesh* cap, CObjPtCloud* border, const float* axis,
                                          const float* apex, float& radius)
{
    const float length = BoreLength(cap);
    float R[9], t[3];
    BoreFrame(*m_pMath, axis, apex, radius, R, t);
    const float origin[3] = {0, 0, 0}, end[3] = {0, 0, length};
    float A[3], B[3];
    m_pMath->TransformPoint(origin, A, R, t);
    m_pMath->TransformPoint(end, B, R, t);
    // A start below zero means that no border point lies in the cylinder, and the radius then
    // stays as it is.
    float depth = -1.0f;
    for (const CQNLPt& p : border->m_Points) {
        const float P[3] = {p.x, p.y, p.z};
        depth = std::max(depth, m_pMath->CylinderDepth(P, A, B, radius + 0.5f));
    }
    if (depth >= 0.0f)
        radius -= 0.5f * depth;
}

// The boolean writes to a mesh of its own, which replaces the cap only after success. A result
// without triangles counts as a failure too.
int CQNLCreateModelNew::DrillPinHole(CObjTriMesh* cap, CObjPtCloud* border, const float* axis, const float* apex,
                                     float holeRadius)
{
    float radius = holeRadius;
    FitPinHoleRadius(cap, border, axis, apex, radius);
    // A margin lying on the bore axis can leave no radius at all: no bore to drill.
    if (!(radius > 0.0f))
        return m_Failure.Fail("the margin lies on the bore axis, which leaves no radius for the pin hole");
    CObjTriMesh bore;
    BuildPinHoleCylinder(cap, axis, apex, radius, &bore);
    CQNLBoole boole;
    boole.m_nTries = 10;
    CObjTriMesh result;
    if (boole.Difference(cap, &bore, &result) < 0 || result.m_Triangles.empty())
        return m_Failure.Fail("the pin hole could not be drilled: the difference of the cap and the bore fails (a cap "
                              "that crosses itself)");
    *cap = result;
    return 0;
}

// ---- Cone root -------------------------------------------------------------------------------

void CQNLCreateModelNew::GetStumpAxis(CObjTriMesh* stump, int coneAxis, float* axis)
{
    // The z axis is the default. It stays when coneAxis is 1, when there is no document, or when
    // no line object matches the stump.
    axis[0] = 0;
    axis[1] = 0;
    axis[2] = 1;
    if (coneAxis == 1)
        return;
    CQNLDocInterface* doc = QnlDocCalls(m_pDoc);
    if (!doc)
        return;
    std::vector<CQNLObject*> named;
    // A line belongs to the stump when it has the same name and its group reads "axis" in upper or
    // lower case. The first match wins.
    doc->GetObjectList().CollectByName(stump->GetName(), named);
    for (CQNLObject* o : named) {
        std::string group = o->GetGroupName();
        for (char& c : group)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        auto* line = dynamic_cast<CObjLine*>(o);
        if (!line || o->GetType() != CQNLObject::kLine || group != "axis")
            continue;
        float d[3];
        line->GetDirection(d[0], d[1], d[2]);
        const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        // Heights and drops are computed as products with this vector, so it is scaled to unit
        // length: (0, 0, 5) becomes (0, 0, 1). A length below 1e-7 skips the division.
        for (int i = 0; i < 3; ++i)
            axis[i] = length < 1e-7f ? d[i] : d[i] / length;
        return;
    }
}

// Gives back two loops: the longest border as found, which the pin hole needs later to keep clear
// of the margin, and a base line of evenly resampled, smoothed points moved down along the axis.
int CQNLCreateModelNew::GetStumpBaseLine(CObjTriMesh* stump, const float* axis, CObjPtCloud* border,
                                         CObjPtCloud* baseLine)
{
    if (CQNLOffset().GetLongestBorder(stump, border) < 0)
        return m_Failure.Fail("the stump has no border to grow its root from");
    baseLine->Clear();
    CQNLPtCloudFunc().ResampleByCount(border, baseLine, kBaseLinePoints);
    CQNLSmoother smoother;
    smoother.SmoothPolyline(baseLine, 2, 2, 1, baseLine, 1, -1.0f);
    smoother.SmoothPolyline(baseLine, 1, 2, 1, baseLine, 1, -1.0f);
    for (CQNLPt& p : baseLine->m_Points) {
        p.x -= kBaseLineDrop * axis[0];
        p.y -= kBaseLineDrop * axis[1];
        p.z -= kBaseLineDrop * axis[2];
    }
    baseLine->CalcBoundingBox();
    return 0;
}

// Each direction is the downward axis turned by the root angle about the local run of the base
// line, which tilts the root's wall; at angle 0 it points straight down. The result depends on the
// way round the loop runs, since a reversed loop tilts the wall to the other side. A direction
// point holds the root direction as its position and the sideways direction as its normal.
int CQNLCreateModelNew::CalcRootDirections(CObjPtCloud* baseLine, const float* axis, float rootAngle,
                                           CObjPtCloud* directions)
{
    const int n = baseLine->GetNumPoints();
    const float theta = static_cast<float>(rootAngle * 3.14159265358979323846 / 180.0);
    const float down[3] = {-axis[0], -axis[1], -axis[2]};
    const float origin[3] = {0, 0, 0};
    directions->Clear();
    for (int i = 0; i < n; ++i) {
        // Adding n before the modulo keeps the index from going negative: for i = 0 and n = 100
        // the previous point is 99.
        const CQNLPt& prev = baseLine->m_Points[static_cast<size_t>((i + n - 1) % n)];
        const CQNLPt& next = baseLine->m_Points[static_cast<size_t>((i + 1) % n)];
        const float t[3] = {prev.x - next.x, prev.y - next.y, prev.z - next.z};
        float u[3] = {-t[0], -t[1], -t[2]};
        m_pMath->Normalize(u[0], u[1], u[2]);
        float R[9], shift[3], d[3];
        m_pMath->RotationAboutAxis(origin, u, theta, R, shift);
        m_pMath->TransformPoint(down, d, R, shift);
        // The cross product of the run and the root direction is perpendicular to both. BuildRoot
        // steps along it to widen the root and, negated, to bevel its end.
        float m[3] = {t[1] * d[2] - t[2] * d[1], t[2] * d[0] - t[0] * d[2], t[0] * d[1] - t[1] * d[0]};
        m_pMath->Normalize(m[0], m[1], m[2]);
        CQNLPt p = PointAt(d);
        p.nx = m[0];
        p.ny = m[1];
        p.nz = m[2];
        directions->AddPoint(p);
    }
    return 0;
}

// The apex lies below the base line point that is lowest along the axis, not below the loop's
// centre. BuildRoot uses it only to measure heights along the axis. An empty base line gives the
// origin.
void CQNLCreateModelNew::CalcRootApex(CObjPtCloud* baseLine, const float* axis, float rootLength, float* apex)
{
    apex[0] = apex[1] = apex[2] = 0;
    if (baseLine->m_Points.empty())
        return;
    size_t lowest = 0;
    for (size_t k = 1; k < baseLine->m_Points.size(); ++k)
        if (Dot(baseLine->m_Points[k], axis) < Dot(baseLine->m_Points[lowest], axis))
            lowest = k;
    const CQNLPt& q = baseLine->m_Points[lowest];
    // The base line is already 0.3 below the border, so a root length of 10 leaves 9.7 to go.
    const float drop = rootLength - kBaseLineDrop;
    apex[0] = q.x - drop * axis[0];
    apex[1] = q.y - drop * axis[1];
    apex[2] = q.z - drop * axis[2];
}

// W walks down from each base line point and leaves a column of four grid points, or five when
// there is an enlargement. Two stops on the way also go to the socket rim, upper before lower,
// which is the pair order that PairDirection reads.
int CQNLCreateModelNew::BuildRoot(CObjPtCloud* baseLine, CObjPtCloud* directions, CObjPtCloud* socketRim,
                                  const float* axis, float rootLength, float distance, float enlargement,
                                  CObjTriMesh* root)
{
    float apex[3];
    CalcRootApex(baseLine, axis, rootLength, apex);
    // A distance of 1.0 gives a first step of 0.7, and one of 0.2 gives the minimum of 0.1. The
    // minimum keeps the first two points of a column apart.
    const float e = distance - kBaseLineDrop > 0.1f ? distance - kBaseLineDrop : 0.1f;
    CObjPtCloud grid;
    const int n = baseLine->GetNumPoints();
    for (int i = 0; i < n; ++i) {
        const CQNLPt& q = baseLine->m_Points[static_cast<size_t>(i)];
        const CQNLPt& r = directions->m_Points[static_cast<size_t>(i)];
        const float d[3] = {r.x, r.y, r.z}, m[3] = {r.nx, r.ny, r.nz};
        float W[3] = {q.x, q.y, q.z};
        auto step = [&W](const float* v, float s) {
            for (int k = 0; k < 3; ++k)
                W[k] += s * v[k];
        };
        grid.AddPoint(PointAt(W));
        step(d, e);
        grid.AddPoint(PointAt(W));
        if (enlargement > 0.0f) {
            step(m, enlargement);
            grid.AddPoint(PointAt(W));
        }
        socketRim->AddPoint(PointAt(W));
        // The height left above the apex, less the 1.0 reserved for the last step: a point 8 above
        // it goes down 7 and then 1. The minimum of 0.1 keeps a short root moving downwards.
        const float above = (W[0] - apex[0]) * axis[0] + (W[1] - apex[1]) * axis[1] + (W[2] - apex[2]) * axis[2] - 1.0f;
        step(d, above > 0.1f ? above : 0.1f);
        grid.AddPoint(PointAt(W));
        step(d, 1.0f);
        socketRim->AddPoint(PointAt(W));
        // Moving 1 sideways over the last step of 1 bevels the root's end. The rim point is stored
        // before this move, so the socket has no bevel.
        step(m, -1.0f);
        grid.AddPoint(PointAt(W));
    }
    const int perColumn = n > 0 ? grid.GetNumPoints() / n : 0;
    float centre[3] = {0, 0, 0};
    for (int i = 0; i < n; ++i) {
        const CQNLPt& last = grid.m_Points[static_cast<size_t>(i * perColumn + perColumn - 1)];
        centre[0] += last.x;
        centre[1] += last.y;
        centre[2] += last.z;
    }
    for (float& c : centre)
        c /= static_cast<float>(std::max(n, 1));
    // The mean of the column ends closes the bottom. It must be added last, because MeshColumnGrid
    // fans to the last point and BuildStumpCap takes it as the tip for the pin hole.
    grid.AddPoint(PointAt(centre));
    grid.m_nScanId = n + 65536 * perColumn;
    MeshColumnGrid(&grid, root);
    return 0;
}

// Expects n columns of c points, one column after the other, with the centre point at the end, and
// both counts packed into the scan id. Indices start at 0, so the mesh must be empty on entry.
// With n = 100 and c = 4 there are 401 points and 700 triangles. The ring of first points stays
// open as the border for stitching.
void CQNLCreateModelNew::MeshColumnGrid(CObjPtCloud* grid, CObjTriMesh* mesh)
{
    const int n = grid->m_nScanId % 65536, c = grid->m_nScanId / 65536, N = grid->GetNumPoints();
    for (const CQNLPt& p : grid->m_Points)
        mesh->AddPoint(p);
    auto tri = [mesh](int a, int b, int d) { QnlAddModelTriangle(mesh, a, b, d); };
    for (int i = 0; i < n; ++i) {
        const int next = (i + 1) % n;
        for (int j = 0; j + 1 < c; ++j) {
            tri(i * c + j, i * c + j + 1, next * c + j);
            tri(i * c + j + 1, next * c + j + 1, next * c + j);
        }
        // The lowest points of two neighbouring columns and the centre make one triangle of the
        // bottom.
        tri(next * c + c - 1, i * c + c - 1, N - 1);
    }
    mesh->UpdateEdges();
    mesh->CalcNormals();
    mesh->CalcBoundingBox();
}

// ---- The cap ---------------------------------------------------------------------------------

int CQNLCreateModelNew::BuildStumpCap(CObjTriMesh* stump, CObjTriMesh* cap, CObjPtCloud* socketRim, float rootLength,
                                      float rootAngle, float distance, float enlargement, int coneAxis,
                                      int manufacturingType, float thickness, float holeRadius)
{
    CObjTriMesh reduced;
    if (CQNLCollapseEdge().CollapseShortEdges(stump, &reduced, 0.5f * stump->GetAverageEdgeLength(), true, -1) != 0)
        return m_Failure.Fail("collapsing the short edges of the stump failed");
    float axis[3];
    GetStumpAxis(stump, coneAxis, axis);
    // Must come before the base line is taken, since removing spikes and the repair after it can
    // change the border.
    RemoveSpikes(&reduced);
    CObjPtCloud border, baseLine, directions;
    if (GetStumpBaseLine(&reduced, axis, &border, &baseLine) < 0)
        return -1;
    CalcRootDirections(&baseLine, axis, rootAngle, &directions);
    CObjTriMesh root;
    BuildRoot(&baseLine, &directions, socketRim, axis, rootLength, distance, enlargement, &root);
    CQNLMeshFunc().InvertNormals(&root);
    if (CQNLStitchMeshes().Stitch(&root, &reduced, cap, 0, 0.0f, 1) < 0)
        return m_Failure.Fail("the root could not be stitched to the stump");
    cap->UpdateEdges();
    cap->CalcNormals();
    cap->CalcBoundingBox();
    // Only type 1 becomes hollow; for the others the solid cap is the result.
    if (manufacturingType != 1)
        return 0;
    // One value per cap point, negative so that the shell lies inside the cap's surface.
    const std::vector<float> offsets(cap->m_Points.size(), -thickness);
    CObjTriMesh shell;
    if (CQNLOffset().Offset(cap, &shell, 0.15f, &offsets, 0.0f, 1.0f, 0) < 0 || shell.m_Triangles.empty())
        return m_Failure.Fail(StrFormat("offsetting the cap by %.4g mm for its shell left no surface",
                                        static_cast<double>(thickness)));
    QnlUI().SetStatusText("Creating model...", 0);
    CObjTriMesh inner;
    CQNLSmoother().SmoothMeshOnSurface(&shell, &inner, 1, nullptr);
    // The inner wall has to face into the cavity, so that both walls together enclose the material
    // between them.
    CQNLMeshFunc().InvertNormals(&inner);
    // The offset can leave holes in the shell where the cap's surface folds (the margin of a
    // real scan): a hollow cap needs a closed inner wall, or it is no solid and cannot be drilled.
    RepairMesh(&inner);
    CloseRemainingHoles(&inner);
    cap->Append(&inner);
    cap->CalcBoundingBox();
    if (holeRadius > 0.0f) {
        const CQNLPt& bottom = root.m_Points.back();
        const float apex[3] = {bottom.x, bottom.y, bottom.z};
        if (DrillPinHole(cap, &border, axis, apex, holeRadius) < 0)
            return -1;
    }
    return 0;
}
