// The element routines of the fit commands: line, polyline, plane, cone and quadric.
#include "commands/fitting/CQNLFitElements.h"

#include <cmath>

#include "app/document/CQNLDoc.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "fitting/CCalcFitCone.h"
#include "fitting/CCalcFitLine.h"
#include "fitting/CCalcFitPlane.h"
#include "fitting/CCalcFitQuadric.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/primitives/CObjCone.h"
#include "objects/primitives/CObjLine.h"
#include "objects/primitives/CObjPlane.h"
#include "objects/primitives/CObjQuadric.h"
#include "platform/StrFormat.h"
#include "tools/fitting/CFitValueDlgs.h"

namespace {

// The routine's message with the object's name put in (the name is never read as a format).
std::string NamedError(const char* text, const CQNLObject* object)
{
    return StrFormat("%s %s", text, object->GetName().c_str());
}

} // namespace

void CQNLFitElements::FitLineCommand(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Fit Line");
    CCalcFitLine fit;
    for (CQNLObject* object : selection) {
        float start[3], end[3];
        // Stays -1 for an object that is neither kind of cloud, which then ends in the same error
        // message as a failed fit.
        int rc = -1;
        if (auto* list = dynamic_cast<CObjPtCloud*>(object))
            rc = fit.FitLineSegment(list, start, end);
        else if (auto* cloud = dynamic_cast<CObjPointCloud*>(object))
            rc = fit.FitLineSegmentPtrArray(cloud, start, end);
        if (rc != 0) {
            CQNLToolboxCommand::Fail(nullptr, NamedError("Error in Fit Line Object", object));
            continue;
        }
        // Created after the fit has succeeded, so the error path has no object to clean up.
        auto* line = new CObjLine(0);
        line->SetStartPoint(start[0], start[1], start[2]);
        line->SetEndPoint(end[0], end[1], end[2]);
        command.AddResult(object, line, 1, "Fitted line", false);
    }
}

void CQNLFitElements::FitPolylineCommand(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    CFitPolylineDlg dlg;
    // The preset number of points; the value left in the dialog is used for each selected cloud.
    dlg.m_nPoints = 5;
    if (dlg.DoModal() != IDOK)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Fit Polyline");
    for (CQNLObject* object : selection) {
        auto* cloud = dynamic_cast<CObjPointCloud*>(object);
        std::vector<float> xyz, vertices;
        // The solver reads a flat array, so the points are unrolled as x, y, z: 4 points give 12
        // floats, while the count passed on stays 4.
        if (cloud) {
            xyz.reserve(3 * cloud->m_Points.size());
            for (const CQNLPoint* p : cloud->m_Points)
                xyz.insert(xyz.end(), {p->x, p->y, p->z});
        }
        // The test for a missing cloud has to stand first, because GetNumPoints is called on it in
        // the same condition.
        if (!cloud ||
            m_RegMath.SolvePointsIterative(xyz.data(), cloud->GetNumPoints(), dlg.m_nPoints, vertices) != 0) {
            CQNLToolboxCommand::Fail(nullptr, "Fitting failed");
            continue;
        }
        auto* polyline = new CObjPointCloud(0, true);
        // Takes the result three floats at a time. The bound k + 2 keeps an incomplete group out:
        // 7 floats would give two points and leave the last float unread.
        for (size_t k = 0; k + 2 < vertices.size(); k += 3)
            polyline->AddPoint(vertices[k], vertices[k + 1], vertices[k + 2]);
        command.AddResult(object, polyline, 1, "Fitted Polyline", false);
    }
}

void CQNLFitElements::FitPlaneCommand(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Fit Plane");
    CCalcFitPlane fit;
    for (CQNLObject* object : selection) {
        float centre[3], normal[3], angle = 0.0f, width = 0.0f, height = 0.0f;
        // Three kinds are accepted, each through its own fit routine with the same outputs, so the
        // plane is built in one place below. Any other kind keeps -1 and is reported.
        int rc = -1;
        if (auto* list = dynamic_cast<CObjPtCloud*>(object))
            rc = fit.FitRectangle(list, centre, normal, angle, width, height);
        else if (auto* mesh = dynamic_cast<CObjTriMesh*>(object))
            rc = fit.FitMeshRectangle(mesh, centre, normal, angle, width, height);
        else if (auto* cloud = dynamic_cast<CObjPointCloud*>(object))
            rc = fit.FitRectanglePtrArray(cloud, centre, normal, angle, width, height);
        if (rc != 0) {
            CQNLToolboxCommand::Fail(nullptr, NamedError("Error in Fit Plane Object", object));
            continue;
        }
        // Centre, normal, angle and extents together describe the fitted rectangle, not an
        // unbounded plane.
        auto* plane = new CObjPlane(0);
        plane->SetCenterPoint(centre[0], centre[1], centre[2]);
        plane->SetNormal(normal[0], normal[1], normal[2]);
        plane->SetAngle(angle);
        plane->SetExtents(width, height);
        command.AddResult(object, plane, 1, "Fitted plane", false);
    }
}

