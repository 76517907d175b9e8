// The emergence profile between the pl and the zp curve.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "analysis/tooth/CQNLAlignImplant.h"
#include "core/model/CQNLDataStructure.h"
#include "core/services/CQNLDocInterface.h"
#include "core/services/CQNLMonitor.h"
#include "fitting/CCalcFitPlane.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

constexpr int kProfiles = 100;
// The triangle and inner point indices in BuildEmergenceProfile use 20 directly, so a change here
// has to be made there as well.
constexpr int kProfilePoints = 20;
constexpr float kSplineSpacing = 0.05f;

void Normalise(float* v)
{
    const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A zero vector is left as it is instead of being divided by zero.
    if (l > 0.0f)
        for (int k = 0; k < 3; ++k)
            v[k] /= l;
}

// v projected onto the plane through the origin perpendicular to the unit normal, normalised.
void InPlane(const float* v, const float* n, float* out)
{
    // The normal has to be of unit length, or the wrong share is taken off. With v = (1, 0, 1) and
    // n = (0, 0, 1), d is 1 and the result (1, 0, 0); a v parallel to n gives the zero vector.
    const float d = v[0] * n[0] + v[1] * n[1] + v[2] * n[2];
    for (int k = 0; k < 3; ++k)
        out[k] = v[k] - d * n[k];
    Normalise(out);
}

} // namespace

int CQNLAlignImplant::FindEmergenceCurves(CObjPtCloud*& pl, CObjPtCloud*& zp, float* axis)
{
    pl = zp = nullptr;
    CQNLDocInterface* doc = QnlDocCalls(m_pDoc);
    if (!doc)
        return -1;
    for (CQNLObject* object = doc->GetObjectList().GetFirst(); object; object = object->GetNext()) {
        auto* cloud = dynamic_cast<CObjPtCloud*>(object);
        const std::string name = object->GetName();
        // Only the text after the last underscore counts, so "Upper_2_PL" is taken as a pl curve.
        // A later match replaces an earlier one.
        const size_t cut = name.rfind('_');
        if (!cloud || cut == std::string::npos)
            continue;
        std::string suffix = name.substr(cut + 1);
        // The parameter is an unsigned char because tolower is undefined for negative values other
        // than EOF, which a plain char can hold.
        std::transform(suffix.begin(), suffix.end(), suffix.begin(), [](unsigned char c) { return std::tolower(c); });
        if (suffix == "pl")
            pl = cloud;
        else if (suffix == "zp")
            zp = cloud;
    }
    if (!pl || !zp)
        return -1;
    float centre[3];
    if (CCalcFitPlane().FitPlane(pl, centre, axis) != 0)
        return -1;
    // The sign of a fitted plane's normal is arbitrary, so it is settled here.
    if (axis[2] < 0.0f)
        for (int k = 0; k < 3; ++k)
            axis[k] = -axis[k];
    return 0;
}

void CQNLAlignImplant::AlignCurveStart(CObjPtCloud* P, CObjPtCloud* Z)
{
    const int n = std::min(P->GetNumPoints(), Z->GetNumPoints());
    if (n == 0)
        return;
    // Tries each cyclic shift and sums the squared distances between paired points, which is
    // 10,000 pairs for two curves of 100. A negative best means that nothing has been tried yet.
    double best = -1.0;
    int shift = 0;
    for (int s = 0; s < n; ++s) {
        double sum = 0.0;
        for (int k = 0; k < n; ++k) {
            const CQNLPt& p = P->m_Points[static_cast<size_t>(k)];
            const CQNLPt& z = Z->m_Points[static_cast<size_t>((k + s) % n)];
            sum += (p.x - z.x) * (p.x - z.x) + (p.y - z.y) * (p.y - z.y) + (p.z - z.z) * (p.z - z.z);
        }
        if (best < 0.0 || sum < best) {
            best = sum;
            shift = s;
        }
    }
    m_pMonitor->LogFormat("bestLen = %f, idx = %d\n", best, shift);
    // Point k of P was compared with point k + shift of Z, so turning Z left by shift brings the
    // partner of P's first point to the front.
    if (shift != 0)
        std::rotate(Z->m_Points.begin(), Z->m_Points.begin() + shift, Z->m_Points.end());
}

