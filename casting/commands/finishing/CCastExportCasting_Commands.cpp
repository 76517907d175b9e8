// Export Casting: the finished casting ("FinalConstruction" of group "CastConst", the result of
// Merge Elements) leaves the program for production as a binary STL file, and the order is
// marked as exported. The file is in the frame of the working model's scan file as it was
// imported (the insertion direction's turn undone), so that the casting lies on that scan in
// any other program.
#include "app/document/CQNLDoc.h"

#include <filesystem>

#include "analysis/parts/QnlPiecesOfNoVolume.h"
#include "app/program/CQNLApp.h"
#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDocCommandSupport.h"
#include "app/document/CastingPartsCheck.h"
#include "app/document/ScanPlacement.h"
#include "casting/finishing/CCastMeshChecks.h"
#include "casting/finishing/CCastMeshHealing.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLExportData.h"
#include "platform/CQNLCommandTarget.h"
#include "platform/CQNLUserInterface.h"

namespace {

constexpr int kOrderStateExported = 3;
// Loose parts below this many triangles go when a turned copy is healed.
constexpr int kHealPartTriangles = 100;

// Asks for the file (named after the order's Job-ID when it has one) and writes the casting.
// Cancel changes nothing; a failed write is reported and leaves the order as it was.
void ExportCasting(CQNLDoc& doc)
{
    auto* casting = dynamic_cast<CObjTriMesh*>(doc.m_Objects.FindByNameAndGroup("FinalConstruction", "CastConst"));
    if (!casting || casting->m_Triangles.empty()) {
        AfxMessageBox("The casting has no surface to export.", MB_OK | MB_ICONWARNING);
        return;
    }
    if (!QnlConfirmCastingPieces(doc, *casting, *casting, "Export the casting in separate parts anyway?"))
        return;
    CQNLApp* app = QnlGetApp();
    CQNLFileDialogRequest request;
    request.open = false;
    request.title = "Export Casting";
    request.filter = "STL files (*.stl)|*.stl|";
    request.folder = app ? app->m_DataPath : std::string();
    request.fileName = (doc.m_Order.m_JobId.empty() ? std::string("Casting") : doc.m_Order.m_JobId) + ".stl";
    request.defaultExtension = "stl";
    std::vector<std::string> paths;
    if (!QnlUI().FileDialog(request, paths) || paths.empty() || paths.front().empty())
        return;
    CObjTriMesh onScan(*casting);
    float R[9], t[3];
    if (QnlScanPlacement(doc, R, t)) {
        CQNLMeshFunc().InverseTransformMesh(&onScan, &onScan, R, t);
        // The turn rounds every coordinate anew: where two sheets of the casting nearly touch,
        // that can make a crossing the casting did not have; the copy is healed then.
        if (!CheckCastingMesh(&onScan).Passes() && CheckCastingMesh(casting).Passes())
            CCastMeshHealing().HealUntilClean(&onScan, kHealPartTriangles);
    }
    // A casting merged or finished before pieces of no volume were removed may still carry them:
    // none is written.
    QnlRemovePiecesOfNoVolume(onScan, "Export Casting");
    CQNLExportData exporter;
    if (exporter.WriteBinarySTL(paths.front(), &onScan) != 0) {
        AfxMessageBox("Error exporting the casting!\n" + paths.front() + " " + exporter.GetLastError() + ".",
                      MB_OK | MB_ICONWARNING);
        return;
    }
    if (app) {
        app->m_DataPath = std::filesystem::path(paths.front()).parent_path().string();
        app->AddToRecentFileList(paths.front());
    }
    doc.m_Order.m_nState = kOrderStateExported;
    doc.m_bOrderModified = true;
}

} // namespace

static void RegisterExportCastingCommand(CQNLCommandRows& map)
{
    map.RegisterMenuCommand(33645, {ExportCasting, [](CQNLDoc& doc, CQNLCmdUI& cmdUI) {
                             const std::vector<CQNLObject*> elements = QnlGroupObjects(doc, "CastConst");
                             cmdUI.Enable(QnlNoTool(doc) && elements.size() == 1 &&
                                          doc.m_Objects.FindByNameAndGroup("FinalConstruction", "CastConst"));
                         }});
}

static const CQNLCommandSource kExportCastingCommand(RegisterExportCastingCommand);
