// The dispatcher rows of the detection tools: "Nominal Cylinder" (32963), which asks for the
// nominal cylinders first, and the picked-point tool's "Pick Cylinder" (32964), "Pick Plane"
// (33101) and sphere pick (33103), each opening the tool on the stage-1 objects.
#include <string>

#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDoc.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "objects/primitives/CObjCylinder.h"
#include "tools/detection/CFitDetectCylNominalDlg.h"
#include "tools/detection/CFitDetectCylPickDlg.h"

namespace {

// The picked-point tool on dialog 285 with its element (detection mode) set before its window
// is created; the row is named by the tool and that member ("CFitDetectCylPickDlg{element 1}").
CQNLCommandRowData PickRow(int mode, const char* member)
{
    return QnlOfferedOn({CQNLObject::kPtCloud, CQNLObject::kTriMesh},
                        QnlToolRow({std::string("CFitDetectCylPickDlg{") + member + "}", {EQnlRowArg::kStage1},
                                    [mode](CQNLDoc&, const CQNLRowArgs& args) {
                                        auto* tool = new CFitDetectCylPickDlg;
                                        tool->m_nMode = mode;
                                        tool->SetObjects(args.Objects(0));
                                        if (!tool->Create(CFitDetectCylPickDlg::IDD))
                                            delete tool;
                                    }}));
}

// The nominal tool on the measured data of stage 1 and the nominal cylinders of stage 2; refused
// without a cylinder.
void OpenNominalTool(CQNLDoc&, const CQNLRowArgs& args)
{
    std::vector<CObjCylinder*> nominals;
    for (CQNLObject* object : args.Objects(1))
        if (auto* cylinder = dynamic_cast<CObjCylinder*>(object))
            nominals.push_back(cylinder);
    if (args.Objects(0).empty() || nominals.empty()) {
        CQNLToolboxCommand::Refuse("Please select a nominal cylinder!");
        return;
    }
    auto* tool = new CFitDetectCylNominalDlg;
    tool->m_NominalCylinders = nominals;
    tool->SetObjects(args.Objects(0));
    if (!tool->Create(CFitDetectCylNominalDlg::IDD))
        delete tool;
}

void RegisterDetectionToolRows(CQNLCommandRows& rows)
{
    rows.Register(32963, QnlOfferedOn({CQNLObject::kPointCloud, CQNLObject::kTriangCloud},
                                      QnlStagedRow({{"Select Nominal Cylinders", {CQNLObject::kCylinder}, 0,
                                                     EQnlStageExclusion::kNone}},
                                                   {"CFitDetectCylNominalDlg",
                                                    {EQnlRowArg::kStage1, EQnlRowArg::kStage2}, OpenNominalTool},
                                                   EQnlRowEnding::kNoUpdate)));
    rows.Register(32964, PickRow(CFitDetectCylPickDlg::kCylinder, "element 1"));
    rows.Register(33101, PickRow(CFitDetectCylPickDlg::kPlane, "detection mode 2"));
    rows.Register(33103, PickRow(CFitDetectCylPickDlg::kSphere, "element 3"));
}

const CQNLCommandSource kDetectionToolRows(RegisterDetectionToolRows);

} // namespace
