// Import Crown: a crown is read from an STL file, moved into the jaw frame of the insertion
// direction when one exists, added as the telescopic crown being edited and handed with its
// target surface to the crown's spacing dialog.
#include "app/document/CQNLDoc.h"

#include <utility>

#include "app/program/CQNLApp.h"
#include "app/dispatch/CQNLToolEntryPoints.h"
#include "app/document/ScanPlacement.h"
#include "core/model/CQNLObject.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "platform/CQNLStringTable.h"
#include "platform/CQNLUserInterface.h"

namespace {

CQNLDoc::CrownReader& InstalledCrownReader()
{
    static CQNLDoc::CrownReader reader;
    return reader;
}

} // namespace

void CQNLDoc::SetCrownReader(CrownReader reader)
{
    InstalledCrownReader() = std::move(reader);
}

int CQNLDoc::ImportCrownFile(CObjTriMesh* mesh)
{
    CQNLApp* app = QnlGetApp();
    CQNLFileDialogRequest request;
    request.title = QnlLoadString(396);
    request.filter = QnlLoadString(397) + "|*.stl|";
    request.folder = app ? app->m_DataPath : std::string();
    request.defaultExtension = "stl";
    std::vector<std::string> paths;
    if (!QnlUI().FileDialog(request, paths) || paths.empty() || paths.front().empty())
        return -1;
    const CrownReader& reader = InstalledCrownReader();
    if ((reader ? reader(paths.front(), mesh) : CQNLImportData().ReadSTL(paths.front(), mesh)) < 0) {
        AfxMessageBox(QnlLoadString(398), MB_OK);
        return -1;
    }
    // The crown file lies in the scan file's frame: it is turned as the model was.
    float R[9], t[3];
    if (QnlScanPlacement(*this, R, t)) {
        CQNLMeshFunc().TransformMesh(mesh, mesh, R, t);
        mesh->CalcBoundingBox();
    }
    return 0;
}

void CQNLDoc::ImportCrown(CQNLObject* target)
{
    CQNLToolEntryPoints& tools = CQNLToolEntryPoints::Get();
    CQNLToolRequest request{EQnlTool::kImportCrown, "Import Crown", 0, {target}};
    // Without the spacing dialog no file is asked for: the user is told and the scene stays.
    if (!target || !tools.IsAvailable(request.tool)) {
        tools.Open(*this, request);
        return;
    }
    auto* crown = new CObjTriMesh;
    if (ImportCrownFile(crown) != 0) {
        delete crown;
        return;
    }
    std::vector<std::pair<int, int>> hidden;
    for (CQNLObject* o = m_Objects.GetFirst(); o; o = o->GetNext())
        if (o != target) {
            hidden.emplace_back(o->GetId(), o->IsVisible());
            o->SetVisible(0);
        }
    m_Undo.Begin(QnlLoadString(400));
    // Undo shows again what the import hid.
    for (const auto& [id, visible] : hidden)
        m_Undo.RecordVisibility(id, visible);
    AddObject(nullptr, crown, 0);
    m_Undo.RecordCreatedId(static_cast<unsigned int>(crown->GetId()));
    crown->SetName("Telescopic Crown");
    crown->SetGroupName("CastConstIP");
    crown->SetColor(0x4A9543);
    crown->SetDisplayMode(CQNLObject::kTransparent);
    if (target != m_Objects.FindByName("FixedModel", 0))
        UpdateAllViews(0);
    request.edited = crown;
    tools.Open(*this, request);
}
