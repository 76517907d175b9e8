// Export Shape (33355): an edited shape mesh leaves the program as a ".asc" shape grid.
#include <filesystem>
#include <string>
#include <vector>

#include "app/document/CQNLDoc.h"
#include "app/program/CQNLApp.h"
#include "commands/coping/CVorlo_Main.h"
#include "coping/CVorlo_Tools.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"

namespace {

// The mesh's name as a file name: folder separators (and the drive colon) left out.
std::string FileNameOf(const std::string& name)
{
    std::string out;
    // For example, "A/B:12" becomes "AB12". Other characters pass unchanged, and a name made of
    // separators alone gives an empty proposal.
    for (char c : name)
        if (c != '/' && c != '\\' && c != ':')
            out.push_back(c);
    // Cuts the proposal to 511 bytes; a shorter name comes back whole.
    return out.substr(0, 511);
}

} // namespace

int CVorlo_Main::AskShapeFileName(std::string& path, CObjTriMesh* mesh)
{
    CQNLFileDialogRequest request;
    request.open = false;
    request.title = "Export Shape";
    request.filter = "Shapes (*.asc)|*.asc|";
    request.defaultExtension = "asc";
    request.folder = m_pApp ? m_pApp->m_DataPath : std::string();
    request.fileName = FileNameOf(mesh->GetName());
    std::vector<std::string> paths;
    // An accepted dialog without a path counts as Cancel too, so front() below has an entry to
    // read.
    if (!QnlUI().FileDialog(request, paths) || paths.empty())
        return -1;
    path = paths.front();
    // Joining with an empty path adds the closing separator: "D:\shapes\a.asc" leaves "D:\shapes\"
    // as the data folder.
    if (m_pApp)
        m_pApp->m_DataPath = (std::filesystem::path(path).parent_path() / "").string();
    return 0;
}

void CVorlo_Main::ExportShape(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    // The loop runs over a copy, so it does not depend on the caller's list staying unchanged
    // while dialogs are open.
    const std::vector<CQNLObject*> objects = selection;
    for (CQNLObject* object : objects) {
        auto* mesh = dynamic_cast<CObjTriMesh*>(object);
        if (!mesh)
            continue;
        CObjPtCloud* companion = nullptr;
        // Ends at the first match that really is a point list; a match of another kind leaves the
        // pointer null and the search goes on.
        for (CQNLObject* o = m_pDoc->m_Objects.GetFirst(); o && !companion; o = o->GetNext())
            if (o->GetName() == mesh->GetName() && o->GetGroupName() == "ShapeBorder")
                companion = dynamic_cast<CObjPtCloud*>(o);
        if (!companion) {
            AfxMessageBox(StrFormat("%s: no shape border found, the shape is not exported", mesh->GetName().c_str()), MB_OK);
            continue;
        }
        const float spacing = m_pApp ? m_pApp->m_fShapeGenMaxDistance : 0.0f;
        CObjPtCloud grid;
        CVorlo_Tools tools;
        // The spacing is tested first, so the sampling does not run with zero, a negative value or
        // NaN. Without an application object the spacing is 0 and ends here as well.
        if (!(spacing > 0.0f) || tools.SampleShape(mesh, companion, &grid, spacing) != 0) {
            AfxMessageBox(StrFormat("%s: the shape grid could not be rebuilt (check Max. Distance in the coping options)",
                                    mesh->GetName().c_str()),
                          MB_OK);
            continue;
        }
        std::string path;
        // Cancel also skips the meshes still waiting; files written for earlier ones stay.
        if (AskShapeFileName(path, mesh) != 0)
            return;
        CQNLWaitCursor wait;
        if (tools.WriteShapeFile(path, &grid) != 0)
            AfxMessageBox("The shape file could not be written: " + path, MB_OK);
    }
}
