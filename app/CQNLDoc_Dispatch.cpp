// The command dispatcher's entry and the rows of the commands that work on the document's
// objects themselves (show and hide, colours, point size, display modes).
#include "app/CQNLDoc.h"

#include <algorithm>

#include "app/CQNLCommandRows.h"
#include "core/CQNLMonitor.h"
#include "core/CQNLObject.h"
#include "platform/CQNLStringTable.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"

void CQNLDoc::ExecutePendingCommand()
{
    // The selections come from dialogs that may have stayed open while objects were deleted or
    // undone: only objects still in the document reach a command.
    DropStaleSelections();
    const CQNLCommandRow* row = CQNLCommandRows::Get().Find(m_nPendingCommand);
    if (!row) {
        CQNLMonitor::GetInstance()->LogFormat("Command %d is not available in this version.\n", m_nPendingCommand);
        AfxMessageBox(StrFormat("Command %d is not available in this version.", m_nPendingCommand),
                      MB_OK | MB_ICONINFORMATION);
        return;
    }
    if ((*row)(*this))
        UpdateAllViews(1);
}

namespace {

// Show and Hide: the visible flag of each chosen object; "FixedModel" takes the retention
// offset with it.
bool SetChosenVisible(CQNLDoc& doc, int visible)
{
    for (CQNLObject* o : doc.m_Selection1) {
        o->SetVisible(visible);
        if (o->GetName() == "FixedModel")
            doc.SetRetentionOffsetVisible(visible);
    }
    return true;
}

bool SetChosenDisplayMode(CQNLDoc& doc, int displayMode)
{
    for (CQNLObject* o : doc.m_Selection1)
        o->SetDisplayMode(displayMode);
    return true;
}

} // namespace

static void RegisterDocumentCommandRows(CQNLCommandRows& rows)
{
    rows.Register(33042, [](CQNLDoc& doc) { return SetChosenVisible(doc, 1); });
    rows.Register(33043, [](CQNLDoc& doc) { return SetChosenVisible(doc, 0); });
    rows.Register(33067, [](CQNLDoc& doc) {
        doc.ChangeObjectColor(doc.m_Selection1);
        return true;
    });
    rows.Register(33068, [](CQNLDoc& doc) {
        doc.ChangeObjectPointSize(doc.m_Selection1);
        return true;
    });
    // Mesh display modes: points, wireframe, flat, Gouraud, transparent, flat with wireframe.
    const std::pair<int, int> meshModes[] = {{33050, 3}, {33051, 4}, {33054, 6}, {33055, 12}, {33056, 11}, {33215, 14}};
    for (const auto& [id, mode] : meshModes)
        rows.Register(id, [mode = mode](CQNLDoc& doc) { return SetChosenDisplayMode(doc, mode); });
}

static const CQNLCommandSource kDocumentCommandRows(RegisterDocumentCommandRows);
