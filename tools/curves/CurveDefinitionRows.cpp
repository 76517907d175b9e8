// The entry points and dispatcher rows that open the curve-definition dialog: the construction
// commands and the finishing commands on an element (through the tool entry points), and the
// framework's preparation-line and curve-drawing commands on one selected mesh.
#include "app/CQNLCommandRows.h"
#include "app/CQNLDoc.h"
#include "app/CQNLToolEntryPoints.h"
#include "geometry/commands/CQNLToolboxCommand.h"
#include "objects/CObjTriMesh.h"
#include "tools/curves/CPreplineDlg.h"
#include "tools/curves/CSemiAutoPLDlg.h"
#include "tools/framework/CPLInlayCorrectionDlg.h"

namespace {

// The surface of a request: its first object when that is a mesh.
CObjTriMesh* RequestSurface(const CQNLToolRequest& request)
{
    return request.objects.empty() ? nullptr : dynamic_cast<CObjTriMesh*>(request.objects.front());
}

// One framework command that draws on the selected mesh.
struct CurveCommand {
    int id;
    int mode;
    bool openLine;
    bool extendedTracking;
};

const CurveCommand kCurveCommands[] = {
    {33570, -3, true, false},  // 2D Curve Drawing
    {33569, -2, true, false},  // 3D Curve Drawing
    {33210, -1, false, false}, // Interactive Prepline
    {33120, 0, false, false},  // Prepline (stump)
    {33244, 0, false, true},   // Prepline (stump, extended tracking)
    {33208, 2, false, false},  // Prepline (inlay)
};

} // namespace

void RegisterCurveDefinitionTools()
{
    CQNLToolEntryPoints& tools = CQNLToolEntryPoints::Get();
    tools.Register(EQnlTool::kCurveDefinition, [](CQNLDoc&, const CQNLToolRequest& request) {
        CObjTriMesh* surface = RequestSurface(request);
        if (!surface) {
            CQNLToolboxCommand::Refuse(CQNLToolboxCommand::kNoMesh);
            return;
        }
        // Only the telescopic crown says whether the rotation point follows the drawing.
        const bool follow = request.mode != 10 || request.option != 0;
        QnlOpenCurveDefinition(request.mode, surface, nullptr, false, false, follow);
    });
    // The finishing commands draw on the chosen element.
    const std::pair<EQnlTool, int> finishing[] = {
        {EQnlTool::kInsertCut, 12}, {EQnlTool::kRetentionBeads, 13}, {EQnlTool::kPartialReduction, 14}};
    for (const auto& [tool, mode] : finishing)
        tools.Register(tool, [mode](CQNLDoc&, const CQNLToolRequest& request) {
            if (CObjTriMesh* element = RequestSurface(request))
                QnlOpenCurveDefinition(mode, element);
            else
                CQNLToolboxCommand::Refuse(CQNLToolboxCommand::kNoMesh);
        });
}

static void RegisterCurveDefinitionRows(CQNLCommandRows& rows)
{
    RegisterCurveDefinitionTools();
    for (const CurveCommand& c : kCurveCommands)
        rows.Register(c.id, [&c](CQNLDoc& doc) {
            // The detection commands on one scan that is not a mesh open the correction dialog.
            if (c.mode >= 0 && doc.m_Selection1.size() == 1 && doc.m_Selection1.front()->GetType() != CQNLObject::kTriMesh) {
                QnlOpenPLCorrection(doc.m_Selection1.front(), c.mode, c.extendedTracking ? 1 : 0);
                return false;
            }
            const std::vector<CObjTriMesh*> meshes = CQNLToolboxCommand::SelectedMeshes(doc.m_Selection1);
            if (!meshes.empty())
                QnlOpenCurveDefinition(c.mode, meshes.front(), nullptr, c.openLine, c.extendedTracking);
            return false;
        });
    rows.Register(33370, [](CQNLDoc& doc) {
        const std::vector<CObjTriMesh*> meshes = CQNLToolboxCommand::SelectedMeshes(doc.m_Selection1);
        if (!meshes.empty())
            QnlOpenSemiAutoPrepline(meshes.front());
        return false;
    });
}

static const CQNLCommandSource kCurveDefinitionRows(RegisterCurveDefinitionRows);