int CQNLAlignImplant::PrepareEmergenceCurves(CObjTriMesh* mesh, CObjPtCloud* pl, CObjPtCloud* zp, CObjPtCloud* P,
                                             CObjPtCloud* Z, const float* axis, int count)
{
    // The normals are written to a copy, so the caller's zp curve stays unchanged.
    CObjPtCloud zpCopy(*zp);
    CObjPtCloud vertices;
    vertices.m_Points = mesh->m_Points;
    vertices.CalcBoundingBox();
    vertices.UpdateGrid(3.0f * vertices.GetAvgPointDistance());
    const float reach = 10.0f * mesh->GetAverageEdgeLength();
    int without = 0;
    for (CQNLPt& p : zpCopy.m_Points) {
        const CQNLPt* q = vertices.GetGrid()->FindNearestPoint(p.x, p.y, p.z, reach);
        if (q) {
            p.nx = q->nx, p.ny = q->ny, p.nz = q->nz;
        } else {
            // With no mesh vertex in reach the point takes the axis as its normal, so that
            // smoothing and the fallback in BuildProfileCurve still have a direction to work with.
            p.nx = axis[0], p.ny = axis[1], p.nz = axis[2];
            ++without;
        }
    }
    m_pMonitor->LogFormat("Emergence PL: %d/%d points without neighbors\n", without, zpCopy.GetNumPoints());
    CQNLPtCloudFunc func;
    P->Clear();
    Z->Clear();
    func.ResampleByCount(pl, P, count);
    func.ResampleByCount(&zpCopy, Z, count);
    CQNLSmoother smoother;
    smoother.SmoothPolylineNormals(Z, 1, 5, 1, Z, 10, -1.0f);
    // Both curves must run the same way before their starts are matched: a shift can't make up for
    // opposite order, and the profiles pair the points by index.
    for (CObjPtCloud* curve : {P, Z})
        if (!func.IsCounterClockwiseXY(curve))
            curve->ReverseOrder();
    AlignCurveStart(P, Z);
    return 0;
}

int CQNLAlignImplant::SelectProfileBand(CObjTriMesh* mesh, CObjPtCloud* P, CObjPtCloud* Z, float minToP, float maxToZ,
                                        CObjTriMesh* band)
{
    CQNLPtCloudFunc func;
    std::vector<char> selected(mesh->m_Points.size());
    for (size_t v = 0; v < mesh->m_Points.size(); ++v) {
        const CQNLPt& p = mesh->m_Points[v];
        const float pos[3] = {p.x, p.y, p.z};
        selected[v] = func.DistanceToPolyline(pos, Z, 1) < maxToZ && func.DistanceToPolyline(pos, P, 1) > minToP;
    }
    // Holds pointers into the mesh's own triangle array, so no triangle may be added to or removed
    // from the mesh before ExtractTriangles has used them.
    std::vector<CQNLMeshTri*> kept;
    for (CQNLMeshTri& t : mesh->m_Triangles)
        if (selected[static_cast<size_t>(t.v[0])] && selected[static_cast<size_t>(t.v[1])] &&
            selected[static_cast<size_t>(t.v[2])])
            kept.push_back(&t);
    // An empty band is a valid result and still returns 0; BuildProfileCurve then bridges the
    // curves without a section.
    band->Clear();
    if (!kept.empty()) {
        mesh->ExtractTriangles(kept, band);
        band->CalcBoundingBox();
        CQNLMeshFunc().RemoveSmallParts(band, band, -1);
        // The edges are built only now, since removing the smaller parts changes the triangles.
        band->BuildEdges();
        band->CalcBoundingBox();
    }
    return 0;
}

