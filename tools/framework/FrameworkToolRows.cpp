// Entry points and dispatcher rows of the framework's small tools: object information,
// rectangle zoom, rotation point, display flags, the OpenGL pick test, the transformation
// tools and the preparation-line tools (move, correction).
#include "tools/framework/FrameworkToolRows.h"

#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDoc.h"
#include "app/dispatch/CQNLRowCall.h"
#include "app/dispatch/CQNLToolEntryPoints.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "resources/FrameworkWindowIds.h"
#include "tools/framework/COGLPickDlg.h"
#include "tools/framework/CObjInformationDlg.h"
#include "tools/framework/CPLInlayCorrectionDlg.h"
#include "tools/framework/CRectZoomDlg.h"
#include "tools/framework/CRotateDlg.h"
#include "tools/framework/CScaleDlg.h"
#include "tools/framework/CSetDisplayFlagsDlg.h"
#include "tools/framework/CSetRotationPointDlg.h"
#include "tools/framework/CSliderPLDlg.h"
#include "tools/framework/CTranslationDlg.h"

CInteractionDlg* QnlOpenFrameworkTool(CInteractionDlg* tool, const std::vector<CQNLObject*>& objects, int templateId)
{
    tool->SetObjects(objects);
    if (!tool->Create(templateId)) {
        delete tool;
        return nullptr;
    }
    return tool;
}

namespace {

// A transformation tool on the chosen point lists and meshes; nothing without one.
template <class Tool>
bool OpenTrafoTool(CQNLDoc& doc, int templateId)
{
    const std::vector<CQNLObject*> objects = QnlTransformableObjects(doc.m_Selection1);
    if (!objects.empty())
        QnlOpenFrameworkTool(new Tool, objects, templateId);
    return false;
}

} // namespace

void RegisterFrameworkWindowTools()
{
    CQNLToolEntryPoints& tools = CQNLToolEntryPoints::Get();
    tools.Register(EQnlTool::kObjectInfo, [](CQNLDoc&, const CQNLToolRequest& request) {
        auto* dlg = new CObjInformationDlg;
        dlg->SetCandidates(request.objects);
        QnlOpenFrameworkTool(dlg, request.objects, IDD_OBJECT_INFO);
    });
    tools.Register(EQnlTool::kRectangularZoom, [](CQNLDoc&, const CQNLToolRequest&) {
        QnlOpenFrameworkTool(new CRectZoomDlg, {}, IDD_EMPTY_TOOL);
    });
    tools.Register(EQnlTool::kSetRotationPoint, [](CQNLDoc&, const CQNLToolRequest& request) {
        QnlOpenFrameworkTool(new CSetRotationPointDlg, request.objects, IDD_EMPTY_TOOL);
    });
}

void RegisterFrameworkWindowRows(CQNLCommandRows& rows)
{
    RegisterFrameworkWindowTools();
    rows.Register(32927, [](CQNLDoc& doc) { return OpenTrafoTool<CRotateDlg>(doc, IDD_ROTATE); });
    rows.Register(32921, [](CQNLDoc& doc) { return OpenTrafoTool<CScaleDlg>(doc, IDD_SCALE); });
    rows.Register(32911, [](CQNLDoc& doc) { return OpenTrafoTool<CTranslationDlg>(doc, IDD_TRANSLATE); });
    rows.Register(33353, [](CQNLDoc& doc) {
        if (!doc.m_Selection1.empty())
            QnlOpenFrameworkTool(new CSetDisplayFlagsDlg, doc.m_Selection1, IDD_DISPLAY_FLAGS);
        return false;
    });
    rows.Register(33453, [](CQNLDoc& doc) {
        if (!doc.m_Selection1.empty())
            QnlOpenFrameworkTool(new COGLPickDlg, doc.m_Selection1, IDD_OGL_PICK);
        return false;
    });
    // Move Prepline: the line first, then the stump it lies on; the tool moves the first line.
    rows.Register(33432, QnlStagedRow({{"Select Stump", {CQNLObject::kTriMesh}, 1, EQnlStageExclusion::kStage1}},
                                      {"CSliderPLDlg",
                                       {EQnlRowArg::kStage1, EQnlRowArg::kFirstOf2},
                                       [](CQNLDoc&, const CQNLRowArgs& args) {
                                           const std::vector<CQNLObject*>& lines = args.Objects(0);
                                           auto* line =
                                               lines.empty() ? nullptr : dynamic_cast<CObjPtCloud*>(lines.front());
                                           auto* stump = dynamic_cast<CObjTriMesh*>(args.Object(1));
                                           if (line && stump)
                                               QnlOpenSliderPL(line, stump);
                                       }},
                                      EQnlRowEnding::kNoUpdate));
    // Detect Prepline of Inlay: the correction dialog on the chosen object, whatever it is.
    rows.Register(33131, QnlOfferedOn({CQNLObject::kTriMesh, CQNLObject::kPtCloud},
                                      QnlToolRow({"CPLInlayCorrectionDlg{mode 1}",
                                                  {EQnlRowArg::kStage1},
                                                  [](CQNLDoc&, const CQNLRowArgs& args) {
                                                      if (!args.Objects(0).empty())
                                                          QnlOpenPLCorrection(args.Objects(0).front(), 1, 0);
                                                  }})));
}

static const CQNLCommandSource kFrameworkWindowRows(RegisterFrameworkWindowRows);
