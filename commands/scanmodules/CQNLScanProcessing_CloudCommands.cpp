// The scan-processing commands on clouds: "Merge Objects" (one cloud of all selected scans,
// overlaps merged along the normals) and "Filter Cloud" (the filter chain per cloud).

#include <vector>

#include "app/document/CQNLDoc.h"
#include "commands/geometry/SameSurface.h"
#include "commands/scanmodules/ScanProcessingCommand.h"
#include "objects/CObjPtCloud.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"
#include "scanmodules/CQNLScanProcessing.h"
#include "tools/scanprocessing/CSPFilterCloudDlg.h"
#include "tools/scanprocessing/CSPMergeScansDlg.h"

// Both commands ask their parameters in a dialog, telling it beforehand whether the selected
// clouds have normals, and change nothing after Cancel. MergeScans builds one cloud from the whole
// selection and handles the undo side itself, while FilterClouds leaves the loop, the results and
// the failure text to ForEachCloud.
void CQNLScanProcessing::MergeScans(const std::vector<CQNLObject*>& selection)
{
    // The empty check matters because objects.front() is read further down.
    if (!m_pDoc || selection.empty())
        return;
    CSPMergeScansDlg dlg;
    dlg.m_nRemoveOverlaps = 1;
    dlg.m_fMergeRadius = 0.07f;
    dlg.m_fCylLength = 0.2f;
    dlg.m_nKeepOldData = CQNLToolboxCommand::KeepOldDataDefault();
    dlg.m_bNormals = CScanProcessingCommand::CloudsHaveNormals(selection);
    if (dlg.DoModal() != IDOK)
        return;
    const float L = dlg.m_fCylLength;
    const float r = dlg.MergeRadiusArg();
    const std::vector<CQNLObject*> objects = selection;
    CScanProcessingCommand command(*m_pDoc, m_pView, "Merge Scans", "Merging scans...");
    auto* result = new CObjPtCloud;
    // A negative radius or length selects plain joining without overlap removal: -1 and 0.2 join,
    // 0.07 and 0.2 merge. Zero still counts as a merge value.
    const int merged = r < 0.0f || L < 0.0f ? JoinScans(objects, result) : CylinderMerge(objects, result, r, L);
    if (merged < 0) {
        CQNLToolboxCommand::Fail(result, "Error merging scans");
        return;
    }
    // A single cloud with nothing to merge comes back as it was: the user is told so in place of
    // an undo step holding a copy.
    const auto* single = objects.size() == 1 ? dynamic_cast<const CObjPtCloud*>(objects.front()) : nullptr;
    // Only a lone point cloud is compared; with several objects, or one that is not a cloud,
    // single is null and the result is always added.
    if (single && QnlSamePoints(*single, *result)) {
        CQNLToolboxCommand::Fail(result, StrFormat("%s is a single scan with no overlaps; nothing merged",
                                                   single->GetName().c_str()));
        return;
    }
    // Keep is passed as 1 whatever the dialog says, so AddResult leaves the first object in place
    // and the loop below moves all sources, the first included, exactly once.
    command.Toolbox().AddResult(objects.front(), result, 1, "Merged", false);
    if (!dlg.m_nKeepOldData)
        for (CQNLObject* object : objects)
            command.Toolbox().MoveToUndo(object);
}

void CQNLScanProcessing::FilterClouds(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    CSPFilterCloudDlg dlg;
    dlg.m_bNormals = CScanProcessingCommand::CloudsHaveNormals(selection);
    if (dlg.DoModal() != IDOK)
        return;
    CScanProcessingCommand command(*m_pDoc, m_pView, "Filtering Clouds", "Filtering...");
    // The same dialog values apply to every cloud, and the failure text is the same for any error
    // code.
    command.ForEachCloud(selection, dlg.m_nKeepOldData, "Filtered", [](int) { return std::string("Filtering failed"); },
                         [&](CObjPtCloud* cloud, CObjPtCloud* result, int) {
                             return FilterCloud(cloud, dlg.GrowRadiusArg(), dlg.m_nNumPoints, dlg.SpaceRadiusArg(),
                                                dlg.SpaceCylinderArg(), dlg.m_fSmoothRadius, dlg.SmoothCylinderArg(),
                                                dlg.IterationsArg(), dlg.m_fMaxDeviation, dlg.MedianRadiusArg(),
                                                result);
                         });
}
