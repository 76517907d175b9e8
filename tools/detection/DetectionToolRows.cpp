// The dispatcher rows of the picked-point detection tool: "Pick Cylinder" (32964), "Pick Plane"
// (33101) and the sphere pick (33103), each opening the tool on the stage-1 objects.
#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDoc.h"
#include "tools/detection/CFitDetectCylPickDlg.h"

namespace {

CQNLCommandRowData PickRow(int mode)
{
    return QnlOfferedOn({CQNLObject::kPtCloud, CQNLObject::kTriMesh},
                        QnlToolRow({"CFitDetectCylPickDlg", {EQnlRowArg::kStage1}, [mode](CQNLDoc&, const CQNLRowArgs& args) {
                                        auto* tool = new CFitDetectCylPickDlg;
                                        tool->m_nMode = mode;
                                        tool->SetObjects(args.Objects(0));
                                        if (!tool->Create(CFitDetectCylPickDlg::IDD))
                                            delete tool;
                                    }}));
}

void RegisterDetectionToolRows(CQNLCommandRows& rows)
{
    rows.Register(32964, PickRow(CFitDetectCylPickDlg::kCylinder));
    rows.Register(33101, PickRow(CFitDetectCylPickDlg::kPlane));
    rows.Register(33103, PickRow(CFitDetectCylPickDlg::kSphere));
}

const CQNLCommandSource kDetectionToolRows(RegisterDetectionToolRows);

} // namespace
