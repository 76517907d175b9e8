// The editing toolbox's operations that stand on the mesh operations: random rigid moves (test
// data for the registration) and the spline resampling of a closed polyline.
#include "geometry/editfunc/CQNLEditFunc.h"

#include <type_traits>
#include <vector>

#include "geometry/CQNLRandom.h"
#include "meshops/CEditRotate.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

// A raw draw mapped to about [-1, 1].
float Unit()
{
    // A draw of 0 gives -1, 16383 gives 0 and 32766 gives 1.
    return static_cast<float>((QnlRand() - 16383) / 16383.0);
}

// The random part of a move, drawn in this order: the translation (x, y, z), the angle, the
// second axis point around the centroid c.
struct RandomMove {
    float t[3];
    float angle;
    float b[3];

    // Takes seven draws, and their order is part of the result: changing it gives other moves for
    // the same random sequence. Each translation component is scaled on its own, so the shift can
    // be longer than translation.
    RandomMove(const float* c, float translation, float angleAmplitude)
    {
        for (float& v : t)
            v = Unit() * translation;
        // Runs from about -0.5 to 1 times the amplitude, so positive turns are favoured: an
        // amplitude of 0.4 gives -0.2 to 0.4.
        angle = Unit() * 0.75f * angleAmplitude + 0.25f * angleAmplitude;
        for (int k = 0; k < 3; ++k)
            b[k] = c[k] + Unit();
    }
};

// Mean position (summed in double).
template <class Point>
void Centroid(const std::vector<Point>& points, float* c)
{
    double sum[3] = {0, 0, 0};
    for (const Point& p : points) {
        // Lets one template serve vectors of points and of pointers; the reference return type
        // avoids copying each point.
        const auto& q = [&]() -> const auto& {
            if constexpr (std::is_pointer_v<Point>)
                return *p;
            else
                return p;
        }();
        sum[0] += q.x, sum[1] += q.y, sum[2] += q.z;
    }
    // An empty list would divide by zero, so the callers return before they get here.
    for (int k = 0; k < 3; ++k)
        c[k] = static_cast<float>(sum[k] / static_cast<double>(points.size()));
}

void Translate(std::vector<CQNLPt>& points, const float* t)
{
    for (CQNLPt& p : points)
        p.x += t[0], p.y += t[1], p.z += t[2];
}

} // namespace

void CQNLEditFunc::RandomMoveTriMesh(CObjTriMesh* mesh, CObjTriMesh* output, float translation, float angle)
{
    // Without triangles the output stays as it was and no random number is drawn.
    if (mesh->m_Triangles.empty())
        return;
    float c[3];
    Centroid(mesh->m_Points, c);
    CObjTriMesh moved(*mesh);
    const RandomMove move(c, translation, angle);
    // The shift comes first and the axis still passes through the centroid from before it, so the
    // turn also swings the shift around that point.
    Translate(moved.m_Points, move.t);
    moved.DropDerivedData();
    // Cleared only after the centroid and the copy were taken, so output may be the source mesh
    // itself.
    output->Clear();
    CEditRotate rotate;
    rotate.RotateMesh(&moved, output, c, move.b, move.angle);
    output->CalcBoundingBox();
}

void CQNLEditFunc::RandomMovePtCloud(const CObjPtCloud* cloud, CObjPtCloud* output, float translation, float angle)
{
    if (cloud->m_Points.empty())
        return;
    float c[3];
    Centroid(cloud->m_Points, c);
    CObjPtCloud moved(*cloud);
    const RandomMove move(c, translation, angle);
    Translate(moved.m_Points, move.t);
    CEditRotate rotate;
    rotate.RotatePolyline(&moved, output, c, move.b, move.angle);
    output->CalcBoundingBox();
}

void CQNLEditFunc::RandomMovePointCloud(const CObjPointCloud* cloud, CObjPointCloud* output, float translation,
                                        float angle)
{
    if (cloud->m_Points.empty())
        return;
    float c[3];
    Centroid(cloud->m_Points, c);
    const size_t first = output->m_Points.size();
    // Output must be a different cloud, since it grows while the source's points are being walked.
    // Passing coordinates gives it points of its own, and the shift below leaves the source alone.
    for (const CQNLPoint* p : cloud->m_Points)
        output->AddPoint(p->x, p->y, p->z);
    const RandomMove move(c, translation, angle);
    for (size_t i = first; i < output->m_Points.size(); ++i) {
        CQNLPoint* p = output->m_Points[i];
        p->x += move.t[0], p->y += move.t[1], p->z += move.t[2];
    }
    CEditRotate rotate;
    rotate.RotatePointCloud(output, c, move.b, move.angle);
    output->CalcBoundingBox();
}

// Gives each point a tangent, the unit direction from its previous to its next neighbour, and
// passes it to the smoother in the normal fields of a copy.
int CQNLEditFunc::ResampleClosedPolylineBySpline(const CObjPtCloud* polyline, CObjPtCloud* output)
{
    CObjPtCloud tangents(*polyline);
    std::vector<CQNLPt>& p = tangents.m_Points;
    const size_t n = p.size();
    for (size_t i = 0; i < n; ++i) {
        const CQNLPt& next = polyline->m_Points[(i + 1) % n];
        // Adding n before subtracting keeps the unsigned index from wrapping below zero: with 5
        // points, point 0 has 4 before it and 1 after it.
        const CQNLPt& prev = polyline->m_Points[(i + n - 1) % n];
        float d[3] = {next.x - prev.x, next.y - prev.y, next.z - prev.z};
        m_pMath->Normalize(d[0], d[1], d[2]);
        p[i].nx = d[0], p[i].ny = d[1], p[i].nz = d[2];
        p[i].state = 1;
    }
    CQNLSmoother smoother;
    smoother.InterpolatePolylineSegments(&tangents, 0.1f, output, 1);
    return 0;
}
