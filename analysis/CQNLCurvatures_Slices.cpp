// Section curvature: plane sections through the vertex normal walked over the mesh triangle
// by triangle, resampled profiles and their cubic fit.

#include <cmath>

#include "analysis/CQNLCurvatures.h"
#include "core/model/CQNLPt.h"
#include "analysis/CurvatureServices.h"
#include "geometry/CQNLMeshEdges.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

// Upper limit of triangles walked in one direction of a slice. A walk that needs more fails the
// whole slice instead of returning a shortened one, and the limit also ends a walk that would
// circle for ever.
constexpr int kMaxSteps = 51;

float Dot3(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// (corner - s) . P
float PlaneDistance(const CQNLPt& c, const float* s, const float* P)
{
    const float d[3] = {c.x - s[0], c.y - s[1], c.z - s[2]};
    return Dot3(d, P);
}

// The crossing point on the edge from A to B (distances da, db of opposite signs).
void EdgeCrossing(const CQNLPt& A, const CQNLPt& B, float da, float db, float* q)
{
    // Both distances are non-zero with opposite signs, so the divisor is positive and f lies
    // between 0 and 1. With da = 1 and db = -3, f is 0.25, a quarter of the way from A.
    const float f = std::fabs(da) / (std::fabs(da) + std::fabs(db));
    q[0] = A.x + (B.x - A.x) * f;
    q[1] = A.y + (B.y - A.y) * f;
    q[2] = A.z + (B.z - A.z) * f;
}

CQNLPt MakePoint(const float* q)
{
    CQNLPt p;
    p.x = q[0];
    p.y = q[1];
    p.z = q[2];
    return p;
}

// The edge index k of the triangle whose corners k, k+1 are a and b (either order), or -1.
int EdgeOf(const CQNLMeshTri& t, int a, int b)
{
    for (int k = 0; k < 3; ++k) {
        const int u = t.v[k], w = t.v[(k + 1) % 3];
        if ((u == a && w == b) || (u == b && w == a))
            return k;
    }
    return -1;
}

float SquaredDistance(const CQNLPt& p, const float* s)
{
    const float dx = p.x - s[0], dy = p.y - s[1], dz = p.z - s[2];
    return dx * dx + dy * dy + dz * dz;
}

}  // namespace

// Brings the mesh's edge table up to date before SliceStart, which looks up the vertex's triangles
// in that table and does not refresh it itself.
int CQNLCurvatures::GetSliceStart(CObjTriMesh* mesh, int vertex, float* start, int& triangle)
{
    mesh->UpdateEdges();
    mesh->GetAverageEdgeLength();
    return SliceStart(mesh, vertex, start, triangle);
}

// Shifts the start from the vertex slightly towards the centroid of its first triangle. A plane
// through the vertex itself would give that corner distance 0, which CalcSlice rejects. Returns -1
// for a vertex that no triangle uses.
int CQNLCurvatures::SliceStart(CObjTriMesh* mesh, int vertex, float* start, int& triangle) const
{
    const int* first = nullptr;
    if (mesh->GetEdges()->GetVertexTriangleIndices(vertex, first) == 0)
        return -1;
    triangle = first[0];
    const CQNLMeshTri& t = mesh->m_Triangles[static_cast<size_t>(triangle)];
    const CQNLPt& v = mesh->m_Points[static_cast<size_t>(vertex)];
    float c[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
        const CQNLPt& p = mesh->m_Points[static_cast<size_t>(t.v[k])];
        c[0] += p.x;
        c[1] += p.y;
        c[2] += p.z;
    }
    const float e = mesh->GetAverageEdgeLength();
    const float f = 0.01f * e;
    start[0] = v.x + f * (c[0] / 3.0f - v.x);
    start[1] = v.y + f * (c[1] / 3.0f - v.y);
    start[2] = v.z + f * (c[2] / 3.0f - v.z);
    return 0;
}

