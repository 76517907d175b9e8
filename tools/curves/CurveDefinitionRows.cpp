// The entry points and dispatcher rows that open the curve-definition dialog: the construction
// commands and the finishing commands on an element (through the tool entry points), and the
// framework's preparation-line and curve-drawing commands on one selected mesh.
#include <string>

#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDoc.h"
#include "app/dispatch/CQNLRowCall.h"
#include "app/dispatch/CQNLToolEntryPoints.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "objects/CObjTriMesh.h"
#include "prepline/CQNLPLDetection.h"
#include "tools/curves/CPreplineDlg.h"
#include "tools/prepline/CPLDebugDlg.h"
#include "tools/prepline/CPLUndercutDlg.h"
#include "tools/curves/CSemiAutoPLDlg.h"
#include "tools/framework/CPLInlayCorrectionDlg.h"

namespace {

// The surface of a request: its first object when that is a mesh.
CObjTriMesh* RequestSurface(const CQNLToolRequest& request)
{
    return request.objects.empty() ? nullptr : dynamic_cast<CObjTriMesh*>(request.objects.front());
}

// The framework's preparation-line commands of the reconstruction tools: the curve-definition
// dialog on one selected mesh, the correction dialog on a scan that is not a mesh.
struct CurveCommand {
    int id;
    int mode;
    bool extendedTracking;
};

const CurveCommand kCurveCommands[] = {
    {33244, 0, true},  // Prepline (stump, extended tracking)
    {33208, 2, false}, // Prepline (inlay)
};

// The first mesh of the selection, or null (the user is told so).
CObjTriMesh* FirstMesh(const std::vector<CQNLObject*>& selection)
{
    const std::vector<CObjTriMesh*> meshes = CQNLToolboxCommand::SelectedMeshes(selection);
    return meshes.empty() ? nullptr : meshes.front();
}

// The stump's own dialog: the curve-definition dialog on a mesh, the correction dialog on any
// other scan; both in the mode given.
void OpenStumpDialog(CQNLObject* stump, int mode)
{
    if (auto* mesh = dynamic_cast<CObjTriMesh*>(stump))
        QnlOpenCurveDefinition(mode, mesh);
    else if (stump)
        QnlOpenPLCorrection(stump, mode, 0);
}

// The stump viewer (window 349) on copies of what the detection hands over; it stays open.
void OpenStumpViewer(const CObjPtCloud& model, const std::vector<PLSlice>& slices, const CObjPtCloud& line,
                     const std::vector<CObjPtCloud*>& regions)
{
    auto* dlg = new CPLDebugDlg;
    dlg->SetSlices(model, slices, line, &regions);
    if (dlg->Create(CPLDebugDlg::IDD))
        dlg->ShowWindow(SW_SHOW);
    else
        delete dlg;
}

// The undercut viewer (window 352) on copies of the stump's flagged local copy; it stays open.
void OpenUndercutViewer(CQNLObject* model, CQNLObject* local, const CObjPtCloud& line,
                        const std::vector<unsigned char>& flags, const std::vector<float>& depths)
{
    auto* dlg = new CPLUndercutDlg;
    dlg->SetData(model, local, line, flags, depths);
    if (dlg->Create(CPLUndercutDlg::IDD))
        dlg->ShowWindow(SW_SHOW);
    else
        delete dlg;
}

// A curve drawn freehand on the model, open curves allowed.
void OpenCurveDrawing(const std::vector<CQNLObject*>& selection, int mode)
{
    if (CObjTriMesh* model = FirstMesh(selection))
        QnlOpenCurveDefinition(mode, model, nullptr, true);
}

// Prepline (33244 stumps, 33208 inlays): two or more objects go to the batch detection of their
// kind (the views are updated); one mesh opens the curve-definition dialog, one object of
// another kind the correction dialog, both in the command's mode (returning without updating).
CQNLCommandRowData PreplineChoiceRow(const CurveCommand& c)
{
    using enum EQnlRowArg;
    const std::string tracking = c.extendedTracking ? ", extended tracking 1" : "";
    const std::string mode = "{mode " + std::to_string(c.mode) + tracking + "}";
    CQNLCommandRowData detection = QnlDirectRow(
        {c.mode == 0 ? "CQNLPLDetection::DetectPLCommand{mode 0" + tracking + "}"
                     : "CQNLPLDetectionInlay3::DetectPLCommand{mode 0}",
         {kStage1}, [c](CQNLDoc&, const CQNLRowArgs& args) {
             if (c.mode != 0) {
                 CQNLPLDetectionInlay3().DetectPLCommand(args.Objects(0), 0);
                 return;
             }
             CQNLPLDetection detector;
             detector.m_bExtendedTracking = c.extendedTracking ? 1 : 0;
             detector.DetectPLCommand(args.Objects(0), 0);
         }});
    CQNLCommandRowData curveTool =
        QnlToolRow({"CPreplineDlg" + mode, {kFirstOf1}, [c](CQNLDoc&, const CQNLRowArgs& args) {
                        if (auto* mesh = dynamic_cast<CObjTriMesh*>(args.Object(0)))
                            QnlOpenCurveDefinition(c.mode, mesh, nullptr, false, c.extendedTracking);
                    }});
    CQNLCommandRowData correctionTool =
        QnlToolRow({"CPLInlayCorrectionDlg" + mode, {kFirstOf1}, [c](CQNLDoc&, const CQNLRowArgs& args) {
                        QnlOpenPLCorrection(args.Object(0), c.mode, c.extendedTracking ? 1 : 0);
                    }});
    return QnlOfferedOn({CQNLObject::kTriMesh, CQNLObject::kPtCloud},
                        QnlChoiceRow(
                            [](const std::vector<CQNLObject*>& stage1) -> size_t {
                                if (stage1.size() != 1)
                                    return 0;
                                return stage1.front()->GetType() == CQNLObject::kTriMesh ? 1 : 2;
                            },
                            {detection, curveTool, correctionTool}));
}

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
        rows.Register(c.id, PreplineChoiceRow(c));

