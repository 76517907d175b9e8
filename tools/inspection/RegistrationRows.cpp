// Dispatcher rows of the registration dialogs: Best Fit (33072) asks for the nominal objects
// and opens the best-fit dialog on both selections; Matching (33071, single projections 33135)
// and Match Scans (33558, meshes) open the matching dialog on the selection.
#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDoc.h"
#include "core/model/CQNLObject.h"
#include "tools/inspection/CBestFitDlg.h"
#include "tools/inspection/CUniMatchDlg.h"

namespace {

// Takes over a dialog made with new and deletes it if its window cannot be created. The caller
// must therefore set all inputs beforehand and not use the pointer afterwards.
template <class Dialog>
void OpenOrDrop(Dialog* dialog)
{
    if (!dialog->Create(Dialog::IDD)) {
        delete dialog;
        return;
    }
    dialog->ShowWindow(1);
}

CQNLCommandRowData MatchingRow(const char* name, bool singleProjections, bool meshes)
{
    // The two flags are captured by value because the function runs when the command is used, long
    // after MatchingRow has returned.
    return QnlToolRow({name, {EQnlRowArg::kStage1}, [singleProjections, meshes](CQNLDoc&, const CQNLRowArgs& args) {
                           auto* match = new CUniMatchDlg;
                           match->m_bSingleProjections = singleProjections;
                           match->SetCandidateObjects(args.Objects(0));
                           match->m_bMeshes = meshes;
                           OpenOrDrop(match);
                       }});
}

} // namespace

static void RegisterRegistrationRows(CQNLCommandRows& rows)
{
    // The stages are requested in reverse, so Objects(0) is the nominal selection made second and
    // Objects(1) the selection made first. Changing that list means changing the SetObjects call
    // with it.
    rows.Register(33072, QnlStagedRow({{"Select Nominal",
                                        {CQNLObject::kPointCloud, CQNLObject::kPtCloud, CQNLObject::kTriMesh},
                                        0,
                                        EQnlStageExclusion::kStage1}},
                                      {"CBestFitDlg", {EQnlRowArg::kStage2, EQnlRowArg::kStage1},
                                       [](CQNLDoc&, const CQNLRowArgs& args) {
                                           auto* fit = new CBestFitDlg;
                                           fit->SetObjects(args.Objects(0), args.Objects(1));
                                           OpenOrDrop(fit);
                                       }}));
    // These three commands share one dialog class and differ only in the row name and the two
    // flags, single projections first and meshes second.
    rows.Register(33071, MatchingRow("CUniMatchDlg", false, false));
    rows.Register(33135, MatchingRow("CUniMatchDlg{single projection 1}", true, false));
    rows.Register(33558, MatchingRow("CUniMatchDlg{meshes 1}", false, true));
}

// Constructing this object hands over the registration function, which nothing else here calls;
// without it the four commands would have no rows.
static const CQNLCommandSource kRegistrationRows(RegisterRegistrationRows);