// Crosses one triangle. On entry a and b are the corners of the edge just crossed, with distances
// da and db of opposite signs. Returns 0 with the exit point in q and the state moved to the next
// triangle, 1 when the direction ends normally, and -1 when the slice must be dropped.
int CQNLCurvatures::NextSliceTriangle(const CObjTriMesh* mesh, int& triangle, int& a, int& b, float& da, float& db,
                                      float* q, const float* s, const float* P, float maxDist2, int& steps) const
{
    // No neighbour behind the last edge: the walk has reached the mesh border, a normal end. It is
    // tested before the step limit, so a border reached after exactly 51 triangles still counts as
    // success.
    if (triangle < 0)
        return 1;
    if (steps >= kMaxSteps)
        return -1;
    ++steps;
    const CQNLMeshTri& t = mesh->m_Triangles[static_cast<size_t>(triangle)];
    int c = -1;
    // Finds the corner opposite the entry edge; c stays -1 if the triangle has no corner besides a
    // and b.
    for (int k = 0; k < 3; ++k)
        if (t.v[k] != a && t.v[k] != b)
            c = t.v[k];
    if (c < 0)
        return -1;
    const std::vector<CQNLPt>& pts = mesh->m_Points;
    const CQNLPt& C = pts[static_cast<size_t>(c)];
    const float w = PlaneDistance(C, s, P);
    // A corner exactly on the plane belongs to neither side, so the exit edge would be ambiguous.
    if (w == 0.0f)
        return -1;
    int keep;
    // Since a and b lie on opposite sides, C differs in sign from exactly one of them, and the
    // plane leaves through that edge. With da = 2, db = -1 and w = 3, the first test fails and the
    // second picks the edge from C to b.
    if ((w < 0.0f) != (da < 0.0f)) {
        EdgeCrossing(C, pts[static_cast<size_t>(a)], w, da, q);
        keep = a;
    } else if ((w < 0.0f) != (db < 0.0f)) {
        EdgeCrossing(C, pts[static_cast<size_t>(b)], w, db, q);
        keep = b;
    } else {
        return -1;
    }
    const float dq[3] = {q[0] - s[0], q[1] - s[1], q[2] - s[2]};
    // maxDist2 is a squared distance from s. q has already been overwritten here, but the caller
    // does not append it on code 1, so the direction ends at the previous point.
    if (Dot3(dq, dq) > maxDist2)
        return 1;
    // C replaces the corner on its own side, so a and b now name the exit edge and da and db keep
    // opposite signs for the next call.
    if (keep == a) {
        b = c;
        db = w;
    } else {
        a = c;
        da = w;
    }
    const int edge = EdgeOf(t, keep, c);
    triangle = edge < 0 ? -1 : mesh->GetEdges()->GetNeighbourIndex(triangle, edge);
    return 0;
}

