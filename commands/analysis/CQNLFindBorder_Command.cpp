// The framework command "Find Border" (33223) and its dispatcher row: the border loop of each
// selected point cloud as a polyline beside it.

#include "analysis/detection/CQNLFindBorder.h"
#include "app/dispatch/CQNLCommandRows.h"
#include "app/dispatch/CQNLSelectionRow.h"
#include "app/document/CQNLDoc.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "commands/geometry/ToolboxSelection.h"
#include "objects/CObjPtCloud.h"
#include "platform/StrFormat.h"
#include "tools/editing/CMeshOrgDlg.h"

// Finds a border for each selected cloud and adds it as a new cloud shown as a polyline. One
// dialog serves the whole selection, and cancelling it returns before the command object is made.
// A cloud whose border cannot be found is reported and skipped, and the loop goes on.
void CQNLFindBorder::FindBorderCommand(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    const std::vector<CObjPtCloud*> clouds = toolbox::SelectedOfKind<CObjPtCloud>(selection);
    if (clouds.empty())
        return;
    CMeshOrgDlg dlg;
    dlg.SetDefaults("Find Border");
    if (dlg.DoModal() != IDOK)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Find Border", "Finding Border...");
    for (std::size_t i = 0; i < clouds.size(); ++i) {
        CObjPtCloud* cloud = clouds[i];
        auto* border = new CObjPtCloud;
        const float spacing = cloud->GetAvgPointDistance();
        // The search radius is a multiple of this cloud's average point distance, so one setting
        // suits dense and sparse clouds. The angle is entered in degrees and passed in radians: 90
        // becomes about 1.571.
        if (FindBorder(cloud, dlg.m_fSearchRadius * spacing, dlg.m_fMaxAngle * 3.1415927f / 180.0f, border, false) != 0) {
            // The message names the cloud only when several are selected.
            CQNLToolboxCommand::Fail(border, clouds.size() == 1
                                                 ? std::string("Error finding border")
                                                 : StrFormat("Error Error finding border of cloud %d", static_cast<int>(i)));
            continue;
        }
        // The dialog's keep setting is passed on here, so the user decides whether the source
        // cloud stays.
        command.AddResult(cloud, border, dlg.m_nKeepOldData, "Border", false);
        border->SetDisplayMode(CQNLObject::kPolyline);
    }
}

static void RegisterFindBorderCommandRows(CQNLCommandRows& rows)
{
    rows.Register(33223, QnlSelectionRow({CQNLObject::kPtCloud}, "CQNLFindBorder::FindBorderCommand",
                                         &CQNLFindBorder::FindBorderCommand));
}

static const CQNLCommandSource kFindBorderCommandRows(RegisterFindBorderCommandRows);
