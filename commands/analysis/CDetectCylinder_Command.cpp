// The framework command "Cylinder Detection" (32962) and its dispatcher row: the cylinders
// found in each selected cloud, with the hidden clouds of the curvature bands and fits.

#include "analysis/detection/CDetectCylinder.h"
#include "app/dispatch/CQNLCommandRows.h"
#include "app/dispatch/CQNLSelectionRow.h"
#include "app/document/CQNLDoc.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "geometry/editfunc/CQNLEditFunc.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjPtCloud.h"
#include "objects/primitives/CObjCylinder.h"
#include "platform/StrFormat.h"
#include "tools/detection/CFitDetectCylinderDlg.h"

namespace {

// Object colours carry red in the lowest byte.
constexpr int kRed = 255;

} // namespace

// Asks for the search radius once and applies it to each selected cloud in turn. Point lists are
// converted to a point cloud for the detection and their resulting clouds converted back; objects
// of other types are skipped without a message.
void CDetectCylinder::DetectCylinderCommand(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    CFitDetectCylinderDlg dlg;
    dlg.m_fSearchRadius = 3.5f;
    if (dlg.DoModal() != IDOK)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Detect Cylinder");
    CQNLEditFunc edit;
    CObjPointCloud temporary(0, true);
    // The loop runs over its own copy, so a change to the caller's vector while results are added
    // can't invalidate it.
    const std::vector<CQNLObject*> objects = selection;
    bool found = false;
    for (CQNLObject* s : objects) {
        auto* cloud = dynamic_cast<CObjPointCloud*>(s);
        auto* list = dynamic_cast<CObjPtCloud*>(s);
        if (!cloud && !list)
            continue;
        // One temporary cloud serves all the point lists in turn, so it is emptied before each
        // copy.
        if (!cloud) {
            temporary.RemoveAll();
            edit.CopyPtCloudToPointCloud(list, &temporary);
            temporary.SetVisible(s->IsVisible());
            cloud = &temporary;
        }
        // The dialog value is a multiple of the cloud's average point distance: 3.5 at a spacing
        // of 0.2 searches within 0.7.
        const float spacing = cloud->GetAvgPointDistance();
        std::vector<CObjCylinder*> cylinders;
        std::vector<CObjPointCloud*> clouds;
        DetectCylinders(cloud, dlg.m_fSearchRadius * spacing, spacing, cylinders, clouds);
        found = found || !cylinders.empty() || !clouds.empty();
        for (std::size_t k = 0; k < cylinders.size(); ++k) {
            // The number restarts at 1 for each source object. Results are attached to s and not
            // to cloud, which may be the temporary.
            command.AddResult(s, cylinders[k], 1, StrFormat("Detected cylinder %d", static_cast<int>(k) + 1), false);
            cylinders[k]->SetColor(kRed);
        }
        for (CObjPointCloud* result : clouds) {
            // The name is copied out first because a converted result is deleted before AddResult
            // needs it.
            const std::string group = result->GetGroupName();
            CQNLObject* added = result;
            if (list) {
                // A point list yields point lists.
                auto* converted = new CObjPtCloud;
                edit.CopyPointCloudToPtCloud(result, converted);
                delete result;
                added = converted;
            }
            command.AddResult(s, added, 1, group, false);
            added->SetVisible(0);
        }
    }
    // A search that found nothing says so (the command adds nothing and would end in silence).
    if (!found)
        CQNLToolboxCommand::Refuse("Cylinder Detection: no cylinder was found.");
}

static void RegisterDetectCylinderCommandRows(CQNLCommandRows& rows)
{
    rows.Register(32962, QnlSelectionRow({CQNLObject::kPointCloud, CQNLObject::kPtCloud},
                                         "CDetectCylinder::DetectCylinderCommand", &CDetectCylinder::DetectCylinderCommand));
}

// Hands the registration function over during static initialisation, so no explicit call to it is
// needed here.
static const CQNLCommandSource kDetectCylinderCommandRows(RegisterDetectCylinderCommandRows);
