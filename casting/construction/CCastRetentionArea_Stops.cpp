// Stops: short columns joining a retention grid to the model below it.
#include <algorithm>
#include <cmath>

#include "casting/construction/CCastRetentionArea.h"
#include "core/math/CQNLMathCore.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "meshops/fillhole/CQNLFillHole2.h"
#include "meshops/intersection/CQNLBoole.h"

namespace {

float Distance(const CQNLPt& a, const CQNLPt& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The vector d must have unit length for f to be a distance; a negative f moves the point against
// d.
void Move(CQNLPt& p, const float* d, float f)
{
    p.x += f * d[0];
    p.y += f * d[1];
    p.z += f * d[2];
}

int Boolean(CObjTriMesh* a, CObjTriMesh* b, int operation, CObjTriMesh* out)
{
    CQNLBoole boole;
    boole.m_nTries = 10;
    return boole.Run(a, b, operation, out);
}

} // namespace

// Relies on the stop's point order: with m points per cap, point 0 is the top centre, 1 to m - 1
// the top rim, and m the bottom centre. Only the top rim is swept along the axis, so the bottom
// rim's own shape is lost. The wall is built open at both ends, and the hole filler writes the
// closed result back into mesh.
int CCastRetentionArea::RemeshStop(CObjTriMesh* mesh)
{
    const int m = mesh->GetNumPoints() / 2;
    const int rim = m - 1;
    if (rim < 3)
        return -1;
    const CQNLPt top = mesh->m_Points[0];
    const CQNLPt bottom = mesh->m_Points[m];
    float d[3] = {bottom.x - top.x, bottom.y - top.y, bottom.z - top.z};
    const float g = Distance(top, bottom);
    const float l = Distance(mesh->m_Points[1], mesh->m_Points[2]);
    // The spacing l divides the height below, so coinciding first rim points are turned away here,
    // as is a stop without height, which has no axis.
    if (!(l > 0.0f) || m_pMath->Normalize(d[0], d[1], d[2]) != 0)
        return -1;
    // The last ring lies at or just past the bottom, by at most about one spacing: with g = 10 and
    // l = 3 there are 5 rings, at 0, 3, 6, 9 and 12.
    const int layers = static_cast<int>(g / l) + 2;
    CObjTriMesh tube;
    for (int i = 0; i < layers; ++i) {
        for (int j = 1; j <= rim; ++j) {
            CQNLPt p = mesh->m_Points[j];
            Move(p, d, i * l);
            tube.AddPoint(p);
        }
    }
    for (int k = 0; k + 1 < layers; ++k) {
        const int o = k * rim;
        for (int j = 0; j < rim; ++j) {
            // The modulo closes the ring. With rim = 8, k = 1 and j = 7 the triangles are (15, 23,
            // 8) and (23, 16, 8).
            const int jn = (j + 1) % rim;
            CQNLMeshTri a, b;
            a.v[0] = o + j;
            a.v[1] = o + rim + j;
            a.v[2] = o + jn;
            b.v[0] = o + rim + j;
            b.v[1] = o + rim + jn;
            b.v[2] = o + jn;
            tube.AddTriangle(a);
            tube.AddTriangle(b);
        }
    }
    tube.CalcBoundingBox();
    tube.BuildEdges();
    tube.CalcNormals();
    mesh->Clear();
    CQNLFillHole2 filler;
    filler.m_bSmoothingOnly = true;
    if (filler.FillAllHoles(&tube, mesh, 100.0f) != 0)
        return -1;
    mesh->CalcBoundingBox();
    mesh->CalcNormals();
    return 0;
}

// Draws only the top rim in towards its centre, each point by the same kStopShrink. That thins the
// whole column, because RemeshStop sweeps the top rim down its length. The input must still have
// the two-cap point order.
int CCastRetentionArea::ShrinkStop(CObjTriMesh* stop, CObjTriMesh* out)
{
    *out = *stop;
    const int m = out->GetNumPoints() / 2;
    if (m < 4)
        return -1;
    const CQNLPt centre = out->m_Points[0];
    for (int j = 1; j < m; ++j) {
        CQNLPt& p = out->m_Points[j];
        float d[3] = {centre.x - p.x, centre.y - p.y, centre.z - p.z};
        if (m_pMath->Normalize(d[0], d[1], d[2]) == 0)
            Move(p, d, kStopShrink);
    }
    return RemeshStop(out);
}

// Lengthens the stop at both ends. fitted keeps the two-cap point order that ShrinkStop needs,
// while prism is the remeshed copy.
void CCastRetentionArea::FitStop(CObjTriMesh* stop, CObjTriMesh* offsetBody, float o, float t, CObjTriMesh* fitted,
                                 CObjTriMesh* prism)
{
    CObjTriMesh moved;
    moved = *stop;
    const int m = moved.GetNumPoints() / 2;
    const CQNLPt top = moved.m_Points[0];
    const CQNLPt bottom = moved.m_Points[m];
    float a[3] = {top.x - bottom.x, top.y - bottom.y, top.z - bottom.z};
    m_pMath->Normalize(a[0], a[1], a[2]);
    offsetBody->CalcBoundingBox();
    offsetBody->BuildMeshGrid(offsetBody->GetAverageEdgeLength());
    const CQNLMeshGrid* grid = offsetBody->GetMeshGrid();
    float f = 0.0f;
    // Rays go up the axis from the top centre and each top rim point, and the longest hit distance
    // counts, so that the whole cap gets past the surface. Points that miss are passed over; with
    // no hit f stays 0.
    for (int j = 0; j < m && grid; ++j) {
        const CQNLPt& p = moved.m_Points[j];
        const float O[3] = {p.x, p.y, p.z};
        float hit[3];
        int tri = -1;
        const float dist = grid->FirstHitOnRay(O, a, tri, hit);
        if (tri >= 0)
            f = std::max(f, dist);
    }
    // One shift for the whole cap keeps its shape: with f = 4 and t = 2 it rises by 5.
    for (int j = 0; j < m; ++j)
        Move(moved.m_Points[j], a, f + 0.5f * t);
    // With o = 1 and t = 2 the bottom cap goes down by 5.5.
    for (int j = m; j < 2 * m; ++j)
        Move(moved.m_Points[j], a, -(o + t + 2.5f));
    *fitted = moved;
    fitted->CalcBoundingBox();
    fitted->CalcNormals();
    *prism = moved;
    RemeshStop(prism);
}

// U gathers the full-width columns, which go into element once combined with the model; V gathers
// the thinned ones, which are applied to offsetBody.
int CCastRetentionArea::AddStops(CObjTriMesh* model, CObjTriMesh* element, CObjTriMesh* offsetBody, float o,
                                 float t, const std::vector<CObjTriMesh*>& stops)
{
    if (stops.empty())
        return 0;
    CObjTriMesh U, V;
    for (size_t i = 0; i < stops.size(); ++i) {
        CObjTriMesh fitted, prism, thin;
        FitStop(stops[i], offsetBody, o, t, &fitted, &prism);
        if (ShrinkStop(&fitted, &thin) != 0 || prism.GetNumTriangles() == 0)
            return -1;
        // The first stop seeds both bodies, so a single stop needs no Boolean here.
        if (i == 0) {
            U = prism;
            V = thin;
            continue;
        }
        CObjTriMesh u2, v2;
        if (Boolean(&U, &prism, 1, &u2) != 0 || Boolean(&V, &thin, 1, &v2) != 0)
            return -1;
        U.Swap(&u2);
        V.Swap(&v2);
    }
    for (CObjTriMesh* mesh : {&U, &V}) {
        mesh->CalcBoundingBox();
        mesh->CalcNormals();
    }
    CObjTriMesh W, united, hollowed;
    if (Boolean(&U, model, 3, &W) != 0)
        return -1;
    if (Boolean(element, &W, 1, &united) != 0)
        return -1;
    element->Swap(&united);
    Finish(element);
    if (Boolean(offsetBody, &V, 3, &hollowed) != 0)
        return -1;
    offsetBody->Swap(&hollowed);
    Finish(offsetBody);
    return 0;
}
