// The dispatcher rows of the Velt module's commands: pre-registration by transform files (33145
// "From File", 33162 "Pre-Registrate"), the simultaneous matching (33154), the pipelines (33146
// "Matching", 33147 "Meshing"), the meshing (33168), "Find Holes" (33152), the fill-hole tools (33148 "Fill
// Hole1", 33174 "Fill Hole2"), the evaluation (33190), the cloud tools and the artefact filters (33175 to
// 33180), the re-scan tool (33189); and the Plenk cloud tools (33235, 33237, 33238).
#include "app/dispatch/CQNLCommandRows.h"
#include "app/dispatch/CQNLSelectionRow.h"
#include "scanmodules/plenk/CPlenk_Tools.h"
#include "scanmodules/velt/CVeltEvaluation.h"
#include "scanmodules/velt/CVeltFillHoles.h"
#include "scanmodules/velt/CVeltFilterArtefacts.h"
#include "scanmodules/velt/CVeltMain.h"
#include "scanmodules/velt/CVeltMatching.h"
#include "scanmodules/velt/CVeltMeshing.h"
#include "scanmodules/velt/CVeltTools.h"
#include "tools/scanmodules/CVeltFillHoleAutoDlg.h"
#include "tools/scanmodules/CVeltFillHoleDlg.h"
#include "tools/scanmodules/CVeltReScanDlg.h"

namespace {
// A fill-hole tool opened on the selection (the cloud first); it owns itself from here on.
template <class Tool>
CQNLRowOperation FillHoleTool(const char* name)
{
    // The lambda captures nothing, so the operation can outlive this call, and a new tool is made
    // at each run. Tool must have a default constructor, SetObjects, Create and IDD.
    return {name, {EQnlRowArg::kStage1}, [](CQNLDoc&, const CQNLRowArgs& args) {
                // Without objects no window is opened.
                if (args.Objects(0).empty())
                    return;
                auto* tool = new Tool;
                // Set before Create, so that the tool already has its objects while its window is
                // being built.
                tool->SetObjects(args.Objects(0));
                // After a failed Create there is no window that could end the tool, so it is
                // deleted here. After a success the pointer is dropped and must not be deleted by
                // this side.
                if (!tool->Create(Tool::IDD))
                    delete tool;
            }};
}

// The re-scan tool plans on Velt scans only: every chosen object must be a point list.
void OpenReScan(const std::vector<CQNLObject*>& selection)
{
    // The loop below would let an empty selection pass, since it finds no object of a wrong kind.
    if (selection.empty())
        return;
    // One mesh among the clouds is enough to leave without a window or a message.
    for (const CQNLObject* object : selection)
        if (object->GetType() != CQNLObject::kPtCloud)
            return;
    auto* dlg = new CVeltReScanDlg;
    dlg->SetObjects(selection);
    // Same ownership as for the fill-hole tools: deleted here only when the window could not be
    // made.
    if (!dlg->Create(CVeltReScanDlg::IDD))
        delete dlg;
}
} // namespace

