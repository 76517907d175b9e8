/*
 * Supplies the groundwork for finding lines on a coloured model: search grids, colour distances
 * and interpolated colours, a point cloud that mirrors the mesh vertices, curve smoothing and link
 * tags. PrepareColorCloud must run before MaskBySurface, since it refills the cloud and resets
 * every point's state, which the mask then decides. Grids are built before parallel loops start,
 * so that the threads only query them.
 */
#include "casting/autoconstruct/CCastAutoLineDetection.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <ctime>

#include "casting/autoconstruct/QnlModelGrid.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/StrFormat.h"

namespace {

struct CSmoothingLevel {
    int halfWindow;
    int iterations;
};

// Indexed by level - 1, so level 3 takes half window 8 and 7 iterations. Neither value falls as
// the level rises.
const CSmoothingLevel kLevels[7] = {{5, 3}, {6, 5}, {8, 7}, {10, 8}, {10, 12}, {12, 15}, {12, 20}};

// The nearest point of a triangle to p as A + s (B - A) + t (C - A), s and t kept inside.
void NearestOnTriangle(const float* A, const float* B, const float* C, const float* p, float& s, float& t)
{
    // Ericson's region walk over the triangle's Voronoi regions, in single precision.
    float ab[3], ac[3], ap[3];
    for (int k = 0; k < 3; ++k) {
        ab[k] = B[k] - A[k];
        ac[k] = C[k] - A[k];
        ap[k] = p[k] - A[k];
    }
    auto dot = [](const float* u, const float* v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; };
    const float d1 = dot(ab, ap), d2 = dot(ac, ap);
    // p lies behind A along both edges, so A itself is nearest. The vertex and edge tests return
    // early, and the division at the end is reached only when none of them applies.
    if (d1 <= 0 && d2 <= 0) {
        s = t = 0;
        return;
    }
    float bp[3], cp[3];
    for (int k = 0; k < 3; ++k) {
        bp[k] = p[k] - B[k];
        cp[k] = p[k] - C[k];
    }
    const float d3 = dot(ab, bp), d4 = dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) {
        s = 1;
        t = 0;
        return;
    }
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) {
        // d1 - d3 is the squared length of AB, which makes s the projected fraction along it. With
        // A (0,0), B (4,0), C (0,4) and p (1,-1), d1 is 4 and d3 is -12, so s = 4 / 16 = 0.25.
        s = d1 / (d1 - d3);
        t = 0;
        return;
    }
    const float d5 = dot(ab, cp), d6 = dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) {
        s = 0;
        t = 1;
        return;
    }
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) {
        s = 0;
        t = d2 / (d2 - d6);
        return;
    }
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) {
        // w runs from B to C. As s + t is 1 here, A gets no weight.
        const float w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
        s = 1 - w;
        t = w;
        return;
    }
    const float denom = 1 / (va + vb + vc);
    s = vb * denom;
    t = vc * denom;
}

} // namespace

void QnlPrepareModelGrid(CObjTriMesh* mesh)
{
    const float average = mesh->GetAverageEdgeLength();
    if (!mesh->GetMeshGrid())
        mesh->CalcBoundingBox();
    mesh->UpdateMeshGrid(3 * average);
}

// Does the on-demand work up front, so that threads sharing the mesh afterwards find its grid,
// edges and maximum edge length ready.
void QnlPrepareSharedModel(CObjTriMesh* mesh)
{
    QnlPrepareModelGrid(mesh);
    mesh->UpdateEdges();
    // A negative length means it has not been calculated yet, so a repeated call skips this.
    if (mesh->GetMaxEdgeLength() < 0.0f)
        mesh->CalcMaxEdgeLength();
}

// Weighted RGB distance whose red and blue weights shift with the mean red value. A difference of
// 10 in green alone gives sqrt(4 * 100) = 20; in red alone, at mean red 128, it gives about 15.8.
// The vertex colour has red in its high byte, unlike the colour reference in CCastMarkingKind, so
// the two must not be swapped.
float CCastAutoLineDetection::ColourDistance(const unsigned char* triple, int vertexColour)
{
    const int R2 = (vertexColour >> 16) & 255, G2 = (vertexColour >> 8) & 255, B2 = vertexColour & 255;
    const int m = (triple[0] + R2) / 2;
    const int dR = triple[0] - R2, dG = triple[1] - G2, dB = triple[2] - B2;
    const float sum = (2.0f + static_cast<float>(m) / 256.0f) * static_cast<float>(dR * dR) +
                      static_cast<float>(4 * dG * dG) +
                      (2.0f + static_cast<float>(255 - m) / 256.0f) * static_cast<float>(dB * dB);
    return std::sqrt(sum);
}

