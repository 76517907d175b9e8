// "Reduce Noise" (33450): the noise-reduction pipeline on the selected scan clouds; and its row.

#include <cmath>
#include <vector>

#include "app/dispatch/CQNLCommandRows.h"
#include "app/dispatch/CQNLSelectionRow.h"
#include "app/document/CQNLDoc.h"
#include "commands/geometry/CQNLPendingResults.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "commands/geometry/ToolboxSelection.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "objects/CObjPtCloud.h"
#include "tools/filters/CEditReduceNoiseDlg.h"

// Filters each selected cloud with the settings of one dialog and collects the outcomes in a
// pending list. Nothing is handed over while the loop runs: each new cloud waits in the list until
// the loop has ended. The static object at the end ties the command number to this method.
void CQNLSmoother::ReduceNoiseCommand(const std::vector<CQNLObject*>& selection)
{
    const std::vector<CObjPtCloud*> clouds = toolbox::SelectedOfKind<CObjPtCloud>(selection);
    if (!m_pDoc || clouds.empty())
        return;
    CEditReduceNoiseDlg dlg;
    if (dlg.DoModal() != IDOK)
        return;
    // ReduceNoise takes the angle limit as a cosine, so a larger angle gives a smaller value: 0
    // degrees gives 1, 60 degrees about 0.5.
    const float minDot = std::cos(dlg.m_fNrvDifference * 3.1415927f / 180.0f);
    CQNLToolboxCommand command(*m_pDoc, "Reduce Noise", "Filtering...");
    // The typed count may ask for hours of work: ESC keeps every cloud as it was.
    CQNLPendingResults pending(command);
    for (CObjPtCloud* cloud : clouds) {
        cloud->GetAvgPointDistance();
        auto* result = new CObjPtCloud;
        const int reduced = ReduceNoise(cloud, dlg.m_fSampleRadius, dlg.m_fMaxDistance, dlg.m_nKeepConfidence,
                                        dlg.m_nKeepNormals, dlg.m_fCylinderRadius, dlg.m_fCylinderLength,
                                        dlg.m_fSmoothSampleRadius, dlg.m_fSearchRadius, dlg.m_nIterations,
                                        dlg.m_fLimit, minDot, result);
        // Tested before the return code, so a stop shows no error. The list does not hold this
        // result yet, so it is deleted here.
        if (pending.Stopped()) {
            delete result;
            break;
        }
        // Zero is no failure and its result is still added; a failed cloud does not end the loop.
        if (reduced < 0) {
            CQNLToolboxCommand::Fail(result, "Error reducing noise");
            continue;
        }
        pending.Add(cloud, result, dlg.m_nKeepOldData, "Denoised", true);
    }
    pending.HandOver();
}

static void RegisterReduceNoiseRows(CQNLCommandRows& rows)
{
    rows.Register(33450, QnlSelectionRow({CQNLObject::kPtCloud}, "CQNLSmoother::ReduceNoiseCommand",
                                         &CQNLSmoother::ReduceNoiseCommand));
}

static const CQNLCommandSource kReduceNoiseRows(RegisterReduceNoiseRows);
