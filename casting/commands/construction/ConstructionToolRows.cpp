// Openers of the construction element dialogs that the document's commands "Clasp", "Lower
// Base", "Connector", "Finish Line" and "Stabilizer" and Edit Element (kinds 0, 3 and 4) reach
// through the tool entry points. An element whose construction record its reader refuses is
// reported and nothing opens.
#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDoc.h"
#include "app/dispatch/CQNLToolEntryPoints.h"
#include "casting/commands/construction/CCastAddStabilizerDlg.h"
#include "casting/commands/construction/CCastClaspDlg.h"
#include "casting/commands/construction/CCastFinishingEdgeDlg.h"
#include "core/model/CQNLConstructionRecord.h"
#include "core/model/CQNLObject.h"
#include "platform/CQNLUserInterface.h"

namespace {

// Whether the element's record reads as its kind; tells the user when it does not.
bool RecordReadable(const CQNLObject* edited, EQnlTool tool)
{
    if (!edited)
        return true;
    const CQNLConstructionRecord& r = edited->m_ConstructionRecord;
    int result = CQNLConstructionRecord::kOtherType;
    if (tool == EQnlTool::kClasp)
        result = r.GetClasp(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr);
    else if (tool == EQnlTool::kFinishLine)
        result = r.GetFinishLine(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr);
    else if (tool == EQnlTool::kStabilizer) {
        CObjPtCloud points;
        result = r.GetStabilizer(nullptr, &points);
        if (result == CQNLConstructionRecord::kRead && points.GetNumPoints() != 2)
            result = CQNLConstructionRecord::kCorrupt;
    }
    if (result == CQNLConstructionRecord::kRead)
        return true;
    AfxMessageBox(CastConstructionTexts::kCannotEdit, MB_OK);
    return false;
}

// Creates and shows the dialog on the request's objects; the dialog owns itself from then on.
void OpenDialog(CCastConstructionDlg* dlg, int templateId, const CQNLToolRequest& request)
{
    dlg->SetObjects(request.objects);
    dlg->m_pEditedObject = request.edited;
    if (!dlg->Create(templateId))
        delete dlg;
}

// The model the element is built on: the request's first (last) object when it is a mesh;
// without one the user is told and nothing opens.
bool HasSurface(const CQNLToolRequest& request, bool last)
{
    if (!request.objects.empty() &&
        dynamic_cast<CObjTriMesh*>(last ? request.objects.back() : request.objects.front()) != nullptr)
        return true;
    AfxMessageBox(CastConstructionTexts::kNoModel, MB_OK);
    return false;
}

} // namespace

static void RegisterConstructionToolRows(CQNLCommandRows&)
{
    CQNLToolEntryPoints& tools = CQNLToolEntryPoints::Get();
    tools.Register(EQnlTool::kClasp, [](CQNLDoc&, const CQNLToolRequest& request) {
        if (!HasSurface(request, false) || !RecordReadable(request.edited, EQnlTool::kClasp))
            return;
        auto* dlg = new CCastClaspDlg;
        dlg->m_nMode = request.mode;
        OpenDialog(dlg, 497, request);
    });
    tools.Register(EQnlTool::kFinishLine, [](CQNLDoc&, const CQNLToolRequest& request) {
        if (!HasSurface(request, false) || !RecordReadable(request.edited, EQnlTool::kFinishLine))
            return;
        OpenDialog(new CCastFinishingEdgeDlg, 499, request);
    });
    tools.Register(EQnlTool::kStabilizer, [](CQNLDoc&, const CQNLToolRequest& request) {
        if (!HasSurface(request, true) || !RecordReadable(request.edited, EQnlTool::kStabilizer))
            return;
        OpenDialog(new CCastAddStabilizerDlg, 504, request);
    });
}

static const CQNLCommandSource kConstructionToolRows(RegisterConstructionToolRows);
