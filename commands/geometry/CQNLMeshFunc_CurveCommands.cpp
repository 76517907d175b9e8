// Commands that work with curves on a mesh: "Intersect Mesh with Lines", "Offset Polyline On
// Mesh" and "Fit Splinecurve".

#include "app/document/CQNLDoc.h"
#include "app/view/CQNLView.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "commands/geometry/ToolboxSelection.h"
#include "tools/parameters/CSingleParamInputDlg.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"

using namespace toolbox;

namespace {

// True when every point state of the polyline names an edge of the mesh, as the curve tools
// leave them on a curve drawn on that mesh.
bool StatesAreEdgeIds(const CObjPtCloud* polyline, const CObjTriMesh* mesh)
{
    // Three edge ids per triangle, counted from 0: a mesh of 100 triangles has the ids 0 to 299,
    // and a state of 300 is rejected. The product is formed in 64 bits because three times a large
    // triangle count may not fit in an int.
    const long long edges = 3LL * mesh->GetNumTriangles();
    for (const CQNLPt& p : polyline->m_Points)
        if (p.state < 0 || p.state >= edges)
            return false;
    // The loop finds nothing to reject in a polyline without points, so that case is turned into
    // false here.
    return !polyline->m_Points.empty();
}

} // namespace

void CQNLMeshFunc::IntersectMeshWithLinesCommand(const std::vector<CQNLObject*>& polylines,
                                                 const std::vector<CQNLObject*>& meshes)
{
    if (!m_pDoc)
        return;
    // An empty answer ends the command. Mesh, polylines and the keep question are settled before
    // the command object is made and before anything is allocated, so each early return has
    // nothing to undo.
    const std::vector<CObjTriMesh*> mesh = AcceptSelection<CObjTriMesh>(meshes, CQNLToolboxCommand::kNoMesh, kOneMesh);
    if (mesh.empty())
        return;
    const std::vector<CObjPtCloud*> lines = AcceptSelection<CObjPtCloud>(polylines, kNoPolyline);
    if (lines.empty())
        return;
    // A negative answer ends the command; any other is passed on to AddResult for each of the
    // lines.
    const int keep = CQNLToolboxCommand::AskKeepOldData("Intersect Mesh with Lines");
    if (keep < 0)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Intersection", "Intersecting mesh with lines...");
    for (CObjPtCloud* line : lines) {
        auto* crossings = new CObjPtCloud;
        // Taken from the display flag and not from the coordinates: a polyline whose last point
        // repeats its first still counts as open unless the flag is set.
        const int closed = (line->m_DisplayFlags & CObjPtCloud::kFlagLineClosed) ? 1 : 0;
        // Zero and negative returns are treated alike: no crossings are added, and the list goes
        // to Fail with an empty text.
        if (IntersectPolylineWithMesh(mesh[0], line, closed, crossings) > 0) {
            command.AddResult(line, crossings, keep, "Intersection", false);
            // The crossings are separate places along the line, so they are shown as points and
            // not joined up.
            crossings->SetDisplayMode(CQNLObject::kPoints);
        } else {
            CQNLToolboxCommand::Fail(crossings, "");
        }
    }
}

void CQNLMeshFunc::OffsetPolylineOnMeshCommand(const std::vector<CQNLObject*>& polylines,
                                               const std::vector<CQNLObject*>& meshes)
{
    if (!m_pDoc)
        return;
    const std::vector<CObjPtCloud*> lines = AcceptSelection<CObjPtCloud>(polylines, kNoPolyline);
    if (lines.empty())
        return;
    const std::vector<CObjTriMesh*> mesh = AcceptSelection<CObjTriMesh>(meshes, CQNLToolboxCommand::kNoMesh, kOneMesh);
    if (mesh.empty())
        return;
    CSingleParamInputDlg dlg;
    // This dialog delivers the distance and the keep-old-data choice together, which is why there
    // is no AskKeepOldData call as in the other two commands.
    if (!CQNLToolboxCommand::AskValue(dlg, "Offset Polyline On Mesh", "Offset:                ", "mm", 1.0f, 1))
        return;
    CQNLToolboxCommand command(*m_pDoc, "Offset", "Offsetting curve...");
    for (CObjPtCloud* line : lines) {
        auto* offset = new CObjPtCloud;
        // A polyline drawn on this mesh carries its edge ids; any other is projected first.
        const int onMesh = StatesAreEdgeIds(line, mesh[0]) ? 1 : 0;
        // Both tests are needed: a call that returns 0 but leaves no points must not add an empty
        // polyline.
        if (OffsetCurveOnMesh(line, onMesh, mesh[0], dlg.m_fValue, offset) == 0 && !offset->m_Points.empty())
            command.AddResult(line, offset, dlg.m_nKeepOldData, "Offset", false);
        else
            CQNLToolboxCommand::Fail(offset, "");
    }
}

void CQNLMeshFunc::FitSplineCurveCommand(const std::vector<CQNLObject*>& polylines,
                                         const std::vector<CQNLObject*>& meshes)
{
    if (!m_pDoc)
        return;
    // Unlike the other two commands this one works on a single polyline; line[0] is the only one
    // read below.
    const std::vector<CObjPtCloud*> line = AcceptSelection<CObjPtCloud>(polylines, kNoPolyline, kOnePolyline);
    if (line.empty())
        return;
    const std::vector<CObjTriMesh*> mesh = AcceptSelection<CObjTriMesh>(meshes, CQNLToolboxCommand::kNoMesh, kOneMesh);
    if (mesh.empty())
        return;
    const int keep = CQNLToolboxCommand::AskKeepOldData("Fit Splinecurve", 1);
    if (keep < 0)
        return;
    // Allocated outside the block because it is needed after it: the failure path hands it to Fail
    // once the command has ended.
    auto* spline = new CObjPtCloud;
    {
        // The inner block ends the command before the failure message is shown. The success path
        // returns from inside it, so the code after the block runs only when nothing was fitted.
        CQNLToolboxCommand command(*m_pDoc, "Fit Splinecurve", "Fitting...");
        if (m_pView)
            m_pView->SetCursorKind(2);
        // The return value is not used; whether the fit worked is judged below by the points it
        // left in spline.
        FitSplineOnMesh(line[0], mesh[0], 0.1f, 1, spline);
        if (m_pView)
            m_pView->SetCursorKind(0);
        if (!spline->m_Points.empty()) {
            command.AddResult(line[0], spline, keep, "Fitted Curve", false);
            spline->SetPointSize(3.0f);
            spline->SetColor(0xFFFF);
            // The flags are or-ed in so that those already set on the new polyline survive.
            spline->m_DisplayFlags |= CObjPtCloud::kFlagLineClosed | CObjPtCloud::kFlag3D;
            spline->SetDisplayMode(CQNLObject::kPolyline);
            return;
        }
    }
    // No polyline point lies near the mesh: nothing was fitted, and the polyline stays.
    CQNLToolboxCommand::Fail(spline, kCurveNotOnMesh);
}