// Walks from the start triangle in both directions and joins the halves into one polyline. The
// polyline is emptied first and filled only at the end, so it stays empty on failure. The start
// point s itself is not part of it.
int CQNLCurvatures::CalcSlice(CObjTriMesh* mesh, int triangle, const float* s, const float* P,
                              std::vector<CQNLPt>& polyline, float maxDist2) const
{
    polyline.clear();
    const CQNLMeshTri& t = mesh->m_Triangles[static_cast<size_t>(triangle)];
    const std::vector<CQNLPt>& pts = mesh->m_Points;
    float d[3];
    for (int k = 0; k < 3; ++k) {
        d[k] = PlaneDistance(pts[static_cast<size_t>(t.v[k])], s, P);
        if (d[k] == 0.0f)
            return -1;
    }
    // Crossed edges in the order edge 0, edge 2, edge 1: the first starts direction 1.
    int crossed[2], nCrossed = 0;
    // With no distance equal to 0, the plane crosses either two edges or none. Signs +, -, - cross
    // edges 0 and 2, giving crossed = {0, 2}.
    for (int k : {0, 2, 1})
        if ((d[k] < 0.0f) != (d[(k + 1) % 3] < 0.0f) && nCrossed < 2)
            crossed[nCrossed++] = k;
    if (nCrossed < 2)
        return -1;
    std::vector<CQNLPt> dirs[2];
    for (int dir = 0; dir < 2; ++dir) {
        const int k = crossed[dir];
        int a = t.v[k], b = t.v[(k + 1) % 3];
        float da = d[k], db = d[(k + 1) % 3];
        float q[3];
        EdgeCrossing(pts[static_cast<size_t>(a)], pts[static_cast<size_t>(b)], da, db, q);
        // The crossing on the start triangle's own edge is stored without a distance test, so each
        // direction has at least one point and a successful polyline at least two.
        dirs[dir].push_back(MakePoint(q));
        int next = mesh->GetEdges()->GetNeighbourIndex(triangle, k);
        int steps = 0;
        for (;;) {
            const int code = NextSliceTriangle(mesh, next, a, b, da, db, q, s, P, maxDist2, steps);
            if (code < 0)
                return -1;
            if (code == 1)
                break;
            dirs[dir].push_back(MakePoint(q));
        }
    }
    // Direction 2 is reversed so that the points run continuously from its far end, past the
    // start, to the far end of direction 1. VertexSlices relies on front() and back() being these
    // two ends.
    polyline.assign(dirs[1].rbegin(), dirs[1].rend());
    polyline.insert(polyline.end(), dirs[0].begin(), dirs[0].end());
    return 0;
}

// Places points at equal arc-length steps along the polyline and closes with its exact last point.
// The spacing must be positive.
void CQNLCurvatures::ResamplePolyline(const std::vector<CQNLPt>& polyline, std::vector<CQNLPt>& out,
                                      float spacing) const
{
    out.clear();
    if (polyline.empty())
        return;
    const size_t m = polyline.size();
    std::vector<float> cumulative(m, 0.0f);
    for (size_t i = 1; i < m; ++i) {
        const float p[3] = {polyline[i].x, polyline[i].y, polyline[i].z};
        cumulative[i] = cumulative[i - 1] + std::sqrt(SquaredDistance(polyline[i - 1], p));
    }
    const float length = cumulative[m - 1];
    // The last regular step is left out in favour of the end point, so the final gap is one to two
    // spacings. Length 10 with spacing 4 gives count 3 and points at 0, 4 and 10. A polyline
    // shorter than one spacing yields only its end point.
    const int count = static_cast<int>(length / spacing + 1.0f);
    size_t seg = 1;
    for (int k = 0; k + 1 < count; ++k) {
        const float at = static_cast<float>(k) * spacing;
        // The position only grows with k, so seg never has to move back; the first condition keeps
        // it within the polyline.
        while (seg + 1 < m && cumulative[seg] < at)
            ++seg;
        if (m == 1) {
            out.push_back(polyline[0]);
            continue;
        }
        const CQNLPt& A = polyline[seg - 1];
        const CQNLPt& B = polyline[seg];
        const float span = cumulative[seg] - cumulative[seg - 1];
        // Coinciding points make a segment of length 0; f = 0 then avoids a division by zero.
        const float f = span > 0.0f ? (at - cumulative[seg - 1]) / span : 0.0f;
        CQNLPt p;
        p.x = A.x + (B.x - A.x) * f;
        p.y = A.y + (B.y - A.y) * f;
        p.z = A.z + (B.z - A.z) * f;
        out.push_back(p);
    }
    out.push_back(polyline.back());
}

