// "Split Polylines" (33404), "Filter Polylines" (33405) and "Mesh Polylines" (33406) on in-ear
// scans; and their dispatcher rows.

#include <vector>

#include "app/dispatch/CQNLCommandRows.h"
#include "app/dispatch/CQNLSelectionRow.h"
#include "app/document/CQNLDoc.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "commands/geometry/ToolboxSelection.h"
#include "core/services/CQNLMonitor.h"
#include "meshops/inear/CQNLInEarTools.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/StrFormat.h"
#include "tools/parameters/CSingleParamInputDlg.h"

namespace {
// Turns selected point clouds that hold polylines into separate parts, into filtered polylines, or
// into one mesh. Splitting makes several clouds from one scan, filtering makes one from each
// polyline, and meshing joins the whole selection in a single result. Each command opens one
// CQNLToolboxCommand on the document and passes it both the new objects and the sources that have
// to leave. The rows at the end bind the three methods to their command numbers for point clouds.
constexpr int kPolylineDisplayMode = 5;
} // namespace

void CQNLInEarTools::SplitPolylines(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    CSingleParamInputDlg dlg;
    if (!CQNLToolboxCommand::AskValue(dlg, "Split Polylines", "Search radius:", "* avg. ptdistance", 5.0f,
                                      CQNLToolboxCommand::KeepOldDataDefault()))
        return;
    CQNLToolboxCommand command(*m_pDoc, "Split Polylines", "Splitting...");
    // Started after the dialog has closed, so the logged time leaves out the user's typing.
    const int timer = m_pMonitor->StartTimer();
    // The list of scans is built once, before the loop adds parts to the document or moves scans
    // out of it.
    for (CObjPtCloud* scan : toolbox::SelectedOfKind<CObjPtCloud>(selection)) {
        std::vector<CObjPtCloud*> polylines;
        // The typed value is a factor, not a length: an average point distance of 0.2 and the
        // default 5 give a search radius of 1.0.
        SplitPolylinesOf(scan, polylines, scan->GetAvgPointDistance() * dlg.m_fValue);
        // A scan in one piece stays as it is.
        if (polylines.size() < 2) {
            // The list can hold one piece or none here. A piece was not handed to the command, so
            // it has to be freed in this place.
            for (CObjPtCloud* p : polylines)
                delete p;
            continue;
        }
        for (size_t j = 0; j < polylines.size(); ++j) {
            // The keep value is fixed at 1 because several parts share one source; the user's
            // choice is applied once, after the last part.
            command.AddResult(scan, polylines[j], 1, StrFormat("Part %d", static_cast<int>(j) + 1), false);
            polylines[j]->SetDisplayMode(kPolylineDisplayMode);
            polylines[j]->SetColorIndex(static_cast<int>(j));
        }
        if (dlg.m_nKeepOldData == 0)
            command.MoveToUndo(scan);
    }
    m_pMonitor->LogElapsed(timer, "Splitting");
}

void CQNLInEarTools::FilterPolylines(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Filter Polylines");
    const std::vector<CObjPtCloud*> polylines = toolbox::SelectedOfKind<CObjPtCloud>(selection);
    for (size_t i = 0; i < polylines.size(); ++i) {
        auto* filtered = new CObjPtCloud;
        // Numbers follow the place in the selection, so a dropped polyline leaves a gap: if the
        // second of three is too short, the groups are "Filtered 1" and "Filtered 3".
        if (FilterPolylinesOf(polylines[i], filtered) != 0) {
            // Too short to filter: it leaves the document into the undo step.
            delete filtered;
            command.MoveToUndo(polylines[i]);
            continue;
        }
        command.AddResult(polylines[i], filtered, 0, StrFormat("Filtered %d", static_cast<int>(i) + 1), true);
    }
}

void CQNLInEarTools::MeshPolylines(const std::vector<CQNLObject*>& selection)
{
    const std::vector<CObjPtCloud*> polylines = toolbox::SelectedOfKind<CObjPtCloud>(selection);
    if (!m_pDoc || polylines.empty())
        return;
    CQNLToolboxCommand command(*m_pDoc, "Mesh Polylines");
    auto* mesh = new CObjTriMesh;
    if (MeshPolylinesOf(polylines, mesh) != 0) {
        CQNLToolboxCommand::Fail(mesh, StrFormat("Error meshing %s", polylines.front()->GetName().c_str()));
        return;
    }
    // Added with keep value 1, since the loop below moves every source, the first one included. A
    // failed meshing has returned by now, with all polylines still in place.
    command.AddResult(polylines.front(), mesh, 1, "Meshed", false);
    for (CObjPtCloud* polyline : polylines)
        command.MoveToUndo(polyline);
}

static void RegisterInEarToolsRows(CQNLCommandRows& rows)
{
    using T = CQNLInEarTools;
    constexpr int kCloud = CQNLObject::kPtCloud;
    rows.Register(33404, QnlSelectionRow({kCloud}, "CQNLInEarTools::SplitPolylines", &T::SplitPolylines));
    rows.Register(33405, QnlSelectionRow({kCloud}, "CQNLInEarTools::FilterPolylines", &T::FilterPolylines));
    rows.Register(33406, QnlSelectionRow({kCloud}, "CQNLInEarTools::MeshPolylines", &T::MeshPolylines));
}

static const CQNLCommandSource kInEarToolsRows(RegisterInEarToolsRows);
