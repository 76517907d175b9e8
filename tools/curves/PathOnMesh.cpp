/*
 * Measures, smooths and projects traced polylines and samples vertex colours. The functions share
 * no state: the smoothing and the projection change the caller's path in place, the other two only
 * read their objects. Triangle corners are indices into the mesh's point array, so a triangle
 * index handed in must belong to that same mesh.
 */
#include "tools/curves/PathOnMesh.h"

#include <algorithm>
#include <cmath>

#include "geometry/grids/CQNLMeshGrid.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

// Walks back from the last point, summing segment lengths. For points at x = 0, 4, 10 and s = 8
// the last segment brings sum to 6, the next gives t = (8 - 6) / 4 = 0.5, so the point is x = 2
// with index 0. On -1, index and point stay untouched.
int QnlFindPointBeforeEnd(const CObjPtCloud& polyline, float s, int& index, float* point)
{
    const std::vector<CQNLPt>& p = polyline.m_Points;
    if (p.size() < 2)
        return -1;
    double sum = 0;
    for (size_t k = p.size() - 1; k-- > 0;) {
        const CQNLPt &a = p[k], &b = p[k + 1];
        const double length = std::sqrt(static_cast<double>((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) +
                                                            (b.z - a.z) * (b.z - a.z)));
        // The comparison is strict, so an s equal to the whole length ends in -1.
        if (sum + length > s) {
            // The point lies s before the end: (s - sum) back from b towards a.
            const double t = length > 0 ? (s - sum) / length : 0.0;
            point[0] = static_cast<float>(b.x + t * (a.x - b.x));
            point[1] = static_cast<float>(b.y + t * (a.y - b.y));
            point[2] = static_cast<float>(b.z + t * (a.z - b.z));
            index = static_cast<int>(k);
            return 0;
        }
        sum += length;
    }
    return -1;
}

// The median goes first so that a lone outlier is dropped before the means could spread it over
// its neighbours.
void QnlSmoothTracedPath(CObjPtCloud* path, float meanLimit)
{
    CQNLSmoother smoother;
    // Filter type 1 is the mean, any other the median.
    smoother.SmoothPolyline(path, 0, 1, 0, path, 1, -1.0f);
    smoother.SmoothPolyline(path, 1, 2, 0, path, 5, meanLimit);
}

void QnlLayPathOnMesh(const CObjTriMesh& mesh, CObjPtCloud* path)
{
    const CQNLMeshGrid* grid = mesh.GetMeshGrid();
    if (!grid)
        return;
    CQNLMathCore math;
    for (CQNLPt& p : path->m_Points) {
        float s, t, distance;
        int code;
        const CQNLMeshTri* tri = grid->FindClosestTriangle(&p.x, 0.5f, s, t, distance, code, 0);
        if (tri)
            math.BarycentricPoint(&mesh.m_Points[static_cast<size_t>(tri->v[0])].x,
                                  &mesh.m_Points[static_cast<size_t>(tri->v[1])].x,
                                  &mesh.m_Points[static_cast<size_t>(tri->v[2])].x, s, t, &p.x);
    }
    // The points were moved directly, so the path's box has to be computed again.
    path->CalcBoundingBox();
}

void QnlColorAtPoint(const CObjTriMesh& mesh, int triangle, const float* point, unsigned char bgr[3])
{
    const CQNLMeshTri& t = mesh.m_Triangles[static_cast<size_t>(triangle)];
    const CQNLPt* v[3];
    for (int k = 0; k < 3; ++k)
        v[k] = &mesh.m_Points[static_cast<size_t>(t.v[k])];
    // Barycentric weights by the areas of the sub-triangles opposite each corner.
    const auto area = [](const float* a, const float* b, const float* c) {
        const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const float n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
        return std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    };
    // These are twice the real areas, but the factor cancels in the division by total.
    float weight[3] = {area(point, &v[1]->x, &v[2]->x), area(point, &v[2]->x, &v[0]->x),
                       area(point, &v[0]->x, &v[1]->x)};
    float total = weight[0] + weight[1] + weight[2];
    // A triangle collapsed to a line or point can give no area at all; its corners then count
    // equally, which also avoids dividing by zero.
    if (!(total > 0)) {
        weight[0] = weight[1] = weight[2] = 1;
        total = 3;
    }
    for (int channel = 0; channel < 3; ++channel) {
        float sum = 0;
        // Weights 2, 1, 1 over the bytes 200, 100, 40 give 540 / 4 = 135.
        for (int k = 0; k < 3; ++k)
            sum += weight[k] * static_cast<float>((static_cast<unsigned>(v[k]->colour) >> (8 * channel)) & 255u);
        bgr[channel] = static_cast<unsigned char>(std::clamp(std::lround(sum / total), 0L, 255L));
    }
}
