// The document operations of Insert Cut (33685) and Partial Reduction (33699), which the
// curve-definition dialog runs when the user accepts the line drawn on the element, and their
// tool entry points.
#include <cmath>
#include <functional>
#include <memory>

#include "analysis/parts/QnlPiecesOfNoVolume.h"
#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "app/document/CQNLDocCommandSupport.h"
#include "app/dispatch/CQNLToolEntryPoints.h"
#include "app/view/CQNLView.h"
#include "casting/commands/finishing/CCastPartRedDlg.h"
#include "casting/finishing/CCastFinCut.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLStringTable.h"
#include "platform/CQNLUserInterface.h"

namespace {

// Replaces the element by the result in one undo step, then redraws and autosaves. The slivers
// of no volume that a cut through a thin place leaves go first.
void ReplaceElement(CQNLDoc& doc, int stepName, CObjTriMesh* element, std::unique_ptr<CObjTriMesh> result)
{
    QnlRemovePiecesOfNoVolume(*result, QnlLoadString(stepName));
    CQNLToolboxCommand command(doc, QnlLoadString(stepName));
    CObjTriMesh* replacement = result.release();
    command.AddResult(element, replacement, 0, element->GetGroupName(), true);
    replacement->BuildReducedMesh(0.02f, false);
    doc.UpdateAllViews(1);
    doc.m_bOrderModified = true;
    doc.AutoSave();
}

// Runs the work with the wait cursor and "Processing..." in the status bar.
int Work(CQNLDoc& doc, const std::function<int()>& work)
{
    CQNLToolboxCommand working(doc, "", QnlLoadString(204));
    return work();
}

} // namespace

void CCastFinCut::InsertCut(CObjTriMesh* element, CObjPtCloud* line)
{
    if (!m_pDoc || !element || !line)
        return;
    if (CQNLView* view = QnlActiveView())
        view->m_OpenGLFunc.GetViewDirection(m_ViewDirection);
    auto result = std::make_unique<CObjTriMesh>();
    if (Work(*m_pDoc, [&] { return CutElement(element, line, result.get()); }) != 0) {
        AfxMessageBox(QnlLoadString(366), MB_OK);
        return;
    }
    ReplaceElement(*m_pDoc, 364, element, std::move(result));
}

void CCastFinCut::PartialReduction(CObjTriMesh* element, CObjPtCloud* line)
{
    if (!m_pDoc || !element || !line)
        return;
    CQNLApp* app = QnlGetApp();
    CCastPartRedDlg dlg;
    dlg.m_fDepth = app && app->m_nStoreDimensions != 0 ? app->m_fDefPartRedDepth : 0.2f;
    if (dlg.DoModal() != IDOK)
        return;
    const float depth = dlg.m_fDepth;
    if (!(depth > 0.0f) || !std::isfinite(depth)) {
        CQNLToolboxCommand::Refuse("The depth must be a number greater than 0 mm.");
        return;
    }
    auto result = std::make_unique<CObjTriMesh>();
    if (Work(*m_pDoc, [&] { return ReduceArea(element, line, depth, result.get()); }) != 0) {
        AfxMessageBox(QnlLoadString(347), MB_OK);
        return;
    }
    // The depth becomes the next default only once it has worked.
    if (app)
        app->m_fDefPartRedDepth = depth;
    ReplaceElement(*m_pDoc, 349, element, std::move(result));
}

void RegisterCastFinCutTools()
{
    CQNLToolEntryPoints& tools = CQNLToolEntryPoints::Get();
    // Objects: the element, then the accepted line.
    for (const EQnlTool tool : {EQnlTool::kFinCutInsert, EQnlTool::kFinCutPartialReduction})
        tools.Register(tool, [tool](CQNLDoc& doc, const CQNLToolRequest& request) {
            auto* element = request.objects.size() > 0 ? dynamic_cast<CObjTriMesh*>(request.objects[0]) : nullptr;
            auto* line = request.objects.size() > 1 ? dynamic_cast<CObjPtCloud*>(request.objects[1]) : nullptr;
            if (!element || !line)
                return;
            CCastFinCut cut;
            cut.m_pDoc = &doc;
            if (tool == EQnlTool::kFinCutInsert)
                cut.InsertCut(element, line);
            else
                cut.PartialReduction(element, line);
        });
}
