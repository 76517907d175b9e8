// The framework commands "LOP filter", "Curvature Sampling" and "Convex Hull 2D" of the
// point-cloud toolbox.

#include <vector>

#include "app/dispatch/CQNLCommandRows.h"
#include "app/dispatch/CQNLSelectionRow.h"
#include "app/document/CQNLDoc.h"
#include "app/view/CQNLView.h"
#include "commands/geometry/CQNLPendingResults.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/editfunc/CQNLEditFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"
#include "tools/filters/CLOPFilterParamDlg.h"
#include "tools/parameters/CSingleParamInputDlg.h"

// Results wait in pending until the whole selection is computed. A cloud that fails gets its
// message and is left out, while the others are still handed over.
void CQNLPtCloudFunc::LopFilterCommand(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    CLOPFilterParamDlg dlg;
    if (dlg.DoModal() != IDOK)
        return;
    // Declared before pending, which keeps a reference to it: locals are destroyed in reverse
    // order, so the command outlives pending.
    CQNLToolboxCommand command(*m_pDoc, "LOP filter", "LOP filter...");
    // The typed count may ask for minutes of work: ESC keeps every cloud as it was.
    CQNLPendingResults pending(command);
    // Set back to 0 after the loop. ESC leaves the loop with break and so still gets there; a
    // return inside the loop would leave the view with this cursor.
    if (m_pView)
        m_pView->SetCursorKind(2);
    const std::vector<CQNLObject*> objects = selection;
    for (CQNLObject* object : objects) {
        // The cast below is unchecked, so this test is what makes it valid.
        if (object->GetType() != CQNLObject::kPtCloud)
            continue;
        auto* cloud = static_cast<CObjPtCloud*>(object);
        auto* filtered = new CObjPtCloud;
        const int code = LopFilter(cloud, dlg.m_fSampleRadius, dlg.m_fSearchRadius, dlg.m_fRepulsion, dlg.m_nIterations,
                                   filtered);
        // Tested before the code, so a filter stopped by the user is not reported as failed. This
        // result is not in pending yet and has to be deleted here.
        if (pending.Stopped()) {
            delete filtered;
            break;
        }
        if (code != 0) {
            // The default radii suit dense scanner clouds; a coarser cloud needs a larger search
            // radius, which the message gives the figures for.
            CQNLToolboxCommand::Fail(
                filtered, code != kLopTooFewNeighbours
                    ? StrFormat("LOP filter failed on %s.", cloud->GetName().c_str())
                    : StrFormat("LOP filter: most samples of %s find fewer than two points within the search "
                                "radius of %.3f mm (its points lie %.3f mm apart); a larger search radius is needed.",
                                cloud->GetName().c_str(), dlg.m_fSearchRadius, cloud->GetAvgPointDistance()));
            continue;
        }
        // pending owns the result from here on; the document and the source stay untouched until
        // the hand-over.
        pending.Add(cloud, filtered, dlg.m_nKeepOldData, "Filtered", true);
    }
    // Called after ESC as well: it then deletes the results kept so far instead of adding them.
    pending.HandOver();
    if (m_pView)
        m_pView->SetCursorKind(0);
}

// Each result goes to the document as soon as it is made, so a polyline that fails later does not
// take back the earlier ones.
void CQNLPtCloudFunc::CurvatureSamplingCommand(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    // The size proposed is the point count of a single polyline; each polyline keeps its own.
    float size = 10000.0f;
    // One selected cloud of 2500 points proposes 2500; two or more selected objects leave the
    // proposal at 10000.
    if (selection.size() == 1)
        if (const auto* one = dynamic_cast<const CObjPtCloud*>(selection[0]))
            size = static_cast<float>(one->GetNumPoints());
    CSingleParamInputDlg dlg;
    if (!CQNLToolboxCommand::AskValue(dlg, "Curvature Sampling", "Size of Sample:", "Points", size,
                                      CQNLToolboxCommand::KeepOldDataDefault()))
        return;
    CQNLToolboxCommand command(*m_pDoc, "Curvature sampling", "Curvature Sampling...");
    const std::vector<CQNLObject*> objects = selection;
    for (CQNLObject* object : objects) {
        if (object->GetType() != CQNLObject::kPtCloud)
            continue;
        auto* polyline = static_cast<CObjPtCloud*>(object);
        polyline->GetAvgPointDistance();
        auto* sampled = new CObjPtCloud;
        // An empty polyline has nothing to sample: it gets a message instead of an empty result.
        if (EqualizeSpacing(polyline, 0, polyline->GetNumPoints() - 1, 1.0f, sampled) != 0) {
            // The indices passed run from the first point to the last; without points that range
            // is 0 to -1.
            CQNLToolboxCommand::Fail(sampled,
                                     StrFormat("Error in %s Object %s", "Curvature Sampling", polyline->GetName().c_str()));
            continue;
        }
        command.AddResult(polyline, sampled, dlg.m_nKeepOldData, "Sampled", true);
    }
}