void CQNLAlignImplant::BuildProfileCurve(CObjTriMesh* band, CObjPtCloud* P, CObjPtCloud* Z, const float* axis, int i,
                                         int count, CObjPtCloud* out)
{
    const CQNLPt& p = P->m_Points[static_cast<size_t>(i)];
    const CQNLPt& z = Z->m_Points[static_cast<size_t>(i)];
    const float u[3] = {z.x - p.x, z.y - p.y, z.z - p.z};
    // The cross product of the chord from p to z and the axis, so the cutting plane through p
    // contains both. It is zero when the chord runs parallel to the axis.
    float n[3] = {u[1] * axis[2] - u[2] * axis[1], u[2] * axis[0] - u[0] * axis[2], u[0] * axis[1] - u[1] * axis[0]};
    Normalise(n);
    // The section polyline of the band whose end lies nearest to z, within sqrt(0.2) mm.
    std::vector<CObjPtCloud*> sections;
    const float plane[3] = {p.x, p.y, p.z};
    if (band->GetNumTriangles() > 0)
        CQNLMeshFunc().PlaneSection(band, plane, n, sections, false);
    CObjPtCloud S;
    float best = -1.0f;
    for (CObjPtCloud* c : sections) {
        if (c->GetNumPoints() == 0)
            continue;
        for (int end = 0; end < 2; ++end) {
            const CQNLPt& q = end == 0 ? c->m_Points.front() : c->m_Points.back();
            const float d = (q.x - z.x) * (q.x - z.x) + (q.y - z.y) * (q.y - z.y) + (q.z - z.z) * (q.z - z.z);
            // d is a squared distance, so 0.2 stands for about 0.447 mm. Both ends of a section
            // are tried, and one that starts at z is reversed, so S runs towards z in either case.
            if (d < 0.2f && (best < 0.0f || d < best)) {
                best = d;
                S = *c;
                if (end == 0)
                    S.ReverseOrder();
            }
        }
    }
    for (CObjPtCloud* c : sections)
        delete c;
    float t1[3];
    // The profile leaves p along the chord's component perpendicular to the axis.
    InPlane(u, axis, t1);
    CQNLSmoother smoother;
    CObjPtCloud ends, curve;
    ends.AddPoint(p);
    if (S.GetNumPoints() >= 2) {
        const int s = S.GetNumPoints();
        float t2[3] = {S.m_Points[1].x - S.m_Points[0].x, S.m_Points[1].y - S.m_Points[0].y,
                       S.m_Points[1].z - S.m_Points[0].z};
        Normalise(t2);
        // A spline bridges the gap from p to the start of the section and arrives along the
        // section's first segment. The section's inner points follow, and z itself replaces its
        // last point so that the profile ends exactly on the curve; with two section points the
        // loop adds nothing.
        ends.AddPoint(S.m_Points[0]);
        smoother.SmoothPolylineBySpline(&ends, t1, t2, kSplineSpacing, &curve);
        for (int k = 1; k <= s - 2; ++k)
            curve.AddPoint(S.m_Points[static_cast<size_t>(k)]);
        curve.AddPoint(z);
    } else {
        // Without a section one spline runs all the way from p to z. The normal at z is first laid
        // into the cutting plane, and the chord is then made perpendicular to it, so the spline
        // arrives along the surface at z.
        const float zn[3] = {z.nx, z.ny, z.nz};
        float mz[3], t2[3];
        InPlane(zn, n, mz);
        InPlane(u, mz, t2);
        ends.AddPoint(z);
        smoother.SmoothPolylineBySpline(&ends, t1, t2, kSplineSpacing, &curve);
    }
    CQNLPtCloudFunc().ResampleOpenPolyline(&curve, out, count, 1);
}

int CQNLAlignImplant::BuildEmergenceProfile(CObjTriMesh* mesh, CObjPtCloud* pl, CObjPtCloud* zp, const float* axis,
                                            CObjTriMesh* out)
{
    CObjPtCloud P, Z;
    PrepareEmergenceCurves(mesh, pl, zp, &P, &Z, axis, kProfiles);
    // The index arithmetic below relies on exactly kProfiles points in both curves.
    if (P.GetNumPoints() != kProfiles || Z.GetNumPoints() != kProfiles)
        return -1;
    CObjTriMesh band;
    SelectProfileBand(mesh, &P, &Z, 0.4f, 1.0f, &band);
    CObjPtCloud points;
    // Each call appends its points, so profile i takes up the indices from 20 * i to 20 * i + 19.
    // The total is checked below because a single short profile would shift all that follow.
    for (int i = 0; i < kProfiles; ++i)
        BuildProfileCurve(&band, &P, &Z, axis, i, kProfilePoints, &points);
    if (points.GetNumPoints() != kProfiles * kProfilePoints)
        return -1;
    out->Clear();
    for (const CQNLPt& q : points.m_Points)
        out->AddPoint(q);
    for (int k = 0; k < kProfiles; ++k) {
        // The last profile joins the first again and closes the tube. For k = 99 and m = 0 the two
        // triangles are 1980, 1981, 1 and 1, 0, 1980, which share the diagonal from 1980 to 1. In
        // all 100 * 19 * 2 gives 3800 triangles.
        const int k2 = (k + 1) % kProfiles;
        for (int m = 0; m + 1 < kProfilePoints; ++m) {
            CQNLMeshTri a, b;
            a.v[0] = 20 * k + m, a.v[1] = 20 * k + m + 1, a.v[2] = 20 * k2 + m + 1;
            b.v[0] = 20 * k2 + m + 1, b.v[1] = 20 * k2 + m, b.v[2] = 20 * k + m;
            out->AddTriangle(a);
            out->AddTriangle(b);
        }
    }
    // The end rings (the two curves) stay where they are.
    std::vector<CQNLPt*> inner;
    // The pointers are taken after the last AddPoint, since a growing array could move its points.
    // m runs from 1 to 18, which leaves 1800 points for the smoother.
    for (int k = 0; k < kProfiles; ++k)
        for (int m = 1; m + 1 < kProfilePoints; ++m)
            inner.push_back(&out->m_Points[static_cast<size_t>(20 * k + m)]);
    out->BuildEdges();
    CQNLSmoother().SmoothMeshLaplacian(out, out, 3, &inner);
    // Smoothing moves points, so the box is computed last.
    out->CalcBoundingBox();
    return 0;
}
