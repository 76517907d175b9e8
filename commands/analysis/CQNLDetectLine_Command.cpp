// The framework command "Detect Lines" (33337) and its dispatcher row: the parallel lines of
// each selected point cloud, each with its region cloud, beside the cloud.

#include "analysis/detection/CQNLDetectLine.h"
#include "app/dispatch/CQNLCommandRows.h"
#include "app/dispatch/CQNLSelectionRow.h"
#include "app/document/CQNLDoc.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "commands/geometry/ToolboxSelection.h"
#include "objects/CObjPtCloud.h"
#include "objects/primitives/CObjLine.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"
#include "tools/detection/CFitDetectLineDlg.h"

// Detects parallel lines in each selected cloud and adds a region cloud and a line object for each
// one found. One dialog sets the parameters for all clouds, and they are then scaled by each
// cloud's own point spacing. Cancelling it returns before the command object exists, so no command
// is begun. A cloud whose detection fails is reported by its index and skipped.
void CQNLDetectLine::DetectLinesCommand(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    const std::vector<CObjPtCloud*> clouds = toolbox::SelectedOfKind<CObjPtCloud>(selection);
    if (clouds.empty())
        return;
    CFitDetectLineDlg dlg;
    dlg.m_fInitialRadius = 3.0f;
    dlg.m_fGrowRadius = 3.0f;
    dlg.m_fMaxDeviation = 0.3f;
    dlg.m_nMinPoints = 10;
    dlg.m_nKeepOldData = 1;
    if (dlg.DoModal() != IDOK)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Detect Lines", "Detecting lines...");
    for (std::size_t k = 0; k < clouds.size(); ++k) {
        CObjPtCloud* cloud = clouds[k];
        // Both radii and the deviation are multiples of this spacing: at a spacing of 0.1, a
        // radius of 3 becomes 0.3 and a deviation of 0.3 becomes 0.03. The minimum point count is
        // passed unscaled.
        const float spacing = cloud->GetAvgPointDistance();
        std::vector<float> lines;
        std::vector<CObjPtCloud*> regions;
        if (DetectParallelLines(cloud, dlg.m_fGrowRadius * spacing, dlg.m_fInitialRadius * spacing, dlg.m_nMinPoints,
                                dlg.m_fMaxDeviation * spacing, lines, regions) != 0) {
            AfxMessageBox(StrFormat("Cloud %d: detection failed", static_cast<int>(k)), MB_OK);
            continue;
        }
        for (std::size_t m = 0; m < regions.size(); ++m) {
            const int number = static_cast<int>(m) + 1;
            command.AddResult(cloud, regions[m], 1, StrFormat("Region cloud %d", number), false);
            regions[m]->SetColorIndex(regions[m]->GetId());
            // The flat list holds six floats per region, start x, y, z and then end x, y, z, in
            // the order of the regions. For m = 1 this points at floats 6 to 11.
            const float* s = &lines[6 * m];
            auto* line = new CObjLine(0);
            line->SetStartPoint(s[0], s[1], s[2]);
            line->SetEndPoint(s[3], s[4], s[5]);
            command.AddResult(cloud, line, 1, StrFormat("Detected line %d", number), false);
            line->SetColorIndex(line->GetId());
            line->SetDisplayMode(CQNLObject::kPolyline);
        }
        // The results above name the cloud as their source, so it is moved away only after they
        // have been added.
        if (!dlg.m_nKeepOldData)
            command.MoveToUndo(cloud);
    }
}

static void RegisterDetectLineCommandRows(CQNLCommandRows& rows)
{
    rows.Register(33337, QnlSelectionRow({CQNLObject::kPtCloud}, "CQNLDetectLine::DetectLinesCommand",
                                         &CQNLDetectLine::DetectLinesCommand));
}

static const CQNLCommandSource kDetectLineCommandRows(RegisterDetectLineCommandRows);
