// Staggered hole and bead patterns laid over a patch in its aligned frame (mean normal +z).
#include <cmath>
#include <numbers>

#include "casting/construction/CCastRetentionArea.h"
#include "core/math/CQNLMathCore.h"
#include "geometry/boundaries/CQNLMeshBoundaries.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"

namespace {

// Search grid of the surface with the cell size of its average edge length.
CQNLMeshGrid* SurfaceGrid(CObjTriMesh* surface)
{
    surface->CalcBoundingBox();
    surface->BuildMeshGrid(surface->GetAverageEdgeLength());
    return surface->GetMeshGrid();
}

bool Outside(float x, float y, float xmin, float xmax, float ymin, float ymax)
{
    // Points exactly on the border count as inside. A NaN coordinate does too, as each comparison
    // with it is false.
    return x > xmax || x < xmin || y > ymax || y < ymin;
}

// The row walks end only when a point leaves the box: they need a positive step along
// directions of non-zero length.
bool WalkEnds(float s, const float u[2], const float v[2])
{
    // An infinite step is refused as well: infinity times a zero component gives NaN, which
    // Outside never reports, so a row could run on forever.
    return s > 0.0f && std::isfinite(s) && (u[0] != 0.0f || u[1] != 0.0f) && (v[0] != 0.0f || v[1] != 0.0f);
}

void AddPoint(CObjTriMesh& mesh, float x, float y, float z)
{
    CQNLPt p;
    p.x = x;
    p.y = y;
    p.z = z;
    mesh.AddPoint(p);
}

void AddTri(CObjTriMesh& mesh, int a, int b, int c)
{
    CQNLMeshTri t;
    t.v[0] = a;
    t.v[1] = b;
    t.v[2] = c;
    mesh.AddTriangle(t);
}

// Appends a copy of the first count points at height -z and the first triangles reversed; the
// side wall is the caller's.
void MirrorCap(CObjTriMesh& body, int count)
{
    // The body must hold exactly count points on entry, since a copy's index is the original index
    // plus count. The triangle number is fixed first because the loop appends to the same list.
    // With count = 4, (0, 1, 2) becomes (4, 6, 5).
    const int triangles = body.GetNumTriangles();
    for (int i = 0; i < count; ++i) {
        CQNLPt p = body.m_Points[i];
        p.z = -p.z;
        body.AddPoint(p);
    }
    for (int i = 0; i < triangles; ++i) {
        const CQNLMeshTri t = body.m_Triangles[i];
        AddTri(body, t.v[0] + count, t.v[2] + count, t.v[1] + count);
    }
}

} // namespace

void CCastRetentionArea::AddPatternRow(float x0, float y0, const float u[2], float s, float xmin, float xmax,
                                       float ymin, float ymax, float z, CObjPtCloud* cloud)
{
    CQNLPt p;
    p.nz = -1;
    // Each point is the start of a downward ray: 10 above the given height, pointing along -z.
    p.z = z + 10;
    p.x = x0;
    p.y = y0;
    cloud->AddPoint(p);
    for (float sign : {1.0f, -1.0f}) {
        float x = x0, y = y0;
        // The point is added before the test, so each direction ends with one point outside the
        // box. From 0 with step 1 along x and a box from -2.5 to 2.5 the row is 0, 1, 2, 3, -1,
        // -2, -3. HoleSite and PlaceBead later drop points whose ray misses the surface.
        do {
            x += sign * s * u[0];
            y += sign * s * u[1];
            p.x = x;
            p.y = y;
            cloud->AddPoint(p);
        } while (!Outside(x, y, xmin, xmax, ymin, ymax));
    }
}

// Lays the row through P, then rows to both sides until a row's start point leaves the box; that
// row is still added. The start point alone decides, not the rest of the row.
void CCastRetentionArea::AddPatternRows(const float P[2], const float u[2], const float v[2], float s, float xmin,
                                        float xmax, float ymin, float ymax, float z, CObjPtCloud* cloud)
{
    AddPatternRow(P[0], P[1], u, s, xmin, xmax, ymin, ymax, z, cloud);
    for (float sign : {1.0f, -1.0f}) {
        for (int k = 1;; ++k) {
            // Odd rows move half a step along u, which staggers the pattern: for s = 2, u = (1,
            // 0), v = (0, 1) and P at the origin, the rows start at (0, 0), (1, 2), (0, 4) and, on
            // the other side, (1, -2).
            const float shift = (k % 2 == 1) ? 0.5f * s : 0.0f;
            const float x = P[0] + sign * k * s * v[0] + shift * u[0];
            const float y = P[1] + sign * k * s * v[1] + shift * u[1];
            AddPatternRow(x, y, u, s, xmin, xmax, ymin, ymax, z, cloud);
            if (Outside(x, y, xmin, xmax, ymin, ymax))
                break;
        }
    }
}