    using enum EQnlRowArg;
    const std::vector<int> stumps = {CQNLObject::kTriMesh, CQNLObject::kPtCloud};
    // Prepline: two or more stumps go to the batch detection "Detect Prepline" (each failure
    // reported); one stump opens its dialog in mode 0 (automatic detection, then correction).
    // The views are updated in every case.
    rows.Register(
        33120,
        QnlOfferedOn(stumps, QnlToolRow({"CQNLPLDetection::DetectPLCommand{failures 0} or CPreplineDlg{mode 0} or "
                                         "CPLInlayCorrectionDlg{mode 0}",
                                         {kStage1},
                                         [](CQNLDoc&, const CQNLRowArgs& args) {
                                             const std::vector<CQNLObject*>& stumps = args.Objects(0);
                                             if (stumps.size() >= 2)
                                                 CQNLPLDetection().DetectPLCommand(stumps, 0);
                                             else if (!stumps.empty())
                                                 OpenStumpDialog(stumps.front(), 0);
                                         }},
                                        EQnlRowEnding::kUpdateViews)));
    // Prepline viewers (33127; 33243 with the extended tracking): each stump's detection ends
    // in the stump viewer with its slices, candidates, line and undercuts.
    for (const auto& [id, extended] : {std::pair{33127, false}, std::pair{33243, true}}) {
        const char* name = extended ? "CQNLPLDetection::DetectPLCommand{mode 1, extended tracking 1}"
                                    : "CQNLPLDetection::DetectPLCommand{mode 1}";
        rows.Register(id, QnlOfferedOn(stumps, QnlDirectRow({name,
                                                             {kStage1},
                                                           [extended](CQNLDoc&, const CQNLRowArgs& args) {
                                                               CQNLPLDetection detection;
                                                               detection.m_bExtendedTracking = extended ? 1 : 0;
                                                               detection.m_OpenDebugViewer = OpenStumpViewer;
                                                               detection.DetectPLCommand(args.Objects(0), 1);
                                                           }})));
    }
    // Undercuts: each stump's detection ends in the undercut viewer, its points coloured by
    // their depth in the undercuts along the line.
    rows.Register(33142, QnlOfferedOn(stumps, QnlDirectRow({"CQNLPLDetection::DetectPLCommand{mode 2}",
                                                          {kStage1},
                                                          [](CQNLDoc&, const CQNLRowArgs& args) {
                                                              CQNLPLDetection detection;
                                                              detection.m_OpenUndercutViewer = OpenUndercutViewer;
                                                              detection.DetectPLCommand(args.Objects(0), 2);
                                                          }})));
    // Interactive Prepline: the line is drawn freehand, nothing is detected.
    rows.Register(33210, QnlOfferedOn(stumps, QnlToolRow({"CPreplineDlg{mode -1} or CPLInlayCorrectionDlg{mode -1}",
                                                          {kStage1},
                                                          [](CQNLDoc&, const CQNLRowArgs& args) {
                                                              if (!args.Objects(0).empty())
                                                                  OpenStumpDialog(args.Objects(0).front(), -1);
                                                          }})));
    rows.Register(33569, QnlOfferedOn({CQNLObject::kTriMesh}, QnlToolRow({"CPreplineDlg{mode -2, open curves}",
                                                                          {kStage1},
                                                                          [](CQNLDoc&, const CQNLRowArgs& args) {
                                                                              OpenCurveDrawing(args.Objects(0), -2);
                                                                          }})));
    rows.Register(33570, QnlOfferedOn({CQNLObject::kTriMesh}, QnlToolRow({"CPreplineDlg{mode -3, open curves}",
                                                                          {kStage1},
                                                                          [](CQNLDoc&, const CQNLRowArgs& args) {
                                                                              OpenCurveDrawing(args.Objects(0), -3);
                                                                          }})));
    // Semiautomated Prepline: a mouse tool on template 357, never shown.
    rows.Register(
        33370, QnlOfferedOn({CQNLObject::kTriMesh},
                            QnlToolRow({"CSemiAutoPLDlg{not shown}", {kStage1}, [](CQNLDoc&, const CQNLRowArgs& args) {
                                            if (CObjTriMesh* model = FirstMesh(args.Objects(0)))
                                                QnlOpenSemiAutoPrepline(model);
                                        }})));
}

static const CQNLCommandSource kCurveDefinitionRows(RegisterCurveDefinitionRows);
