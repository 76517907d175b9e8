// The framework commands "Equator" (33219: the stump axis and the equator of every selected
// cloud or mesh) and its debug form (33224: the slices and the equator in the debug viewer).

#include <memory>
#include <string>
#include <vector>

#include "analysis/tooth/CQNLCalcEquator.h"
#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDoc.h"
#include "commands/analysis/StumpAxisLine.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"
#include "tools/prepline/CPLInlayDebugDlg.h"

namespace {

// The viewer with copies of the axis-frame data of one object; it deletes itself when closed.
void OpenDebugViewer(const CQNLCalcEquator& calc)
{
    // Made on the heap because a modeless dialog must outlive this call. If Create fails there is
    // no window to close, so the dialog is deleted here.
    auto* dlg = new CPLInlayDebugDlg;
    // The model pointer is dereferenced, so call this only after a calculation that has set it;
    // the command does so on result -2 alone.
    dlg->SetData(*calc.m_pDebugModel, calc.m_DebugSlices, calc.m_DebugEquator, 3, nullptr);
    if (dlg->Create(CPLInlayDebugDlg::IDD))
        dlg->ShowWindow(SW_SHOW);
    else
        delete dlg;
}

} // namespace

// The result code steers each object: 0 adds the axis line and the equator, -2 opens the viewer
// and adds nothing, and any other value reports a failure. Each case then moves on to the next
// object.
void CQNLCalcEquator::CalcEquatorCommand(const std::vector<CQNLObject*>& selection, int debug)
{
    if (!m_pDoc)
        return;
    const std::vector<CQNLObject*> objects = selection;
    CQNLToolboxCommand command(*m_pDoc, "Calc Equator");
    for (CQNLObject* object : objects) {
        // Made before the calculation, which fills it. From here each path must dispose of it: the
        // viewer path deletes it, the failure path passes it to Fail, and success passes it to
        // AddEquatorLine.
        auto* equator = new CObjPtCloud;
        float point[3] = {0, 0, 0}, direction[3] = {0, 0, 1};
        int result = -1;
        if (auto* mesh = dynamic_cast<CObjTriMesh*>(object))
            result = CalcEquatorOfMesh(mesh, equator, point, direction, debug);
        else if (auto* cloud = dynamic_cast<CObjPtCloud*>(object))
            result = CalcEquatorOfCloud(cloud, equator, point, direction, debug);
        if (result == -2) {
            delete equator;
            OpenDebugViewer(*this);
            continue;
        }
        if (result != 0) {
            CQNLToolboxCommand::Fail(equator, StrFormat("Could not find equator in object %s", object->GetName().c_str()));
            continue;
        }
        AddStumpAxisLine(command, object, NewStumpAxisLine(point, direction));
        AddEquatorLine(command, object, equator);
    }
}

static void RegisterCalcEquatorCommandRows(CQNLCommandRows& rows)
{
    // Two rows from one body: debug 0 goes to 33219 and debug 1 to 33224. The lambda captures
    // debug by value because it runs after the loop variable is gone.
    for (int debug = 0; debug <= 1; ++debug) {
        CQNLRowOperation operation(StrFormat("CQNLCalcEquator::CalcEquatorCommand{debug %d}", debug),
                                   {EQnlRowArg::kStage1}, [debug](CQNLDoc& doc, const CQNLRowArgs& args) {
                                       CQNLCalcEquator calc;
                                       // Must be set before the call, since the command returns at
                                       // once without a document.
                                       calc.m_pDoc = &doc;
                                       calc.CalcEquatorCommand(args.Objects(0), debug);
                                   });
        rows.Register(debug == 0 ? 33219 : 33224,
                      QnlOfferedOn({CQNLObject::kPtCloud, CQNLObject::kTriMesh}, QnlDirectRow(std::move(operation))));
    }
}

static const CQNLCommandSource kCalcEquatorCommandRows(RegisterCalcEquatorCommandRows);