// An empty margin switches off the border distance test in HoleSite, which is the case whenever
// m_nPeekDefaults is not 1.
void CCastRetentionArea::MarginCloud(CObjTriMesh* surface, CObjPtCloud* margin)
{
    margin->Clear();
    if (m_nPeekDefaults == 1)
        CQNLMeshBoundaries().GetLongestBoundary(surface, margin);
}

// Sends the point's ray onto the surface and returns the hit and the hole axis; false means no
// hole here. The surface needs its search grid beforehand, which LayPattern and PlaceHoles build,
// and vertex normals.
bool CCastRetentionArea::HoleSite(CObjTriMesh* surface, CObjPtCloud* margin, const CQNLPt& point, float radius,
                                  float* hit, float* axis)
{
    CQNLMeshGrid* grid = surface->GetMeshGrid();
    if (!grid)
        return false;
    const float O[3] = {point.x, point.y, point.z};
    const float d[3] = {point.nx, point.ny, point.nz};
    int tri = -1;
    grid->FirstHitOnRay(O, d, tri, hit);
    if (tri < 0)
        return false;
    if (margin->GetNumPoints() > 0) {
        const CQNLPt* near = margin->FindNearestPoint(hit[0], hit[1], hit[2]);
        const float dx = near->x - hit[0], dy = near->y - hit[1], dz = near->z - hit[2];
        // Keeps 1 mm of material between a hole of this radius and the border: with radius 0.75 a
        // centre nearer than 1.75 to a margin point is refused.
        if (std::sqrt(dx * dx + dy * dy + dz * dz) < radius + 1.0f)
            return false;
    }
    axis[0] = axis[1] = axis[2] = 0;
    // Summing the corner normals and normalizing gives a smoother axis than the triangle's own
    // normal. When the sum has no direction, +z is used.
    for (int corner : surface->m_Triangles[tri].v) {
        const CQNLPt& q = surface->m_Points[corner];
        axis[0] += q.nx;
        axis[1] += q.ny;
        axis[2] += q.nz;
    }
    if (m_pMath->Normalize(axis[0], axis[1], axis[2]) != 0) {
        axis[0] = axis[1] = 0;
        axis[2] = 1;
    }
    return true;
}

// Moves the body's origin to centre and its z axis onto axis. The body is transformed in place, so
// a caller must build a new one for each hole.
void CCastRetentionArea::AppendBody(CObjTriMesh& body, const float* centre, const float* axis, CObjTriMesh* out)
{
    const float origin[3] = {0, 0, 0};
    const float z[3] = {0, 0, 1};
    float R[9], t[3];
    m_pMath->TransformFromDirections(origin, centre, z, axis, R, t, false);
    CQNLMeshFunc().TransformMesh(&body, &body, R, t);
    out->Append(&body);
}

void CCastRetentionArea::AddCircularHole(CObjTriMesh* surface, CObjPtCloud* margin, const CQNLPt& point, float a,
                                         float r, unsigned char closed, CObjTriMesh* out)
{
    float hit[3], n[3];
    if (!HoleSite(surface, margin, point, r, hit, n))
        return;
    // The ray direction points down onto the surface, so subtracting it lifts the hole: a hit at z
    // = 2 with a = 0.5 and direction -z gives 2.5.
    const float q[3] = {hit[0] - a * point.nx, hit[1] - a * point.ny, hit[2] - a * point.nz};
    constexpr int kRim = 50;
    // A closed hole reaches 5 to either side of its centre and cuts as a solid; an open one is a
    // flat disc.
    const float D = closed ? 5.0f : 0.0f;
    CObjTriMesh body;
    AddPoint(body, 0, 0, D);
    for (int i = 0; i < kRim; ++i) {
        const float phi = 2.0f * std::numbers::pi_v<float> * i / kRim;
        AddPoint(body, r * std::cos(phi), r * std::sin(phi), D);
    }
    for (int i = 0; i < kRim - 1; ++i)
        AddTri(body, 0, i + 1, i + 2);
    // Closes the fan apart from the loop, whose i + 2 would run past the last rim point, 50.
    AddTri(body, 0, kRim, 1);
    if (closed) {
        // The mirrored centre gets index 51 and the mirrored rim 52 to 101. The wall closes at j =
        // 50 with (50, 101, 1) and (101, 52, 1).
        MirrorCap(body, kRim + 1);
        for (int j = 1; j <= kRim; ++j) {
            const int next = j % kRim + 1;
            AddTri(body, j, kRim + 1 + j, next);
            AddTri(body, kRim + 1 + j, kRim + 1 + next, next);
        }
    }
    AppendBody(body, q, n, out);
}

