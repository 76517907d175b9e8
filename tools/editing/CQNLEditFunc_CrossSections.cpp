// Plane Cross Sections: every chosen object cut by every chosen plane object.
#include "geometry/editfunc/CQNLEditFunc.h"

#include <algorithm>

#include "app/dispatch/CQNLCommandRows.h"
#include "app/dispatch/CQNLRowCall.h"
#include "app/document/CQNLDoc.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/CObjTriangCloud.h"
#include "objects/primitives/CObjPlane.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"
#include "tools/editing/CEditIsectDlg.h"
#include "tools/parameters/CKODDlg.h"

namespace {

// Cuts each source object with each plane and adds the sections to the document as new objects.
// AskParameters first gets the tolerance factor and the keep choice; PlaneCrossSections then
// reduces a plane to a point and a normal and picks the section method by the source's type. Two
// objects and three planes make six cuts, each of which may give no section, one or several.
// Sources are therefore removed after the loops, when no plane needs them any more.
constexpr const char* kStepName = "Cross Section";

// Covers the two kinds whose section needs a distance tolerance. kTriangCloud is left out because
// its cut takes no tolerance.
bool IsCloud(const CQNLObject* o)
{
    return o->GetType() == CQNLObject::kPtCloud || o->GetType() == CQNLObject::kPointCloud;
}

// The dialog by the selection: the neighbourhood dialog when a cloud is among the objects,
// else "Keep old data" alone, checked. False after Cancel.
bool AskParameters(const std::vector<CQNLObject*>& objects, float& factor, int& keep)
{
    if (std::any_of(objects.begin(), objects.end(), IsCloud)) {
        CEditIsectDlg dlg;
        if (dlg.DoModal() != IDOK)
            return false;
        factor = dlg.m_fNeighborhood;
        keep = dlg.m_nKeepOldData;
        return true;
    }
    // factor is not written on this path, so the caller's 1.0 stands. With no cloud among the
    // objects, none of the cuts reads it.
    CKODDlg dlg;
    dlg.m_Caption = kStepName;
    dlg.m_nKeepOldData = 1;
    if (dlg.DoModal() != IDOK)
        return false;
    keep = dlg.m_nKeepOldData;
    return true;
}

} // namespace

void CQNLEditFunc::PlaneCrossSections(const std::vector<CQNLObject*>& objects, const std::vector<CQNLObject*>& planes)
{
    float factor = 1.0f;
    int keep = 1;
    if (!AskParameters(objects, factor, keep))
        return;
    // The document's selection lists change while results are added: both lists are copies.
    const std::vector<CQNLObject*> sources = objects;
    std::vector<CObjPlane*> cutting;
    // Anything that is not a CObjPlane is dropped here, so the loops below can call the plane's
    // methods directly.
    for (CQNLObject* o : planes)
        if (auto* plane = dynamic_cast<CObjPlane*>(o))
            cutting.push_back(plane);

    CQNLToolboxCommand command(*m_pDoc, kStepName);
    command.BeginStep();
    // A cloud section: kept when it found points, with the group "Intersection" and the
    // colour index of its cloud.
    auto addSection = [&](CQNLObject* source, CQNLObject* section, int found) {
        if (!found) {
            delete section;
            return;
        }
        // The 1 keeps the source in the document for the planes still to come. The user's own
        // choice is applied after the loops.
        command.AddResult(source, section, 1, "Intersection", false);
        section->SetColorIndex(source->GetColorIndex());
    };
    for (CQNLObject* o : sources) {
        for (CObjPlane* plane : cutting) {
            float P[3], n[3];
            plane->GetCenterPoint(P[0], P[1], P[2]);
            plane->GetNormal(n[0], n[1], n[2]);
            switch (o->GetType()) {
            case CQNLObject::kTriMesh: {
                // One plane can cut a mesh in several places, so PlaneSection fills a list of
                // contours, and each becomes an object of its own.
                std::vector<CObjPtCloud*> contours;
                CQNLMeshFunc().PlaneSection(static_cast<CObjTriMesh*>(o), P, n, contours, false);
                for (size_t k = 0; k < contours.size(); ++k) {
                    CObjPtCloud* c = contours[k];
                    // The numbers start at 1 and begin again for each pair of mesh and plane: two
                    // contours are named "Cross section 1" and "Cross section 2".
                    command.AddResult(o, c, 1, StrFormat("Cross section %d", static_cast<int>(k + 1)), false);
                    c->SetDisplayMode(CQNLObject::kPolyline);
                    // Contours take their colour index from their own id, not from the mesh, so
                    // that those of one cut can be told apart. The id is read after AddResult.
                    c->SetColorIndex(c->GetId());
                }
                break;
            }
            case CQNLObject::kPtCloud: {
                auto* cloud = static_cast<CObjPtCloud*>(o);
                // A negative value means the distance has not been computed yet; used as it is, it
                // would give a negative tolerance. With a distance of 0.2 and a factor of 1.5 the
                // tolerance is 0.3.
                if (cloud->m_fAvgPointDistance < 0)
                    cloud->CalcAvgPointDistance();
                auto* section = new CObjPtCloud;
                addSection(o, section, PlaneSection(cloud, section, P, n, cloud->m_fAvgPointDistance * factor));
                break;
            }
            case CQNLObject::kTriangCloud: {
                // The section of a triangulated cloud is a plain point cloud, so source and result
                // differ in type here.
                auto* section = new CObjPointCloud(0, true);
                addSection(o, section, PlaneSectionTriangCloud(static_cast<CObjTriangCloud*>(o), section, P, n));
                break;
            }
            case CQNLObject::kPointCloud: {
                auto* cloud = static_cast<CObjPointCloud*>(o);
                auto* section = new CObjPointCloud(0, true);
                addSection(o, section,
                           PlaneSectionPointCloud(cloud, section, P, n, cloud->GetAvgPointDistance() * factor));
                break;
            }
            default:
                break;
            }
        }
    }
    // An object that also served as a cutting plane stays in the document even when old data is
    // not kept.
    if (!keep)
        for (CQNLObject* o : sources)
            if (std::find(cutting.begin(), cutting.end(), o) == cutting.end())
                command.MoveToUndo(o);
    m_pDoc->UpdateAllViews(1);
}

static void RegisterCrossSectionRows(CQNLCommandRows& rows)
{
    using enum EQnlRowArg;
    // The command runs in two stages: the objects to cut come first, then the user is asked for
    // planes, with kPlane as the accepted type. The two lists arrive as the method's two arguments
    // in that order.
    rows.Register(32936, QnlStagedRow({{"Select Planes", {CQNLObject::kPlane}, 0, EQnlStageExclusion::kNone}},
                                      QnlRowCall("CQNLEditFunc::PlaneCrossSections", {kStage1, kStage2},
                                                 &CQNLEditFunc::PlaneCrossSections)));
}

static const CQNLCommandSource kCrossSectionRows(RegisterCrossSectionRows);