void CCastAutoLineDetection::GetColorAtPoint(const CObjTriMesh* mesh, int triangle, const float* point,
                                             unsigned char* triple)
{
    const CQNLMeshTri& tri = mesh->m_Triangles[static_cast<size_t>(triangle)];
    const CQNLPt* v[3];
    for (int k = 0; k < 3; ++k)
        v[k] = &mesh->m_Points[static_cast<size_t>(tri.v[k])];
    float s, t;
    // Each corner is read as three floats starting at x, so x, y and z must stay adjacent in
    // CQNLPt. A point off the triangle takes the colour of the nearest point on it.
    NearestOnTriangle(&v[0]->x, &v[1]->x, &v[2]->x, point, s, t);
    // The weights sum to 1: with 0.5, 0.25 and 0.25, red values of 200, 100 and 0 blend to 125.
    const float w[3] = {1 - s - t, s, t};
    for (int channel = 0; channel < 3; ++channel) {
        const int shift = 16 - 8 * channel; // red, green, blue
        float sum = 0;
        for (int k = 0; k < 3; ++k)
            sum += w[k] * static_cast<float>((v[k]->colour >> shift) & 255);
        triple[channel] = static_cast<unsigned char>(std::clamp(std::lround(sum), 0L, 255L));
    }
}

int CCastAutoLineDetection::PrepareColorCloud(CObjTriMesh* mesh, CObjPtCloud* cloud)
{
    m_AStar.Init(mesh, 2, false);
    // Path costs are the colour-weighted lengths alone.
    m_AStar.m_fWeight = 1.0f;
    // Copying the points whole keeps cloud point i equal to mesh vertex i, which the triangle
    // lookup below relies on.
    cloud->m_Points = mesh->m_Points;
    cloud->CalcBoundingBox();
    if (cloud->m_fAvgPointDistance < 0)
        cloud->CalcAvgPointDistance();
    cloud->BuildGrid(3 * cloud->m_fAvgPointDistance);
    const CQNLMeshEdges* edges = mesh->GetEdges();
    const int n = cloud->GetNumPoints();
#pragma omp parallel for schedule(static)
    for (int i = 0; i < n; ++i) {
        CQNLPt& p = cloud->m_Points[static_cast<size_t>(i)];
        p.state = -1;
        const int* first = nullptr;
        const int count = edges ? edges->GetVertexTriangleIndices(i, first) : 0;
        // The normal's fields are reused here: nx carries the vertex's first triangle, or -1 when
        // it has none. The added 0.1 keeps the value above the whole number, so 7.1 truncates back
        // to triangle 7.
        p.nx = count > 0 ? static_cast<float>(first[0]) + 0.1f : -1.0f;
        p.ny = p.nz = 0;
    }
    return 0;
}

// Sets state -1 on points that stay in use and -2 on those masked out. keepNear 1 keeps the points
// near the surface, any other value the rest. Each call overwrites the earlier mask instead of
// narrowing it.
int CCastAutoLineDetection::MaskBySurface(CObjPtCloud* cloud, CObjTriMesh* surface, unsigned char keepNear)
{
    const CQNLMeshGrid* grid = nullptr;
    if (surface && surface->GetNumTriangles() > 0) {
        QnlPrepareModelGrid(surface);
        grid = surface->GetMeshGrid();
    }
    const int n = cloud->GetNumPoints();
#pragma omp parallel for schedule(dynamic, 1024)
    for (int i = 0; i < n; ++i) {
        CQNLPt& p = cloud->m_Points[static_cast<size_t>(i)];
        bool near = false;
        if (grid) {
            float s, t, distance;
            int code;
            near = grid->FindClosestTriangle(&p.x, 0.3f, s, t, distance, code, 0) != nullptr;
        }
        // Without a surface, or with an empty one, no point is near: keepNear 1 then masks out the
        // whole cloud and any other value keeps it all.
        p.state = near == (keepNear == 1) ? -1 : -2;
    }
    return 0;
}

// Smooths the curve in place, as it is both input and output. A null argument or a level outside 1
// to 7 leaves it unchanged.
void CCastAutoLineDetection::SmoothCurveOnModel(CObjPtCloud* curve, CObjTriMesh* model, int level)
{
    if (!curve || !model || level < 1 || level > 7)
        return;
    // The grid is prepared once; callers on several threads prepare it before they start.
    if (!model->GetMeshGrid()) {
        model->CalcBoundingBox();
        model->UpdateMeshGrid(3 * model->GetAverageEdgeLength());
    }
    const CSmoothingLevel& l = kLevels[level - 1];
    CQNLSmoother smoother;
    smoother.SmoothPolylineOnMesh(curve, model, 1, l.halfWindow, 0, curve, l.iterations, 1.0f);
}

std::string CCastAutoLineDetection::NewLinkTag()
{
    static std::atomic<unsigned long> last{0};
    const unsigned long now = static_cast<unsigned long>(std::time(nullptr));
    unsigned long previous = last.load();
    unsigned long tag;
    // Tags stay unique within a run even when several are made in one second: if the last was 1000
    // and the clock still says 1000, the next is 1001. A failed exchange reloads previous, so the
    // tag is worked out again from the newer value.
    do
        tag = std::max(now, previous + 1);
    while (!last.compare_exchange_weak(previous, tag));
    return StrFormat("%lu_tag", tag);
}