// For perpendicular unit vectors u and v the sides are 2r long, the full size given to AddHoles.
// The faces point outwards when v lies counter-clockwise from u.
void CCastRetentionArea::AddRectangularHole(CObjTriMesh* surface, CObjPtCloud* margin, const CQNLPt& point,
                                            float a, const float u[2], const float v[2], float r,
                                            unsigned char closed, CObjTriMesh* out)
{
    float hit[3], n[3];
    if (!HoleSite(surface, margin, point, r, hit, n))
        return;
    const float q[3] = {hit[0] - a * point.nx, hit[1] - a * point.ny, hit[2] - a * point.nz};
    const float D = closed ? 5.0f : 0.0f;
    CObjTriMesh body;
    AddPoint(body, r * (u[0] + v[0]), r * (u[1] + v[1]), D);
    AddPoint(body, r * (v[0] - u[0]), r * (v[1] - u[1]), D);
    AddPoint(body, -r * (u[0] + v[0]), -r * (u[1] + v[1]), D);
    AddPoint(body, r * (u[0] - v[0]), r * (u[1] - v[1]), D);
    AddTri(body, 0, 1, 2);
    AddTri(body, 0, 2, 3);
    if (closed) {
        MirrorCap(body, 4);
        // Joins corners 0-3 to their copies 4-7; at i = 4 the modulo wraps round to (3, 4, 0) and
        // (3, 7, 4).
        for (int i = 1; i <= 4; ++i) {
            AddTri(body, i - 1, i % 4 + 4, i % 4);
            AddTri(body, i - 1, i + 3, i % 4 + 4);
        }
    }
    AppendBody(body, q, n, out);
}

// Leaves the search grid on the aligned surface, and the hole and bead placement that follows
// relies on it. The box bounds the row walks, and its top sets the height of the ray starts.
bool CCastRetentionArea::LayPattern(CObjTriMesh* aligned, const float start[2], const float u[2],
                                    const float v[2], float spacing, float aboveTop, CObjPtCloud* pattern)
{
    if (!WalkEnds(spacing, u, v))
        return false;
    SurfaceGrid(aligned);
    float xmin, xmax, ymin, ymax, zmin, zmax;
    aligned->GetBoundingBox(xmin, xmax, ymin, ymax, zmin, zmax);
    AddPatternRows(start, u, v, spacing, xmin, xmax, ymin, ymax, zmax + aboveTop, pattern);
    return true;
}

// The surface must already have its search grid. A shape other than 0 or 1 adds nothing.
void CCastRetentionArea::AddHoles(CObjTriMesh* surface, CObjPtCloud* points, float lift, const float u[2],
                                  const float v[2], float size, int shape, unsigned char closed, CObjTriMesh* out)
{
    CObjPtCloud margin;
    MarginCloud(surface, &margin);
    const float r = 0.5f * size;
    for (const CQNLPt& p : points->m_Points) {
        if (shape == 0)
            AddCircularHole(surface, &margin, p, lift, r, closed, out);
        else if (shape == 1)
            AddRectangularHole(surface, &margin, p, lift, u, v, r, closed, out);
    }
}

// Reuses stored centres on another surface, so that surface gets its own grid first. The centres
// and their directions must be in the same frame as the surface. No site on the surface is still a
// success, with nothing added.
int CCastRetentionArea::PlaceHoles(CObjTriMesh* surface, CObjPtCloud* centres, const float u[2], const float v[2],
                                   float size, int shape, unsigned char closed, CObjTriMesh* out)
{
    SurfaceGrid(surface);
    AddHoles(surface, centres, 0.0f, u, v, size, shape, closed, out);
    Finish(out);
    return 0;
}

