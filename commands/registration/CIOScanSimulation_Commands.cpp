// "Add Positioning Error" (33591): every selected point cloud replaced by a copy moved by a
// random rigid motion; and the command's row.
#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDoc.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "objects/CObjPtCloud.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"
#include "registration/CIOScanSimulation.h"
#include "tools/intraoral/CIOAddPosErrorDlg.h"

void CIOScanSimulation::AddPositioningError(const std::vector<CQNLObject*>& selection)
{
    CIOAddPosErrorDlg dlg;
    dlg.m_fRotation = 20.0f;
    dlg.m_fShift = 10.0f;
    // Cancelling leaves before the command object exists, so no undo step is begun.
    if (dlg.DoModal() != IDOK)
        return;
    std::vector<CObjPtCloud*> clouds;
    for (CQNLObject* object : selection)
        if (object && object->GetType() == CQNLObject::kPtCloud)
            clouds.push_back(static_cast<CObjPtCloud*>(object));
    CQNLToolboxCommand command(*m_pDoc, "Add Positioning Error", "Adding positioning error...");
    command.BeginStep();
    for (size_t i = 0; i < clouds.size(); ++i) {
        auto* moved = new CObjPtCloud;
        // The dialog's angle is in degrees and is converted to radians: 20 becomes about 0.349.
        // The shift is passed on unchanged.
        if (ApplyPositioningError(clouds[i], dlg.m_fRotation * 3.14159265f / 180.0f, dlg.m_fShift, moved) != 0) {
            // The number is zero-based and counts clouds only: with a mesh and two clouds
            // selected, the second cloud is reported as cloud 1. Its source stays in place and the
            // loop goes on.
            CQNLToolboxCommand::Fail(moved, StrFormat("Adding positioning error for cloud %d failed!", static_cast<int>(i)));
            continue;
        }
        // The 0 makes the moved copy replace its source, where a 1 would leave both in the
        // document.
        command.AddResult(clouds[i], moved, 0, "Positioned", false);
    }
}

namespace {

void RegisterPositioningErrorRow(CQNLCommandRows& rows)
{
    rows.Register(33591, QnlOfferedOn({CQNLObject::kPtCloud},
                                      QnlDirectRow({"CIOScanSimulation::AddPositioningError", {EQnlRowArg::kStage1},
                                                    [](CQNLDoc&, const CQNLRowArgs& args) {
                                                        // The row works on a temporary instance, so no
                                                        // member state carries over from one call to the
                                                        // next.
                                                        CIOScanSimulation().AddPositioningError(args.Objects(0));
                                                    }})));
}

const CQNLCommandSource kPositioningErrorRow(RegisterPositioningErrorRow);

} // namespace
