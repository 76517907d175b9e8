// The editing command "Split": every indexed cloud that falls apart into pieces further apart
// than the search radius is replaced by its pieces "Part 1", "Part 2" ...
#include "geometry/editfunc/CQNLEditFunc.h"

#include "app/dispatch/CQNLCommandRows.h"
#include "app/dispatch/CQNLRowCall.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "core/services/CQNLMonitor.h"
#include "objects/CObjPointCloud.h"
#include "platform/StrFormat.h"
#include "tools/parameters/CSingleParamInputDlg.h"

void CQNLEditFunc::SplitClouds(const std::vector<CQNLObject*>& selection)
{
    CSingleParamInputDlg dlg;
    if (!CQNLToolboxCommand::AskValue(dlg, "Split Clouds", "Search radius:", "* avg. ptdistance", 2.0f,
                                      CQNLToolboxCommand::KeepOldDataDefault()))
        return;
    const float factor = dlg.m_fValue;
    CQNLToolboxCommand command(*m_pDoc, "Split Clouds", "Splitting...");
    const int timer = m_pMonitor->StartTimer();
    const std::vector<CQNLObject*> objects = selection;
    for (CQNLObject* o : objects) {
        if (o->GetType() != CQNLObject::kPointCloud)
            continue;
        auto* cloud = static_cast<CObjPointCloud*>(o);
        std::vector<CObjPointCloud*> parts;
        SplitPointCloudByRadius(cloud, parts, cloud->GetAvgPointDistance() * factor);
        if (parts.size() < 2) {
            for (CObjPointCloud* part : parts)
                delete part;
            continue;
        }
        for (size_t j = 0; j < parts.size(); ++j) {
            command.AddResult(cloud, parts[j], 1, StrFormat("Part %d", static_cast<int>(j + 1)), true);
            parts[j]->SetColorIndex(static_cast<int>(j));
        }
        if (!dlg.m_nKeepOldData)
            command.MoveToUndo(cloud);
    }
    m_pMonitor->LogElapsed(timer, "Splitting");
}

static void RegisterEditFuncSplitRow(CQNLCommandRows& rows)
{
    using enum EQnlRowArg;
    rows.Register(33075, QnlDirectRow(QnlRowCall("CQNLEditFunc::SplitClouds", {kStage1}, &CQNLEditFunc::SplitClouds)));
}

static const CQNLCommandSource kEditFuncSplitRow(RegisterEditFuncSplitRow);