int CCastRetentionArea::CreateHolePattern(CObjTriMesh* aligned, const float start[2], float lift, const float u[2],
                                          const float v[2], float size, float spacing, int shape,
                                          unsigned char closed, CObjTriMesh* out)
{
    CObjPtCloud pattern;
    if (!LayPattern(aligned, start, u, v, spacing, 0.0f, &pattern))
        return -1;
    AddHoles(aligned, &pattern, lift, u, v, size, shape, closed, out);
    // Transforms everything in out, so out should hold nothing but this pattern on entry.
    TransformBack(aligned, out);
    float R[9], t[3];
    aligned->GetRotation(R);
    aligned->GetTranslation(t);
    // Replaces the centres of the previous pattern, but only after the new one was laid out.
    // Points that gave no hole are stored too, as PlaceHoles tests each one again on its own
    // surface.
    m_HoleCentres.Clear();
    for (CQNLPt p : pattern.m_Points) {
        const float x = p.x - t[0], y = p.y - t[1], z = p.z - t[2];
        const float nx = p.nx, ny = p.ny, nz = p.nz;
        // Undoes x' = R x + t by subtracting t and multiplying with the transpose of R, which is
        // the inverse of a rotation. With a quarter turn about z and t = (1, 0, 0), (1, 1, 0) goes
        // back to (1, 0, 0). The directions are only rotated.
        p.x = R[0] * x + R[3] * y + R[6] * z;
        p.y = R[1] * x + R[4] * y + R[7] * z;
        p.z = R[2] * x + R[5] * y + R[8] * z;
        p.nx = R[0] * nx + R[3] * ny + R[6] * nz;
        p.ny = R[1] * nx + R[4] * ny + R[7] * nz;
        p.nz = R[2] * nx + R[5] * ny + R[8] * nz;
        m_HoleCentres.AddPoint(p);
    }
    Finish(out);
    return 0;
}

// Puts the template's origin half of R above the hit along the triangle normal, 0.2 for R = 0.4.
// The bead is shifted but not rotated. A ray that misses adds nothing.
void CCastRetentionArea::PlaceBead(CObjTriMesh* surface, const CObjTriMesh& scaledTemplate, const CQNLPt& point,
                                   float R, CObjTriMesh* out)
{
    CQNLMeshGrid* grid = surface->GetMeshGrid();
    if (!grid)
        return;
    const float O[3] = {point.x, point.y, point.z};
    const float d[3] = {point.nx, point.ny, point.nz};
    float hit[3];
    int tri = -1;
    grid->FirstHitOnRay(O, d, tri, hit);
    if (tri < 0)
        return;
    float n[3];
    surface->CalcTriangleNormal(tri, n);
    CObjTriMesh bead(scaledTemplate);
    for (CQNLPt& p : bead.m_Points) {
        p.x += hit[0] + 0.5f * R * n[0];
        p.y += hit[1] + 0.5f * R * n[1];
        p.z += hit[2] + 0.5f * R * n[2];
    }
    out->Append(&bead);
}

int CCastRetentionArea::CreateBeadPattern(CObjTriMesh* aligned, const float start[2], const float u[2],
                                          const float v[2], float diameter, float spacing, CObjTriMesh* out)
{
    CObjPtCloud pattern;
    if (!LayPattern(aligned, start, u, v, spacing, 1.0f, &pattern))
        return -1;
    // The template is scaled once for all beads; a diameter of 0.8 multiplies its coordinates by
    // 0.4.
    const float R = 0.5f * diameter;
    CObjTriMesh scaled(m_BeadTemplate);
    for (CQNLPt& p : scaled.m_Points) {
        p.x *= R;
        p.y *= R;
        p.z *= R;
    }
    CObjTriMesh beads;
    for (const CQNLPt& p : pattern.m_Points)
        PlaceBead(aligned, scaled, p, R, &beads);
    // The beads are gathered in their own mesh, so the way back moves only them and leaves what
    // out already held in place.
    TransformBack(aligned, &beads);
    out->Append(&beads);
    Finish(out);
    return 0;
}
