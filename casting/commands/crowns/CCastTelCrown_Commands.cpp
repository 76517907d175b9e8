// The anatomic crown commands of the "TestFunc" menu, which run the crown algorithms outside the
// wizard on the document's work objects: "Anatomic Crown" (33681, from "LibCrownCap"),
// "Anatomic Crown II" (33684, from "LibCrown") and "Anatomic Reduction II" (33690), with
// their tool entry points, the entry point of Import Crown's spacing dialog with the reader of
// its file, and those of the anatomic freeform and reduction test dialogs.
#include <functional>
#include <memory>
#include <string>

#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDoc.h"
#include "app/document/CQNLDocCommandSupport.h"
#include "app/dispatch/CQNLToolEntryPoints.h"
#include "app/view/CQNLView.h"
#include "casting/archive/CCastIO.h"
#include "casting/commands/crowns/CCastImportCrownDlg.h"
#include "casting/commands/crowns/CCastTestAnatomicFreeformDlg.h"
#include "casting/commands/crowns/CCastTestAnatomicReductionDlg.h"
#include "casting/crowns/CCastTelCrown.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLStringTable.h"
#include "platform/CQNLUserInterface.h"

namespace {

template <class T>
T* Named(CQNLDoc& doc, const char* name)
{
    return dynamic_cast<T*>(doc.m_Objects.FindByName(name));
}

// Runs the work with the wait cursor, the status text and the view's wait cursor kind.
int Work(CQNLDoc& doc, const std::string& status, const std::function<int()>& work)
{
    CQNLToolboxCommand working(doc, "", status);
    CQNLView* view = QnlActiveView();
    if (view)
        view->SetCursorKind(2);
    const int result = work();
    if (view)
        view->SetCursorKind(0);
    return result;
}

// The source replaced by a copy of itself made hidden or drawn another way (the source goes
// into the undo step).
template <class T>
void ReplaceByCopy(CQNLToolboxCommand& command, T* source, bool visible, int displayMode)
{
    auto* copy = new T(*source);
    command.AddResult(source, copy, 0, source->GetGroupName(), true);
    copy->SetVisible(visible ? 1 : 0);
    if (displayMode >= 0)
        copy->SetDisplayMode(displayMode);
}

} // namespace

void CCastTelCrown::AnatomicCrown(bool capVariant)
{
    if (!m_pDoc)
        return;
    CQNLDoc& doc = *m_pDoc;
    auto* library = Named<CObjTriMesh>(doc, capVariant ? "LibCrownCap" : "LibCrown");
    auto* inner = Named<CObjTriMesh>(doc, "InnerCrown");
    auto* wall = Named<CObjTriMesh>(doc, "MinWallThickness");
    auto* line = Named<CObjPtCloud>(doc, "WTPL");
    auto crown = std::make_unique<CObjTriMesh>();
    const int result = Work(doc, "Generating...", [&] {
        if (!library || !inner || !wall || !line)
            return -1;
        m_WallMesh = *wall;
        m_WallMesh.CalcNormals();
        m_WallMesh.CalcBoundingBox();
        if (capVariant)
            return BuildAnatomicCrown(inner, library, line, crown.get());
        CObjTriMesh trimmed(*library);
        TrimLibraryCrown(&trimmed, line);
        if (BuildAnatomicCrown(inner, &trimmed, line, crown.get()) != 0)
            return -1;
        return LabelCrownVertices(crown.get(), &m_JoinVertices, &m_OffsetMarginCurve, library);
    });
    if (result != 0) {
        AfxMessageBox(QnlLoadString(341), MB_OK);
        return;
    }
    CQNLToolboxCommand command(doc, "Anatomic Crown");
    CObjTriMesh* added = crown.release();
    command.AddResult(inner, added, 1, "Constructed", true);
    added->SetName("Anatomic Crown");
    ReplaceByCopy(command, inner, false, -1);
    ReplaceByCopy(command, line, false, -1);
    command.MoveToUndo(library);
}

void CCastTelCrown::AnatomicReduction()
{
    if (!m_pDoc)
        return;
    CQNLDoc& doc = *m_pDoc;
    auto* crown = Named<CObjTriMesh>(doc, "RedCrown");
    auto* area = Named<CObjTriMesh>(doc, "Area");
    auto reduced = std::make_unique<CObjTriMesh>();
    const int result = Work(doc, QnlLoadString(204), [&] {
        return crown && area ? PartialReduction(crown, reduced.get(), area, -1.0f) : -1;
    });
    if (result != 0) {
        AfxMessageBox(QnlLoadString(347), MB_OK);
        return;
    }
    CQNLToolboxCommand command(doc, "Anatomic Reduction");
    CObjTriMesh* added = reduced.release();
    command.AddResult(crown, added, 1, "Reduced", true);
    ReplaceByCopy(command, crown, true, 11);
    command.MoveToUndo(area);
}

namespace {

void RegisterTelCrownTools(CQNLCommandRows& /*rows*/)
{
    CQNLToolEntryPoints& tools = CQNLToolEntryPoints::Get();
    // Mode 1 builds from the crown cap, 0 from the crown.
    tools.Register(EQnlTool::kAnatomicCrown, [](CQNLDoc& doc, const CQNLToolRequest& request) {
        CCastTelCrown crown;
        crown.m_pDoc = &doc;
        crown.AnatomicCrown(request.mode == 1);
    });
    // Import Crown reads its file as imported geometry: cleaned, refined and closed.
    CQNLDoc::SetCrownReader([](const std::string& path, CObjTriMesh* mesh) {
        return CCastIO().ImportGeometry(path, mesh);
    });
    // The crown's spacing dialog, hidden until the user picks; it owns itself.
    tools.Register(EQnlTool::kImportCrown, [](CQNLDoc&, const CQNLToolRequest& request) {
        auto* dlg = new CCastImportCrownDlg;
        dlg->m_pCrown = dynamic_cast<CObjTriMesh*>(request.edited);
        dlg->SetObjects(request.objects);
        if (!dlg->Create(264))
            delete dlg;
    });
    // The anatomic test dialogs; they own themselves.
    tools.Register(EQnlTool::kAnatomicFreeforming, [](CQNLDoc&, const CQNLToolRequest&) {
        auto* dlg = new CCastTestAnatomicFreeformDlg;
        if (!dlg->Create(595))
            delete dlg;
    });
    tools.Register(EQnlTool::kAnatomicReduction, [](CQNLDoc&, const CQNLToolRequest&) {
        auto* dlg = new CCastTestAnatomicReductionDlg;
        if (!dlg->Create(596))
            delete dlg;
    });
    tools.Register(EQnlTool::kAnatomicReduction2, [](CQNLDoc& doc, const CQNLToolRequest& /*request*/) {
        CCastTelCrown crown;
        crown.m_pDoc = &doc;
        crown.AnatomicReduction();
    });
}

const CQNLCommandSource kTelCrownTools(RegisterTelCrownTools);

} // namespace