void CQNLFitElements::ConeStartAxis(float* axis)
{
    // The start direction is fixed and does not depend on the cloud. Dividing by its length of
    // about 87.76 gives the unit vector (0.382, 0.121, -0.916).
    const float raw[3] = {33.498795f, 10.608614f, -80.41721f};
    const float length = std::sqrt(raw[0] * raw[0] + raw[1] * raw[1] + raw[2] * raw[2]);
    for (int i = 0; i < 3; ++i)
        axis[i] = raw[i] / length;
}

void CQNLFitElements::FitConeCommand(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Fit Cone");
    CCalcFitCone fit;
    for (CQNLObject* object : selection) {
        auto* list = dynamic_cast<CObjPtCloud*>(object);
        auto* cloud = dynamic_cast<CObjPointCloud*>(object);
        if (!list && !cloud)
            continue; // not a kind the cone fit reads: passed over without a message
        // Made before the fit, so both failure branches have to hand it to Fail and leave the loop
        // pass.
        auto* cone = new CObjCone(0);
        if (list) {
            float axis[3], apex[3], radius = 0.0f, halfAngle = 0.0f, mean = 0.0f;
            // The array carries the start value into the fit and the fitted direction out of it,
            // which the top centre is computed from. It therefore has to be filled anew for each
            // cloud.
            ConeStartAxis(axis);
            if (fit.Fit(list, axis, apex, radius, halfAngle, mean) != 0) {
                CQNLToolboxCommand::Fail(cone, "Fitting failed");
                continue;
            }
            // The fitted radius lies on the axis at the height of the cloud's centre, where the
            // cone has the radius radius: that point is the top centre.
            const float t = std::tan(halfAngle);
            // The distance from the apex at which the cone reaches the radius: radius 10 with a
            // tangent of 0.5 gives 20. A half angle of 0 has no such point, and the height becomes
            // 0 instead of dividing by zero.
            const float h = t != 0.0f ? radius / t : 0.0f;
            // The base is the apex itself, hence its radius of 0; the cone opens from there along
            // the axis.
            cone->SetBaseCenter(apex[0], apex[1], apex[2]);
            cone->SetBaseRadius(0.0f);
            cone->SetTopCenter(apex[0] + h * axis[0], apex[1] + h * axis[1], apex[2] + h * axis[2]);
            cone->SetTopRadius(radius);
        } else {
            // This fit returns both end circles, so no apex or angle has to be converted and the
            // base may have a radius of its own.
            float base[3], top[3], baseRadius = 0.0f, topRadius = 0.0f;
            if (fit.FitPointCloud(cloud, base, baseRadius, top, topRadius) != 0) {
                CQNLToolboxCommand::Fail(cone, "Fitting failed");
                continue;
            }
            cone->SetBaseCenter(base[0], base[1], base[2]);
            cone->SetBaseRadius(baseRadius);
            cone->SetTopCenter(top[0], top[1], top[2]);
            cone->SetTopRadius(topRadius);
        }
        command.AddResult(object, cone, 1, "Fitted cone", false);
    }
}

void CQNLFitElements::FitQuadricCommand(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Fit Quadric");
    CCalcFitQuadric fit;
    for (CQNLObject* object : selection) {
        // Reset for each object, so nothing from the previous fit reaches the next one. The axis
        // starts as the z direction.
        float origin[3] = {0, 0, 0}, axis[3] = {0, 0, 1}, extents[2] = {0, 0}, coefficients[5] = {0, 0, 0, 0, 0};
        int rc = -1;
        if (auto* list = dynamic_cast<CObjPtCloud*>(object))
            rc = fit.FitCloud(list, origin, axis); // the point-list diagnostic: never a surface
        else if (auto* cloud = dynamic_cast<CObjPointCloud*>(object))
            rc = fit.FitPtrs(cloud, origin, axis, extents, coefficients);
        // Point lists, failed fits and other kinds of object share this message, and the loop goes
        // on with the next object.
        if (rc != 0) {
            CQNLToolboxCommand::Fail(nullptr, NamedError("Error in Fit Quadric Object", object));
            continue;
        }
        auto* quadric = new CObjQuadric(0);
        quadric->SetCenterPoint(origin);
        quadric->SetNormal(axis);
        quadric->SetCoefficients(coefficients);
        quadric->SetExtents(extents[0], extents[1]);
        command.AddResult(object, quadric, 1, "Fitted quadric", false);
    }
}