// Pairs each command id with the kinds it is offered on and the function that runs it. No id
// occurs twice here, and a new row should keep it so. Rows for plain methods name the function
// directly, while the tool windows go through the helpers above.
static void RegisterVeltCommandRows(CQNLCommandRows& rows)
{
    const int cloud = CQNLObject::kPtCloud, mesh = CQNLObject::kTriMesh;
    // Both ids reach the same method, which gets only the selection and so cannot tell which of
    // the two was sent.
    for (int id : {33145, 33162})
        rows.Register(id, QnlSelectionRow({cloud, mesh}, "CVeltTools::PreRegistrate", &CVeltTools::PreRegistrate));
    rows.Register(33154, QnlOfferedOn({cloud}, QnlDirectRow(QnlRowCall("CVeltMatching::Matching", {EQnlRowArg::kStage1},
                                                                       &CVeltMatching::Matching))));
    rows.Register(33146, QnlSelectionRow({cloud}, "CVeltMain::Matching", &CVeltMain::Matching));
    rows.Register(33147, QnlSelectionRow({cloud}, "CVeltMain::Meshing", &CVeltMain::Meshing));
    rows.Register(33168, QnlSelectionRow({cloud}, "CVeltMeshing::MeshCloud", &CVeltMeshing::MeshCloud));
    rows.Register(33152, QnlSelectionRow({mesh}, "CVeltFillHoles::FindHoles", &CVeltFillHoles::FindHoles));
    // The template argument chooses the window class; the string is just its name and has to be
    // kept in step by hand.
    rows.Register(33148, QnlOfferedOn({cloud}, QnlToolRow(FillHoleTool<CVeltFillHoleDlg>("CVeltFillHoleDlg"))));
    rows.Register(33174, QnlOfferedOn({cloud}, QnlToolRow(FillHoleTool<CVeltFillHoleAutoDlg>("CVeltFillHoleAutoDlg"))));
    // The evaluation shows its result in the comparison it opens: the views are not updated.
    CQNLCommandRowData evaluation = QnlOfferedOn(
        {cloud, mesh}, QnlDirectRow(QnlRowCall("CVeltEvaluation::Evaluate", {EQnlRowArg::kFirstOf1}, &CVeltEvaluation::Evaluate)));
    // The ending has to be changed before the row is registered, which is why this row is built in
    // a variable first. Its kFirstOf1 argument hands Evaluate a single object and not the list.
    evaluation.ending = EQnlRowEnding::kNoUpdate;
    rows.Register(33190, evaluation);
    rows.Register(33189, QnlOfferedOn({cloud}, QnlToolRow({"CVeltReScanDlg", {EQnlRowArg::kStage1},
                                                           [](CQNLDoc&, const CQNLRowArgs& args) {
                                                               // OpenReScan checks the kinds again, so a list with
                                                               // anything but clouds opens nothing even if it gets
                                                               // this far.
                                                               OpenReScan(args.Objects(0));
                                                           }})));

    using T = CVeltTools;
    // The only row of this group for meshes; the seven after it take clouds.
    rows.Register(33169, QnlSelectionRow({mesh}, "CVeltTools::ClipMesh", &T::ClipMesh));
    rows.Register(33153, QnlSelectionRow({cloud}, "CVeltTools::SegmentScans", &T::SegmentScans));
    rows.Register(33150, QnlSelectionRow({cloud}, "CVeltTools::MergeScans", &T::MergeScans));
    rows.Register(33164, QnlSelectionRow({cloud}, "CVeltTools::SampleCloud", &T::SampleCloud));
    rows.Register(33165, QnlSelectionRow({cloud}, "CVeltTools::FilterBorders", &T::FilterBorders));
    rows.Register(33166, QnlSelectionRow({cloud}, "CVeltTools::PrepareClouds", &T::PrepareClouds));
    rows.Register(33156, QnlSelectionRow({cloud}, "CVeltTools::PrepareFakeScans", &T::PrepareFakeScans));
    rows.Register(33151, QnlSelectionRow({cloud}, "CVeltTools::SmoothCloud", &T::SmoothCloud));

    using F = CVeltFilterArtefacts;
    // The alias shortens the pointer only. The string spells out the full class name, so renaming
    // the class means changing both.
    rows.Register(33175, QnlSelectionRow({cloud}, "CVeltFilterArtefacts::FilterArtefacts", &F::FilterArtefacts));
    rows.Register(33176, QnlSelectionRow({cloud}, "CVeltFilterArtefacts::SmoothNormals", &F::SmoothNormals));
    rows.Register(33177, QnlSelectionRow({cloud}, "CVeltFilterArtefacts::ShowQuadricFilter", &F::ShowQuadricFilter));
    rows.Register(33178, QnlSelectionRow({cloud}, "CVeltFilterArtefacts::QuadricFilter", &F::QuadricFilter));
    rows.Register(33179, QnlSelectionRow({cloud}, "CVeltFilterArtefacts::RemoveOutliers", &F::RemoveOutliers));
    rows.Register(33180, QnlSelectionRow({cloud}, "CVeltFilterArtefacts::SmoothBorderpoints", &F::SmoothBorderpoints));

    using P = CPlenk_Tools;
    // These three methods have namesakes in CVeltTools, registered above as 33150, 33164 and
    // 33151. Class prefix and id keep the two sets apart, so take care to edit the right one.
    rows.Register(33235, QnlSelectionRow({cloud}, "CPlenk_Tools::MergeScans", &P::MergeScans));
    rows.Register(33237, QnlSelectionRow({cloud}, "CPlenk_Tools::SampleCloud", &P::SampleCloud));
    rows.Register(33238, QnlSelectionRow({cloud}, "CPlenk_Tools::SmoothCloud", &P::SmoothCloud));
}

// Hands the function over during static initialisation; nothing else here refers to it, so the
// rows depend on this object.
static const CQNLCommandSource kVeltCommandRows(RegisterVeltCommandRows);