// Least-squares fit of z = a*y^3 + b*y^2, ignoring x. Without constant and linear terms the curve
// passes through the origin with slope 0, so the profile must be given in the local frame of
// VertexSlices, with the start point at the origin.
int CQNLCurvatures::CalcProfileCurvature(const std::vector<CQNLPt>& profile, float& curvature) const
{
    if (profile.size() < 2)
        return -1;
    float s6 = 0, s5 = 0, s4 = 0, s3z = 0, s2z = 0;
    for (const CQNLPt& p : profile) {
        const float y = p.y, z = p.z;
        const float y2 = y * y, y3 = y2 * y;
        s6 += y3 * y3;
        s5 += y3 * y2;
        s4 += y2 * y2;
        s3z += y3 * z;
        s2z += y2 * z;
    }
    float A[4] = {s6, s5, s5, s4};
    float rhs[2] = {s3z, s2z};
    if (QnlCurv::SolveSmall(2, A, rhs) != 0)
        return -1;
    // The second derivative at the origin is 2b. The minus sign makes a profile that bends away
    // from the normal positive: z = -0.5*y^2 gives b = -0.5 and curvature 1.
    float g = -2.0f * rhs[1];
    // Only NaN differs from itself. The clamp below would let it through, because both of its
    // comparisons are false for NaN, and it would spoil the sum over the sections.
    if (!(g == g))
        return -1;
    curvature = g > 50.0f ? 50.0f : (g < -50.0f ? -50.0f : g);
    return 0;
}

// Checks the input, refreshes the mesh and runs VertexSlices, which is const and therefore counts
// its failures in a local Errors. These are added to the member counters even when the vertex
// fails, while the profile object changes only on success.
int CQNLCurvatures::CalcVertexSliceCurvature(CObjTriMesh* mesh, int vertex, int sections, float length,
                                             CSliceCurvature& record, int& validSections, CObjPtCloud* profile,
                                             float* frame, float* start)
{
    if (vertex < 0 || vertex >= mesh->GetNumPoints() || mesh->GetNumTriangles() == 0)
        return -1;
    mesh->UpdateEdges();
    mesh->GetAverageEdgeLength();
    Errors errors;
    std::vector<CQNLPt> kept;
    float s[3];
    const int rc = VertexSlices(mesh, vertex, sections, length, record, validSections, errors,
                                profile ? &kept : nullptr, frame, start ? start : s);
    InitError += errors.init;
    SliceError += errors.slice;
    Len1Error += errors.len1;
    Len2Error += errors.len2;
    CalcError += errors.calc;
    if (rc == 0 && profile) {
        profile->m_Points.clear();
        for (const CQNLPt& p : kept)
            profile->AddPoint(p);
        profile->CalcBoundingBox();
    }
    return rc;
}

