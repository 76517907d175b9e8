// The framework command "Mesh Slices (Vusk)" (32935): the stump's point cloud sliced around its
// axis, the preparation line found on the slices, the slices meshed from the line up to a cap
// point, and the move-point tool opened on the result.

#include <memory>
#include <vector>

#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDoc.h"
#include "app/view/CQNLView.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "meshing/CStructuredTriangulation.h"
#include "meshing/tesk/CTesk_PointCloud.h"
#include "meshing/tesk/CTesk_PrepLineFinder.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjTriangCloud.h"
#include "platform/CQNLUserInterface.h"
#include "resources/FrameworkWindowIds.h"
#include "tools/framework/CMovePLPointDlg.h"
#include "tools/parameters/CSingleParamInputDlg.h"

namespace {

// The slice counts the finder and the move-point tool work with.
constexpr int kMinSlices = 4;
constexpr int kMaxSlices = 3600;

} // namespace

void CStructuredTriangulation::MeshSlicesCommand(std::unique_ptr<CStructuredTriangulation> self,
                                                 const std::vector<CQNLObject*>& selection)
{
    CQNLDoc* doc = self ? self->m_pDoc : nullptr;
    auto* source = selection.size() == 1 ? dynamic_cast<CObjPointCloud*>(selection.front()) : nullptr;
    if (!doc)
        return;
    // Any other selection would end in nothing: the user is told what the command meshes.
    if (!source) {
        CQNLToolboxCommand::Refuse("Mesh Slices (Vusk) meshes one stump scanned slice by slice: select its point cloud alone.");
        return;
    }
    CSingleParamInputDlg dlg;
    if (!CQNLToolboxCommand::AskValue(dlg, "Mesh Slices (Vusk)", "Number of circular slices:", "", 200.0f,
                                      CQNLToolboxCommand::KeepOldDataDefault()))
        return;
    // The value is truncated to a count; the finder needs a positive one, the tool 4 or more.
    if (!(dlg.m_fValue >= kMinSlices && dlg.m_fValue < kMaxSlices + 1)) {
        CQNLToolboxCommand::Refuse("The number of circular slices must lie between 4 and 3600.");
        return;
    }
    const int count = static_cast<int>(dlg.m_fValue);
    self->m_fAvgPointDist = source->GetAvgPointDistance();
    CQNLToolboxCommand command(*doc, "Structured triangulation");

    CTesk_PointCloud stump(true);
    for (const CQNLPoint* p : source->m_Points)
        stump.AddPoint(p->x, p->y, p->z);
    stump.UpdateBox();
    std::vector<CTesk_PointCloud*> found;
    CTesk_PrepLineFinder finder;
    if (!finder.FindPrepLineOnSlices(stump, self->m_PLIndices, self->m_vAxisPoint, self->m_vAxisDir, 6.0f, 1.0f,
                                     count, 14.0f, 4.5f, 0.75f, found)) {
        for (CTesk_PointCloud* slice : found)
            delete slice;
        AfxMessageBox("No closed PL could be found!!!", MB_OK);
        return;
    }
    for (CTesk_PointCloud* slice : found) {
        auto points = std::make_unique<CObjPointCloud>(0, true);
        for (const CTesk_Point* p : slice->GetPoints())
            points->AddPoint(p->x, p->y, p->z);
        self->m_Slices.push_back(std::move(points));
        delete slice;
    }
    if (CQNLView* view = self->m_pView) {
        view->ClearMarkerPoints();
        view->ClearMarkerLines();
        view->ClearDebugObjects();
    }
    auto* result = new CObjTriangCloud(0, true);
    if (self->BuildAll(result, self->m_PLIndices) != 0) {
        delete result;
        AfxMessageBox("No closed PL could be found!!!", MB_OK);
        return;
    }
    const bool keep = dlg.m_nKeepOldData != 0;
    command.AddResult(source, result, keep ? 1 : 0, "Meshed", false);
    if (keep)
        source->SetVisible(0);
    auto* tool = new CMovePLPointDlg(std::move(self), result);
    tool->m_pHiddenSource = keep ? source : nullptr;
    // A mouse tool on the empty template: it becomes the view's tool without a window.
    if (!tool->Create(IDD_EMPTY_TOOL))
        delete tool;
}

static void RegisterStructuredTriangulationRows(CQNLCommandRows& rows)
{
    // The triangulation is made for the command: its slice dialog may outlive the run.
    rows.Register(32935, QnlDirectRow({"CStructuredTriangulation::MeshSlicesCommand",
                                       {EQnlRowArg::kStage1},
                                       [](CQNLDoc& doc, const CQNLRowArgs& args) {
                                           auto triangulation = std::make_unique<CStructuredTriangulation>();
                                           triangulation->m_pDoc = &doc;
                                           CStructuredTriangulation::MeshSlicesCommand(std::move(triangulation),
                                                                                       args.Objects(0));
                                       }}));
}

static const CQNLCommandSource kStructuredTriangulationRows(RegisterStructuredTriangulationRows);
