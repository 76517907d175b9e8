// The framework command "Sort": each selected cloud is replaced by its points ordered along
// the curve they sample.

#include <string>
#include <vector>

#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDoc.h"
#include "app/dispatch/CQNLSelectionRow.h"
#include "geometry/cloudfunc/CQNLSortPoints.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "objects/CObjPtCloud.h"
#include "platform/StrFormat.h"

void CQNLSortPoints::SortCommand(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Sort");
    const std::vector<CQNLObject*> objects = selection;
    for (CQNLObject* object : objects) {
        auto* cloud = dynamic_cast<CObjPtCloud*>(object);
        if (!cloud)
            continue;
        const float a = cloud->GetAvgPointDistance();
        auto* sorted = new CObjPtCloud;
        // A band that thins to a single skeleton point gives no polyline: that is a failure
        // too, and the source stays.
        if (SortPointsInBestPlane(cloud, sorted, 15.0f * a, 5.0f * a) != 0 || sorted->GetNumPoints() == 0) {
            CQNLToolboxCommand::Fail(sorted, StrFormat("Error in %s Object %s", "Sort", cloud->GetName().c_str()));
            continue;
        }
        command.AddResult(cloud, sorted, 0, "Sorted", false);
        sorted->SetDisplayMode(CQNLObject::kPolyline);
    }
}

static void RegisterSortPointsCommandRows(CQNLCommandRows& rows)
{
    rows.Register(32905,
                  QnlSelectionRow({CQNLObject::kPtCloud}, "CQNLSortPoints::SortCommand", &CQNLSortPoints::SortCommand));
}

static const CQNLCommandSource kSortPointsCommandRows(RegisterSortPointsCommandRows);
