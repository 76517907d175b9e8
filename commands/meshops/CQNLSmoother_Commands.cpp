// The dispatcher rows of the smoother's commands and the polyline command "Smooth Polyline".

#include <utility>

#include "app/program/CQNLApp.h"
#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDoc.h"
#include "app/dispatch/CQNLSelectionRow.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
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
    auto smooth = [&](CObjPtCloud* polyline) {
        // Starts as a copy: a polyline too short for the window stays as it is instead of
        // being replaced by an empty one.
        auto* smoothed = new CObjPtCloud(*polyline);
        // The mask size is the half window: a mask of 3 filters over 7 points.
        SmoothPolyline(polyline, dlg.m_nMedian ? 2 : 1, dlg.m_nMaskSize, dlg.m_nClosed, smoothed,
                       dlg.m_nIterations, dlg.m_fLimit);
        const int displayMode = polyline->GetDisplayMode();
        m_pDoc->AddObject(polyline, smoothed, dlg.m_nKeepOldData);
        smoothed->SetGroupName("Smoothed");
        smoothed->SetDisplayMode(displayMode);
        if (dlg.m_nClosed)
            smoothed->m_DisplayFlags |= CObjPtCloud::kFlagLineClosed;
        else
            smoothed->m_DisplayFlags &= static_cast<unsigned char>(~CObjPtCloud::kFlagLineClosed);
    };
    CQNLPtCloudFunc::RunPolylineCommand(m_pDoc, "Smooth Polyline", selection, smooth);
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