// Turns a section plane about the vertex normal and averages the curvatures of the sections that
// succeed. A failed section is only counted in errors. record, profile, frame and start are
// written on success only, validSections in every case, and frame only if a profile is requested.
int CQNLCurvatures::VertexSlices(CObjTriMesh* mesh, int vertex, int sections, float length, CSliceCurvature& record,
                                 int& validSections, Errors& errors, std::vector<CQNLPt>* profile, float* frame,
                                 float* start) const
{
    validSections = 0;
    if (sections < 1)
        return -1;
    const CQNLPt& v = mesh->m_Points[static_cast<size_t>(vertex)];
    const float n[3] = {v.nx, v.ny, v.nz};
    float D[3];
    if (m_pMath->PerpendicularVector(n, D) != 0) {
        ++errors.init;
        return -1;
    }
    float s[3];
    int triangle = -1;
    if (SliceStart(mesh, vertex, s, triangle) != 0) {
        ++errors.init;
        return -1;
    }
    float R[9], t[3];
    // A plane covers both directions from the start, so half a turn is enough: 4 sections lie 45
    // degrees apart.
    m_pMath->RotationAboutAxis(s, n, static_cast<float>(M_PI) / static_cast<float>(sections), R, t);
    // The start values mark "none yet", since a positive curvature cannot be -1 and a non-positive
    // one cannot be 1. They remain in the record if no section has that sign. Curvatures 2, -3 and
    // 0.5 give highPos 2, lowPos 0.5 and -3 for both non-positive values.
    float sum = 0.0f, highPos = -1.0f, lowPos = -1.0f, highNonPos = 1.0f, lowNonPos = 1.0f;
    const float half2 = (length / 2.0f) * (length / 2.0f);
    std::vector<CQNLPt> polyline, local, resampled, posProfile, negProfile;
    float posFrame[9], negFrame[9];
    bool havePos = false, haveNeg = false;
    for (int i = 0; i < sections; ++i) {
        // P = D x n is the normal of the section plane, which therefore contains both D and n. F
        // holds P, D and n as its columns.
        const float P[3] = {D[1] * n[2] - D[2] * n[1], D[2] * n[0] - D[0] * n[2], D[0] * n[1] - D[1] * n[0]};
        const float F[9] = {P[0], D[0], n[0], P[1], D[1], n[1], P[2], D[2], n[2]};
        bool ok = false;
        float g = 0.0f;
        // The walk may go out to length, but each end must only reach half of it, so a slice cut
        // short by the mesh border is still usable if it got that far.
        if (CalcSlice(mesh, triangle, s, P, polyline, length * length) != 0) {
            ++errors.slice;
        } else if (SquaredDistance(polyline.front(), s) < half2) {
            ++errors.len1;
        } else if (SquaredDistance(polyline.back(), s) < half2) {
            ++errors.len2;
        } else {
            local.resize(polyline.size());
            for (size_t k = 0; k < polyline.size(); ++k) {
                const float d[3] = {polyline[k].x - s[0], polyline[k].y - s[1], polyline[k].z - s[2]};
                local[k] = CQNLPt();
                // In the local frame x is the offset from the plane, close to 0, y runs along the
                // section and z along the normal.
                local[k].x = Dot3(d, P);
                local[k].y = Dot3(d, D);
                local[k].z = Dot3(d, n);
            }
            ResamplePolyline(local, resampled, length / 4.0f);
            if (CalcProfileCurvature(resampled, g) != 0)
                ++errors.calc;
            else
                ok = true;
        }
        if (ok) {
            if (g > 0.0f) {
                if (lowPos == -1.0f || lowPos > g)
                    lowPos = g;
                // The profile kept for each sign is the one with the strongest curvature, the
                // highest positive or the lowest non-positive.
                if (highPos == -1.0f || highPos < g) {
                    highPos = g;
                    if (profile) {
                        posProfile = resampled;
                        std::copy(F, F + 9, posFrame);
                        havePos = true;
                    }
                }
            } else {
                if (highNonPos == 1.0f || highNonPos < g)
                    highNonPos = g;
                if (lowNonPos == 1.0f || lowNonPos > g) {
                    lowNonPos = g;
                    if (profile) {
                        negProfile = resampled;
                        std::copy(F, F + 9, negFrame);
                        haveNeg = true;
                    }
                }
            }
            ++validSections;
            sum += g;
        }
        if (i + 1 < sections) {
            // D is a direction, so only the rotation R is applied and not the translation t.
            const float r[3] = {R[0] * D[0] + R[1] * D[1] + R[2] * D[2], R[3] * D[0] + R[4] * D[1] + R[5] * D[2],
                                R[6] * D[0] + R[7] * D[1] + R[8] * D[2]};
            D[0] = r[0];
            D[1] = r[1];
            D[2] = r[2];
        }
    }
    // Also protects the division by validSections below.
    if (validSections == 0)
        return -1;
    const float mean = sum / static_cast<float>(validSections);
    if (profile) {
        // The profile of the mean's sign; none kept of that sign fails the vertex.
        const bool positive = mean >= 0.0f;
        // A mean of 0 counts as positive. If every section has curvature 0, no positive profile
        // exists and the vertex fails here, though it succeeds when no profile is requested.
        if (positive ? !havePos : !haveNeg)
            return -1;
        *profile = positive ? posProfile : negProfile;
        if (frame)
            std::copy(positive ? posFrame : negFrame, (positive ? posFrame : negFrame) + 9, frame);
    }
    if (start)
        std::copy(s, s + 3, start);
    record.mean = mean;
    record.highestPositive = highPos;
    record.lowestPositive = lowPos;
    record.highestNonPositive = highNonPos;
    record.lowestNonPositive = lowNonPos;
    return 0;
}
