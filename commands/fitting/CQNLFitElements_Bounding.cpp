// The bounding-element routines of the fit commands: outer and inner circle and the enclosing
// box of each point-reference cloud of the selection.
#include "app/document/CQNLDoc.h"
#include "commands/fitting/CQNLFitElements.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "fitting/minmax/CBoundingElements.h"
#include "objects/CObjPointCloud.h"
#include "objects/primitives/CObjBox.h"
#include "objects/primitives/CObjCircle.h"

namespace {

// The circle routine: fit is the outer or inner circle of the bounding elements.
void FitCircles(CQNLDoc& doc, const std::vector<CQNLObject*>& selection, const char* step, const char* group,
                int (CBoundingElements::*fit)(CObjPointCloud*, float*, float*, float*))
{
    // Constructed ahead of the loop so that one command object serves the whole selection,
    // whatever number of circles comes out of it.
    CQNLToolboxCommand command(doc, step);
    CBoundingElements bounding;
    for (CQNLObject* object : selection) {
        // Other object kinds give null here. The test below then fails before the fit is called,
        // so they take the same message path as a fit that returns non-zero.
        auto* cloud = dynamic_cast<CObjPointCloud*>(object);
        float normal[3], centre[3], radius = 0.0f;
        // The null test has to stay in front of the call, which receives the cloud. normal and
        // centre are uninitialised, so they may be read only once the fit has returned 0.
        if (!cloud || (bounding.*fit)(cloud, normal, centre, &radius) != 0) {
            CQNLToolboxCommand::Fail(nullptr, "Fitting failed");
            continue;
        }
        auto* circle = new CObjCircle;
        circle->SetNormal(normal[0], normal[1], normal[2]);
        circle->SetCenterPoint(centre[0], centre[1], centre[2]);
        circle->SetRadius(radius);
        // The 1 stands where the mesh curve commands pass the answer to their keep-old-data
        // question: here the source stays without the user being asked.
        command.AddResult(object, circle, 1, group, false);
    }
}

} // namespace

void CQNLFitElements::FitInnerCircleCommand(const std::vector<CQNLObject*>& selection)
{
    if (m_pDoc)
        FitCircles(*m_pDoc, selection, "Fit Inner Circle", "Inner circle", &CBoundingElements::FitInnerCircle);
}

void CQNLFitElements::FitOuterCircleCommand(const std::vector<CQNLObject*>& selection)
{
    // Both circle commands run the same loop; the member pointer picks the fit, and the two texts
    // name the undo step and the result group.
    if (m_pDoc)
        FitCircles(*m_pDoc, selection, "Fit Outer Circle", "Outer circle", &CBoundingElements::FitOuterCircle);
}

void CQNLFitElements::FitBoxCommand(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Fit Box");
    CBoundingElements bounding;
    for (CQNLObject* object : selection) {
        auto* cloud = dynamic_cast<CObjPointCloud*>(object);
        float centre[3], angles[3], sizes[3];
        // Same order as in FitCircles: the cast is tested first, and centre, angles and sizes hold
        // values only after a return of 0.
        if (!cloud || bounding.FitEnclosingBox(cloud, centre, angles, sizes) != 0) {
            CQNLToolboxCommand::Fail(nullptr, "Fitting failed");
            continue;
        }
        auto* box = new CObjBox(0);
        box->SetCenterPoint(centre[0], centre[1], centre[2]);
        box->SetAngles(angles[0], angles[1], angles[2]);
        box->SetLengths(sizes[0], sizes[1], sizes[2]);
        command.AddResult(object, box, 1, "Enclosing Box", false);
    }
}