// The outline depends on the view: the direction is read once before the loop, so all objects of
// one run are outlined along the same direction.
void CQNLPtCloudFunc::ConvexHull2DCommand(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    // The box starts at 1 whatever the application's setting is, so the source stays unless the
    // user clears it. Cancel gives -1, which no box state equals.
    const int keep = CQNLToolboxCommand::AskKeepOldData("Convex Hull 2D", 1);
    if (keep < 0)
        return;
    // No status text is passed, so the destructor does not write "Ready" either.
    CQNLToolboxCommand command(*m_pDoc, "Convex Hull 2D");
    // Without a view (batch runs) the outline is taken along the default camera's direction.
    float direction[3] = {0.0f, 0.0f, 1.0f};
    if (m_pView)
        m_pView->m_OpenGLFunc.GetViewDirection(direction);
    const std::vector<CQNLObject*> objects = selection;
    for (CQNLObject* object : objects) {
        auto* hull = new CObjPtCloud;
        // Starts as a failure, so an object that is neither cloud nor mesh falls through both
        // branches to the message and its hull is deleted.
        int result = -1;
        if (object->GetType() == CQNLObject::kPtCloud) {
            result = ConvexHull2DInViewPlane(static_cast<CObjPtCloud*>(object), direction, hull);
        } else if (object->GetType() == CQNLObject::kTriMesh) {
            // A mesh is reduced to its vertices in a temporary cloud that ends with this block;
            // the mesh itself is passed on as the source of the result.
            CObjPtCloud vertices;
            CQNLEditFunc().CopyMeshVerticesToPtCloud(static_cast<CObjTriMesh*>(object), &vertices);
            result = ConvexHull2DInViewPlane(&vertices, direction, hull);
        }
        // Only negative values are failures here, unlike the other commands in this toolbox, which
        // treat any value but 0 as one.
        if (result < 0) {
            CQNLToolboxCommand::Fail(hull, "Error calculating convex hull!");
            continue;
        }
        // The source's display mode is not taken over, since a hull is shown as a polyline even
        // when it comes from a mesh. The pointer stays usable after the hand-over, and |= keeps
        // the other display flags.
        command.AddResult(object, hull, keep, "Convex Hull", false);
        hull->SetDisplayMode(CQNLObject::kPolyline);
        hull->m_DisplayFlags |= CObjPtCloud::kFlagLineClosed;
    }
}

static void RegisterPtCloudFilterCommandRows(CQNLCommandRows& rows)
{
    rows.Register(33401, QnlSelectionRow({CQNLObject::kPtCloud}, "CQNLPtCloudFunc::CurvatureSamplingCommand",
                                         &CQNLPtCloudFunc::CurvatureSamplingCommand));
    rows.Register(33456, QnlSelectionRow({CQNLObject::kPtCloud}, "CQNLPtCloudFunc::LopFilterCommand",
                                         &CQNLPtCloudFunc::LopFilterCommand));
    // Both kinds are listed because the command has a branch for each; the two rows above name
    // clouds alone, as their loops skip everything else.
    rows.Register(33547, QnlSelectionRow({CQNLObject::kPtCloud, CQNLObject::kTriMesh},
                                         "CQNLPtCloudFunc::ConvexHull2DCommand", &CQNLPtCloudFunc::ConvexHull2DCommand));
}

// Registers through its constructor during static initialisation, so it must not rely on static
// objects of other source files being ready.
static const CQNLCommandSource kPtCloudFilterCommandRows(RegisterPtCloudFilterCommandRows);
