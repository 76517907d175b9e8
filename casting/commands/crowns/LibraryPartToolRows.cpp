// Openers of the library part dialogs and of the connector between crowns that the document's
// commands "Import Geometry", "Library Tooth", "Retention" and "Connector (Crowns)" and Edit
// Element (kinds 11, 1, 2 and 9) reach through the tool entry points. An element whose
// construction record its reader refuses is reported and nothing opens.
#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDoc.h"
#include "app/dispatch/CQNLToolEntryPoints.h"
#include "casting/commands/construction/CCastConnectorDlg.h"
#include "casting/commands/crowns/CCastImportGeometryDlg.h"
#include "casting/commands/crowns/CCastLibToothDlg.h"
#include "casting/commands/construction/CCastRetentionDlg.h"
#include "core/model/CQNLConstructionRecord.h"
#include "core/model/CQNLObject.h"
#include "platform/CQNLUserInterface.h"

namespace {

// Whether the element's record reads as the tool's kind; tells the user when it does not.
bool RecordReadable(const CQNLObject* edited, EQnlTool tool)
{
    if (!edited)
        return true;
    const CQNLConstructionRecord& r = edited->m_ConstructionRecord;
    int result = CQNLConstructionRecord::kOtherType;
    if (tool == EQnlTool::kImportGeometry)
        result = r.GetImportedGeometry(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    else if (tool == EQnlTool::kLibraryTooth)
        result = r.GetLibraryTooth(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    else if (tool == EQnlTool::kRetention)
        result = r.GetRetention(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr);
    else if (tool == EQnlTool::kConnectorCrowns) {
        CObjPtCloud* none[6] = {};
        result = r.GetConnector(nullptr, nullptr, nullptr, none, nullptr);
    }
    if (result == CQNLConstructionRecord::kRead)
        return true;
    AfxMessageBox(CastConstructionTexts::kCannotEdit, MB_OK);
    return false;
}

// The model is the first object of the request (the connector's: the last); without one the
// user is told.
bool HasModel(const CQNLToolRequest& request)
{
    const bool last = request.tool == EQnlTool::kConnectorCrowns;
    if (!request.objects.empty() &&
        dynamic_cast<CObjTriMesh*>(last ? request.objects.back() : request.objects.front()) != nullptr)
        return true;
    AfxMessageBox(CastConstructionTexts::kNoModel, MB_OK);
    return false;
}

template <class Dlg>
void Open(int templateId, const CQNLToolRequest& request)
{
    if (!HasModel(request) || !RecordReadable(request.edited, request.tool))
        return;
    auto* dlg = new Dlg;
    dlg->SetObjects(request.objects);
    dlg->m_pEditedObject = request.edited;
    if (!dlg->Create(templateId))
        delete dlg;
}

} // namespace

static void RegisterLibraryPartToolRows(CQNLCommandRows&)
{
    CQNLToolEntryPoints& tools = CQNLToolEntryPoints::Get();
    tools.Register(EQnlTool::kImportGeometry,
                   [](CQNLDoc&, const CQNLToolRequest& request) { Open<CCastImportGeometryDlg>(643, request); });
    tools.Register(EQnlTool::kLibraryTooth,
                   [](CQNLDoc&, const CQNLToolRequest& request) { Open<CCastLibToothDlg>(500, request); });
    tools.Register(EQnlTool::kRetention,
                   [](CQNLDoc&, const CQNLToolRequest& request) { Open<CCastRetentionDlg>(501, request); });
    tools.Register(EQnlTool::kConnectorCrowns,
                   [](CQNLDoc&, const CQNLToolRequest& request) { Open<CCastConnectorDlg>(602, request); });
}

static const CQNLCommandSource kLibraryPartToolRows(RegisterLibraryPartToolRows);
