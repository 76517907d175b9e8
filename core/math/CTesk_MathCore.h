#pragma once
// Stateless toolbox of the point-cloud meshing library: vector, plane and 2-D polygon
// routines. Every cloud, grid, triangle cloud and the triangulation embed one.
//
// Conventions:
// - A vector or position is three consecutive floats passed by address; a 2-D vector is two.
// - A "point" argument is any record with public float members x, y, z (the library's
//   CTesk_Point, CTesk_PointNormal); those routines are templates so that this folder needs no
//   meshing type.
// - A 2-D polygon of n vertices is one array of 2n floats: the n x coordinates first, then the
//   n y coordinates; vertex i is (values[i], values[n + i]).
// - A 3 x 3 rotation is nine floats row by row.
// - No routine keeps state, logs or throws; any number of threads may share one instance.

#include <cstddef>

class CTesk_MathCore {
public:
    CTesk_MathCore() = default;
    virtual ~CTesk_MathCore() = default;

    // ---- Plane fit --------------------------------------------------------------------------

    // Least-squares plane through the points of a list of point pointers: centroid = their
    // mean (float); normal = the left singular vector of the smallest singular value of the
    // double scatter matrix of the centred points (LAPACK DGESVD), of unit length and with the
    // sign the decomposition gives. An empty list gives centroid (0, 0, 0). With fewer than
    // three distinct points the normal is whatever the decomposition yields.
    template <class PointList>
    void FitPlane(const PointList& points, float* centroid, float* normal) const
    {
        float sum[3] = {0, 0, 0};
        std::size_t n = 0;
        for (const auto* p : points) {
            sum[0] += p->x;
            sum[1] += p->y;
            sum[2] += p->z;
            ++n;
        }
        for (int k = 0; k < 3; ++k)
            centroid[k] = n ? sum[k] / static_cast<float>(n) : 0.0f;
        double scatter[6] = {0, 0, 0, 0, 0, 0};  // xx, xy, xz, yy, yz, zz
        for (const auto* p : points) {
            const double dx = static_cast<double>(p->x) - centroid[0];
            const double dy = static_cast<double>(p->y) - centroid[1];
            const double dz = static_cast<double>(p->z) - centroid[2];
            scatter[0] += dx * dx;
            scatter[1] += dx * dy;
            scatter[2] += dx * dz;
            scatter[3] += dy * dy;
            scatter[4] += dy * dz;
            scatter[5] += dz * dz;
        }
        NormalOfScatter(scatter, normal);
    }
    // The unit vector of the smallest singular value of the symmetric 3 x 3 matrix given by
    // its six sums (xx, xy, xz, yy, yz, zz), as FitPlane takes it.
    void NormalOfScatter(const double* scatter, float* normal) const;

    // ---- Distances and vectors --------------------------------------------------------------

    // Squared distance between two points.
    template <class P>
    float SquaredDistance(const P* a, const P* b) const
    {
        return SquaredDistanceToCoords(a, b->x, b->y, b->z);
    }
    // Squared distance from a point to a three-float position.
    template <class P>
    float SquaredDistanceToVector(const P* a, const float* v) const
    {
        return SquaredDistanceToCoords(a, v[0], v[1], v[2]);
    }
    // Squared distance from a point to (x, y, z).
    template <class P>
    float SquaredDistanceToCoords(const P* a, float x, float y, float z) const
    {
        const float dx = a->x - x, dy = a->y - y, dz = a->z - z;
        return dx * dx + dy * dy + dz * dz;
    }
    // Squared 2-D distance from the two-float position p to (x, y).
    float SquaredDistance2D(const float* p, float x, float y) const;
    // a . b.
    float DotProduct(const float* a, const float* b) const;
    // out = a x b; out may not alias a or b.
    void CrossProduct(const float* a, const float* b, float* out) const;
    // Divides v by its length; a vector of length 0 stays as it is.
    void Normalize(float* v) const;
    // The same for a two-float vector.
    void Normalize2D(float* v) const;

    // ---- Planes and rotations ---------------------------------------------------------------

    // (p - o) . n: signed distance of position p from the plane through o with unit normal n.
    float SignedPlaneDistance(const float* p, const float* n, const float* o) const;
    // out = p - ((p - o) . n) n: the foot of p on the plane through o with unit normal n.
    void ProjectOntoPlane(const float* p, const float* o, const float* n, float* out) const;
    // The rotation R (row by row) with R * direction / |direction| = (0, 0, 1), about the axis
    // perpendicular to both. Returns false for a direction shorter than 1e-4 and for one along
    // -z (no axis can be formed); a direction within 1e-4 of +z in cosine gives the identity.
    bool RotationToZ(const float* direction, float* rotation) const;
    // Rotates the position p (in/out) right-handedly by angleDegrees about the axis through
    // centre along axis (normalised here; a zero axis leaves p unchanged).
    void RotateAboutAxis(float* p, const float* centre, const float* axis, float angleDegrees) const;

    // ---- Triangle orientation ---------------------------------------------------------------

    // Whether triangle t must be reversed to agree in orientation with its neighbour q across
    // the edge given by code: 1 = t's vertices 0 -> 1, 2 = 1 -> 2, 3 = 2 -> 0. True when q is
    // null or runs along that directed edge in its own cycle 0 -> 1 -> 2 -> 0; false when q
    // runs it the other way (the consistent orientation) or does not hold the edge. T is any
    // triangle record with GetVertex(k).
    template <class T>
    bool NeedsFlip(const T* t, const T* q, int code) const
    {
        if (!q)
            return true;
        const auto* a = t->GetVertex(code - 1);
        const auto* b = t->GetVertex(code % 3);
        for (int k = 0; k < 3; ++k)
            if (q->GetVertex(k) == a && q->GetVertex((k + 1) % 3) == b)
                return true;
        return false;
    }

    // ---- 2-D geometry -----------------------------------------------------------------------

    // Cosine of the angle between the 2-D vectors a and b (each normalised first unless of
    // length 0, so a zero vector gives 0).
    float Cos2D(const float* a, const float* b) const;
    // The intersection out of line p1p2 with line p3p4 and true; false for lines whose unit
    // directions have an absolute cosine above 0.99999, or an exactly zero determinant.
    bool IntersectLines2D(const float* p1, const float* p2, const float* p3, const float* p4, float* out) const;
    // Whether segment ab crosses segment cd. For lines that intersect at X: X lies strictly
    // inside ab and strictly inside cd, each measured on the coordinate along which that
    // segment extends more (x on a tie). For parallel lines: c lies closer than tolerance to
    // the line through a and b (collinear, so the segments may overlap).
    bool SegmentsCross2D(const float* a, const float* b, const float* c, const float* d, float tolerance) const;
    // Whether the 2-D position p lies inside the polygon (odd number of edge crossings of the
    // ray from p along +x; crossings at an edge's end point do not count).
    bool PointInPolygon2D(const float* values, int n, const float* p) const;
    // Whether the segment from vertex i to vertex j cannot serve as an inner diagonal: it
    // crosses an edge whose ends are both different from i and j, or its midpoint lies outside.
    bool IsDiagonalBlocked2D(const float* values, int n, int i, int j, float tolerance) const;

    // ---- Sorting ----------------------------------------------------------------------------

    // Sorts values[first..last] ascending (quicksort, first element as pivot) and applies the
    // same swaps to ints[first..last].
    void QuickSort(float* values, int* ints, int first, int last) const;
};
