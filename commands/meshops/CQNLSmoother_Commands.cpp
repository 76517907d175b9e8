// The dispatcher rows of the smoother's commands and the polyline command "Smooth Polyline".

#include <utility>

#include "app/program/CQNLApp.h"
#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDoc.h"
#include "app/dispatch/CQNLSelectionRow.h"
#include "commands/geometry/CQNLPendingResults.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "objects/CObjPtCloud.h"
#include "platform/CQNLUserInterface.h"
#include "tools/smoothing/CSmoothPolylineDlg.h"

void CQNLSmoother::SmoothPolylineCommand(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    CSmoothPolylineDlg dlg;
    dlg.m_nIterations = 10;
    dlg.m_nKeepOldData = CQNLToolboxCommand::KeepOldDataDefault();
    if (dlg.DoModal() != IDOK)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Smooth Polyline");
    // The typed count may ask for hours of passes: ESC keeps every polyline as it was.
    CQNLPendingResults pending(command);
    // A copy: results replacing their sources change the document's selection.
    const std::vector<CQNLObject*> objects = selection;
    std::vector<CObjPtCloud*> made;
    for (CQNLObject* object : objects) {
        auto* polyline = dynamic_cast<CObjPtCloud*>(object);
        if (!polyline)
            continue;
        // Starts as a copy: a polyline too short for the window stays as it is instead of
        // being replaced by an empty one.
        auto* smoothed = new CObjPtCloud(*polyline);
        // The mask size is the half window: a mask of 3 filters over 7 points.
        SmoothPolyline(polyline, dlg.m_nMedian ? 2 : 1, dlg.m_nMaskSize, dlg.m_nClosed, smoothed, dlg.m_nIterations,
                       dlg.m_fLimit, true);
        if (pending.Stopped()) {
            delete smoothed;
            break;
        }
        pending.Add(polyline, smoothed, dlg.m_nKeepOldData, "Smoothed", true);
        made.push_back(smoothed);
    }
    if (!pending.HandOver())
        return;
    // The document gives a result its source's display flags; the line's closure is the one
    // the filter used.
    for (CObjPtCloud* smoothed : made)
        if (dlg.m_nClosed)
            smoothed->m_DisplayFlags |= CObjPtCloud::kFlagLineClosed;
        else
            smoothed->m_DisplayFlags &= static_cast<unsigned char>(~CObjPtCloud::kFlagLineClosed);
}

static void RegisterSmootherCommandRows(CQNLCommandRows& rows)
{
    rows.Register(33136, QnlSelectionRow({CQNLObject::kPtCloud}, "CQNLSmoother::SmoothPolylineCommand",
                                         &CQNLSmoother::SmoothPolylineCommand));
    rows.Register(33316, QnlSelectionRow({CQNLObject::kTriMesh}, "CQNLSmoother::LaplacianMeshSmoothingCommand",
                                         &CQNLSmoother::LaplacianMeshSmoothingCommand));
    rows.Register(33395, QnlSelectionRow({CQNLObject::kTriMesh}, "CQNLSmoother::AverageSmoothingCommand",
                                         &CQNLSmoother::AverageSmoothingCommand));
    rows.Register(33441, QnlSelectionRow({CQNLObject::kTriMesh}, "CQNLSmoother::PyramidFilterCommand",
                                         &CQNLSmoother::PyramidFilterCommand));
}

static const CQNLCommandSource kSmootherCommandRows(RegisterSmootherCommandRows);
